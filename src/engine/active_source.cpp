#include "engine/active_source.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

#include "model/definitions/action_definition.h"
#include "model/definitions/consumable_definition.h"
#include "model/definitions/content_registry.h"
#include "model/definitions/equipment_definition.h"
#include "model/definitions/status_definition.h"
#include "platform/check.h"
#include "platform/contains.h"

namespace wf {
namespace {

// What the run's holdings settle of an instance's activity: its kind, its
// definition's flags and whether it is worn. An instance that fails this is
// never a source, whatever the battle, the loadout or the statuses.
bool may_be_active(const ContentInstance& instance, const ContentRegistry::Entry& entry) {
  using Kind = ContentDefinition::Kind;
  switch (entry.definition().kind) {
    case Kind::EQUIPMENT: {
      const auto* equipment = entry.as<EquipmentDefinition>();
      return instance.equipped || (equipment && equipment->active_when_carried);
    }
    case Kind::CONSUMABLE: {
      const auto* consumable = entry.as<ConsumableDefinition>();
      return consumable && consumable->passive;
    }
    case Kind::ACTION: {
      const auto* action = entry.as<ActionDefinition>();
      return action && action->category == ActionDefinition::Category::AUXILIARY;
    }
    case Kind::CHARACTER:
    case Kind::TALENT:
    case Kind::ENEMY:
      return true;
    default:
      return false;
  }
}

// The rest, of an instance that may be active: an auxiliary action is a
// source only in battle, and only slotted (or, for another actor, passive).
bool active_now(const GameState& state, const ActorState& actor, const ContentRegistry::Entry& entry) {
  if (entry.definition().kind != ContentDefinition::Kind::ACTION) return true;
  const Id id = entry.definition().id;
  if (!state.battle.is_active()) return false;
  static const Id PLAYER("player");
  return actor.id == PLAYER ? contains(state.loadout, id) : contains(actor.passive_actions, id);
}

struct Candidate {
  InstanceRef instance;
  const ContentRegistry::Entry* entry;
  bool operator==(const Candidate&) const = default;
};
using Candidates = std::vector<Candidate>;

// The actor's owned instances that may be active, in list order.
Candidates walk_candidates(const GameState& state, const ContentRegistry& registry, Id actor_id) {
  Candidates candidates;
  ContentRegistry::LastEntry definitions(registry);
  for (const InstanceRef& instance : state.instances) {
    if (instance->location != ContentInstance::Location::OWNED || instance->owner_id != actor_id) continue;
    const ContentRegistry::Entry* entry = definitions.find(instance->definition_id);
    if (entry && may_be_active(*instance, *entry)) candidates.push_back({instance, entry});
  }
  return candidates;
}

// Keyed on the actor's holdings number, which stands for everything
// may_be_active reads, on the actor (owners without a number of their own
// share the run's) and on the registry: the passive items a player carries
// are walked once per change of the holdings, not once per collection.
struct Indexed {
  uint64_t holdings = 0;
  Id actor;
  const ContentRegistry* registry = nullptr;
  std::shared_ptr<const Candidates> candidates;
};

std::shared_ptr<const Candidates> candidates_of(const GameState& state, const ContentRegistry& registry,
                                                Id actor_id) {
  thread_local std::array<Indexed, 8> indexed;
  thread_local size_t next = 0;
  const uint64_t holdings = state.holdings_of(actor_id);
  for (const Indexed& entry : indexed)
    if (entry.holdings == holdings && entry.actor == actor_id && entry.registry == &registry) {
      WF_CHECK(!GameState::verify_holdings || *entry.candidates == walk_candidates(state, registry, actor_id),
               "The holdings of %s changed under an unchanged holdings number", actor_id.str());
      return entry.candidates;
    }
  auto candidates = std::make_shared<const Candidates>(walk_candidates(state, registry, actor_id));
  indexed[next] = {holdings, actor_id, &registry, candidates};
  next = (next + 1) % indexed.size();
  return candidates;
}

}  // namespace

std::vector<ActiveSource> ActiveSource::collect(const GameState& state, const ContentRegistry& registry,
                                                Id actor_id) {
  std::vector<ActiveSource> sources;
  const ActorState* actor = state.find_actor(actor_id);
  if (!actor) return sources;
  std::vector<std::string> suspended;
  for (const StatusRef& status : actor->effects) {
    const auto* definition = registry.find_as<StatusDefinition>(status->definition_id);
    if (!definition) continue;
    std::vector<std::string> uids = definition->suspended_uids(status->progress);
    suspended.insert(suspended.end(), uids.begin(), uids.end());
  }
  const std::shared_ptr<const Candidates> candidates = candidates_of(state, registry, actor_id);
  sources.reserve(candidates->size() + actor->effects.size());
  for (const Candidate& candidate : *candidates) {
    if (!suspended.empty() && contains(suspended, candidate.instance->uid)) continue;
    if (active_now(state, *actor, *candidate.entry))
      sources.push_back({candidate.instance, &candidate.entry->definition()});
  }
  for (const StatusRef& status : actor->effects) {
    const ContentDefinition* definition = registry.find(status->definition_id);
    if (definition) sources.push_back({status, definition, true});
  }
  sort(sources);
  return sources;
}

bool ActiveSource::owns_battle_only_source(const GameState& state, const ContentRegistry& registry,
                                           Id actor_id) {
  // Of the actions, only the auxiliary ones may be sources.
  const std::shared_ptr<const Candidates> candidates = candidates_of(state, registry, actor_id);
  return std::any_of(candidates->begin(), candidates->end(), [](const Candidate& candidate) {
    return candidate.entry->definition().kind == ContentDefinition::Kind::ACTION;
  });
}

}  // namespace wf
