#include "run/draw_state.h"

#include "platform/record.h"

namespace wf {
namespace {

constexpr int64_t MAX = int64_t{1} << 53;

Array ids(const std::vector<Id>& list) {
  return Array(list.begin(), list.end());
}

// A search record names its failures; the rest the search rewrites.
bool search_records(const Dict& prd) {
  for (const auto& [key, entry] : prd) {
    if (!entry.is_dict()) return false;
    const Value* failures = entry.as_dict().find("failures");
    if (!failures || !failures->is_int() || failures->as_int() < 0) return false;
  }
  return true;
}

}  // namespace

Value DrawState::to_record() const {
  Dict record{{"round_spent", round_spent},
              {"chances", chances},
              {"free_refreshes", free_refreshes},
              {"requests", requests},
              {"guarantees", ids(guarantees)},
              {"suspended", suspended},
              {"opening_talent", opening_talent},
              {"candidates", ids(candidates)},
              {"opening", opening},
              {"required", required},
              {"opened_regular_draw", opened_regular_draw},
              {"prd", prd}};
  if (!sequence_seed.empty()) {
    record.append("sequence_seed", sequence_seed);
    record.append("sequence_position", sequence_position);
  }
  return record;
}

Err DrawState::from_record(const Value& record, DrawState& out) {
  RecordReader reader(record);
  DrawState state;
  state.round_spent = reader.integer_in("round_spent", 0, 1);
  state.chances = reader.integer_in("chances", 0, MAX);
  state.free_refreshes = reader.integer_in("free_refreshes", 0, MAX);
  state.requests = reader.integer_in("requests", 0, MAX);
  const Value& guarantees = reader.value("guarantees");
  state.suspended = reader.boolean("suspended");
  state.opening_talent = reader.id("opening_talent");
  const Value& candidates = reader.value("candidates");
  state.opening = reader.boolean("opening");
  state.required = reader.boolean("required");
  state.opened_regular_draw = reader.boolean("opened_regular_draw", false);
  state.prd = reader.dict("prd");
  state.sequence_seed = reader.string("sequence_seed", "");
  state.sequence_position = reader.integer_in("sequence_position", 0, MAX, 0);
  if (!reader.ok() || !read_id_list(guarantees, state.guarantees) ||
      !read_id_list(candidates, state.candidates) || !search_records(state.prd))
    return Err::INVALID_DATA;
  out = std::move(state);
  return Err::OK;
}

}  // namespace wf
