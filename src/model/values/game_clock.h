// The run's event counters, one per time unit. Durations, cooldowns and timers
// are stored as the absolute count of a unit at which they end and compared with
// the current count. The clock never advances by itself: callers begin a unit.
#pragma once

#include <array>
#include <cstdint>

#include "platform/err.h"
#include "platform/value.h"

namespace wf {

class GameClock {
 public:
  // Stored as ordinals: never reorder.
  enum class Unit : uint8_t { ADVANCE, SPIN, CHAIN, ENEMY_ACTION, BATTLE, STAGE, RUN };
  static constexpr int UNIT_COUNT = 7;

  int64_t current(Unit unit) const { return counters_[static_cast<size_t>(unit)]; }
  // Adds one and returns the new count.
  int64_t begin(Unit unit) { return ++counters_[static_cast<size_t>(unit)]; }

  // {"0": count, ..., "6": count} in unit order.
  Value to_record() const;
  // The record straight into a ValueWriter or a ValueBuilder.
  template <class Out>
  void write(Out& out) const;
  static Err from_record(const Value& record, GameClock& out);

  friend bool operator==(const GameClock&, const GameClock&) = default;

 private:
  std::array<int64_t, UNIT_COUNT> counters_{};
};

}  // namespace wf
