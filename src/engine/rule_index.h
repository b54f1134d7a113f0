// The engine's index of active sources: per actor and adjustment phase the
// sources whose before() is asked, per fact kind the sources whose react()
// hears a published fact, all in ascending instance order. It holds the live
// instances and statuses, so a change of progress shows at once, while a change
// of membership shows after the next rebuild; a rebuild whose activation key
// is unchanged does nothing.
#pragma once

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/active_source.h"
#include "engine/execution_frame.h"
#include "model/records/query.h"
#include "model/records/rule_adjustment.h"

namespace wf {

class GameEngine;
class GameFact;

class RuleIndex {
 public:
  using Phase = RuleAdjustment::Phase;

  // Refreshes both maps when the activation key changed; true when it did.
  bool rebuild(const GameState& state, const ContentRegistry& registry);

  // The sources asked for a phase: the actor's indexed ones (only observers
  // when observing; next-item statuses only when they apply to the query), the
  // incoming statuses and the execution's unspent prepared statuses that
  // listen for the phase; by order.
  PhaseSources select_phase_sources(const ContentRegistry& registry, Id actor_id, Phase phase,
                                    const Query& query, const ExecutionFrame* execution,
                                    const std::vector<StatusRef>& incoming, bool observing = false) const;
  // The same, made in scratch; or, when the phase asks the indexed list whole,
  // that list itself without a copy: valid until the next rebuild.
  const PhaseSources& select_phase_sources(const ContentRegistry& registry, Id actor_id, Phase phase,
                                           const Query& query, const ExecutionFrame* execution,
                                           const std::vector<StatusRef>& incoming, bool observing,
                                           PhaseSources& scratch) const;
  // The actor's indexed sources for the phase, before any selection: valid until the next rebuild.
  // Inline: most questions end here, when the list is empty.
  const PhaseSources& indexed(Id actor_id, Phase phase) const {
    for (const ActorPhases& entry : phases_)
      if (entry.actor == actor_id) return entry.phases[static_cast<size_t>(phase)];
    return NO_SOURCES;
  }
  bool has_listener(Id kind, Id actor_id) const;
  // The sources that hear the fact now, by order: the index's own list, valid
  // until the next rebuild, when nothing is left out or added, else scratch.
  const ActiveSources& listeners(const GameEngine& engine, const GameFact& fact,
                                 const ExecutionFrame* execution, ActiveSources& scratch) const;

  // Counts the real rebuilds.
  uint64_t revision() const { return revision_; }

 private:
  struct InstancePart {
    uint64_t serial;
    Id owner;
    Id definition;
    int64_t order;
    bool equipped;
    friend bool operator==(const InstancePart&, const InstancePart&) = default;
  };
  struct ActorPart {
    Id id;
    std::vector<Id> actions;
    std::vector<Id> passive_actions;
    std::vector<uint64_t> statuses;  // those the index can see
    friend bool operator==(const ActorPart&, const ActorPart&) = default;
  };
  // Cheap fields and object identities only; progress and quantities are not part of it.
  struct ActivationKey {
    bool built = false;
    bool battle_active = false;
    // The run's holdings number the instances were last seen at: while it
    // holds, so do they.
    uint64_t holdings = 0;
    std::vector<Id> loadout;
    std::vector<InstancePart> instances;
    std::vector<ActorPart> actors;
    friend bool operator==(const ActivationKey&, const ActivationKey&) = default;
  };
  struct ActorPhases {
    Id actor;
    std::array<PhaseSources, RuleAdjustment::PHASE_COUNT> phases;
  };

  // Statuses the index cannot see (they listen to nothing and suspend
  // nothing) are left out of the key: they add no entry and remove none.
  static void take_key(const GameState& state, const ContentRegistry& registry, ActivationKey& key);
  // Whether take_key would make key again, compared in place.
  static bool key_holds(const GameState& state, const ContentRegistry& registry, const ActivationKey& key);
  static bool instances_hold(const GameState& state, const ActivationKey& key);
  static InstancePart instance_part(const ContentInstance& instance);

  static const PhaseSources NO_SOURCES;     // of an actor outside the index
  static const ActiveSources NO_LISTENERS;  // of a kind nobody listens to

  std::vector<ActorPhases> phases_;
  std::unordered_map<Id, ActiveSources> facts_;
  ActivationKey activation_;
  uint64_t revision_ = 0;
};

}  // namespace wf
