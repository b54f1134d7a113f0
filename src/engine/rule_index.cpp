/*
 * Keeps the sources to ask by actor and rule phase, and those that hear a fact by its kind, so
 * that questions and facts need no walk of the actors' holdings. rebuild tests each actor's key
 * against the state and collects anew where it fails; finish then remakes the lists that depend on
 * it. append_status and drop_status patch the lists for one status and fall back on
 * refresh_holder. phase_sources and listeners read the lists and add what lives outside them, such
 * as prepared statuses, so the index must be brought up to date before they are asked.
 */
#include "engine/rule_index.h"

#include <algorithm>
#include <cstddef>
#include <optional>

#include "content/kit/names.h"
#include "engine/game_engine.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/content_registry.h"
#include "model/definitions/status_definition.h"
#include "model/records/game_fact.h"
#include "platform/check.h"
#include "platform/contains.h"
#include "platform/record.h"

namespace wf {
namespace {

using Consume = StatusDefinition::Consume;

using names::PLAYER;

const StatusDefinition* status_definition(const ContentRegistry& registry, const ActiveSource& source) {
  return source.applied_status ? registry.cast<StatusDefinition>(*source.definition) : nullptr;
}

bool listens(const ContentDefinition& definition, Id kind) {
  return contains(definition.listened_facts, kind);
}

// Only these kinds of consumed status are indexed: the others are heard only
// through their execution or attack.
bool indexed_consume(Consume consume) {
  return consume == Consume::NEVER || consume == Consume::NEXT_ITEM;
}

// Suspending nothing, and listening to nothing or consumed by a kind the index
// leaves out, the status gives the index no entry and takes none away,
// whatever it gives the build. Such statuses come and go with most casts.
bool unseen_by_index(const ContentRegistry& registry, const ContentInstance& status) {
  // An unknown definition counts as seen, and so does one that overrides a suspension, since it
  // may change which other sources are active. Counting a status as seen needlessly costs a new
  // collection; missing one would leave the lists out of date.
  const ContentRegistry::Entry* entry = registry.find_entry(status.definition_id);
  if (!entry || entry->definition().overrides_suspension()) return false;
  const ContentDefinition& definition = entry->definition();
  if (definition.listened_phases.empty() && definition.listened_facts.empty()) return true;
  const auto* as_status = entry->as<StatusDefinition>();
  return as_status && !indexed_consume(as_status->consume);
}

// The same sources asked in the same order, with the same words.
bool same_phase_sources(const PhaseSources& a, const PhaseSources& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const PhaseSource& x, const PhaseSource& y) {
    return x.instance == y.instance && x.definition == y.definition && x.applied_status == y.applied_status &&
           x.uid == y.uid && x.observes == y.observes && x.next_item == y.next_item;
  });
}

// Outside a battle, only the player's sources hear facts.
bool takes_facts(const ActiveSource& source, bool battle) {
  return !source.definition->listened_facts.empty() && (battle || source.instance->owner_id == PLAYER);
}

// A null dictionary means that nothing has been used yet.
bool spent(const Dict* used, const std::string& uid) {
  return used && flag_set(*used, uid);
}

// A template, so take is called directly: it runs for every fact and question
// of an execution that holds prepared statuses.
template <class Sources, class Take>
void append_prepared(const ContentRegistry& registry, const ExecutionFrame& execution, const Take& take,
                     Sources& out) {
  if (!execution.prepared) return;
  for (const StatusRef& status : *execution.prepared) {
    const auto* definition = registry.find_as<StatusDefinition>(status->definition_id);
    if (definition && take(*definition, *status)) out.push_back(ActiveSource{status, definition, true});
  }
}

}  // namespace

// The fields that tell whether an instance still gives the same sources. The serial stands for the
// instance itself, so a twin of the same definition counts as a change; so does a new order,
// because the lists are sorted by it.
RuleIndex::InstancePart RuleIndex::instance_part(const ContentInstance& instance) {
  return {instance.serial.value(), instance.owner_id, instance.definition_id, instance.order,
          instance.equipped};
}

// What of the actor's instances the index reads: its candidate sources, then
// its actions that listen while slotted, both from the source index.
void RuleIndex::take_parts(const OwnedSources& owned, std::vector<InstancePart>& parts) {
  // Candidates come first and actions after them, in a fixed order: the parts are compared one by
  // one, and another order would read as a change.
  parts.clear();
  for (const OwnedSources::Candidate& candidate : owned.candidates)
    parts.push_back(instance_part(*candidate.instance));
  for (const OwnedSources::Action& action : owned.actions)
    if (listens_while_slotted(*action.definition)) parts.push_back(instance_part(*action.instance));
}

bool RuleIndex::sees_status(const ContentRegistry& registry, const ContentInstance& status) {
  return !unseen_by_index(registry, status);
}

bool RuleIndex::listens_while_slotted(const ActionDefinition& action) {
  return action.listens_while_slotted && action.category != ActionDefinition::Category::AUXILIARY;
}

void RuleIndex::ActorKey::see_all(const StatusList& effects) {
  seen_statuses.clear();
  see_appended(effects);
}

// Records the serials past those already known and takes the list's mark as it reads now. The
// known serials must still head the list; where they may not, see_all clears them first.
void RuleIndex::ActorKey::see_appended(const StatusList& effects) {
  for (size_t at = seen_statuses.size(); at < effects.size(); ++at)
    seen_statuses.push_back(effects[at]->serial.value());
  seen_list = effects.mark();
}

