/*
 * Routes an arriving item to one of three ends: a reward left pending, a reward delivered at once,
 * or direct acquisition. The order of the tests decides which. Discarding validates the uid, then
 * starts a removal effect through the engine instead of touching the inventory itself.
 */
#include "run/inventory_controller.h"

#include "engine/content_executor.h"
#include "engine/engine_rules.h"
#include "engine/game_engine.h"
#include "model/definitions/consumable_definition.h"
#include "model/definitions/item_definition.h"
#include "platform/check.h"
#include "run/inventory_rules.h"
#include "run/reward_controller.h"

namespace wf {

void InventoryController::deliver(GameEngine& engine, const EffectRef& effect) {
  const auto* item = engine.registry.find_as<ItemDefinition>(effect->definition_id);
  if (!item || effect->count < 1)
    return engine.pass_over(
        wf::printf_format("An item delivery of %d of %s", effect->count, effect->definition_id.str()));
  // can_receive weighs a single unit, so the count is tested apart: two of an item that does not
  // stack are offered even when there is space.
  if (!InventoryRules::can_receive(engine, *item) || (effect->count > 1 && !item->stackable)) {
    // What the inventory cannot take at once waits among the rewards, as content's item gains do.
    engine.pass_over("An item delivery the inventory cannot take, offered instead: " + item->id.str());
    RewardController::offer(engine, effect);
    return;
  }
  // A single consumable of this kind always gets past the space test above, since its space counts
  // as 0.
  if (ConsumableDefinition::used_on_claim(*item)) {
    // Offered, then handed over at once: the reward rules use it.
    RewardController::deliver_reward(engine, RewardController::offer(engine, effect).uid);
    return;
  }
  ContentExecutor::acquire(engine, effect, true);
}

Err InventoryController::discard(GameEngine& engine, const std::string& uid) {
  const InstanceRef instance = engine.state.find_instance(uid);
  if (!instance || instance->owner_id != Id("player") ||
      instance->location != ContentInstance::Location::OWNED ||
      !engine.registry.find_as<ItemDefinition>(instance->definition_id))
    return Err::INVALID_PARAMETER;
  // During a battle only equipped items are held back; others can still be discarded.
  if (instance->equipped && engine.state.battle.is_active()) return Err::UNAVAILABLE;
  EffectRef removal = RuleEffect::remove(uid);
  removal->reason = Id("discard");
  return engine.begin({removal}, Id("discard"));
}

void register_inventory_rules(EngineRules& rules) {
  rules.dispatch.set(RuleEffect::Kind::RECEIVE_ITEM, InventoryController::deliver);
}

}  // namespace wf
