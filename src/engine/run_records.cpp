/*
 * Reads a draw record leniently: a record that is no dict, a missing key or an unexpected type
 * gives a default instead of an error, through field() and integer().
 */
#include "engine/run_records.h"

namespace wf::run_records {
namespace {

// field() returns a reference, so its answer for a missing key must outlive the call.
const Value NONE;

const Value& field(const Value& record, const char* key) {
  if (!record.is_dict()) return NONE;
  const Value* value = record.as_dict().find(key);
  return value ? *value : NONE;
}

// A real is cut toward zero: 2.9 gives 2.
int64_t integer(const Value& value, int64_t fallback = 0) {
  if (value.is_int()) return value.as_int();
  if (value.is_real()) return static_cast<int64_t>(value.as_real());
  return fallback;
}

}  // namespace

int64_t draw_chances(const Value& draw) {
  return integer(field(draw, "chances"));
}

Value draw_with_chances(int64_t chances) {
  return Dict{{"chances", chances}};
}

bool draw_blocks_play(const Value& draw) {
  const Value& candidates = field(draw, "candidates");
  const Value& suspended = field(draw, "suspended");
  const bool on_show = candidates.is_array() && !candidates.as_array().empty();
  // A suspended entry that is missing or not a bool counts as not suspended.
  return on_show && !(suspended.is_bool() && suspended.as_bool());
}

}  // namespace wf::run_records
