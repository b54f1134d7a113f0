// The summary of a won battle's rewards that the interface shows: first a
// projection of the grants waiting for their claim, then, once they are
// claimed, the amounts the claim's facts actually report. It lives in the
// battle record as "reward_summary", empty when there is none.
#pragma once

#include <vector>

#include "model/records/game_fact.h"
#include "platform/err.h"
#include "platform/value.h"

namespace wf {

class GameEngine;

class RewardSummary {
 public:
  // At the end of every command, with that command's facts.
  static void capture(GameEngine& engine, const std::vector<FactRef>& facts);
  // A stored summary normalised: duplicate received ids merge, growth entries
  // are rewritten; an empty record stays empty.
  static Err from_record(const Value& record, Dict& out);
};

}  // namespace wf