void RuleIndex::take_key(const GameState& state, const ContentRegistry& registry, const ActorState& actor,
                         ActorKey& key) {
  key.id = actor.id;
  key.holdings = state.holdings_of(actor.id);
  // The other actors' slots are their actions, which the key holds anyway, so a change of loadout
  // breaks the player's key alone.
  if (actor.id == PLAYER) key.loadout = state.loadout;
  key.actions = actor.actions;
  key.passive_actions = actor.passive_actions;
  // statuses keeps the serials that can give entries, seen_statuses those of the whole list. With
  // statuses 4, 7 and 9 of which just 7 listens, they read {7} and {4, 7, 9}: the first tells
  // whether the sources changed, the second lets a later check look at new statuses alone.
  key.statuses.clear();
  for (const StatusRef& status : actor.effects)
    if (!unseen_by_index(registry, *status)) key.statuses.push_back(status->serial.value());
  key.see_all(actor.effects);
  take_parts(*ActiveSource::owned(state, registry, actor.id), key.instances);
  key.battle_active = state.battle.is_active();
}

// Only these take part in battle alone: auxiliary actions, active while
// slotted, and those that listen while slotted.
bool RuleIndex::owns_battle_action(const GameState& state, const ContentRegistry& registry,
                                   const ActorState& actor) {
  const std::shared_ptr<const OwnedSources> owned = ActiveSource::owned(state, registry, actor.id);
  return std::any_of(owned->actions.begin(), owned->actions.end(), [](const OwnedSources::Action& action) {
    return action.definition->category == ActionDefinition::Category::AUXILIARY ||
           action.definition->listens_while_slotted;
  });
}

bool RuleIndex::instances_hold(const GameState& state, const ContentRegistry& registry,
                               const ActorState& actor, const ActorKey& key) {
  thread_local std::vector<InstancePart> parts;
  take_parts(*ActiveSource::owned(state, registry, actor.id), parts);
  return parts == key.instances;
}

// Tells whether the statuses still give the entries the key was taken with, and brings the key up
// to the list if they do. On false the key is left as it was, for collect to replace.
bool RuleIndex::statuses_hold(const ContentRegistry& registry, const ActorState& actor, ActorKey& key) {
  const auto serial = [](const StatusRef& status) { return status->serial.value(); };
  const auto& effects = actor.effects;
  const std::vector<uint64_t>& seen = key.seen_statuses;
  // The statuses seen, those the list vouches for passed over, head the list.
  const auto seen_head = [&](size_t from) {
    // The length is compared first: with fewer statuses than were seen, the offset could lie past
    // the end of the list.
    return effects.size() >= seen.size() &&
           std::equal(seen.begin() + static_cast<std::ptrdiff_t>(from), seen.end(),
                      effects.begin() + static_cast<std::ptrdiff_t>(from),
                      [&](uint64_t was, const StatusRef& status) { return serial(status) == was; });
  };
  // The list tells how many leading statuses stand since the mark, and the comparison starts after
  // them; the minimum keeps that offset within the serials recorded. Under verification it is
  // repeated from the start, to catch a list that changed without its mark moving.
  const bool head = seen_head(std::min(effects.unchanged_since(key.seen_list), seen.size()));
  WF_CHECK(!GameState::verify_holdings || head == seen_head(0),
           "The statuses of %s changed under an unchanged list number", actor.id.str());
  if (head) {
    // Statuses appended after those seen, the common change, are looked at alone.
    for (size_t at = seen.size(); at < effects.size(); ++at)
      if (!unseen_by_index(registry, *effects[at])) return false;
    key.see_appended(effects);
    return true;
  }
  // The list lost or reordered something. Passing over those without entries, the rest must match
  // key.statuses in order: with {5, 7, 9} seen and {7} in the key, a list of 7 and 9 still holds,
  // while one of 5 and 9 does not.
  size_t next = 0;
  for (const StatusRef& status : effects) {
    if (unseen_by_index(registry, *status)) continue;
    if (next == key.statuses.size() || key.statuses[next] != serial(status)) return false;
    ++next;
  }
  if (next != key.statuses.size()) return false;
  key.see_all(effects);
  return true;
}

// Compares the plain fields first, then the statuses, and outside verification walks the instances
// just when their holdings number moved. Parts of the key are updated on the way even if a later
// step fails, so a false answer has to be followed by collect, which writes the key anew.
bool RuleIndex::key_holds(const GameState& state, const ContentRegistry& registry, const ActorState& actor,
                          ActorKey& key) {
  if (key.id != actor.id || (actor.id == PLAYER && key.loadout != state.loadout) ||
      key.actions != actor.actions || key.passive_actions != actor.passive_actions)
    return false;
  if (!statuses_hold(registry, actor, key)) return false;
  if (key.holdings != state.holdings_of(actor.id)) {
    if (!instances_hold(state, registry, actor, key)) return false;
    key.holdings = state.holdings_of(actor.id);  // found the same: trusted from now on
  } else {
    WF_CHECK(!GameState::verify_holdings || instances_hold(state, registry, actor, key),
             "The instances changed under an unchanged holdings number");
  }
  // A battle begun or ended since: its instances found as they were, the
  // actor's sources change only if it owns an action of battle.
  if (key.battle_active != state.battle.is_active()) {
    if (owns_battle_action(state, registry, actor)) return false;
    key.battle_active = state.battle.is_active();
  }
  return true;
}

