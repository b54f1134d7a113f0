/*
 * Converts the journey to and from its stored record and answers a few questions about it. One
 * template writes the current region's fields for both the standalone record and the full one, so
 * the two can't drift apart. Loading runs the other way: the full loader hands the same record to
 * the current-region loader, then reads the archive and the retrace count. Both loaders fill a
 * separate object and assign it only at the end, so a failed load leaves the target as it was.
 */
#include "run/journey_state.h"

#include <limits>

#include "platform/record.h"
#include "platform/value_builder.h"
#include "platform/value_codec.h"

namespace wf {
namespace {

// Must equal the number of entries write_current emits, since both callers open their dictionary
// with it. A new field needs a change here, in write_current, in load_current and in the equality
// operator.
constexpr size_t CURRENT_FIELDS = 19;

// The current record is made for every read of the journey: its keys are
// interned once rather than looked up from the literals each time.
const Id STAGE_KEY{"stage"};
const Id PREVIOUS_REGION_KEY{"previous_region"};
const Id CLEAR_COUNT_KEY{"clear_count"};
const Id PHASE_KEY{"phase"};
const Id REGION_ID_KEY{"region_id"};
const Id DEFAULT_STEPS_KEY{"default_steps"};
const Id REMAINING_STEPS_KEY{"remaining_steps"};
const Id COMPLETED_STEPS_KEY{"completed_steps"};
const Id ROUTE_STEPS_KEY{"route_steps"};
const Id PENDING_ADVANCE_KEY{"pending_advance"};
const Id BOSS_AVAILABLE_KEY{"boss_available"};
const Id NONBOSS_ADVANCES_KEY{"nonboss_advances"};
const Id ADVANCE_START_FREE_SLOTS_KEY{"advance_start_free_slots"};
const Id EXPERIENCE_STEP_KEY{"experience_step"};
const Id ENTRY_LEVEL_KEY{"entry_level"};
const Id LOCATION_ID_KEY{"location_id"};
const Id LOCATION_TITLE_KEY{"location_title"};
const Id LOCATION_TEXT_KEY{"location_text"};

}  // namespace

// Emits entries only; the caller opens and closes the dictionary, which lets write add two more
// entries to it.
template <class Out>
void JourneyState::write_current(Out& out) const {
  out.field(STAGE_KEY, stage);
  out.field(PREVIOUS_REGION_KEY, previous_region);
  out.field(CLEAR_COUNT_KEY, clear_count);
  out.field(PHASE_KEY, static_cast<int64_t>(phase));
  out.field(REGION_ID_KEY, region_id);
  out.field(DEFAULT_STEPS_KEY, default_steps);
  out.field(REMAINING_STEPS_KEY, remaining_steps);
  out.field(COMPLETED_STEPS_KEY, completed_steps);
  out.field(ROUTE_STEPS_KEY, route_steps);
  out.field(PENDING_ADVANCE_KEY, pending_advance);
  out.field(BOSS_AVAILABLE_KEY, boss_available);
  out.field(NONBOSS_ADVANCES_KEY, nonboss_advances);
  out.field(ADVANCE_START_FREE_SLOTS_KEY, advance_start_free_slots);
  out.list("experienced", experienced);
  out.field(EXPERIENCE_STEP_KEY, experience_step);
  out.field(ENTRY_LEVEL_KEY, entry_level);
  out.field(LOCATION_ID_KEY, location_id);
  out.field(LOCATION_TITLE_KEY, location_title);
  out.field(LOCATION_TEXT_KEY, location_text);
}

Dict JourneyState::current_record() const {
  ValueBuilder out;
  out.dict(CURRENT_FIELDS);
  write_current(out);
  out.end();
  return std::move(out.take().as_dict());
}

Value JourneyState::to_record() const {
  ValueBuilder out;
  write(out);
  return out.take();
}

// The size is 19 current fields plus the two written here, 21 in all.
template <class Out>
void JourneyState::write(Out& out) const {
  out.dict(CURRENT_FIELDS + 2);
  write_current(out);
  out.field("regions", written_regions_.of(regions));
  out.field("pending_retrace", pending_retrace);
  out.end();
}

// The template body is visible only in this source file, so another output type needs its own
// instantiation line here to link.
template void JourneyState::write(ValueWriter&) const;
template void JourneyState::write(ValueBuilder&) const;

Err JourneyState::load_current(const Dict& record) {
  const Value source(record);
  RecordReader r(source);
  // Starting from a copy keeps what a current record doesn't hold, namely the archived regions and
  // pending_retrace.
  JourneyState loaded = *this;
  loaded.stage = r.whole("stage");
  loaded.previous_region = r.id("previous_region");
  loaded.clear_count = r.whole("clear_count");
  const int64_t phase_number = r.whole("phase");
  loaded.region_id = r.id("region_id");
  loaded.default_steps = r.whole("default_steps");
  loaded.remaining_steps = r.whole("remaining_steps");
  loaded.completed_steps = r.whole("completed_steps");
  loaded.route_steps = r.whole("route_steps");
  loaded.pending_advance = r.boolean("pending_advance");
  loaded.boss_available = r.boolean("boss_available");
  loaded.nonboss_advances = r.whole("nonboss_advances");
  loaded.advance_start_free_slots = r.whole("advance_start_free_slots");
  const Array& kinds = r.array("experienced");
  loaded.experience_step = r.whole("experience_step");
  loaded.entry_level = r.whole("entry_level");
  loaded.location_id = r.id("location_id");
  loaded.location_title = r.string("location_title");
  loaded.location_text = r.string("location_text");
  // The range is tested before the cast, so no number outside the enum becomes a Phase: 5 is
  // NARRATIVE and passes, 6 is refused.
  if (!r.ok() || phase_number < 0 || phase_number >= PHASE_COUNT) return Err::INVALID_DATA;
  loaded.phase = static_cast<Phase>(phase_number);
  // The copy still holds the old kinds, which would otherwise stay in front of the loaded ones.
  loaded.experienced.clear();
  for (const Value& kind : kinds) {
    if (!kind.is_string()) return Err::INVALID_DATA;
    loaded.experienced.push_back(kind.as_id());
  }
  *this = std::move(loaded);
  return Err::OK;
}

Err JourneyState::from_record(const Value& record, JourneyState& out) {
  if (!record.is_dict()) return Err::INVALID_DATA;
  RecordReader r(record);
  JourneyState journey;
  if (journey.load_current(record.as_dict()) != Err::OK) return Err::INVALID_DATA;
  journey.pending_retrace = r.whole("pending_retrace");
  const Dict& regions = r.dict("regions");
  if (!r.ok()) return Err::INVALID_DATA;
  // Archived records are only required to be dictionaries here; their fields are tested by
  // load_current if one is loaded.
  for (const auto& [id, archived] : regions) {
    if (!id.is_string() || !archived.is_dict()) return Err::INVALID_DATA;
    journey.regions.set(id, archived);
  }
  out = std::move(journey);
  return Err::OK;
}

// An inactive journey has no region id to file the record under, so nothing is stored.
void JourneyState::archive_current() {
  if (!region_id.empty()) regions.set(region_id, current_record());
}

bool operator==(const JourneyState& a, const JourneyState& b) {
  if (a.regions.size() != b.regions.size()) return false;
  // Entries are compared by position, so the same regions archived in a different order make two
  // journeys unequal.
  for (size_t i = 0; i < a.regions.size(); ++i)
    if (a.regions.entries()[i] != b.regions.entries()[i]) return false;
  return a.phase == b.phase && a.region_id == b.region_id && a.stage == b.stage &&
         a.previous_region == b.previous_region && a.clear_count == b.clear_count &&
         a.pending_retrace == b.pending_retrace && a.default_steps == b.default_steps &&
         a.remaining_steps == b.remaining_steps && a.completed_steps == b.completed_steps &&
         a.route_steps == b.route_steps && a.pending_advance == b.pending_advance &&
         a.boss_available == b.boss_available && a.nonboss_advances == b.nonboss_advances &&
         a.advance_start_free_slots == b.advance_start_free_slots && a.experienced == b.experienced &&
         a.experience_step == b.experience_step && a.entry_level == b.entry_level &&
         a.location_title == b.location_title && a.location_id == b.location_id &&
         a.location_text == b.location_text;
}

int64_t JourneyState::clears() const {
  int64_t total = clear_count;
  for (const auto& [id, archived] : regions) {
    // The current region may also have an archived copy, whose count would be added twice. With
    // clear_count 2, an archived 1 for the current region and an archived 3 for another, the total
    // is 2 + 3 = 5.
    if (id.is_string() && id.as_string() == region_id.str()) continue;
    const Value* count = archived.is_dict() ? archived.as_dict().find("clear_count") : nullptr;
    if (count && count->is_int()) total += count->as_int();
  }
  return total;
}

}  // namespace wf
