#include "engine/run_records.h"

namespace wf::run_records {
namespace {

const Value NONE;

const Value& field(const Value& record, const char* key) {
  if (!record.is_dict()) return NONE;
  const Value* value = record.as_dict().find(key);
  return value ? *value : NONE;
}

int64_t integer(const Value& value, int64_t fallback = 0) {
  if (value.is_int()) return value.as_int();
  if (value.is_real()) return static_cast<int64_t>(value.as_real());
  return fallback;
}

Dict dict(const Value& value) {
  return value.is_dict() ? value.as_dict() : Dict();
}

}  // namespace

Dict journey_current(const Value& journey) {
  Dict current;
  if (!journey.is_dict()) return current;
  for (const auto& [key, value] : journey.as_dict()) {
    if (key == Key("regions") || key == Key("pending_retrace")) continue;
    current.set(key, value);
  }
  return current;
}

int64_t journey_phase(const Value& journey) {
  return integer(field(journey, "phase"));
}
int64_t journey_stage(const Value& journey) {
  return integer(field(journey, "stage"));
}

Id journey_region(const Value& journey) {
  const Value& region = field(journey, "region_id");
  return region.is_string() ? region.as_id() : Id();
}

int64_t journey_clears(const Value& journey) {
  int64_t clears = integer(field(journey, "clear_count"));
  const Value& regions = field(journey, "regions");
  if (!regions.is_dict()) return clears;
  const Id current = journey_region(journey);
  for (const auto& [key, region] : regions.as_dict())
    if (!(key.is_string() && key.as_string() == current.str()))
      clears += integer(field(region, "clear_count"));
  return clears;
}

int64_t draw_chances(const Value& draw) {
  return integer(field(draw, "chances"));
}

Value draw_with_chances(int64_t chances) {
  return Dict{{"chances", chances}};
}

double purchase_spent(const Value& history) {
  const Value& spent = field(history, "purchase_spent");
  return spent.is_number() ? spent.as_real() : 0.0;
}

void record_acquisition(Value& history, Id id) {
  if (!history.is_dict()) history = Dict{};
  Value& counts = history.as_dict()["acquisitions"];
  if (!counts.is_dict()) counts = Dict{};
  Value& count = counts.as_dict()[id];
  count = integer(count) + 1;
}

Dict event_flags(const Value& events) {
  return dict(field(events, "flags"));
}
Dict event_offers(const Value& events) {
  return dict(field(events, "offered"));
}

}  // namespace wf::run_records