void RuleIndex::collect(const GameState& state, const ContentRegistry& registry, const ActorState& actor,
                        ActorSources& made) {
  // The key vouches for the sources gathered below, so the state must not change between the two.
  take_key(state, registry, actor, made.key);
  ActiveSources& candidates = made.candidates;
  candidates.clear();
  for (ActiveSource& source : ActiveSource::collect(state, registry, actor.id)) {
    // Statuses consumed in other ways reach a question through the execution's prepared statuses
    // or the incoming ones; listed here too, they could be asked twice.
    if (const StatusDefinition* status = status_definition(registry, source))
      if (!indexed_consume(status->consume)) continue;
    candidates.push_back(std::move(source));
  }
  if (state.battle.is_active()) {
    // The player's slots are the loadout, another actor's its own actions. An action that is owned
    // but not slotted is not added here.
    const std::vector<Id>& slotted = actor.id == PLAYER ? state.loadout : actor.actions;
    const std::shared_ptr<const OwnedSources> owned = ActiveSource::owned(state, registry, actor.id);
    for (const OwnedSources::Action& action : owned->actions)
      if (listens_while_slotted(*action.definition) && contains(slotted, action.instance->definition_id))
        candidates.push_back({action.instance, action.definition});
  }
  // Testing first spares the sort when the sources come in order already. The merges in
  // make_phases and make_facts rely on each actor's candidates being sorted.
  if (!std::is_sorted(candidates.begin(), candidates.end(), ActiveSource::precedes))
    std::stable_sort(candidates.begin(), candidates.end(), ActiveSource::precedes);
  // Also true for an actor without candidates. make_phases needs it of each actor before it may
  // make an actor's lists from that actor's sources alone.
  made.own = std::all_of(candidates.begin(), candidates.end(),
                         [&](const ActiveSource& source) { return source.instance->owner_id == actor.id; });
}

// Compares the kept candidates with a fresh collection, leaving out on both sides the statuses
// that give no entry. One that listens to nothing may remain among the kept candidates after it
// has ended, as its going does not break the key.
bool RuleIndex::sources_as_collected(const GameState& state, const ContentRegistry& registry,
                                     const ActorState& actor, const ActorSources& made) {
  ActorSources fresh;
  collect(state, registry, actor, fresh);
  // Statuses the index does not see may have come or gone under the key:
  // they give no entry, and whose they are changes no list.
  auto seen = [&](const ActiveSources& sources) {
    ActiveSources kept;
    for (const ActiveSource& source : sources)
      if (!source.applied_status || !unseen_by_index(registry, *source.instance)) kept.push_back(source);
    return kept;
  };
  auto own = [&](const ActiveSources& sources) {
    return std::all_of(sources.begin(), sources.end(),
                       [&](const ActiveSource& source) { return source.instance->owner_id == actor.id; });
  };
  const ActiveSources listed = seen(fresh.candidates), kept = seen(made.candidates);
  return own(listed) == own(kept) && same_sources(listed, kept);
}

void RuleIndex::fill_phases(Id actor, const ActiveSources& candidates, ActorPhases& made) {
  made.actor = actor;
  for (PhaseSources& list : made.phases) list.clear();
  for (const ActiveSource& source : candidates) {
    // In the merged case of make_phases the candidates come from several actors, so the owner is
    // tested for each source.
    if (source.definition->listened_phases.empty() || source.instance->owner_id != actor) continue;
    PhaseSource asked{source, Id(source.instance->uid)};
    // Made at rebuilds only, so the cast needs no registry.
    const auto* status =
        source.applied_status ? dynamic_cast<const StatusDefinition*>(source.definition) : nullptr;
    // Kept on the entry so that asks can test the status against a query without a registry
    // lookup.
    if (status && status->consume == Consume::NEXT_ITEM) asked.next_item = status;
    for (Phase phase : source.definition->listened_phases) {
      PhaseSources& list = made.phases[static_cast<size_t>(phase)];
      // A definition listing a phase twice is still asked once.
      if (!list.empty() && list.back().instance == source.instance) continue;
      asked.observes = source.definition->observes_phase(phase);
      list.push_back(asked);
    }
  }
}

void RuleIndex::make_phases(const std::vector<bool>& changed) {
  const bool own = std::all_of(actors_.begin(), actors_.end(), [](const ActorSources& a) { return a.own; });
  if (own) {
    // Each actor's phases come of its own sources alone: an unchanged actor keeps its lists.
    const bool keep = parallel_ && phases_.size() == actors_.size();
    phases_.resize(actors_.size());
    // The id is compared as well as the flag: an actor that took another's place must not inherit
    // its lists.
    for (size_t i = 0; i < actors_.size(); ++i)
      if (!keep || changed[i] || phases_[i].actor != actors_[i].key.id)
        fill_phases(actors_[i].key.id, actors_[i].candidates, phases_[i]);
    parallel_ = true;
    return;
  }
  // Some source is held by an actor that does not own it: each owner's lists
  // are made from every actor's sources, in instance order.
  parallel_ = false;
  // The owners are gathered from the sources, so an actor may have no entry in phases_ at all.
  // While parallel_ is false, a place in actors_ says nothing about phases_.
  std::vector<Id> owners;
  for (const ActorSources& actor : actors_)
    for (const ActiveSource& source : actor.candidates)
      if (!source.definition->listened_phases.empty() && !contains(owners, source.instance->owner_id))
        owners.push_back(source.instance->owner_id);
  ActiveSources merged;
  for (const ActorSources& actor : actors_) {
    // Each actor's run is sorted already, so merging it in after each append keeps the whole
    // sorted; on a tie the earlier actor's source stays first.
    const size_t start = merged.size();
    merged.insert(merged.end(), actor.candidates.begin(), actor.candidates.end());
    std::inplace_merge(merged.begin(), merged.begin() + static_cast<ptrdiff_t>(start), merged.end(),
                       ActiveSource::precedes);
  }
  phases_.resize(owners.size());
  for (size_t i = 0; i < owners.size(); ++i) fill_phases(owners[i], merged, phases_[i]);
}

