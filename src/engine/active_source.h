// One instance that takes part in the rules for its owner, with its
// definition: stat assembly, tags, grants, luck and the rule index all start
// from an actor's active sources, always in ascending instance order.
#pragma once

#include <vector>

#include "engine/game_state.h"
#include "model/definitions/content_definition.h"
#include "model/records/effect_instance.h"

namespace wf {

class ContentRegistry;

struct ActiveSource {
  InstanceRef instance;  // a content instance or an applied status
  const ContentDefinition* definition = nullptr;
  bool applied_status = false;
  // The instance's uid as an id, when the rule index has interned it (it stamps
  // the source's answers); empty elsewhere.
  Id uid = Id();

  const EffectInstance& status() const { return static_cast<const EffectInstance&>(*instance); }

  // The actor's active sources: its owned instances that are active and not
  // suspended by one of its statuses, then every applied status; by order.
  static std::vector<ActiveSource> collect(const GameState& state, const ContentRegistry& registry,
                                           Id actor_id);
  static void sort(std::vector<ActiveSource>& sources);
};

using ActiveSources = std::vector<ActiveSource>;

}  // namespace wf
