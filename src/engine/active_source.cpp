#include "engine/active_source.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/build_inputs.h"
#include "engine/same_uid.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/consumable_definition.h"
#include "model/definitions/content_registry.h"
#include "model/definitions/equipment_definition.h"
#include "model/definitions/status_definition.h"
#include "platform/check.h"
#include "platform/contains.h"

namespace wf {

// What each passive instance added to an entry's sums. Entries that follow
// one another share it, changed in place instead of copied; version names the
// one entry that may follow on from it.
struct OwnedSources::Printed {
  struct Prints {
    Fingerprint sources, attributes;
  };
  std::unordered_map<const ContentInstance*, Prints> of;
  uint64_t version = 0;
  bool sound = true;  // false when an instance is listed twice: only a walk serves
};

namespace {

// The version of a table being changed, or left half changed by a follow that failed.
constexpr uint64_t SPENT = UINT64_MAX;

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

// The player's loadout, another actor's passive actions.
const std::vector<Id>& slotted_actions(const GameState& state, const ActorState& actor) {
  static const Id PLAYER("player");
  return actor.id == PLAYER ? state.loadout : actor.passive_actions;
}

// The rest, of an instance that may be active: an auxiliary action is a
// source only in battle, and only slotted (or, for another actor, passive).
[[gnu::always_inline]] inline bool active_now(const GameState& state, const ActorState& actor,
                                              const ContentDefinition& definition) {
  if (definition.kind != ContentDefinition::Kind::ACTION) return true;
  if (!state.battle.is_active()) return false;
  return contains(slotted_actions(state, actor), definition.id);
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

using Printed = OwnedSources::Printed;

// Into the sums, the prints of an owned instance that is no candidate; false
// when the table holds it already (listed twice), though the sums count it.
bool take_passive(OwnedSources& owned, Printed& printed, const ContentInstance& instance) {
  Printed::Prints prints;
  BuildInputs::print_owned(instance, prints.sources, prints.attributes);
  owned.passive_sources.add(prints.sources);
  owned.passive_attributes.add(prints.attributes);
  return printed.of.emplace(&instance, prints).second;
}

// Where in a list kept in list order an instance at that place goes. Entries
// the list no longer holds (taken out by a later change) are passed over.
template <class Entry>
typename std::vector<Entry>::iterator place_of(std::vector<Entry>& entries, const GameState& state,
                                                uint64_t place) {
  auto at = entries.end();
  while (at != entries.begin() && state.list_place(*(at - 1)->instance) > place) --at;
  return at;
}

// Takes one of the actor's owned instances: at the end, or with the state at
// its place in the list. False when it is held already.
bool take_instance(OwnedSources& owned, Printed& printed, const InstanceRef& instance,
                   ContentRegistry::LastEntry& definitions, const GameState* state = nullptr) {
  const ContentRegistry::Entry* entry = definitions.find(instance->definition_id);
  const uint64_t place = state ? state->list_place(*instance) : 0;
  const bool candidate = entry && may_be_active(*instance, *entry);
  bool fresh = true;
  if (candidate) {
    auto at = state ? place_of(owned.candidates, *state, place) : owned.candidates.end();
    owned.candidates.insert(at, {instance, &entry->definition()});
  } else {
    fresh = take_passive(owned, printed, *instance);
  }
  if (const auto* action = entry ? entry->as<ActionDefinition>() : nullptr) {
    auto at = state ? place_of(owned.actions, *state, place) : owned.actions.end();
    owned.actions.insert(at, {instance, action});
  }
  return fresh;
}

// Takes out whatever the instance gave as it was taken: its prints, or its
// entries as a candidate and an action.
void drop_instance(OwnedSources& owned, Printed& printed, const ContentInstance& instance) {
  auto& of = printed.of;
  if (auto found = of.find(&instance); found != of.end()) {
    owned.passive_sources.remove(found->second.sources);
    owned.passive_attributes.remove(found->second.attributes);
    of.erase(found);
  } else {
    std::erase_if(owned.candidates, [&](const Candidate& c) { return c.instance.get() == &instance; });
  }
  std::erase_if(owned.actions, [&](const OwnedSources::Action& a) { return a.instance.get() == &instance; });
}

Fingerprint definitions_print(const std::vector<Id>& definitions) {
  Fingerprint print;
  print.add(static_cast<uint64_t>(definitions.size()));
  for (Id definition : definitions) print.add(definition);
  return print;
}

// The actor's owned instances that may be active and its owned actions, in
// list order, the prints of the rest; the item order's print as kept, unless
// fresh. The state keeps the table of prints of a walk that is not fresh.
OwnedSources walk_owned(const GameState& state, const ContentRegistry& registry, Id actor_id,
                        bool fresh = false) {
  OwnedSources owned;
  auto printed = std::make_shared<Printed>();
  owned.printed = printed;
  ContentRegistry::LastEntry definitions(registry);
  std::vector<Id> first_seen;
  std::unordered_set<Id> seen;
  auto take = [&](const InstanceRef& instance) {
    if (!instance->owned_by(actor_id)) return;
    if (!take_instance(owned, *printed, instance, definitions)) printed->sound = false;
    const Id definition = instance->definition_id;
    if ((first_seen.empty() || first_seen.back() != definition) && seen.insert(definition).second)
      first_seen.push_back(definition);
  };
  // An enemy's few instances among the player's many: the lookups list them.
  if (state.has_lookups()) {
    const std::vector<InstanceRef> of_actor = state.instances_of(actor_id);
    printed->of.reserve(of_actor.size());
    std::for_each(of_actor.begin(), of_actor.end(), take);
  } else {
    std::for_each(state.instances.begin(), state.instances.end(), take);
  }
  owned.definition_order = definitions_print(first_seen);
  if (!fresh) state.kept_beside(registry.serial.value(), actor_id) = printed;
  if (fresh) {
    for (const std::string& uid : state.item_order) BuildInputs::print_order_entry(uid, owned.item_order);
  } else {
    owned.item_order = item_order_print(state);
  }
  return owned;
}

// Whether a noted change may touch what the actor's index holds: an instance
// of the actor's, now or before a move.
bool concerns(const GameState::Noted& noted, Id actor_id) {
  return noted.instance->owner_id == actor_id ||
         (noted.change == GameState::Change::MOVED && noted.before.owner == actor_id);
}

// The actor's index at the run's number since, brought up to now by the
// changes noted since: each instance of the actor's they name is taken out
// as it was taken and, while the actor owns it, taken again as it is now, at
// its place. None when the journal cannot tell, when the instance list is
// not sound, or when the table of prints has moved on.
std::optional<OwnedSources> follow_owned(const GameState& state, const ContentRegistry& registry, Id actor_id,
                                         uint64_t since, const OwnedSources& then) {
  using Change = GameState::Change;
  std::span<const GameState::Noted> changes;
  const std::shared_ptr<Printed> printed = then.printed.lock();
  if (!printed || !printed->sound || printed->version != then.printed_version ||
      !state.changes_since(since, changes))
    return std::nullopt;
  OwnedSources owned = then;
  printed->version = SPENT;
  ContentRegistry::LastEntry definitions(registry);
  bool touched = false;
  bool regrouped = false;  // a change of what the actor owns, not only of its values
  for (const GameState::Noted& noted : changes) {
    if (!noted.instance || !concerns(noted, actor_id)) continue;  // the item order's, which its print follows
    // The places below are sound only while no instance is listed twice.
    if (!touched && !state.order_unique()) return std::nullopt;
    touched = true;
    regrouped = regrouped || noted.change != Change::REVALUED;
    if (noted.change != Change::ADDED) drop_instance(owned, *printed, *noted.instance);
    // One taken out by a later change is no longer listed: that change drops it.
    if (noted.change == Change::REMOVED || !noted.instance->owned_by(actor_id) ||
        state.list_place(*noted.instance) == GameState::NOT_LISTED)
      continue;
    if (!take_instance(owned, *printed, noted.instance, definitions, &state)) return std::nullopt;
  }
  if (regrouped) {
    std::vector<GameState::OwnedGroup> groups;
    if (!state.owned_groups(actor_id, groups)) return std::nullopt;
    std::vector<Id> first_seen;
    first_seen.reserve(groups.size());
    for (const GameState::OwnedGroup& group : groups) first_seen.push_back(group.definition);
    owned.definition_order = definitions_print(first_seen);
  }
  owned.item_order = item_order_print(state);
  owned.printed_version = printed->version = then.printed_version + 1;
  WF_CHECK(!GameState::verify_holdings || owned == walk_owned(state, registry, actor_id, true),
           "The source index of %s did not follow the noted changes", actor_id.str());
  return owned;
}

bool same_listed(const OwnedSources& a, const OwnedSources& b) {
  return a.candidates == b.candidates && a.actions == b.actions;
}

// Keyed on the actor's holdings number, which stands for everything
// may_be_active reads, on the actor (owners without a number of their own
// share the run's) and on the registry's serial, which no other registry at
// its address takes: the passive items a player carries
// are walked once per change of the holdings that the journal cannot tell,
// not once per question. made orders the entries, the latest highest.
struct Indexed {
  uint64_t holdings = 0;
  uint64_t run_holdings = 0;  // the run's number it was made at
  uint64_t made = 0;
  Id actor;
  uint64_t registry = 0;
  std::shared_ptr<const OwnedSources> owned;
  const void* chain = nullptr;  // the table of prints of the walk it follows on from
};

// The entry a new one takes the place of, so that an actor asked about
// rarely (the player through a long enemy turn, a run beside its copies)
// keeps one to follow on from: one of a state gone (its table of prints
// with it, so its numbers never come again), else the oldest of those a later
// entry following on from the same walk stands for, else the oldest.
template <size_t SIZE>
Indexed* replaced(std::array<Indexed, SIZE>& indexed) {
  auto superseded = [&](const Indexed& entry) {
    return std::any_of(indexed.begin(), indexed.end(), [&](const Indexed& other) {
      return other.made > entry.made && other.chain == entry.chain;
    });
  };
  Indexed* oldest = nullptr;
  Indexed* oldest_superseded = nullptr;
  for (Indexed& entry : indexed) {
    if (!entry.owned || entry.owned->printed.expired()) return &entry;
    if (!oldest || entry.made < oldest->made) oldest = &entry;
    if ((!oldest_superseded || entry.made < oldest_superseded->made) && superseded(entry))
      oldest_superseded = &entry;
  }
  return oldest_superseded ? oldest_superseded : oldest;
}

}  // namespace

bool ActiveSource::prints_hold(const GameState& state, const ContentRegistry& registry, Id actor_id,
                               const OwnedSources& owned) {
  const OwnedSources walked = walk_owned(state, registry, actor_id, true);
  return walked.passive_sources == owned.passive_sources &&
         walked.passive_attributes == owned.passive_attributes &&
         walked.definition_order == owned.definition_order && walked.item_order == owned.item_order;
}

std::shared_ptr<const OwnedSources> ActiveSource::owned(const GameState& state,
                                                        const ContentRegistry& registry, Id actor_id) {
  thread_local std::array<Indexed, 8> indexed;
  thread_local uint64_t made = 0;
  const uint64_t holdings = state.holdings_of(actor_id);
  for (const Indexed& entry : indexed)
    if (entry.holdings == holdings && entry.actor == actor_id && entry.registry == registry.serial.value()) {
      // The prints are the build inputs' to check: they are read only there.
      WF_CHECK(
          !GameState::verify_holdings || same_listed(*entry.owned, walk_owned(state, registry, actor_id, true)),
          "The holdings of %s changed under an unchanged holdings number", actor_id.str());
      return entry.owned;
    }
  // The actor's latest index this run's journal reaches back to (a projection
  // or a copy keeps its own), followed from the changes noted since, or a walk.
  const Indexed* latest = nullptr;
  std::span<const GameState::Noted> changes;
  for (const Indexed& entry : indexed)
    if (entry.owned && entry.actor == actor_id && entry.registry == registry.serial.value() &&
        (!latest || entry.made > latest->made) && state.changes_since(entry.run_holdings, changes))
      latest = &entry;
  std::optional<OwnedSources> followed;
  if (latest) followed = follow_owned(state, registry, actor_id, latest->run_holdings, *latest->owned);
  auto owned = std::make_shared<const OwnedSources>(followed ? std::move(*followed)
                                                             : walk_owned(state, registry, actor_id));
  const void* chain = followed ? latest->chain : owned->printed.lock().get();
  *replaced(indexed) = {holdings, state.holdings_number(), ++made, actor_id, registry.serial.value(), owned,
                        chain};
  return owned;
}

namespace {

// What the status suspends of its holder's owned sources, added to suspended.
void add_suspended(const StatusDefinition* definition, const EffectInstance& status,
                   std::vector<std::string>& suspended) {
  // Only a class that overrides suspended_uids() can answer any.
  if (!definition || !definition->overrides_suspension()) return;
  std::vector<std::string> uids = definition->suspended_uids(status.progress);
  suspended.insert(suspended.end(), uids.begin(), uids.end());
}

// The actor's active sources into out, each made of its instance and
// definition by make; seen is shown each status's definition as a status, or
// null. The statuses come first while they are walked, and are moved behind
// the owned sources before the sort, so the order is collect()'s.
template <class Source, class Make, class Seen>
void collect_sources(const GameState& state, const ContentRegistry& registry, const ActorState& actor,
                     std::vector<Source>& out, Make make, Seen seen) {
  std::vector<std::string> suspended;
  const std::shared_ptr<const OwnedSources> owned_sources = ActiveSource::owned(state, registry, actor.id);
  out.reserve(out.size() + owned_sources->candidates.size() + actor.effects.size());
  const size_t first = out.size();
  for (const StatusRef& status : actor.effects) {
    const ContentRegistry::Entry* entry = registry.find_entry(status->definition_id);
    if (!entry) continue;
    const auto* definition = entry->as<StatusDefinition>();
    seen(definition);
    add_suspended(definition, *status, suspended);
    out.push_back(make(status, entry->definition(), true));
  }
  const size_t statuses = out.size() - first;
  for (const Candidate& candidate : owned_sources->candidates) {
    if (!suspended.empty() && contains(suspended, candidate.instance->uid)) continue;
    if (active_now(state, actor, *candidate.definition))
      out.push_back(make(candidate.instance, *candidate.definition, false));
  }
  std::rotate(out.begin() + static_cast<std::ptrdiff_t>(first),
              out.begin() + static_cast<std::ptrdiff_t>(first + statuses), out.end());
  ActiveSource::sort(out);
}

// Whether the status suspends the owned source of the uid.
bool suspends(const StatusDefinition* definition, const EffectInstance& status, const std::string& uid) {
  if (!definition || !definition->overrides_suspension()) return false;
  return contains(definition->suspended_uids(status.progress), uid);
}

// As collect() decides, for one uid: every applied status is a source, an
// owned candidate one unless a status suspends it. The statuses' definitions
// are looked up only for one of the uid, and for the suspensions only once a
// candidate has it: the bound-source check asks mostly of uids neither holds.
bool active_by_uid(const GameState& state, const ContentRegistry& registry, const ActorState& actor,
                   const std::string& uid) {
  for (const StatusRef& status : actor.effects)
    if (same_uid(status->uid, uid) && registry.find_entry(status->definition_id)) return true;
  const std::shared_ptr<const OwnedSources> owned_sources = ActiveSource::owned(state, registry, actor.id);
  const auto& candidates = owned_sources->candidates;
  const auto candidate = std::find_if(candidates.begin(), candidates.end(),
                                      [&](const Candidate& held) { return same_uid(held.instance->uid, uid); });
  if (candidate == candidates.end()) return false;
  for (const StatusRef& status : actor.effects) {
    const ContentRegistry::Entry* entry = registry.find_entry(status->definition_id);
    if (entry && suspends(entry->as<StatusDefinition>(), *status, uid)) return false;
  }
  return active_now(state, actor, *candidate->definition);
}

bool listed_by_collect(const GameState& state, const ContentRegistry& registry, Id actor_id,
                       const std::string& uid) {
  const std::vector<ActiveSource> sources = ActiveSource::collect(state, registry, actor_id);
  return std::any_of(sources.begin(), sources.end(),
                     [&](const ActiveSource& source) { return source.instance->uid == uid; });
}

}  // namespace

std::vector<ActiveSource> ActiveSource::collect(const GameState& state, const ContentRegistry& registry,
                                                Id actor_id) {
  std::vector<ActiveSource> sources;
  const ActorState* actor = state.find_actor(actor_id);
  if (!actor) return sources;
  collect_sources(
      state, registry, *actor, sources,
      [](const auto& instance, const ContentDefinition& definition, bool applied) {
        return ActiveSource{instance, &definition, applied};
      },
      [](const StatusDefinition*) {});
  return sources;
}

namespace {

// What the statuses of one actor's list gave collect_input, status by status:
// the next call over a list that begins with the same statuses, unchanged
// (the very objects at the revisions seen), makes only what follows them.
// Every writer of a status renews its revision.
struct StatusInputs {
  uint64_t registry = 0;  // the serial of the definitions it was made over: no address another may take
  const std::vector<StatusRef>* list = nullptr;  // the list it was made of, to choose an entry by
  uint64_t used = 0;
  std::vector<const ContentInstance*> instances;
  std::vector<uint64_t> revisions;
  // Per status, how many sources and categories come up to it and with it.
  std::vector<std::pair<uint32_t, uint32_t>> through;
  std::vector<BuildSnapshot::Source> sources;
  std::vector<Id> categories;
  std::vector<uint32_t> suspending;  // the statuses whose class answers suspensions
  size_t ascending = 0;              // how many sources at the head are in instance order
  // The list as it was when these were brought up to it: the head it vouches for is not walked.
  StatusList::Mark mark;

