#include "engine/active_source.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

#include "engine/build_inputs.h"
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
bool active_now(const GameState& state, const ActorState& actor, const ContentDefinition& definition) {
  if (definition.kind != ContentDefinition::Kind::ACTION) return true;
  if (!state.battle.is_active()) return false;
  static const Id PLAYER("player");
  return actor.id == PLAYER ? contains(state.loadout, definition.id)
                            : contains(actor.passive_actions, definition.id);
}

using Candidate = OwnedSources::Candidate;

// The actor's owned instances that may be active and its owned actions, in list order.
OwnedSources walk_owned(const GameState& state, const ContentRegistry& registry, Id actor_id) {
  OwnedSources owned;
  ContentRegistry::LastEntry definitions(registry);
  for (const InstanceRef& instance : state.instances) {
    if (instance->location != ContentInstance::Location::OWNED || instance->owner_id != actor_id) continue;
    const ContentRegistry::Entry* entry = definitions.find(instance->definition_id);
    const bool candidate = entry && may_be_active(*instance, *entry);
    if (candidate) owned.candidates.push_back({instance, &entry->definition()});
    BuildInputs::print_owned(candidate ? nullptr : instance.get(), owned.passive_sources,
                             owned.passive_attributes);
    if (const auto* action = entry ? entry->as<ActionDefinition>() : nullptr)
      owned.actions.push_back({instance, action});
  }
  BuildInputs::print_item_order(state, owned.item_order);
  return owned;
}

bool same_sources(const OwnedSources& a, const OwnedSources& b) {
  return a.candidates == b.candidates && a.actions == b.actions;
}

// Keyed on the actor's holdings number, which stands for everything
// may_be_active reads, on the actor (owners without a number of their own
// share the run's) and on the registry: the passive items a player carries
// are walked once per change of the holdings, not once per question.
struct Indexed {
  uint64_t holdings = 0;
  Id actor;
  const ContentRegistry* registry = nullptr;
  std::shared_ptr<const OwnedSources> owned;
};

}  // namespace

bool ActiveSource::prints_hold(const GameState& state, const ContentRegistry& registry, Id actor_id,
                               const OwnedSources& owned) {
  const OwnedSources walked = walk_owned(state, registry, actor_id);
  return walked.passive_sources == owned.passive_sources &&
         walked.passive_attributes == owned.passive_attributes && walked.item_order == owned.item_order;
}

std::shared_ptr<const OwnedSources> ActiveSource::owned(const GameState& state,
                                                        const ContentRegistry& registry, Id actor_id) {
  thread_local std::array<Indexed, 8> indexed;
  thread_local size_t next = 0;
  const uint64_t holdings = state.holdings_of(actor_id);
  for (const Indexed& entry : indexed)
    if (entry.holdings == holdings && entry.actor == actor_id && entry.registry == &registry) {
      // The prints are the build inputs' to check: they are read only there.
      WF_CHECK(
          !GameState::verify_holdings || same_sources(*entry.owned, walk_owned(state, registry, actor_id)),
          "The holdings of %s changed under an unchanged holdings number", actor_id.str());
      return entry.owned;
    }
  auto owned = std::make_shared<const OwnedSources>(walk_owned(state, registry, actor_id));
  indexed[next] = {holdings, actor_id, &registry, owned};
  next = (next + 1) % indexed.size();
  return owned;
}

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
  const std::shared_ptr<const OwnedSources> owned_sources = owned(state, registry, actor_id);
  sources.reserve(owned_sources->candidates.size() + actor->effects.size());
  for (const Candidate& candidate : owned_sources->candidates) {
    if (!suspended.empty() && contains(suspended, candidate.instance->uid)) continue;
    if (active_now(state, *actor, *candidate.definition))
      sources.push_back({candidate.instance, candidate.definition});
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
  const std::shared_ptr<const OwnedSources> owned_sources = owned(state, registry, actor_id);
  const auto& candidates = owned_sources->candidates;
  return std::any_of(candidates.begin(), candidates.end(), [](const Candidate& candidate) {
    return candidate.definition->kind == ContentDefinition::Kind::ACTION;
  });
}

}  // namespace wf
