/*
 * Converts the draw state to a keyed record and back. Writing is a single template shared by a
 * streaming ValueWriter and an in-memory ValueBuilder, so both get the same keys in the same
 * order. Reading fills a fresh state and hands it over once all checks pass, so a rejected record
 * leaves the caller's state as it was.
 */
#include "run/draw_state.h"

#include "platform/record.h"
#include "platform/value_builder.h"
#include "platform/value_codec.h"

namespace wf {
namespace {

// Up to 2^53 a double can hold each integer exactly.
constexpr int64_t MAX = int64_t{1} << 53;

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
  ValueBuilder out;
  write(out);
  return out.take();
}

template <class Out>
void DrawState::write(Out& out) const {
  // The entry count goes out before the entries: 12 unconditional fields, or 14 with the sequence
  // pair. Adding or removing a field below means changing it here.
  out.dict(12 + 2 * !sequence_seed.empty());
  out.field("round_spent", round_spent);
  out.field("chances", chances);
  out.field("free_refreshes", free_refreshes);
  out.field("requests", requests);
  out.list("guarantees", guarantees);
  out.field("suspended", suspended);
  out.field("opening_talent", opening_talent);
  out.list("candidates", candidates);
  out.field("opening", opening);
  out.field("required", required);
  out.field("opened_regular_draw", opened_regular_draw);
  out.field("prd", prd);
  if (!sequence_seed.empty()) {
    out.field("sequence_seed", sequence_seed);
    out.field("sequence_position", sequence_position);
  }
  out.end();
}

// The template body is in this source file, so each output type needs an explicit instantiation
// here to link.
template void DrawState::write(ValueWriter&) const;
template void DrawState::write(ValueBuilder&) const;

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
  // write omits the sequence pair for an unseeded run, hence the fallbacks.
  state.sequence_seed = reader.string("sequence_seed", "");
  state.sequence_position = reader.integer_in("sequence_position", 0, MAX, 0);
  if (!reader.ok() || !read_id_list(guarantees, state.guarantees) ||
      !read_id_list(candidates, state.candidates) || !search_records(state.prd))
    return Err::INVALID_DATA;
  out = std::move(state);
  return Err::OK;
}

}  // namespace wf
