#include "battle/status_sync_key.h"

#include <algorithm>
#include <memory>

#include "engine/actor_state.h"
#include "engine/game_state.h"
#include "model/records/effect_instance.h"

namespace wf {

bool StatusSyncKey::actor_holds(const GameState& state, const ActorState& actor, const Actor& seen) {
  if (actor.id != seen.id || state.holdings_of(actor.id) != seen.holdings ||
      actor.passive_actions != seen.passive_actions)
    return false;
  return std::equal(actor.effects.begin(), actor.effects.end(), seen.statuses.begin(), seen.statuses.end(),
                    [](const StatusRef& status, const std::pair<uint64_t, uint64_t>& was) {
                      return status->serial.value() == was.first && status->revision.value() == was.second;
                    });
}

bool StatusSyncKey::holds(const GameState& state) const {
  if (!taken_ || battle_ != state.battle.is_active() || actors_.size() != state.actors.size() ||
      loadout_ != state.loadout)
    return false;
  for (size_t i = 0; i < actors_.size(); ++i)
    if (!actor_holds(state, *state.actors[i], actors_[i])) return false;
  return true;
}

void StatusSyncKey::take(const GameState& state) {
  taken_ = true;
  battle_ = state.battle.is_active();
  loadout_.assign(state.loadout.begin(), state.loadout.end());
  actors_.resize(state.actors.size());
  for (size_t i = 0; i < actors_.size(); ++i) {
    const ActorState& actor = *state.actors[i];
    Actor& seen = actors_[i];
    seen.id = actor.id;
    seen.holdings = state.holdings_of(actor.id);
    seen.passive_actions = actor.passive_actions;
    seen.statuses.clear();
    for (const StatusRef& status : actor.effects)
      seen.statuses.emplace_back(status->serial.value(), status->revision.value());
  }
}

}  // namespace wf
