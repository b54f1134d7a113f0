#include "engine/courtyard_state.h"

#include "platform/record.h"

namespace wf {

Value CourtyardState::to_record() const {
  return Dict{{"bell_owned", bell_owned},
              {"cleared_floor", cleared_floor},
              {"definition_id", definition_id},
              {"previewing", previewing},
              {"challenging_floor", challenging_floor}};
}

Err CourtyardState::from_record(const Value& record, CourtyardState& out) {
  constexpr int64_t MAX = int64_t{1} << 53;
  RecordReader reader(record);
  CourtyardState state;
  state.bell_owned = reader.boolean("bell_owned");
  state.cleared_floor = reader.integer_in("cleared_floor", 0, MAX);
  state.definition_id = reader.id("definition_id");
  state.previewing = reader.boolean("previewing");
  state.challenging_floor = reader.integer_in("challenging_floor", 0, MAX);
  if (!reader.ok()) return reader.error();
  out = state;
  return Err::OK;
}

}  // namespace wf
