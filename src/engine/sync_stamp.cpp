#include "engine/sync_stamp.h"

#include "engine/actor_state.h"
#include "engine/game_state.h"
#include "model/records/effect_instance.h"

namespace wf {

bool SyncStamp::holds(const GameState& state) const {
  if (!taken_ || battle_ != state.battle.is_active() || actors_.size() != state.actors.size() ||
      loadout_ != state.loadout)
    return false;
  for (size_t i = 0; i < actors_.size(); ++i) {
    const Actor& seen = actors_[i];
    const ActorState& actor = *state.actors[i];
    if (seen.id != actor.id || seen.definition != actor.definition_id || seen.body != actor.body_id ||
        seen.holdings != state.holdings_of(actor.id) || seen.statuses.size() != actor.effects.size() ||
        seen.actions != actor.actions || seen.passive_actions != actor.passive_actions)
      return false;
    for (size_t at = 0; at < seen.statuses.size(); ++at) {
      const EffectInstance& status = *actor.effects[at];
      if (seen.statuses[at].first != status.serial.value() || seen.statuses[at].second != status.revision.value())
        return false;
    }
  }
  return true;
}

void SyncStamp::take(const GameState& state) {
  taken_ = true;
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
    seen.statuses.clear();
    for (const StatusRef& status : actor.effects)
      seen.statuses.emplace_back(status->serial.value(), status->revision.value());
  }
}

}  // namespace wf
