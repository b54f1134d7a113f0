// One instance that takes part in the rules for its owner, with its
// definition: stat assembly, tags, grants, luck and the rule index all start
// from an actor's active sources, always in ascending instance order.
#pragma once

#include <algorithm>
#include <utility>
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

  const EffectInstance& status() const { return static_cast<const EffectInstance&>(*instance); }

  // The actor's active sources: its owned instances that are active and not
  // suspended by one of its statuses, then every applied status; by order.
  static std::vector<ActiveSource> collect(const GameState& state, const ContentRegistry& registry,
                                           Id actor_id);
  // Whether the actor owns a source that acts only in battle (an auxiliary
  // action), slotted or not, suspended or not.
  static bool owns_battle_only_source(const GameState& state, const ContentRegistry& registry, Id actor_id);
  static bool precedes(const ActiveSource& a, const ActiveSource& b) {
    return a.instance->order < b.instance->order;
  }
  // Ascending instance order, stable; for lists of ActiveSource or of a type made from it.
  template <class Source>
  static void sort(std::vector<Source>& sources) {
    auto before = [](const Source& a, const Source& b) { return a.instance->order < b.instance->order; };
    // Instances are kept in creation order, so the list is nearly always sorted already.
    if (!std::is_sorted(sources.begin(), sources.end(), before))
      std::stable_sort(sources.begin(), sources.end(), before);
  }
};

using ActiveSources = std::vector<ActiveSource>;

// A source asked for adjustment phases, with its uid interned once per change of
// the active set: it stamps the source's answers. Empty for a source outside
// the index (an incoming or prepared status).
struct PhaseSource : ActiveSource {
  // Implicit: a source from outside the index is a phase source without a uid.
  PhaseSource(ActiveSource source, Id interned = Id())  // NOLINT
      : ActiveSource(std::move(source)), uid(interned) {}
  Id uid;
};
using PhaseSources = std::vector<PhaseSource>;

}  // namespace wf