void RuleIndex::make_facts(bool battle) {
  // The lists are emptied in place, keeping their room for the listeners of
  // the next index; a kind left without any is dropped, so an empty table
  // still means that nobody listens.
  for (auto& [kind, list] : facts_) list.clear();
  // The listeners of each actor, merged into those before it: a stable sort
  // of the whole, of the candidates in place (no count taken but the lists').
  thread_local std::vector<const ActiveSource*> listening;
  listening.clear();
  const auto precedes = [](const ActiveSource* a, const ActiveSource* b) { return ActiveSource::precedes(*a, *b); };
  for (ActorSources& actor : actors_) {
    const size_t start = listening.size();
    for (const ActiveSource& source : actor.candidates)
      if (takes_facts(source, battle)) listening.push_back(&source);
    if (start > 0)
      std::inplace_merge(listening.begin(), listening.begin() + static_cast<ptrdiff_t>(start), listening.end(),
                         precedes);
    // The record of what the fact lists were made from: listening_stands compares against it to
    // spare the next remake.
    take_listening(actor.candidates, battle, actor.listening);
  }
  // Most sources hear one kind, and those of a kind come together: the list
  // found last serves again without a search.
  Id last_kind;
  ActiveSources* last_list = nullptr;
  for (const ActiveSource* source : listening)
    for (Id kind : source->definition->listened_facts) {
      if (!last_list || kind != last_kind) {
        // The map keeps its elements in place when it grows, so the remembered pointer stays valid
        // while further kinds are added.
        last_list = &facts_[kind];
        last_kind = kind;
      }
      ActiveSources& list = *last_list;
      // The entries of one source come together, so comparing with the last one is enough to drop
      // a kind that a definition lists twice.
      if (list.empty() || list.back().instance != source->instance) list.push_back(*source);
    }
  // The pointers lead into the actors' candidates and go stale once those change, so none is kept
  // for the next call.
  listening.clear();
  std::erase_if(facts_, [](const auto& entry) { return entry.second.empty(); });
  take_heard_kinds();
}

void RuleIndex::take_heard_kinds() {
  heard_kinds_.clear();
  if (facts_.empty()) return;
  // The table has a power of two of slots and is at most half full: 8 kinds take 16 slots, 9 take
  // 32. The free slots end each probe, and slots - 1 serves as the mask.
  size_t slots = 16;
  while (slots < 2 * facts_.size()) slots *= 2;
  heard_kinds_.resize(slots);
  for (const auto& entry : facts_) {
    // An empty id marks a free slot. From a taken one the probe moves on by one and wraps: with 16
    // slots, 15 is followed by 0.
    size_t slot = kind_slot(entry.first, slots - 1);
    while (!heard_kinds_[slot].empty()) slot = (slot + 1) & (slots - 1);
    heard_kinds_[slot] = entry.first;
  }
}

// The order is recorded because it decides the place in the fact lists: the same instance with a
// new order counts as changed. The instance pointer serves for comparison and does not keep the
// instance alive.
RuleIndex::Listening RuleIndex::listening(const ActiveSource& source) {
  return {source.instance.get(), source.definition, source.applied_status, source.instance->order};
}

void RuleIndex::take_listening(const ActiveSources& candidates, bool battle, std::vector<Listening>& out) {
  out.clear();
  for (const ActiveSource& source : candidates)
    if (takes_facts(source, battle)) out.push_back(listening(source));
}

// Walks the candidates and the record in step: a listener added, gone, replaced or moved gives
// false, and so does a record with entries left over.
bool RuleIndex::listening_stands(const ActorSources& actor, bool battle) {
  auto at = actor.listening.begin();
  for (const ActiveSource& source : actor.candidates) {
    if (!takes_facts(source, battle)) continue;
    if (at == actor.listening.end() || !(*at == listening(source))) return false;
    ++at;
  }
  return at == actor.listening.end();
}

bool RuleIndex::same_sources(const ActiveSources& a, const ActiveSources& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const ActiveSource& x, const ActiveSource& y) {
    return x.instance == y.instance && x.definition == y.definition && x.applied_status == y.applied_status;
  });
}

// Uses one place for both actors_ and phases_, so it may be asked only while parallel_ is true;
// finish sees to that.
bool RuleIndex::phases_hold(size_t actor) const {
  ActorPhases fresh;
  fill_phases(actors_[actor].key.id, actors_[actor].candidates, fresh);
  const ActorPhases& kept = phases_[actor];
  return kept.actor == fresh.actor && std::equal(kept.phases.begin(), kept.phases.end(), fresh.phases.begin(),
                                                 fresh.phases.end(), same_phase_sources);
}

// Remakes the lists and compares them with a copy taken before, so the index holds the remade ones
// afterwards. finish calls it under verification alone, as it costs a full remake.
bool RuleIndex::facts_hold(bool battle) {
  const std::unordered_map<Id, ActiveSources> kept = facts_;
  make_facts(battle);
  return kept.size() == facts_.size() && std::all_of(kept.begin(), kept.end(), [&](const auto& entry) {
           auto made = facts_.find(entry.first);
           return made != facts_.end() && same_sources(entry.second, made->second);
         });
}

