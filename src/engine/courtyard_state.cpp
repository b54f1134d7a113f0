/*
 * Turns the courtyard's state into a keyed record and back. One template writes the fields for
 * both outputs, so they share keys and order.
 */
#include "engine/courtyard_state.h"

#include "platform/record.h"
#include "platform/value_builder.h"
#include "platform/value_codec.h"

namespace wf {

Value CourtyardState::to_record() const {
  ValueBuilder out;
  write(out);
  return out.take();
}

template <class Out>
void CourtyardState::write(Out& out) const {
  // The count comes before the fields, so adding or removing one below means changing it too.
  out.dict(5);
  out.field("bell_owned", bell_owned);
  out.field("cleared_floor", cleared_floor);
  out.field("definition_id", definition_id);
  out.field("previewing", previewing);
  out.field("challenging_floor", challenging_floor);
  out.end();
}

// The template's body is visible only in this source file, so an output type used elsewhere needs
// its instantiation here.
template void CourtyardState::write(ValueWriter&) const;
template void CourtyardState::write(ValueBuilder&) const;

Err CourtyardState::from_record(const Value& record, CourtyardState& out) {
  constexpr int64_t MAX = int64_t{1} << 53;
  RecordReader reader(record);
  CourtyardState state;
  state.bell_owned = reader.boolean("bell_owned");
  state.cleared_floor = reader.integer_in("cleared_floor", 0, MAX);
  state.definition_id = reader.id("definition_id");
  state.previewing = reader.boolean("previewing");
  state.challenging_floor = reader.integer_in("challenging_floor", 0, MAX);
  // On failure out keeps its former value, since reading filled only the local state.
  if (!reader.ok()) return reader.error();
  out = state;
  return Err::OK;
}

}  // namespace wf
