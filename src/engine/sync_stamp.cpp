/*
 * Records what the syncs read of a run and later tells how far the run still matches it. take()
 * fills the record; hold() compares the run-wide parts first, then each actor, and answers NONE,
 * SYNCS or ALL. After SYNCS, take_appended() adds just the new tail entries, while
 * follow_removed() drops the entries of known removals; neither rewrites the other parts, which
 * were already found equal. Whichever method changes an actor's entries also renews its list mark,
 * because hold() relies on that mark to skip the unchanged head.
 */
#include "engine/sync_stamp.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "battle/status_sync_key.h"
#include "engine/action_grant_sync.h"
#include "engine/actor_state.h"
#include "engine/game_state.h"
#include "model/definitions/content_registry.h"
#include "model/records/effect_instance.h"
#include "platform/check.h"
#include "platform/contains.h"

namespace wf {

[[gnu::always_inline]] inline bool SyncStamp::run_stands(const GameState& state,
                                                         const ContentRegistry& registry) const {
  // The size comparison is also what lets the callers index state.actors with positions from
  // actors_, so it has to pass before any loop over them.
  return taken_ && registry_ == registry.serial.value() && battle_ == state.battle.is_active() &&
         actors_.size() == state.actors.size() && loadout_ == state.loadout;
}

// Covers all that is kept of one actor except its statuses, which hold() and follow_removed()
// compare in different ways.
[[gnu::always_inline]] inline bool SyncStamp::actor_stands(const GameState& state, const Actor& seen,
                                                           const ActorState& actor) {
  return seen.id == actor.id && seen.definition == actor.definition_id && seen.body == actor.body_id &&
         seen.holdings == state.holdings_of(actor.id) && seen.actions == actor.actions &&
         seen.passive_actions == actor.passive_actions;
}

// One actor that fails any test makes the whole answer NONE. Example: with 3 statuses seen, 5 on
// the list now and a vouched head of 3, statuses_stand() has nothing left to compare and the
// entries at 3 and 4 are judged as appended; if both pass, the answer is SYNCS.
SyncStamp::Hold SyncStamp::hold(const GameState& state, const ContentRegistry& registry) const {
  if (!run_stands(state, registry)) return Hold::NONE;
  bool appended = false;
  for (size_t i = 0; i < actors_.size(); ++i) {
    const Actor& seen = actors_[i];
    const ActorState& actor = *state.actors[i];
    // A list shorter than the one seen has lost a status. Testing this first keeps
    // statuses_stand() from indexing past the end of actor.effects.
    if (seen.statuses.size() > actor.effects.size() || !actor_stands(state, seen, actor)) return Hold::NONE;
    // Only the statuses past the head the list vouches for are walked.
    const size_t vouched = actor.effects.unchanged_since(seen.list);
    if (!statuses_stand(seen, actor, vouched)) return Hold::NONE;
    // With verify_holdings on, the whole list is compared from its start, which would expose a
    // change inside the head that the mark vouched for.
    WF_CHECK(!GameState::verify_holdings || statuses_stand(seen, actor),
             "The statuses of %s changed under an unchanged list number", actor.id.str());
    // The rest came since: each is judged alone, on the run as it stands.
    for (size_t at = seen.statuses.size(); at < actor.effects.size(); ++at) {
      const EffectInstance& status = *actor.effects[at];
      if (!StatusSyncKey::stays_appended(state, registry, status) ||
          !ActionGrantSync::leaves_grants(registry, status))
        return Hold::NONE;
      appended = true;
    }
  }
  return appended ? Hold::SYNCS : Hold::ALL;
}

std::pair<uint64_t, uint64_t> SyncStamp::status_seen(const ContentRegistry& registry,
                                                     const EffectInstance& status) {
  // Revision 0 marks a status whose progress is not read: the comparisons skip its revision, so a
  // change to its progress alone does not break the stamp.
  const bool read = StatusSyncKey::progress_read(registry, status);
  return {status.serial.value(), read ? status.revision.value() : 0};
}

// Call it only after hold() gave SYNCS for this same state: it relies on the seen statuses being
// the head of each list and on the actor counts being equal, and tests neither.
void SyncStamp::take_appended(const GameState& state, const ContentRegistry& registry) {
  // All else was checked by hold().
  for (size_t i = 0; i < actors_.size(); ++i) {
    Actor& seen = actors_[i];
    const ActorState& actor = *state.actors[i];
    for (size_t at = seen.statuses.size(); at < actor.effects.size(); ++at)
      seen.statuses.push_back(status_seen(registry, *actor.effects[at]));
    // Entries and mark must describe the same moment. If only one were renewed, the head vouched
    // for next time would not fit the entries kept here.
    seen.list = actor.effects.mark();
  }
  WF_CHECK(!GameState::verify_holdings || holds(state, registry),
           "The sync stamp did not follow the statuses appended since it was taken");
}

// Walks both lists in step, at being the place in the present one. Example: seen 4, 7, 9 with 7
// removed and 4, 9 left: 4 matches, 7 raises dropped to 1, 9 matches, and at ends at 2, the size
// of the list.
bool SyncStamp::stand_but_removed(const Actor& seen, const ActorState& actor,
                                  const std::vector<uint64_t>& removed, size_t& dropped) {
  size_t at = 0;
  for (const auto& [serial, revision] : seen.statuses) {
    const bool kept = at < actor.effects.size() && actor.effects[at]->serial.value() == serial;
    if (!kept && !contains(removed, serial)) return false;
    if (!kept) {
      ++dropped;
      continue;
    }
    if (revision != 0 && revision != actor.effects[at]->revision.value()) return false;
    ++at;
  }
  // Statuses left over here were appended since the stamp, which this walk does not accept.
  return at == actor.effects.size();
}

bool SyncStamp::follow_removed(const GameState& state, const ContentRegistry& registry,
                               const std::vector<uint64_t>& removed) {
  if (!run_stands(state, registry)) return false;
  // Summed over all actors, since the removed serials may come from several lists. A removed
  // serial that was never seen, or is still on its list, leaves the sum short and the stamp is not
  // followed.
  size_t dropped = 0;
  for (size_t i = 0; i < actors_.size(); ++i)
    if (!actor_stands(state, actors_[i], *state.actors[i]) ||
        !stand_but_removed(actors_[i], *state.actors[i], removed, dropped))
      return false;
  // Serials are never reused: each removed one was seen once.
  if (dropped != removed.size()) return false;
  // Writing starts only once every actor has passed, so a false answer leaves the stamp untouched.
  for (size_t i = 0; i < actors_.size(); ++i) {
    Actor& seen = actors_[i];
    std::erase_if(seen.statuses, [&](const auto& status) { return contains(removed, status.first); });
    seen.list = state.actors[i]->effects.mark();
  }
  WF_CHECK(!GameState::verify_holdings || holds(state, registry),
           "The sync stamp did not follow the statuses removed since it was taken");
  return true;
}

// Needs actor.effects to be at least as long as seen.statuses; entries beyond the seen ones are
// ignored here and left to the caller.
bool SyncStamp::statuses_stand(const Actor& seen, const ActorState& actor, size_t from) {
  for (size_t at = from; at < seen.statuses.size(); ++at) {
    const EffectInstance& status = *actor.effects[at];
    const auto& [serial, revision] = seen.statuses[at];
    if (serial != status.serial.value() || (revision != 0 && revision != status.revision.value())) return false;
  }
  return true;
}

void SyncStamp::take(const GameState& state, const ContentRegistry& registry) {
  // Worked out before registry_ is overwritten. Which statuses have their progress read depends on
  // the registry, so entries taken over another one, or before forget(), are all read again.
  const bool same_registry = taken_ && registry_ == registry.serial.value();
  taken_ = true;
  registry_ = registry.serial.value();
  battle_ = state.battle.is_active();
  loadout_ = state.loadout;
  actors_.resize(state.actors.size());
  for (size_t i = 0; i < actors_.size(); ++i) {
    Actor& seen = actors_[i];
    const ActorState& actor = *state.actors[i];
    seen.id = actor.id;
    seen.definition = actor.definition_id;
    seen.body = actor.body_id;
    seen.holdings = state.holdings_of(actor.id);
    seen.actions = actor.actions;
    seen.passive_actions = actor.passive_actions;
    // The statuses seen last that still stand are kept; only those after them are read.
    size_t kept = actor.effects.unchanged_since(seen.list);
    if (seen.id != actor.id || !same_registry) kept = 0;
    // Cuts off the entries after the unchanged head, so the loop below appends from exactly that
    // place.
    seen.statuses.resize(kept);
    for (size_t at = kept; at < actor.effects.size(); ++at)
      seen.statuses.push_back(status_seen(registry, *actor.effects[at]));
    seen.list = actor.effects.mark();
    WF_CHECK(!GameState::verify_holdings || statuses_stand(seen, actor),
             "The statuses of %s changed under an unchanged list number", actor.id.str());
  }
}

}  // namespace wf