bool RuleIndex::rebuild(const GameState& state, const ContentRegistry& registry) {
  const bool battle = state.battle.is_active();
  // A battle begun or ended changes who hears facts, and a changed number of actors leaves actors_
  // out of step with the state. Either forces the fact lists to be remade, even if each key should
  // hold.
  bool any = !built_ || battle != battle_active_ || actors_.size() != state.actors.size();
  // The fact lists are made of the sources that listen to facts alone: a
  // change of the others (most come to be asked before questions) leaves them.
  Refresh refresh{.battle = battle, .facts_stand = !any, .changed = {}, .stood = {}};
  if (actors_.size() != state.actors.size()) actors_.resize(state.actors.size());
  // There is no early exit: an actor passed over would keep sources that no longer stand.
  for (size_t i = 0; i < state.actors.size(); ++i)
    if (refresh_actor(state, registry, i, refresh)) any = true;
  if (!any) return false;
  finish(refresh);
  return true;
}

// Looks at one actor and takes it that the others have not changed. Before the first build, or
// when the battle or the number of actors changed, it hands over to rebuild. An id that no actor
// has changes nothing and gives false.
bool RuleIndex::refresh_holder(const GameState& state, const ContentRegistry& registry, Id holder) {
  const bool battle = state.battle.is_active();
  if (!built_ || battle != battle_active_ || actors_.size() != state.actors.size())
    return rebuild(state, registry);
  for (size_t i = 0; i < state.actors.size(); ++i) {
    if (state.actors[i]->id != holder) continue;
    Refresh refresh{.battle = battle, .facts_stand = true, .changed = {}, .stood = {}};
    if (!refresh_actor(state, registry, i, refresh)) return false;
    finish(refresh);
    return true;
  }
  return false;
}

// Adds the entries of a status just put at the end of its holder's list, without collecting again.
// The status should be one that sees_status accepts, as this path does not ask how it is consumed.
// Where the end is not its place, or the index cannot be patched, refresh_holder does the work.
bool RuleIndex::append_status(const GameState& state, const ContentRegistry& registry,
                              const EffectInstance& appended) {
  const size_t at = actor_at(state, appended.owner_id);
  const ContentDefinition* definition = registry.find(appended.definition_id);
  // The order matters: appends_at_end uses the place as an index and the definition without a test
  // for null.
  if (at == state.actors.size() || !definition || !appends_at_end(state, registry, at, appended))
    return refresh_holder(state, registry, appended.owner_id);
  const ActorState& holder = *state.actors[at];
  const StatusRef& status = holder.effects.back();
  ActorSources& made = actors_[at];
  ActorKey& key = made.key;
  // The key moves along with the lists; otherwise the next key_holds would meet an unknown status
  // and collect anew. own stays true, since the actor was found by the status's owner.
  key.see_appended(holder.effects);
  key.statuses.push_back(status->serial.value());
  const ActiveSource source{status, definition, true};
  made.candidates.push_back(source);
  // Its phase entries as fill_phases makes them, its fact entries as make_facts does.
  ActorPhases& phases = phases_[at];
  const auto* as_status = registry.cast<StatusDefinition>(*definition);
  PhaseSource asked{source, Id(status->uid)};
  if (as_status && as_status->consume == Consume::NEXT_ITEM) asked.next_item = as_status;
  for (Phase phase : definition->listened_phases) {
    PhaseSources& list = phases.phases[static_cast<size_t>(phase)];
    if (!list.empty() && list.back().instance == status) continue;
    asked.observes = definition->observes_phase(phase);
    list.push_back(asked);
  }
  if (takes_facts(source, state.battle.is_active())) {
    // Kept in step with the fact lists, or a later listening_stands would find a difference and
    // have them remade.
    made.listening.push_back(listening(source));
    const size_t kinds = facts_.size();
    for (Id kind : definition->listened_facts) {
      ActiveSources& list = facts_[kind];
      if (list.empty() || list.back().instance != status) list.push_back(source);
    }
    // The table depends on which kinds have a list, not on what the lists hold, so it is remade
    // just when a kind gains its first listener.
    if (facts_.size() != kinds) take_heard_kinds();
  }
  ++revision_;
  return true;
}

// Takes out the entries of a status that has already left its holder's list. The caller must keep
// the status alive throughout: the index lets go of its own references here and still reads the
// definition id afterwards.
bool RuleIndex::drop_status(const GameState& state, const ContentRegistry& registry,
                            const EffectInstance& removed) {
  const size_t at = actor_at(state, removed.owner_id);
  if (at == state.actors.size() || !drops_alone(state, registry, at, removed))
    return refresh_holder(state, registry, removed.owner_id);
  const ActorState& holder = *state.actors[at];
  ActorSources& made = actors_[at];
  ActorKey& key = made.key;
  std::erase(key.statuses, removed.serial.value());
  // A removal shifts the places after it, so the serials are read anew; see_appended would expect
  // the old ones still at the head.
  key.see_all(holder.effects);
  const auto is_removed = [&](const auto& source) { return source.instance.get() == &removed; };
  std::erase_if(made.candidates, is_removed);
  std::erase_if(made.listening, [&](const Listening& source) { return source.instance == &removed; });
  for (PhaseSources& list : phases_[at].phases) std::erase_if(list, is_removed);
  const size_t kinds = facts_.size();
  for (Id kind : registry.find(removed.definition_id)->listened_facts) {
    auto list = facts_.find(kind);
    if (list == facts_.end()) continue;
    std::erase_if(list->second, is_removed);
    // An emptied list is dropped, as in make_facts: the heard kinds are taken from this map's
    // keys, and a kind without listeners must not stay among them.
    if (list->second.empty()) facts_.erase(list);
  }
  if (facts_.size() != kinds) take_heard_kinds();
  ++revision_;
  return true;
}