  size_t standing(const StatusList& effects) const {
    const size_t seen = std::min(effects.size(), instances.size());
    auto standing_from = [&](size_t at) {
      while (at < seen && effects[at].get() == instances[at] &&
             effects[at]->revision.value() == revisions[at])
        ++at;
      return at;
    };
    const size_t at = standing_from(std::min(effects.unchanged_since(mark), seen));
    WF_CHECK(!GameState::verify_holdings || at == standing_from(0),
             "The statuses of a list changed under an unchanged list number");
    return at;
  }
  void keep(size_t count) {
    instances.resize(count);
    revisions.resize(count);
    through.resize(count);
    sources.resize(count ? through.back().first : 0);
    categories.resize(count ? through.back().second : 0);
    ascending = std::min(ascending, sources.size());
    while (!suspending.empty() && suspending.back() >= count) suspending.pop_back();
  }
  void add_source(BuildSnapshot::Source source) {
    if (ascending == sources.size() &&
        (sources.empty() || !(source.instance->order < sources.back().instance->order)))
      ++ascending;
    sources.push_back(source);
  }
  void add(const ContentRegistry& registry, const StatusRef& status) {
    instances.push_back(status.get());
    revisions.push_back(status->revision.value());
    if (const ContentRegistry::Entry* entry = registry.find_entry(status->definition_id)) {
      const auto* definition = entry->as<StatusDefinition>();
      if (definition) {
        categories.insert(categories.end(), definition->categories.begin(), definition->categories.end());
        if (definition->overrides_suspension())
          suspending.push_back(static_cast<uint32_t>(instances.size() - 1));
      }
      add_source({status.get(), &entry->definition()});
    }
    through.emplace_back(static_cast<uint32_t>(sources.size()), static_cast<uint32_t>(categories.size()));
  }
};

// The kept inputs of the actor's list, brought up to it: of the few lists
// asked about lately, the one made of it, else the one used longest ago.
const StatusInputs& status_inputs(const ContentRegistry& registry, const ActorState& actor) {
  thread_local std::array<StatusInputs, 4> kept;
  thread_local uint64_t used = 0;
  StatusInputs* entry = nullptr;
  for (StatusInputs& candidate : kept)
    if (candidate.registry == registry.serial.value() && candidate.list == &actor.effects.refs())
      entry = &candidate;
  if (!entry) {
    entry = &*std::min_element(kept.begin(), kept.end(),
                               [](const StatusInputs& a, const StatusInputs& b) { return a.used < b.used; });
    *entry = StatusInputs();
    entry->registry = registry.serial.value();
    entry->list = &actor.effects.refs();
  }
  entry->used = ++used;
  const size_t standing = entry->standing(actor.effects);
  if (standing != entry->instances.size()) entry->keep(standing);
  for (size_t i = standing; i < actor.effects.size(); ++i) entry->add(registry, actor.effects[i]);
  entry->mark = actor.effects.mark();
  return *entry;
}

// The owned part of the build input's sources as last made of the same
// owned sources (the very entry, alive), battle and slotted actions, with
// none suspended: of the few actors asked about lately. Most assemblies
// follow a status and find it so.
struct OwnedInputs {
  std::weak_ptr<const OwnedSources> owned;
  const OwnedSources* of = nullptr;
  uint64_t registry = 0;
  uint64_t used = 0;
  bool battle = false;
  std::vector<Id> slotted;  // the player's loadout, another actor's passive actions
  std::vector<BuildSnapshot::Source> sources;
};

void walk_owned_inputs(const GameState& state, const ActorState& actor, const OwnedSources& owned,
                       const std::vector<std::string>& suspended, std::vector<BuildSnapshot::Source>& out) {
  for (const Candidate& candidate : owned.candidates) {
    if (!suspended.empty() && contains(suspended, candidate.instance->uid)) continue;
    if (active_now(state, actor, *candidate.definition))
      out.push_back({candidate.instance.get(), candidate.definition});
  }
}

// For the verified mode: a walk of the owned sources gives the kept part.
bool walks_as_kept(const GameState& state, const ActorState& actor, const OwnedSources& owned,
                   std::span<const BuildSnapshot::Source> kept) {
  std::vector<BuildSnapshot::Source> walked;
  walk_owned_inputs(state, actor, owned, {}, walked);
  return std::equal(walked.begin(), walked.end(), kept.begin(), kept.end(),
                    [](const BuildSnapshot::Source& a, const BuildSnapshot::Source& b) {
                      return a.instance == b.instance && a.definition == b.definition;
                    });
}

bool by_order(const BuildSnapshot::Source& a, const BuildSnapshot::Source& b) {
  return a.instance->order < b.instance->order;
}

// The kept owned part for the actor now, made when it is not kept; null
// when something is suspended, which only a walk serves.
const OwnedInputs* owned_inputs(const GameState& state, const ContentRegistry& registry, const ActorState& actor,
                                const std::shared_ptr<const OwnedSources>& owned, bool suspending) {
  if (suspending) return nullptr;
  thread_local std::array<OwnedInputs, 4> kept;
  thread_local uint64_t used = 0;
  const bool battle = state.battle.is_active();
  const std::vector<Id>& slotted = slotted_actions(state, actor);
  for (OwnedInputs& entry : kept) {
    if (entry.of != owned.get() || entry.owned.expired() || entry.registry != registry.serial.value() ||
        entry.battle != battle || entry.slotted != slotted)
      continue;
    entry.used = ++used;
    return &entry;
  }
  OwnedInputs& entry =
      *std::min_element(kept.begin(), kept.end(),
                        [](const OwnedInputs& a, const OwnedInputs& b) { return a.used < b.used; });
  entry.owned = owned;
  entry.of = owned.get();
  entry.registry = registry.serial.value();
  entry.used = ++used;
  entry.battle = battle;
  entry.slotted = slotted;
  entry.sources.clear();
  walk_owned_inputs(state, actor, *owned, {}, entry.sources);
  return &entry;
}

}  // namespace

void ActiveSource::collect_input(const GameState& state, const ContentRegistry& registry, Id actor_id,
                                 std::vector<BuildSnapshot::Source>& sources, std::vector<Id>& categories) {
  const ActorState* actor = state.find_actor(actor_id);
  if (!actor) return;
  const StatusInputs& statuses = status_inputs(registry, *actor);
  std::vector<std::string> suspended;
  for (uint32_t at : statuses.suspending)
    add_suspended(registry.find_as<StatusDefinition>(actor->effects[at]->definition_id), *actor->effects[at],
                  suspended);
  const std::shared_ptr<const OwnedSources> owned_sources = ActiveSource::owned(state, registry, actor->id);
  sources.reserve(sources.size() + owned_sources->candidates.size() + statuses.sources.size());
  const bool first = sources.empty();
  const size_t owned_begin_at = sources.size();
  // Owned sources first, then the statuses, as collect_sources rotates them before the sort.
  const OwnedInputs* kept = owned_inputs(state, registry, *actor, owned_sources, !suspended.empty());
  if (kept)
    sources.insert(sources.end(), kept->sources.begin(), kept->sources.end());
  else
    walk_owned_inputs(state, *actor, *owned_sources, suspended, sources);
  WF_CHECK(!GameState::verify_holdings || !kept ||
               walks_as_kept(state, *actor, *owned_sources, std::span(sources).subspan(owned_begin_at)),
           "The owned sources of %s kept for its build input differ from a walk", actor_id.str());
  const size_t owned_end = sources.size();
  sources.insert(sources.end(), statuses.sources.begin(), statuses.sources.end());
  // Only the owned sources are looked at for their order: the statuses' is kept.
  const auto before = by_order;
  const auto owned_begin = sources.begin(),
             statuses_begin = owned_begin + static_cast<std::ptrdiff_t>(owned_end);
  // Orders are written in place: the kept part is looked at as a walk's.
  const bool sorted =
      statuses.ascending == statuses.sources.size() && std::is_sorted(owned_begin, statuses_begin, before) &&
      (owned_end == 0 || statuses_begin == sources.end() || !before(*statuses_begin, *(statuses_begin - 1)));
  WF_CHECK(!GameState::verify_holdings || sorted == std::is_sorted(sources.begin(), sources.end(), before),
           "The statuses' sources of %s kept as in order are not", actor_id.str());
  if (!sorted) ActiveSource::sort(sources);
  categories.insert(categories.end(), statuses.categories.begin(), statuses.categories.end());
  if (GameState::verify_holdings) {
    std::vector<BuildSnapshot::Source> walked;
    std::vector<Id> walked_categories;
    collect_sources(
        state, registry, *actor, walked,
        [](const auto& instance, const ContentDefinition& definition, bool) {
          return BuildSnapshot::Source{instance.get(), &definition};
        },
        [&](const StatusDefinition* status) {
          if (status)
            walked_categories.insert(walked_categories.end(), status->categories.begin(),
                                     status->categories.end());
        });
    const auto same_source = [](const BuildSnapshot::Source& a, const BuildSnapshot::Source& b) {
      return a.instance == b.instance && a.definition == b.definition;
    };
    // Asked with sources already listed, the sort takes them in as well: only a fresh list compares.
    WF_CHECK(!first ||
                 (std::equal(walked.begin(), walked.end(), sources.begin(), sources.end(), same_source) &&
                  categories.size() >= walked_categories.size() &&
                  std::equal(walked_categories.begin(), walked_categories.end(),
                             categories.end() - static_cast<std::ptrdiff_t>(walked_categories.size()))),
             "The sources of %s kept from unchanged statuses differ from a walk", actor_id.str());
  }
}

bool ActiveSource::is_active(const GameState& state, const ContentRegistry& registry, const ActorState& actor,
                             const std::string& uid) {
  const bool active = active_by_uid(state, registry, actor, uid);
  WF_CHECK(!GameState::verify_holdings || active == listed_by_collect(state, registry, actor.id, uid),
           "The source %s is active otherwise than its actor's sources list it", uid);
  return active;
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
