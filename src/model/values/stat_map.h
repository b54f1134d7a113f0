// An insertion-ordered map from stat id to a real: base values, growth, snapshots.
#pragma once

#include "platform/err.h"
#include "platform/id_map.h"
#include "platform/value.h"

namespace wf {

class StatMap : public IdMap<double> {
 public:
  using IdMap::IdMap;

  double get(Id stat, double fallback = 0) const {
    const double* found = find(stat);
    return found == nullptr ? fallback : *found;
  }

  // {stat id text: real} in entry order.
  Value to_record() const;
  // The record straight into a ValueWriter or a ValueBuilder.
  template <class Out>
  void write(Out& out) const {
    out.dict(size());
    for (const auto& [stat, value] : *this) out.field(stat, value);
    out.end();
  }
  // Every key a text, every value a number (normalized).
  static Err from_record(const Value& record, StatMap& out);
};

// The same ids in the same order with the same bits of every value: the two
// maps then give the same record (maps that only compare equal, +0 and -0, do not).
bool same_bits(const StatMap& a, const StatMap& b);

}  // namespace wf
