/*
 * Turns a GameClock's counters into a record and back. to_record() runs the shared write() on a
 * builder, and from_record() reads the same keys, "0" to "6".
 */
#include "model/values/game_clock.h"

#include <string>

#include "platform/record.h"
#include "platform/value_builder.h"
#include "platform/value_codec.h"

namespace wf {

Value GameClock::to_record() const {
  ValueBuilder out;
  write(out);
  return out.take();
}

template <class Out>
void GameClock::write(Out& out) const {
  out.dict(UNIT_COUNT);
  for (int unit = 0; unit < UNIT_COUNT; ++unit)
    out.field(std::to_string(unit), counters_[static_cast<size_t>(unit)]);
  out.end();
}

template void GameClock::write(ValueWriter&) const;
template void GameClock::write(ValueBuilder&) const;

Err GameClock::from_record(const Value& record, GameClock& out) {
  RecordReader r(record);
  // Filled first and copied to out only once every read succeeded, so INVALID_DATA leaves out
  // unchanged.
  GameClock clock;
  for (int unit = 0; unit < UNIT_COUNT; ++unit)
    clock.counters_[static_cast<size_t>(unit)] = r.integer(std::to_string(unit));
  if (!r.ok()) return Err::INVALID_DATA;
  out = clock;
  return Err::OK;
}

}  // namespace wf
