// Rewards waiting for the player: items won and not yet claimed into the
// inventory, and a won battle's grants packed until the player takes them.
// While any waits, the run waits for the player.
#pragma once

#include <string>
#include <vector>

#include "model/records/rule_effect.h"
#include "platform/err.h"
#include "platform/value.h"
#include "run/pending_reward.h"

namespace wf {

class GameEngine;
class ItemDefinition;

class RewardController {
 public:
  static bool has_pending(const GameEngine& engine);
  // Packs the effects (origins assigned) into the battle's pending rewards; a
  // random item is chosen now.
  static void add_battle_rewards(GameEngine& engine, const EffectList& effects);
  // "claim_battle": the packed grants run, then what fits of the items arrives.
  static Err claim_battle(GameEngine& engine);
  // A task: delivers the first pending reward that fits, then looks again.
  static void receive_available(GameEngine& engine);
  // A new pending reward for the item acquisition, with "reward_offered".
  static const PendingReward& offer(GameEngine& engine, const EffectRef& effect);
  // "claim": one portion of the reward.
  static Err claim(GameEngine& engine, const std::string& uid);
  // "claim_all": everything that fits, one portion per step.
  static Err claim_all(GameEngine& engine);
  // One portion: the whole stack of a stackable item, else one unit.
  static void deliver_reward(GameEngine& engine, const std::string& uid);
  // "rewards_done": the rest is given up.
  static Err finish_rewards(GameEngine& engine);
  // {"uid", "id", "quantity", "available"} per pending reward.
  static Array view(GameEngine& engine);
};

}  // namespace wf
