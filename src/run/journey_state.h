// The journey through the regions: the current region's progress and the
// archived records of the regions left. Its record is part of every checkpoint
// and save, so keys, types and defaults are a file format; the current record
// is also the journey that hook contexts read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/err.h"
#include "platform/id.h"
#include "platform/shared_list.h"
#include "platform/value.h"

namespace wf {

class JourneyState {
 public:
  // Stored as ordinals: never reorder.
  enum class Phase : uint8_t { INACTIVE, TRAVEL, BOSS, COMPLETE, DEFEATED, NARRATIVE };
  static constexpr int PHASE_COUNT = 6;

  // The nineteen current-region keys, in order.
  Dict current_record() const;
  // The current record, then "regions" and "pending_retrace".
  Value to_record() const;
  // The record straight into a ValueWriter or a ValueBuilder.
  template <class Out>
  void write(Out& out) const;
  // Every key is required.
  static Err from_record(const Value& record, JourneyState& out);
  // Stores the current record under the current region, when there is one.
  void archive_current();
  // Sets the current region's fields from a current record; INVALID_DATA (and
  // nothing changed) when a key is missing or of the wrong type.
  Err load_current(const Dict& record);
  // The current clear count and those of the archived regions other than the current one.
  int64_t clears() const;

  Phase phase = Phase::INACTIVE;
  Id region_id;
  int64_t stage = 0;
  Id previous_region;
  int64_t clear_count = 0;
  Dict regions;  // region id -> archived current record
  int64_t pending_retrace = 0;
  int64_t default_steps = 0;
  int64_t remaining_steps = 0;
  int64_t completed_steps = 0;
  int64_t route_steps = 0;
  bool pending_advance = false;
  bool boss_available = false;
  int64_t nonboss_advances = 0;
  int64_t advance_start_free_slots = 0;
  std::vector<Id> experienced;  // journey experience kinds, in order of first occurrence
  int64_t experience_step = -1;
  int64_t entry_level = 1;
  std::string location_title;
  Id location_id;
  std::string location_text;

  friend bool operator==(const JourneyState& a, const JourneyState& b);

 private:
  // The current record's entries, inside a dictionary the caller opened.
  template <class Out>
  void write_current(Out& out) const;

  SharedCopy written_regions_;  // the archived regions, which change with the region only
};

}  // namespace wf