// Brings the key up to the list after a status without entries has gone. With {4, 6, 8} seen and 6
// gone, the key now reads {4, 8}, so a status appended next can still be patched in. If the
// statuses do not hold, the key stays as it was and the next refresh settles it.
void RuleIndex::follow_unheard(const GameState& state, const ContentRegistry& registry,
                               const EffectInstance& removed) {
  const size_t at = actor_at(state, removed.owner_id);
  if (!built_ || at == state.actors.size() || actors_.size() != state.actors.size()) return;
  ActorKey& key = actors_[at].key;
  if (key.id == removed.owner_id) statuses_hold(registry, *state.actors[at], key);
}

bool RuleIndex::drops_alone(const GameState& state, const ContentRegistry& registry, size_t at,
                            const EffectInstance& removed) const {
  if (!patchable(state, at) || !registry.find(removed.definition_id)) return false;
  const ActorState& holder = *state.actors[at];
  const ActorSources& made = actors_[at];
  // A status that the key does not count has no entries to take out by patching; the ordinary
  // refresh decides then.
  if (std::find(made.key.statuses.begin(), made.key.statuses.end(), removed.serial.value()) ==
      made.key.statuses.end())
    return false;
  // The statuses seen but the removed one head the list, and those after them give no entry.
  const std::vector<uint64_t>& seen = made.key.seen_statuses;
  const auto& effects = holder.effects;
  // Walks the serials seen and the present list in step, skipping the removed one: with {3, 5, 8}
  // seen and 5 removed, 3 and 8 must head the list. A mismatch means that more changed than this
  // one removal.
  size_t next = 0;
  for (uint64_t was : seen) {
    if (was == removed.serial.value()) continue;
    if (next == effects.size() || effects[next]->serial.value() != was) return false;
    ++next;
  }
  for (; next < effects.size(); ++next)
    if (!unseen_by_index(registry, *effects[next])) return false;
  return true;
}

// A patch reaches actors_ and phases_ by the same place, so the two must run parallel and the
// actor must hold just sources of its own. The place has to be that of an actor in the state; the
// callers test this before asking.
bool RuleIndex::patchable(const GameState& state, size_t at) const {
  return built_ && parallel_ && state.battle.is_active() == battle_active_ &&
         actors_.size() == state.actors.size() && phases_.size() == actors_.size() && actors_[at].own &&
         phases_[at].actor == state.actors[at]->id;
}

// Gives the number of actors when none has the id.
size_t RuleIndex::actor_at(const GameState& state, Id actor_id) {
  for (size_t i = 0; i < state.actors.size(); ++i)
    if (state.actors[i]->id == actor_id) return i;
  return state.actors.size();
}

bool RuleIndex::appends_at_end(const GameState& state, const ContentRegistry& registry, size_t at,
                               const EffectInstance& status) const {
  // The newest source last in every list it joins.
  if (!patchable(state, at)) return false;
  const ActorState& holder = *state.actors[at];
  const ActorSources& made = actors_[at];
  if (holder.effects.empty() || holder.effects.back().get() != &status) return false;
  // The lists run by instance order, so the status fits at the end only if its order is above the
  // last one's. Testing the candidates covers the actor's phase lists, which are drawn from them;
  // the fact lists hold other actors' sources too and are tested kind by kind.
  auto before = [&](const auto& list) { return list.empty() || list.back().instance->order < status.order; };
  if (!before(made.candidates)) return false;
  const ContentDefinition& definition = *registry.find(status.definition_id);
  for (Id kind : definition.listened_facts) {
    auto list = facts_.find(kind);
    if (list != facts_.end() && !before(list->second)) return false;
  }
  // The statuses seen head the list, and those after them but the newest give no entry.
  const std::vector<uint64_t>& seen = made.key.seen_statuses;
  const auto& effects = holder.effects;
  // At least one status must be new and those seen must still head the list: with {2, 4} seen, a
  // list of 2, 4, 6 passes, while 4, 6 fails because 2 is gone.
  if (seen.size() >= effects.size() ||
      !std::equal(seen.begin(), seen.end(), effects.begin(),
                  [](uint64_t was, const StatusRef& held) { return held->serial.value() == was; }))
    return false;
  for (size_t i = seen.size(); i + 1 < effects.size(); ++i)
    if (!unseen_by_index(registry, *effects[i])) return false;
  return true;
}

// True means that the key no longer held, even if the sources came out the same. refresh tells the
// two apart: an actor in stood may keep its phase lists, one flagged in changed has them remade.
bool RuleIndex::refresh_actor(const GameState& state, const ContentRegistry& registry, size_t i,
                              Refresh& refresh) {
  const ActorState& actor = *state.actors[i];
  ActorSources& made = actors_[i];
  if (built_ && key_holds(state, registry, actor, made.key)) {
    WF_CHECK(!GameState::verify_holdings || sources_as_collected(state, registry, actor, made),
             "The sources of %s changed under a key that holds", actor.id.str());
    return false;
  }
  thread_local ActiveSources before;
  // Sets the old sources aside for the comparison below, as collect overwrites the candidates.
  before.swap(made.candidates);
  const bool was_own = made.own;
  collect(state, registry, actor, made);
  const bool sources_stand = built_ && made.own == was_own && same_sources(before, made.candidates);
  before.clear();  // holds no instance beyond the index
  // Once one actor's listeners differ the answer stays false: the fact lists are merged from the
  // actors together and remade as a whole.
  if (refresh.facts_stand) refresh.facts_stand = listening_stands(made, refresh.battle);
  if (sources_stand) {
    refresh.stood.push_back(i);
    return true;
  }
  if (refresh.changed.empty()) refresh.changed.assign(state.actors.size(), false);
  refresh.changed[i] = true;
  return true;
}

