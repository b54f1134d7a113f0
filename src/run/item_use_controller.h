// Using consumables: the player's command "use" (between spins or outside
// battle), the enemy's use during its turn in a duel, and the use at once of a
// consumable used on claim. One use builds its ItemUse, lets the user's rules
// adjust it, starts the item's cooldown, consumes a unit unless a rule waives
// it, and runs the item's dose hook once per dose as tasks of the engine.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/game_state.h"
#include "model/records/rule_effect.h"
#include "platform/err.h"
#include "platform/id.h"

namespace wf {

class ConsumableDefinition;
class GameEngine;
class ItemUse;

class ItemUseController {
 public:
  // INVALID_PARAMETER for an instance the user does not own or that is not a
  // consumable, UNAVAILABLE for every other refusal.
  static Err availability(GameEngine& engine, const std::string& uid, Id user = Id("player"));
  // The equipment uids an item may act on; empty for an untargeted item.
  static std::vector<std::string> targets(const GameEngine& engine, const std::string& uid);
  // The command "use".
  static Err use(GameEngine& engine, const std::string& uid, const std::string& target_uid = {});
  // Inside the enemy's turn, without a command; the continuation runs after the whole use.
  static Err enemy_use(GameEngine& engine, const std::string& uid, std::function<void()> continuation);
  // The pending reward's consumable is used at once, without any availability test.
  static void use_reward(GameEngine& engine, const std::string& reward_uid);
  // One use of the instance; from a pending reward when its uid is given.
  static void begin_use(GameEngine& engine, const InstanceRef& instance,
                        const ConsumableDefinition& definition, const std::string& reward_uid,
                        const EffectRef& claim_cause, const std::string& target_uid);
};

}  // namespace wf
