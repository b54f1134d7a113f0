#include "model/values/game_clock.h"

#include <string>

#include "platform/record.h"

namespace wf {

Value GameClock::to_record() const {
  Dict record;
  for (int unit = 0; unit < UNIT_COUNT; ++unit)
    record.set(std::to_string(unit), counters_[static_cast<size_t>(unit)]);
  return record;
}

Err GameClock::from_record(const Value& record, GameClock& out) {
  RecordReader r(record);
  GameClock clock;
  for (int unit = 0; unit < UNIT_COUNT; ++unit)
    clock.counters_[static_cast<size_t>(unit)] = r.integer(std::to_string(unit));
  if (!r.ok()) return Err::INVALID_DATA;
  out = clock;
  return Err::OK;
}

}  // namespace wf
