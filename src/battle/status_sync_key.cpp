/*
 * Keeps a compact snapshot of every actor's status list and compares later states of the run with
 * it. holds() answers whether nothing moved, and gained() whether the lists only grew; both go
 * through prefix_holds(), which walks only the part of a list that its mark does not vouch for.
 * take() writes the snapshot and reuses the entries still vouched for, while take_gained() extends
 * it and relies on gained() having just returned true for the same state. first_look() and
 * stays_appended() judge single statuses, and status_entry() must record whatever that judgement
 * depends on.
 */
#include "battle/status_sync_key.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>

#include "engine/active_source.h"
#include "engine/actor_state.h"
#include "engine/game_state.h"
#include "model/definitions/content_registry.h"
#include "model/definitions/status_definition.h"
#include "model/records/effect_instance.h"
#include "platform/check.h"
#include "platform/value.h"

namespace wf {

bool StatusSyncKey::progress_read(const ContentRegistry& registry, const EffectInstance& status) {
  return progress_read(registry.find_as<StatusDefinition>(status.definition_id));
}

bool StatusSyncKey::progress_read(const StatusDefinition* definition) {
  // Without a definition nothing is read, so such a status is later compared by its serial alone.
  return definition && (!definition->depletion_key.empty() || definition->overrides_suspension());
}

StatusSyncKey::FirstLook StatusSyncKey::first_look(const StatusDefinition& definition,
                                                   const EffectInstance& status) {
  FirstLook look;
  // A status with a copy lineage counts as unbound whatever its definition says. status_entry()
  // makes the same test and must agree with it: otherwise any_bound_ could stay false and holds()
  // would miss a change of source.
  look.bound =
      status.copy_lineage.empty() && definition.binding == StatusDefinition::Binding::WHILE_SOURCE_ACTIVE;
  if (!definition.depletion_key.empty()) {
    const Value* left = status.progress.find(definition.depletion_key);
    // A missing or non-numeric count is spent too. A count of 3 or 0.5 is not; 0 or -1 is.
    look.spent = left == nullptr || !left->is_number() || left->as_real() <= 0;
  }
  return look;
}

bool StatusSyncKey::source_active(const GameState& state, const ContentRegistry& registry,
                                  const std::string& uid) {
  // The source may be active on an actor other than the holder, so all of them are asked.
  return std::any_of(state.actors.begin(), state.actors.end(), [&](const auto& actor) {
    return ActiveSource::is_active(state, registry, *actor, uid);
  });
}

bool StatusSyncKey::stays_appended(const GameState& state, const ContentRegistry& registry,
                                   const EffectInstance& status) {
  // A status without a definition is never dropped, nor does it suspend anything.
  const auto* definition = registry.find_as<StatusDefinition>(status.definition_id);
  if (!definition) return true;
  if (definition->overrides_suspension()) return false;
  const FirstLook look = first_look(*definition, status);
  // The search over the actors comes last and runs only for an unspent, bound status.
  return !look.spent && (!look.bound || source_active(state, registry, status.bound_source_uid));
}

StatusSyncKey::Status StatusSyncKey::status_entry(const ContentRegistry& registry,
                                                  const EffectInstance& status) {
  // A status without a definition is never dropped, nor does it suspend anything.
  const auto* definition = registry.find_as<StatusDefinition>(status.definition_id);
  const bool read = progress_read(definition);
  const bool bound = definition && status.copy_lineage.empty() &&
                     definition->binding == StatusDefinition::Binding::WHILE_SOURCE_ACTIVE;
  // Only a read status's revision is compared: the others keep none, so nothing follows their writes.
  return {status.serial.value(), read, read ? status.revision.value() : 0, bound};
}

bool StatusSyncKey::prefix_holds(const GameState& state, const ActorState& actor, const Actor& seen) const {
  // The size test also keeps the walk below in range: std::equal gets no end for the actor's list,
  // which must therefore be at least as long as the entries seen.
  if (actor.id != seen.id || actor.effects.size() < seen.statuses.size()) return false;
  // any_bound_ covers the whole key, not this actor: a status on one actor may hang on a source
  // that another one holds.
  if (any_bound_ && (state.holdings_of(actor.id) != seen.holdings || actor.passive_actions != seen.passive_actions))
    return false;
  // Only the statuses past the head the list vouches for are walked.
  const auto walk_from = [&](size_t from) {
    // With 5 entries seen and a start of 3, entries 3 and 4 are compared; a sixth status in the
    // list is not looked at. The start must not exceed the number seen.
    return std::equal(seen.statuses.begin() + static_cast<std::ptrdiff_t>(from), seen.statuses.end(),
                      actor.effects.begin() + static_cast<std::ptrdiff_t>(from),
                      [](const Status& was, const StatusRef& status) {
                        return status->serial.value() == was.serial &&
                               (!was.read || status->revision.value() == was.revision);
                      });
  };
  if (!walk_from(actor.effects.unchanged_since(seen.list))) return false;
  // Reached only once the tail has matched, so a failure here means that the vouched head differs.
  WF_CHECK(!GameState::verify_holdings || walk_from(0),
           "The statuses of %s changed under an unchanged list number", actor.id.str());
  return true;
}

bool StatusSyncKey::actor_holds(const GameState& state, const ActorState& actor, const Actor& seen) const {
  // Equal sizes turn the prefix test into a test of the whole list: 2 seen against 3 present
  // passes prefix_holds() but fails here.
  return actor.effects.size() == seen.statuses.size() && prefix_holds(state, actor, seen);
}

bool StatusSyncKey::holds(const GameState& state) const {
  // Actors are matched by position, so a reordering fails too, through the id test in
  // prefix_holds().
  if (!taken_ || actors_.size() != state.actors.size()) return false;
  if (any_bound_ && (battle_ != state.battle.is_active() || loadout_ != state.loadout)) return false;
  for (size_t i = 0; i < actors_.size(); ++i)
    if (!actor_holds(state, *state.actors[i], actors_[i])) return false;
  return true;
}

bool StatusSyncKey::gained(const GameState& state, const ContentRegistry& registry,
                           std::vector<const EffectInstance*>& added) const {
  // A false return can leave entries from earlier actors in added, so it is meaningful only after
  // true. The pointers do not own their statuses.
  added.clear();
  if (!taken_ || actors_.size() != state.actors.size()) return false;
  if (any_bound_ && (battle_ != state.battle.is_active() || loadout_ != state.loadout)) return false;
  for (size_t i = 0; i < actors_.size(); ++i) {
    const ActorState& actor = *state.actors[i];
    if (!prefix_holds(state, actor, actors_[i])) return false;
    for (size_t at = actors_[i].statuses.size(); at < actor.effects.size(); ++at) {
      // One that suspends a source may end another status's binding.
      const auto* definition = registry.find_as<StatusDefinition>(actor.effects[at]->definition_id);
      if (definition && definition->overrides_suspension()) return false;
      added.push_back(actor.effects[at].get());
    }
  }
  return !added.empty();
}

void StatusSyncKey::take_gained(const GameState& state, const ContentRegistry& registry) {
  // The parts below were either checked by gained() or read by no status seen before.
  battle_ = state.battle.is_active();
  loadout_.assign(state.loadout.begin(), state.loadout.end());
  for (size_t i = 0; i < actors_.size(); ++i) {
    const ActorState& actor = *state.actors[i];
    Actor& seen = actors_[i];
    seen.holdings = state.holdings_of(actor.id);
    seen.passive_actions = actor.passive_actions;
    for (size_t at = seen.statuses.size(); at < actor.effects.size(); ++at) {
      seen.statuses.push_back(status_entry(registry, *actor.effects[at]));
      // The flag can only turn on here, since no entry seen before leaves the key.
      any_bound_ = any_bound_ || seen.statuses.back().bound;
    }
    // The mark must belong to the same list state as the entries just stored, because later walks
    // skip whatever it vouches for.
    seen.list = actor.effects.mark();
  }
}

void StatusSyncKey::take(const GameState& state, const ContentRegistry& registry) {
  // Worked out before registry_ is overwritten. The read and bound flags of an entry come from the
  // definitions, so another registry makes every entry stale.
  const bool same_registry = taken_ && registry_ == registry.serial.value();
  taken_ = true;
  registry_ = registry.serial.value();
  any_bound_ = false;
  battle_ = state.battle.is_active();
  loadout_.assign(state.loadout.begin(), state.loadout.end());
  actors_.resize(state.actors.size());
  bool kept_any = false;
  for (size_t i = 0; i < actors_.size(); ++i) {
    const ActorState& actor = *state.actors[i];
    Actor& seen = actors_[i];
    // If the list vouches for 3 of 4 old entries and now has 5 statuses, 3 are kept and those at 3
    // and 4 are looked up. Another actor at this position keeps none.
    const size_t kept = same_registry && seen.id == actor.id ? actor.effects.unchanged_since(seen.list) : 0;
    kept_any = kept_any || kept > 0;
    seen.id = actor.id;
    seen.holdings = state.holdings_of(actor.id);
    seen.passive_actions = actor.passive_actions;
    seen.statuses.resize(kept);
    for (size_t at = kept; at < actor.effects.size(); ++at)
      seen.statuses.push_back(status_entry(registry, *actor.effects[at]));
    // Kept entries count as well, as the flag was reset above; it stays false once the last bound
    // status is gone.
    for (const Status& status : seen.statuses) any_bound_ = any_bound_ || status.bound;
    seen.list = actor.effects.mark();
  }
  if (kept_any && GameState::verify_holdings) {
    StatusSyncKey whole;  // keeps nothing, so checks nothing
    whole.take(state, registry);
    WF_CHECK(whole == *this,
             "The statuses kept by the status sync key changed under an unchanged list number");
  }
}

}  // namespace wf
