/*
 * Settles the rival's pending rewards with claim_all or rewards_done, depending on whether any
 * item among them still fits. A separate scan finds a talent that may be given up.
 */
#include "rival/first_choice_planners.h"

#include <algorithm>
#include <string>
#include <vector>

#include "battle/possession_controller.h"
#include "content/kit/names.h"
#include "engine/game_engine.h"
#include "model/definitions/content_definition.h"
#include "model/definitions/item_definition.h"
#include "run/inventory_rules.h"
#include "run/pending_reward.h"
#include "run/reward_controller.h"
#include "session/game_command.h"

namespace wf {

// Follows the order of state.instances, and only an unrestricted removal policy qualifies.
std::string FirstChoicePlanners::first_removable_talent(const GameEngine& engine) {
  for (const InstanceRef& held : engine.state.instances) {
    const ContentDefinition* definition = engine.registry.find(held->definition_id);
    if (held->owned_by(names::PLAYER) && definition && definition->kind == ContentDefinition::Kind::TALENT &&
        definition->occupies_talent_slot &&
        definition->removal_policy == ContentDefinition::RemovalPolicy::UNRESTRICTED)
      return held->uid;
  }
  return "";
}

Value FirstChoicePlanners::inventory(GameEngine& engine, const Value&) {
  if (!RewardController::has_pending(engine)) return Dict();
  // Rewards no room takes stay behind, as a player with a full pack leaves them.
  const std::vector<PendingReward>& rewards = engine.state.rewards;
  // One reward that fits is enough; an id that is no registered item never counts as fitting.
  const bool room = std::any_of(rewards.begin(), rewards.end(), [&engine](const PendingReward& reward) {
    const auto* item = engine.registry.find_as<ItemDefinition>(reward.item_id);
    return item && InventoryRules::can_receive(engine, *item);
  });
  // A pending possession keeps this branch closed even when nothing fits. An empty reward list
  // with something else pending goes to claim_all too.
  if (!rewards.empty() && !room && !PossessionController::has_pending(engine))
    return GameCommand::make("rewards_done");
  return GameCommand::make("claim_all");
}

}  // namespace wf
