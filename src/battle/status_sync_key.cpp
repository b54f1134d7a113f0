#include "battle/status_sync_key.h"

#include <algorithm>
#include <memory>

#include "engine/actor_state.h"
#include "engine/game_state.h"
#include "model/definitions/content_registry.h"
#include "model/definitions/status_definition.h"
#include "model/records/effect_instance.h"

namespace wf {

bool StatusSyncKey::actor_holds(const GameState& state, const ActorState& actor, const Actor& seen) const {
  if (actor.id != seen.id) return false;
  if (any_bound_ && (state.holdings_of(actor.id) != seen.holdings || actor.passive_actions != seen.passive_actions))
    return false;
  return std::equal(actor.effects.begin(), actor.effects.end(), seen.statuses.begin(), seen.statuses.end(),
                    [](const StatusRef& status, const Status& was) {
                      return status->serial.value() == was.serial &&
                             (!was.read || status->revision.value() == was.revision);
                    });
}

bool StatusSyncKey::holds(const GameState& state) const {
  if (!taken_ || actors_.size() != state.actors.size()) return false;
  if (any_bound_ && (battle_ != state.battle.is_active() || loadout_ != state.loadout)) return false;
  for (size_t i = 0; i < actors_.size(); ++i)
    if (!actor_holds(state, *state.actors[i], actors_[i])) return false;
  return true;
}

void StatusSyncKey::take(const GameState& state, const ContentRegistry& registry) {
  taken_ = true;
  any_bound_ = false;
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
    for (const StatusRef& status : actor.effects) {
      // A status without a definition is never dropped, nor does it suspend anything.
      const auto* definition = registry.find_as<StatusDefinition>(status->definition_id);
      const bool read = definition && (!definition->depletion_key.empty() || definition->overrides_suspension());
      any_bound_ = any_bound_ || (definition && status->copy_lineage.empty() &&
                                  definition->binding == StatusDefinition::Binding::WHILE_SOURCE_ACTIVE);
      seen.statuses.push_back({status->serial.value(), read, status->revision.value()});
    }
  }
}

}  // namespace wf
