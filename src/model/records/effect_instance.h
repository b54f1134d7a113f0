// An applied status: a content instance with the caster, binding, clock and
// expiry of its application. It lives in its actor's list of effects; the base
// fields for location, wearing, quantity, grants and item growth keep their
// defaults and are written to the record but not read back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/contexts/frozen.h"
#include "model/records/content_instance.h"
#include "model/values/game_clock.h"
#include "model/values/stat_map.h"

namespace wf {

// A status's caster stats at application (stat id to real), with the stat map
// that contexts read made from them at most once per value: every change goes
// through this class and drops the kept map, so a kept map always belongs to
// the values held now. Copies share the map along with equal values.
class CasterValues {
 public:
  CasterValues() = default;
  explicit CasterValues(Dict values) : values_(std::move(values)) {}
  CasterValues& operator=(Dict values) {
    values_ = std::move(values);
    stats_ = {};
    return *this;
  }

  const Dict& get() const { return values_; }
  operator const Dict&() const { return values_; }  // NOLINT: reads as the record
  size_t size() const { return values_.size(); }
  const Value& at(const Key& key) const { return values_.at(key); }
  void set(const Key& key, Value value) {
    values_.set(key, std::move(value));
    stats_ = {};
  }

  // The map made from the values now, or null when none was kept.
  const Frozen<StatMap>* kept_stats() const { return stats_.has_value() ? &stats_ : nullptr; }
  // Keeps stats, which the caller made from (or found equal to) the values now.
  // A cache beside the record: the values and the record stay as they are.
  void keep_stats(const Frozen<StatMap>& stats) const { stats_ = stats; }

 private:
  Dict values_;
  mutable Frozen<StatMap> stats_;
};

class EffectInstance : public ContentInstance {
 public:
  EffectInstance copy() const;

  Value to_record() const;
  template <class Out>
  void write(Out& out) const;
  static Err from_record(const Value& record, EffectInstance& out);

  int64_t suspended_remaining = -1;  // ticks left while held over a battle end
  std::vector<Id> copy_lineage;      // actors it was copied from, oldest first
  Id caster_id;
  CasterValues caster_values;
  bool snapshot_caster = true;
  std::string bound_source_uid;
  Id effect_key;
  GameClock::Unit clock = GameClock::Unit::ADVANCE;
  int64_t applied_tick = 0;
  int64_t expires_at = 0;
  int64_t charges = 1;
};

}  // namespace wf
