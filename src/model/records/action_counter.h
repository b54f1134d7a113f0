// The small counter shown on an action's wheel slot: a progress value, the
// action's accumulated terms on one stat, the length of a progress list, or the
// wind-up charge. It reads the owned instance of the action, or of another
// definition (for example the enemy itself) when a source is named.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/id.h"
#include "platform/value.h"

namespace wf {

class ContentInstance;
class ContentRegistry;

class ActionCounter {
 public:
  // Ordinals are fixed: never reorder.
  enum class Kind : uint8_t { PROGRESS, ACCUMULATED, COLLECTION_SIZE, WINDUP };

  static ActionCounter progress(Id key, int64_t maximum = 0);
  // Counts the instance's accumulated terms on stat in units of step.
  static ActionCounter accumulated(Id stat, double step);
  static ActionCounter collection_size(Id key, int64_t maximum);
  static ActionCounter windup();
  // Reads the owned instance of content id instead of the action's own.
  ActionCounter& from_source(Id id);

  // "count/threshold" with a threshold, otherwise the count alone.
  std::string read(const ContentInstance& instance) const;

  // Action id to counter text for one actor's wheel actions (the player's
  // loadout, or an enemy's actions then its passive actions), read from the
  // run's owned instances in instance order; of two instances of one
  // definition the later counts. Actions without a counter, or whose source
  // the actor does not own, get no entry.
  static Dict action_counters(const ContentRegistry& registry,
                              const std::vector<const ContentInstance*>& owned, Id actor_id,
                              const std::vector<Id>& wheel_actions);

  Kind kind = Kind::PROGRESS;
  Id key;
  double step = 1.0;
  int64_t threshold = 0;
  Id source_id;
};

}  // namespace wf
