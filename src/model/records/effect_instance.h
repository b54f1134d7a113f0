// An applied status: a content instance with the caster, binding, clock and
// expiry of its application. It lives in its actor's list of effects; the base
// fields for location, wearing, quantity, grants and item growth keep their
// defaults and are written to the record but not read back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/records/content_instance.h"
#include "model/values/game_clock.h"

namespace wf {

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
  Dict caster_values;  // stat id to real, at application
  bool snapshot_caster = true;
  std::string bound_source_uid;
  Id effect_key;
  GameClock::Unit clock = GameClock::Unit::ADVANCE;
  int64_t applied_tick = 0;
  int64_t expires_at = 0;
  int64_t charges = 1;
};

}  // namespace wf