void RuleIndex::finish(Refresh& refresh) {
  // Still empty when no actor's sources differ; make_phases reads a flag by actor, so the vector
  // needs its full length.
  if (refresh.changed.empty()) refresh.changed.assign(actors_.size(), false);
  built_ = true;
  battle_active_ = refresh.battle;
  ++revision_;
  make_phases(refresh.changed);
  if (GameState::verify_holdings && parallel_)
    for (size_t i : refresh.stood)
      WF_CHECK(phases_hold(i), "The phase lists of %s changed with sources that came out as they were",
               actors_[i].key.id.str());
  if (!refresh.facts_stand)
    make_facts(refresh.battle);
  else
    WF_CHECK(!GameState::verify_holdings || facts_hold(refresh.battle),
             "The fact lists changed while the sources that hear facts stood");
}

// Compares what two indexes answer, not how they came to it: keys and revisions may differ. The
// phase lists are compared for the actors of the state, the fact lists as a whole.
bool RuleIndex::same_lists(const GameState& state, const RuleIndex& other) const {
  for (const auto& actor : state.actors)
    for (size_t phase = 0; phase < static_cast<size_t>(RuleAdjustment::PHASE_COUNT); ++phase)
      if (!same_phase_sources(indexed(actor->id, static_cast<Phase>(phase)),
                              other.indexed(actor->id, static_cast<Phase>(phase))))
        return false;
  return facts_.size() == other.facts_.size() &&
         std::all_of(facts_.begin(), facts_.end(), [&](const auto& entry) {
           auto made = other.facts_.find(entry.first);
           return made != other.facts_.end() && same_sources(entry.second, made->second);
         });
}

const PhaseSources RuleIndex::NO_SOURCES;
const ActiveSources RuleIndex::NO_LISTENERS;

PhaseSources RuleIndex::select_phase_sources(const ContentRegistry& registry, Id actor_id, Phase phase,
                                             const Query& query, const ExecutionFrame* execution,
                                             const std::vector<StatusRef>& incoming, bool observing) const {
  PhaseSources scratch;
  bool whole = false;
  const PhaseSources& selected =
      phase_sources(registry, actor_id, phase, query, execution, incoming, observing, scratch, whole);
  // scratch comes back already sifted, while an indexed list still has to go through asks. Either
  // way the caller gets a list of its own, which outlasts a change of the index.
  if (&selected == &scratch) return scratch;
  PhaseSources asked;
  for (const PhaseSource& source : selected)
    if (asks(source, query, observing)) asked.push_back(source);
  return asked;
}

// Both tests depend on the single question, so the index cannot settle them beforehand: whether it
// merely observes, and whether a next-item status applies to this query.
bool RuleIndex::asks(const PhaseSource& source, const Query& query, bool observing) {
  if (observing && !source.observes) return false;
  return !(source.next_item && !source.next_item->applies(query));
}

// With whole true the result is the indexed list, not yet put through asks; with whole false it is
// scratch, its indexed sources sifted. The reference must not be used after the index changes or
// scratch is filled again.
const PhaseSources& RuleIndex::phase_sources(const ContentRegistry& registry, Id actor_id, Phase phase,
                                             const Query& query, const ExecutionFrame* execution,
                                             const std::vector<StatusRef>& incoming, bool observing,
                                             PhaseSources& scratch, bool& whole) const {
  const PhaseSources& listed = indexed(actor_id, phase);
  // A question reads what the index was told of each source; checked, that
  // is held to what the definitions say now.
  if (GameState::verify_holdings)
    for (const PhaseSource& source : listed) {
      const StatusDefinition* status = status_definition(registry, source);
      WF_CHECK(source.observes == source.definition->observes_phase(phase) &&
                   source.next_item == (status && status->consume == Consume::NEXT_ITEM ? status : nullptr),
               "%s is indexed with another word than its definition gives", source.definition->id.str());
    }
  // A question about an actor other than the one executing gets no prepared statuses.
  const bool prepared =
      execution && execution->actor_id == actor_id && execution->prepared && !execution->prepared->empty();
  // Nothing to add: the indexed list is the answer, left for the asker to sift.
  whole = incoming.empty() && !prepared;
  if (whole) return listed;

  // The additions first: most prepared statuses listen to other phases, and
  // when none is added the indexed list is the answer after all.
  PhaseSources& result = scratch;
  result.clear();
  for (const StatusRef& status : incoming) {
    const ContentDefinition* definition = registry.find(status->definition_id);
    if (definition && definition->listens_to_phase(phase))
      result.push_back(ActiveSource{status, definition, true});
  }
  if (prepared) {
    append_prepared(
        registry, *execution,
        [&](const StatusDefinition& definition, const EffectInstance& status) {
          // The phase first: it is the cheapest word.
          if (!definition.listens_to_phase(phase) || !definition.applies(query)) return false;
          // A status consumed by the execution answers as often as it is asked; another falls
          // silent once its uid is flagged as used.
          return definition.consume == Consume::EXECUTION || !spent(execution->used_prepared, status.uid);
        },
        result);
  }
  whole = result.empty();
  if (whole) return listed;
  // Marks where the additions end, for the rotation below: A, B, X, Y with 2 added becomes X, Y,
  // A, B.
  const size_t added = result.size();
  result.reserve(added + listed.size());
  for (const PhaseSource& source : listed)
    if (asks(source, query, observing)) result.push_back(source);
  // The indexed ones ahead of the additions, then all by order.
  std::rotate(result.begin(), result.begin() + static_cast<ptrdiff_t>(added), result.end());
  ActiveSource::sort(result);
  return result;
}

