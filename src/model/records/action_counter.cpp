/*
 * Describes which number of an owned instance an action shows, and turns it into short text. The
 * factories fill in just the fields their kind needs and leave the rest at their defaults; read
 * interprets those fields against one instance, and action_counters picks that instance for each
 * wheel action.
 */
#include "model/records/action_counter.h"

#include <cmath>
#include <unordered_map>

#include "battle/action_windup.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/content_registry.h"
#include "model/records/content_instance.h"
#include "model/records/description_line.h"
#include "model/values/numeric.h"
#include "platform/printf_format.h"

namespace wf {

ActionCounter ActionCounter::progress(Id key, int64_t maximum) {
  ActionCounter counter;
  counter.kind = Kind::PROGRESS;
  counter.key = key;
  counter.threshold = maximum;
  return counter;
}

// The step becomes a divisor in read, so it must not be zero. The threshold stays 0, which makes
// the text a bare count.
ActionCounter ActionCounter::accumulated(Id stat, double step) {
  ActionCounter counter;
  counter.kind = Kind::ACCUMULATED;
  counter.key = stat;
  counter.step = step;
  return counter;
}

ActionCounter ActionCounter::collection_size(Id key, int64_t maximum) {
  ActionCounter counter;
  counter.kind = Kind::COLLECTION_SIZE;
  counter.key = key;
  counter.threshold = maximum;
  return counter;
}

ActionCounter ActionCounter::windup() {
  ActionCounter counter;
  counter.kind = Kind::WINDUP;
  return counter;
}

ActionCounter& ActionCounter::from_source(Id id) {
  source_id = id;
  return *this;
}

std::string ActionCounter::read(const ContentInstance& instance) const {
  // The wind-up state sits under a fixed progress key, since windup() sets no key. ACCUMULATED
  // ignores this lookup: its key names a stat, matched against the accumulated terms below.
  const Value* stored = instance.progress.find(kind == Kind::WINDUP ? Id("windup") : key);
  if (kind == Kind::WINDUP)
    return ActionWindup::progress_text(stored != nullptr && stored->is_dict() ? stored->as_dict() : Dict());
  // A missing entry or one of the wrong type leaves 0, so a PROGRESS counter with maximum 5 shows
  // "0/5" before anything is stored.
  double value = 0;
  switch (kind) {
    case Kind::PROGRESS:
      if (stored != nullptr && stored->is_number()) value = stored->as_real();
      break;
    case Kind::COLLECTION_SIZE:
      if (stored != nullptr && stored->is_array()) value = static_cast<double>(stored->as_array().size());
      break;
    case Kind::ACCUMULATED:
      for (const ValueModifier& term : instance.accumulated)
        if (term.target == key) value = Numeric::sum(value, term.amount);
      break;
    case Kind::WINDUP:
      break;
  }
  // Terms of 1.0 and 0.5 on the stat with a step of 0.5 give 1.5 / 0.5, shown as "3". The other
  // kinds keep step at 1, so their value passes through unchanged.
  std::string count = DescriptionLine::no_decimals(value / step);
  return threshold > 0 ? wf::printf_format("%s/%d", count, threshold) : count;
}

Dict ActionCounter::action_counters(const ContentRegistry& registry,
                                    const std::vector<const ContentInstance*>& owned, Id actor_id,
                                    const std::vector<Id>& wheel_actions) {
  std::unordered_map<Id, const ContentInstance*> by_definition;
  // Filtering by owner keeps another actor's instance of the same definition from being read.
  for (const ContentInstance* instance : owned)
    if (instance->owner_id == actor_id) by_definition[instance->definition_id] = instance;
  Dict counters;
  for (Id action_id : wheel_actions) {
    const auto* action = registry.find_as<ActionDefinition>(action_id);
    if (action == nullptr || !action->counter) continue;
    // A named source changes just where the number is read; the text is still filed under the
    // action's own id.
    Id source = action->counter->source_id.empty() ? action_id : action->counter->source_id;
    auto instance = by_definition.find(source);
    if (instance != by_definition.end()) counters.set(action_id, action->counter->read(*instance->second));
  }
  return counters;
}

}  // namespace wf
