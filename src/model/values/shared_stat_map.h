// A stat map held by reference. Copies share one immutable map, so a holder
// takes a sheet's kept snapshot for the price of a pointer copy; a change
// copies the map first, so no other holder ever sees it. Two holders of the
// same map object hold the same ids, order and bits.
#pragma once

#include <initializer_list>
#include <memory>
#include <utility>

#include "model/values/stat_map.h"

namespace wf {

class SharedStatMap {
 public:
  SharedStatMap() = default;
  SharedStatMap(std::shared_ptr<const StatMap> values)  // NOLINT: implicit by design
      : values_(std::move(values)) {}
  SharedStatMap(StatMap values)  // NOLINT: implicit by design
      : values_(std::make_shared<const StatMap>(std::move(values))) {}
  SharedStatMap(std::initializer_list<StatMap::Entry> entries) : SharedStatMap(StatMap(entries)) {}

  const StatMap& map() const { return values_ ? *values_ : empty_map(); }
  operator const StatMap&() const { return map(); }  // NOLINT: reads as the map it holds

  double get(Id stat, double fallback = 0) const { return map().get(stat, fallback); }
  const double* find(Id stat) const { return map().find(stat); }
  bool contains(Id stat) const { return map().contains(stat); }
  size_t size() const { return map().size(); }
  bool empty() const { return map().empty(); }
  auto begin() const { return map().begin(); }
  auto end() const { return map().end(); }
  Value to_record() const { return map().to_record(); }

  // Copies the map, then changes the copy.
  void set(Id stat, double value) {
    StatMap changed = map();
    changed.set(stat, value);
    values_ = std::make_shared<const StatMap>(std::move(changed));
  }

  // The same map object (or both none): then the same entries bit for bit.
  bool same(const SharedStatMap& other) const { return values_ == other.values_; }

 private:
  static const StatMap& empty_map() {
    static const StatMap none;
    return none;
  }

  std::shared_ptr<const StatMap> values_;
};

}  // namespace wf