// Looks at the indexed lists alone: a status prepared in an execution, or an action landed on, is
// not counted.
bool RuleIndex::has_listener(Id kind, Id actor_id) const {
  auto list = facts_.find(kind);
  if (list == facts_.end()) return false;
  return std::any_of(list->second.begin(), list->second.end(),
                     [&](const ActiveSource& source) { return source.instance->owner_id == actor_id; });
}

// Hands back the indexed list itself where nothing is to be added or left out, which costs no
// copy. The small table answers first, so outside verification a kind without listeners needs no
// look into the map. As with phase_sources, the reference is good until the index changes or
// scratch is filled again.
const ActiveSources& RuleIndex::listeners(const GameEngine& engine, const GameFact& fact,
                                          const ExecutionFrame* execution, ActiveSources& scratch) const {
  const Id kind = fact.kind;
  const bool prepared = execution && execution->prepared && !execution->prepared->empty();
  // Most kinds have no indexed listener, and only these two ways add one.
  const bool may_add = prepared || kind == GameFact::IDLED;
  const bool searched = heard(kind);
  WF_CHECK(!GameState::verify_holdings || searched == facts_.contains(kind),
           "The kinds heard differ from the lists' on %s", kind.str());
  if (!searched && !may_add) return NO_LISTENERS;
  const ActiveSources& listed = searched ? facts_.find(kind)->second : NO_LISTENERS;
  // For these kinds an indexed source hears the fact only if its owner is the actor the fact is
  // about.
  const bool owner_filtered = kind == GameFact::ITEM_USED || kind == GameFact::ITEM_CONSUMED ||
                              kind == GameFact::ITEM_DOSE_COMPLETED || kind == GameFact::ITEM_USE_FINISHED;
  const bool rival_filtered =
      engine.state.battle.rival_history &&
      (kind == GameFact::SPIN_ENDED || kind == GameFact::IDLED || kind == GameFact::PLAYER_CHAIN_STARTED ||
       kind == GameFact::PLAYER_CHAIN_ENDED || kind == GameFact::ENEMY_ACTION_STARTED ||
       kind == GameFact::ENEMY_ACTION_ENDED);
  // Nothing to leave out and nothing that could be added: the indexed list is the answer.
  if (!owner_filtered && !rival_filtered && !may_add) return listed;
  return sift(engine, fact, execution, {prepared, owner_filtered, rival_filtered}, listed, scratch);
}

[[gnu::noinline]] const ActiveSources& RuleIndex::sift(const GameEngine& engine, const GameFact& fact,
                                                       const ExecutionFrame* execution, Sifting sifting,
                                                       const ActiveSources& listed,
                                                       ActiveSources& scratch) const {
  const Id kind = fact.kind;
  const auto [prepared, owner_filtered, rival_filtered] = sifting;
  // The additions first: most facts of an execution that holds prepared
  // statuses find none that listens, and with nothing to leave out either the
  // indexed list is the answer, without a copy.
  ActiveSources& result = scratch;
  result.clear();
  // Read from the fact's data only by the kinds that filter on it.
  std::optional<Id> subject;
  auto subject_actor = [&] {
    if (!subject) subject = fact.subject.actor_id();
    return *subject;
  };
  if (prepared)
    append_prepared(
        engine.registry, *execution,
        [kind](const StatusDefinition& definition, const EffectInstance&) {
          return listens(definition, kind);
        },
        result);
  if (kind == GameFact::IDLED) {
    // A landing that is missing, empty or not a string adds no listener.
    const Value* landing = fact.data.find("landing");
    if (landing && landing->is_string() && !landing->as_string().empty()) {
      const auto* action = engine.registry.find_as<ActionDefinition>(landing->as_id());
      // An action that listens while slotted is left to the index, where collect puts it during a
      // battle; added here as well, it would hear the fact twice.
      if (action && action->category != ActionDefinition::Category::AUXILIARY &&
          !action->listens_while_slotted) {
        InstanceRef instance = engine.owned_action(subject_actor(), action->id);
        if (instance && listens(*action, GameFact::IDLED)) result.push_back({instance, action});
      }
    }
  }
  // Taken before the indexed sources are appended: the rotation needs this number, and the sort at
  // the end depends on it.
  const auto added = static_cast<std::ptrdiff_t>(result.size());
  if (added == 0 && !owner_filtered && !rival_filtered) return listed;
  result.reserve(result.size() + listed.size());
  for (const ActiveSource& source : listed)
    if (!owner_filtered || source.instance->owner_id == subject_actor()) result.push_back(source);
  // The indexed ones ahead of the additions, as they were taken.
  std::rotate(result.begin(), result.begin() + added, result.end());
  if (rival_filtered) {
    // An enemy's action reaches the other side, the rest the subject's.
    const bool other_side = kind == GameFact::ENEMY_ACTION_STARTED || kind == GameFact::ENEMY_ACTION_ENDED;
    // Drops a source when its belonging to the subject equals other_side: for ENEMY_ACTION_STARTED
    // the subject's own sources go, for SPIN_ENDED those of the others. Unlike the owner filter,
    // this goes over the additions too.
    std::erase_if(result, [&](const ActiveSource& source) {
      return (source.instance->owner_id == subject_actor()) == other_side;
    });
  }
  // Leaving sources out keeps the order, so a sort is needed only after additions.
  if (added > 0) ActiveSource::sort(result);
  return result;
}

}  // namespace wf
