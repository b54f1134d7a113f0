// What the walk over journey cycles needs of the engine: the actor's active
// sources and life, one instance opened with one rule context, and the task
// stack. The engine implements it over its run state; tests use a small fake.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/records/ancestry.h"
#include "model/records/progress_accumulation.h"
#include "model/records/rule_effect.h"
#include "platform/id.h"

namespace wf {

class ContentDefinition;
struct JourneyWalk;

class JourneyCycleHost {
 public:
  struct Source {
    std::string uid;
    const ContentDefinition* definition = nullptr;
  };
  // One instance with the rule context made for it: both calls use that context.
  struct Instance {
    Id owner;
    // The context's cycle accumulation (its cycle rate applied).
    std::function<ProgressAccumulation(Id key, double amount, double threshold)> accumulate_cycle;
    // The definition's on_journey_cycle with the context.
    std::function<EffectList(Id key, int64_t count)> on_journey_cycle;
    // Whatever the two calls use, held as long as they are: they may then
    // capture it by plain pointer, which a call stores without allocating.
    std::shared_ptr<const void> held;
  };

  virtual ~JourneyCycleHost() = default;
  // In instance order; those without journey cycles may be left out.
  virtual std::vector<Source> active_sources(Id actor) const = 0;
  virtual bool alive(Id actor) const = 0;
  // Nothing when the instance no longer exists.
  virtual std::optional<Instance> open(const std::string& uid) = 0;
  // Pushes the walk's step at the cursor as a task (JourneyCycle::advance_step).
  virtual void push_step(std::shared_ptr<const JourneyWalk> walk, size_t cursor) = 0;
  // Gives the effects their origin and queues them on top of the stack.
  virtual void enqueue(EffectList effects, const std::string& source_uid, Id actor,
                       const Ancestry& ancestry) = 0;
};

}  // namespace wf
