// The persisted state of the run's talent draws: the chances held, the round on
// show (its candidates, whether it is put away, an opening draw, required),
// the pending requests and search guarantees, the search records, and the
// position in the seeded sequence shared with the rival's run. The draw rules
// read and write the fields directly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/err.h"
#include "platform/id.h"
#include "platform/value.h"

namespace wf {

class DrawState {
 public:
  int64_t round_spent = 0;  // 1 for a round opened with a chance
  int64_t chances = 0;
  int64_t free_refreshes = 0;
  int64_t requests = 0;        // rounds asked for and not yet opened
  std::vector<Id> guarantees;  // tags the next generation must each give one candidate of
  std::vector<Id> candidates;  // empty when no round is open
  bool suspended = false;
  Id opening_talent;  // placed first in the next generated opening draw
  bool opening = false;
  bool required = false;
  bool opened_regular_draw = false;
  Dict prd;  // "source uid/search key" -> {"failures", "base", "next", "tag"}
  std::string sequence_seed;
  int64_t sequence_position = 0;

  // Candidates are on show and not put away: the run waits for a choice.
  bool blocks_play() const { return !candidates.empty() && !suspended; }

  // Every key always, the sequence only when seeded.
  Value to_record() const;
  // The record straight into a ValueWriter or a ValueBuilder.
  template <class Out>
  void write(Out& out) const;
  // Untrusted: anything malformed gives INVALID_DATA with out untouched.
  static Err from_record(const Value& record, DrawState& out);
};

}  // namespace wf
