// A periodic hook of a travel talent: every `steps` journey steps the talent's
// on_journey_cycle answers. The key names the cycle and is the progress key
// under which the instance keeps the cycle's progress.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/check.h"
#include "platform/id.h"

namespace wf {

class JourneyCycleHost;
class RuleEffect;
struct JourneyWalk;

struct JourneyCycle {
  // One cycle of one active travel talent: (instance uid, cycle).
  using Periods = std::vector<std::pair<std::string, JourneyCycle>>;

  Id key;
  double steps = 1.0;

  JourneyCycle(Id cycle_key, double interval) : key(cycle_key), steps(interval) {
    WF_CHECK(!key.empty(), "Journey cycle needs a key");
    WF_CHECK(interval > 0, "Journey cycle interval must be above 0: %s", key.str());
  }

  // Advances the cycles of the cause's actor by the cause's amount (a
  // JOURNEY_CYCLES effect; "complete" counts one cycle each without progress).
  static void advance(JourneyCycleHost& host, const std::shared_ptr<RuleEffect>& cause);
  // The period at the cursor of that walk; runs as a task and pushes the next
  // before it queues anything, so all this period causes resolves before the next.
  static void advance_step(JourneyCycleHost& host, const std::shared_ptr<const JourneyWalk>& walk,
                           size_t cursor);
};

// One walk over journey cycles: its cause and periods, shared by its steps.
struct JourneyWalk {
  std::shared_ptr<RuleEffect> cause;
  JourneyCycle::Periods periods;
};

}  // namespace wf
