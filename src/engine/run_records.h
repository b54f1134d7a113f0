// Reads of the run-state parts that are still kept as plain records until
// their classes are built (draw). Each function reads
// the record by the key its class writes and answers that class's default when
// the key is missing, so the callers stay as they are when the class arrives.
#pragma once

#include <cstdint>

#include "platform/id.h"
#include "platform/value.h"

namespace wf::run_records {

int64_t draw_chances(const Value& draw);
// A fresh draw record that keeps only the chances.
Value draw_with_chances(int64_t chances);
// Candidates are on show and the round is not suspended: play waits for a choice.
bool draw_blocks_play(const Value& draw);

}  // namespace wf::run_records
