#include "engine/active_source.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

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

// The item order's print, kept per run holdings number, which changes with
// every change of the item order: every actor's index made under one number
// shares it, and uids noted as appended are fed on instead of all again.
Fingerprint item_order_print(const GameState& state) {
  thread_local uint64_t number = 0;
  thread_local Fingerprint print;
  if (number == state.holdings_number()) return print;
  std::span<const GameState::Noted> changes;
  const bool follows = state.changes_since(number, changes) &&
                       std::none_of(changes.begin(), changes.end(), [](const GameState::Noted& noted) {
                         return noted.change == GameState::Change::ORDER_REMOVED;
                       });
  if (follows) {
    for (const GameState::Noted& noted : changes)
      if (noted.change == GameState::Change::ORDER_APPENDED) BuildInputs::print_order_entry(noted.uid, print);
  } else {
    print = Fingerprint();
    for (const std::string& uid : state.item_order) BuildInputs::print_order_entry(uid, print);
  }
  number = state.holdings_number();
  return print;
}

// Takes one instance, the last so far of the actor's owned ones.
void index_instance(OwnedSources& owned, const InstanceRef& instance,
                    ContentRegistry::LastEntry& definitions) {
  const ContentRegistry::Entry* entry = definitions.find(instance->definition_id);
  const bool candidate = entry && may_be_active(*instance, *entry);
  if (candidate) owned.candidates.push_back({instance, &entry->definition()});
  BuildInputs::print_owned(candidate ? nullptr : instance.get(), owned.passive_sources,
                           owned.passive_attributes);
  if (const auto* action = entry ? entry->as<ActionDefinition>() : nullptr)
    owned.actions.push_back({instance, action});
}

// The actor's owned instances that may be active and its owned actions, in
// list order; the item order's print as kept, unless fresh.
OwnedSources walk_owned(const GameState& state, const ContentRegistry& registry, Id actor_id,
                        bool fresh = false) {
  OwnedSources owned;
  ContentRegistry::LastEntry definitions(registry);
  for (const InstanceRef& instance : state.instances)
    if (instance->owned_by(actor_id)) index_instance(owned, instance, definitions);
  if (fresh) {
    for (const std::string& uid : state.item_order) BuildInputs::print_order_entry(uid, owned.item_order);
  } else {
    owned.item_order = item_order_print(state);
  }
  return owned;
}

// The actor's index at the run's number since, brought up to now by the
// changes noted since: appended instances are taken on; anything else that
// touches the actor's instances, or a journal that cannot tell, says none.
std::optional<OwnedSources> follow_owned(const GameState& state, const ContentRegistry& registry, Id actor_id,
                                         uint64_t since, const OwnedSources& then) {
  using Change = GameState::Change;
  std::span<const GameState::Noted> changes;
  if (!state.changes_since(since, changes)) return std::nullopt;
  OwnedSources owned = then;
  ContentRegistry::LastEntry definitions(registry);
  for (const GameState::Noted& noted : changes) {
    if (!noted.instance) continue;  // the item order's, which its print follows
    // A move does not say whose the instance was: it may have been the actor's.
    if (noted.change == Change::MOVED) return std::nullopt;
    if (noted.instance->owner_id != actor_id) continue;
    if (noted.change != Change::ADDED) return std::nullopt;
    if (noted.instance->owned_by(actor_id)) index_instance(owned, noted.instance, definitions);
  }
  owned.item_order = item_order_print(state);
  WF_CHECK(!GameState::verify_holdings || owned == walk_owned(state, registry, actor_id, true),
           "The source index of %s did not follow the noted changes", actor_id.str());
  return owned;
}

bool same_listed(const OwnedSources& a, const OwnedSources& b) {
  return a.candidates == b.candidates && a.actions == b.actions;
}

// Keyed on the actor's holdings number, which stands for everything
// may_be_active reads, on the actor (owners without a number of their own
// share the run's) and on the registry: the passive items a player carries
// are walked once per change of the holdings that the journal cannot tell,
// not once per question. made orders the entries, the latest highest.
struct Indexed {
  uint64_t holdings = 0;
  uint64_t run_holdings = 0;  // the run's number it was made at
  uint64_t made = 0;
  Id actor;
  const ContentRegistry* registry = nullptr;
  std::shared_ptr<const OwnedSources> owned;
};

}  // namespace

bool ActiveSource::prints_hold(const GameState& state, const ContentRegistry& registry, Id actor_id,
                               const OwnedSources& owned) {
  const OwnedSources walked = walk_owned(state, registry, actor_id, true);
  return walked.passive_sources == owned.passive_sources &&
         walked.passive_attributes == owned.passive_attributes && walked.item_order == owned.item_order;
}

std::shared_ptr<const OwnedSources> ActiveSource::owned(const GameState& state,
                                                        const ContentRegistry& registry, Id actor_id) {
  thread_local std::array<Indexed, 8> indexed;
  thread_local size_t next = 0;
  thread_local uint64_t made = 0;
  const uint64_t holdings = state.holdings_of(actor_id);
  for (const Indexed& entry : indexed)
    if (entry.holdings == holdings && entry.actor == actor_id && entry.registry == &registry) {
      // The prints are the build inputs' to check: they are read only there.
      WF_CHECK(
          !GameState::verify_holdings || same_listed(*entry.owned, walk_owned(state, registry, actor_id)),
          "The holdings of %s changed under an unchanged holdings number", actor_id.str());
      return entry.owned;
    }
  // The actor's latest index this run's journal reaches back to (a projection
  // or a copy keeps its own), followed from the changes noted since, or a walk.
  const Indexed* latest = nullptr;
  std::span<const GameState::Noted> changes;
  for (const Indexed& entry : indexed)
    if (entry.owned && entry.actor == actor_id && entry.registry == &registry &&
        (!latest || entry.made > latest->made) && state.changes_since(entry.run_holdings, changes))
      latest = &entry;
  std::optional<OwnedSources> followed;
  if (latest) followed = follow_owned(state, registry, actor_id, latest->run_holdings, *latest->owned);
  auto owned = std::make_shared<const OwnedSources>(followed ? std::move(*followed)
                                                             : walk_owned(state, registry, actor_id));
  indexed[next] = {holdings, state.holdings_number(), ++made, actor_id, &registry, owned};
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
