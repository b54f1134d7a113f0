/*
 * Holds won rewards until the player takes or gives them up. They wait in two places: packed
 * grants in the battle's pending_rewards, which claim_battle unpacks and enqueues, and single
 * items in the state's rewards, which offer adds and deliver_reward hands out. Commands test their
 * conditions before start_command and touch the rewards only after it has succeeded. Deliveries of
 * several items run as a task that renews itself until nothing more fits.
 */
#include "run/reward_controller.h"

#include <algorithm>
#include <memory>

#include "battle/possession_controller.h"
#include "content/kit/names.h"
#include "engine/content_executor.h"
#include "engine/engine_rules.h"
#include "engine/game_engine.h"
#include "engine/random_item_generator.h"
#include "model/definitions/consumable_definition.h"
#include "model/definitions/item_definition.h"
#include "model/records/game_fact.h"
#include "platform/check.h"
#include "run/inventory_rules.h"
#include "run/item_use_controller.h"
#include "run/reward_grant.h"

namespace wf {
namespace {

using names::PLAYER;

// A missing player actor counts as not alive, so the claims are refused instead of failing.
bool player_alive(const GameEngine& engine) {
  const ActorState* player = engine.state.find_actor(PLAYER);
  return player && player->alive;
}

const ItemDefinition& item_of(const GameEngine& engine, Id id) {
  const auto* item = engine.registry.find_as<ItemDefinition>(id);
  WF_CHECK(item != nullptr, "Missing pending reward definition: %s", id.str());
  return *item;
}

// Returns a pointer into the rewards vector, good only until a reward is added or erased; null
// when the uid is unknown.
PendingReward* find(GameEngine& engine, const std::string& uid) {
  for (PendingReward& reward : engine.state.rewards)
    if (reward.uid == uid) return &reward;
  return nullptr;
}

bool fits(const GameEngine& engine, const PendingReward& reward) {
  return InventoryRules::can_receive(engine, item_of(engine, reward.item_id));
}

}  // namespace

bool RewardController::has_pending(const GameEngine& engine) {
  return PossessionController::has_pending(engine) || !engine.state.battle.pending_rewards.empty() ||
         !engine.state.rewards.empty();
}

void RewardController::add_battle_rewards(GameEngine& engine, const EffectList& effects) {
  for (const EffectRef& effect : effects) {
    const EffectRef granted = effect->kind == RuleEffect::Kind::RANDOM_ITEM
                                  ? RandomItemGenerator::make_reward(engine, *effect)
                                  : effect;
    engine.state.battle.pending_rewards.push_back(RewardGrant::pack(*granted));
  }
}

Err RewardController::claim_battle(GameEngine& engine) {
  if (PossessionController::has_pending(engine) || engine.state.battle.pending_rewards.empty() ||
      !player_alive(engine))
    return Err::UNAVAILABLE;
  if (Err code = engine.start_command(Id("claim_battle")); code != Err::OK) return code;
  EffectList grants;
  // All grants are unpacked before the list is cleared, and it is cleared before any of them runs,
  // so no grant can be claimed a second time.
  for (const Dict& record : engine.state.battle.pending_rewards) {
    EffectRef grant;
    WF_CHECK(RewardGrant::unpack(record, grant) == Err::OK, "Malformed reward grant");
    grants.push_back(std::move(grant));
  }
  engine.state.battle.pending_rewards.clear();
  // Pushed ahead of the grants but run after them, so items they bring in are already waiting when
  // it looks for what fits.
  engine.push_task([&engine] { receive_available(engine); });
  engine.enqueue(grants);
  return Err::OK;
}

// Room is judged afresh on each run, since a delivery may have used it up. With a reward that does
// not fit followed by two units of an unstackable one that does, two runs deliver one unit each;
// the third finds nothing that fits and ends the chain by pushing no further task.
void RewardController::receive_available(GameEngine& engine) {
  if (!player_alive(engine)) return;
  for (const PendingReward& reward : engine.state.rewards) {
    if (!fits(engine, reward)) continue;
    // Copied because deliver_reward may erase this reward while still comparing uids. The loop
    // must also end after the delivery, as erasing invalidates its iterators.
    const std::string uid = reward.uid;
    engine.push_task([&engine] { receive_available(engine); });
    deliver_reward(engine, uid);
    return;
  }
}

// The returned reference points into the rewards vector and is good only until that list next
// changes.
const PendingReward& RewardController::offer(GameEngine& engine, const EffectRef& effect) {
  WF_CHECK(engine.registry.find_as<ItemDefinition>(effect->definition_id) != nullptr && effect->count >= 1,
           "A reward offer needs an item and a count of at least 1: %s", effect->definition_id.str());
  GameState& state = engine.state;
  PendingReward reward;
  reward.uid = state.next_uid();
  reward.item_id = effect->definition_id;
  reward.quantity = effect->count;
  reward.source_uid = effect->source_uid;
  reward.ancestry = effect->ancestry.uids();
  reward.parameters = effect->parameters;
  reward.instance_data = effect->instance_data;
  reward.reason = effect->reason;
  state.rewards.push_back(std::move(reward));
  const PendingReward& made = state.rewards.back();
  engine.publish(std::make_shared<GameFact>(GameFact::REWARD_OFFERED, Dict{{"actor_id", effect->actor_id},
                                                                           {"id", made.item_id},
                                                                           {"quantity", made.quantity},
                                                                           {"uid", made.uid}}),
                 effect);
  return made;
}

Err RewardController::claim(GameEngine& engine, const std::string& uid) {
  if (engine.is_busy()) return Err::BUSY;
  if (!player_alive(engine)) return Err::UNAVAILABLE;
  const PendingReward* reward = find(engine, uid);
  if (!reward) return Err::NOT_FOUND;
  if (!fits(engine, *reward)) return Err::NO_ROOM;
  if (Err code = engine.start_command(Id("claim")); code != Err::OK) return code;
  // Passes the uid, not the pointer found above, so the reward is looked up again after
  // start_command.
  deliver_reward(engine, uid);
  return Err::OK;
}

Err RewardController::claim_all(GameEngine& engine) {
  if (engine.is_busy()) return Err::BUSY;
  if (engine.state.rewards.empty() || !player_alive(engine)) return Err::UNAVAILABLE;
  const auto& rewards = engine.state.rewards;
  // One reward that fits is enough to start; those that do not fit stay pending.
  if (std::none_of(rewards.begin(), rewards.end(), [&](const PendingReward& r) { return fits(engine, r); }))
    return Err::NO_ROOM;
  if (Err code = engine.start_command(Id("claim_all")); code != Err::OK) return code;
  engine.push_task([&engine] { receive_available(engine); });
  return Err::OK;
}

void RewardController::deliver_reward(GameEngine& engine, const std::string& uid) {
  PendingReward* reward = find(engine, uid);
  WF_CHECK(reward != nullptr, "No pending reward: %s", uid);
  const ItemDefinition& item = item_of(engine, reward->item_id);
  // No quantity is taken off here for an item used on claim; the reward is handed over by its uid
  // while still in the list.
  if (ConsumableDefinition::used_on_claim(item)) {
    ItemUseController::use_reward(engine, uid);
    return;
  }
  // A stackable reward of 5 goes out as one delivery of 5 and is erased. An unstackable reward of
  // 3 sends 1 and stays with 2 under the same uid, to be claimed again.
  const int64_t portion = item.stackable ? reward->quantity : 1;
  EffectRef delivery = RuleEffect::receive_item(item.id, portion);
  delivery->parameters = reward->parameters;
  delivery->instance_data = reward->instance_data;
  delivery->reason = reward->reason;
  // The delivery takes over the reward's source and ancestry, so it keeps the origin of the offer.
  // This has to come before the erase below, after which reward no longer points at this entry.
  GameEngine::assign_origin({delivery}, reward->source_uid, PLAYER, reward->ancestry);
  reward->quantity -= portion;
  if (reward->quantity <= 0)
    std::erase_if(engine.state.rewards, [&](const PendingReward& held) { return held.uid == uid; });
  engine.enqueue({delivery});
}

Err RewardController::finish_rewards(GameEngine& engine) {
  if (PossessionController::has_pending(engine)) return Err::UNAVAILABLE;
  if (Err code = engine.start_command(Id("finish_rewards")); code != Err::OK) return code;
  GameState& state = engine.state;
  state.battle.reward_summary.clear();
  state.battle.pending_rewards.clear();
  // The uids are copied out first, so that detaching does not happen in the middle of a walk over
  // the rewards.
  std::vector<std::string> claimed;
  for (const PendingReward& reward : state.rewards)
    if (reward.is_claimed()) claimed.push_back(reward.claimed_uid);
  // An instance that is already gone is skipped.
  for (const std::string& uid : claimed)
    if (const InstanceRef instance = state.find_instance(uid)) ContentExecutor::detach(engine, *instance);
  state.rewards.clear();
  return Err::OK;
}

// Each reward is tested alone against the present room: with one free place, two items can both
// show as available although only one can be taken.
Array RewardController::view(GameEngine& engine) {
  Array list;
  for (const PendingReward& reward : engine.state.rewards)
    list.push_back(Dict{{"uid", reward.uid},
                        {"id", reward.item_id},
                        {"quantity", reward.quantity},
                        {"available", fits(engine, reward)}});
  return list;
}

}  // namespace wf
