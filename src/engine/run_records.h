// Reads of the run-state parts that are still kept as plain records until
// their classes are built (journey, history, draw, events). Each function reads
// the record by the key its class writes and answers that class's default when
// the key is missing, so the callers stay as they are when the class arrives.
#pragma once

#include <cstdint>

#include "platform/id.h"
#include "platform/value.h"

namespace wf::run_records {

// Journey phases as the journey stores them.
inline constexpr int64_t JOURNEY_COMPLETE = 3, JOURNEY_DEFEATED = 4;

// The current region's values: the record without "regions" and "pending_retrace".
Dict journey_current(const Value& journey);
int64_t journey_phase(const Value& journey);
int64_t journey_stage(const Value& journey);
Id journey_region(const Value& journey);
// The current clear count plus those of the archived regions other than the current one.
int64_t journey_clears(const Value& journey);

int64_t draw_chances(const Value& draw);
// A fresh draw record that keeps only the chances.
Value draw_with_chances(int64_t chances);

double purchase_spent(const Value& history);
// Adds one to the acquisition count of the id.
void record_acquisition(Value& history, Id id);

Dict event_flags(const Value& events);
Dict event_offers(const Value& events);

}  // namespace wf::run_records
