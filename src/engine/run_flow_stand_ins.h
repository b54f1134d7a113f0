// What the content operations need of the run flow's rewards, inventory and
// item use, written after their rules until those controllers land and take
// over the seams: the reward offer, the inventory's used space, the equip rules
// and the tagging of effects with an item use.
#pragma once

#include <memory>

#include "model/rule_adjustment.h"
#include "model/rule_effect.h"

namespace wf {

class ContentInstance;
class GameEngine;
class ItemUse;

struct RunFlowStandIns {
  // Appends a pending reward record for the item (a new uid from the run's
  // counter) and publishes "reward_offered" caused by the effect.
  static void offer_reward(GameEngine& engine, const EffectRef& effect);
  // The player's owned items in item order, each taking the "inventory_space"
  // stat evaluated from 1 (at least 0), a consumable used on claim none.
  static double used_space(const GameEngine& engine);
  // The owner's EQUIPMENT proposals for the item, asked as an estimate.
  static RuleAdjustments equip_adjustments(GameEngine& engine, const ContentInstance& item);
  // No denial, and consumed on equip, already worn or a free equipment slot.
  static bool can_equip(GameEngine& engine, const ContentInstance& item);
  // Sets the use on every effect of the trees.
  static void attach_item_use(const std::shared_ptr<ItemUse>& use, const EffectList& effects);
};

}  // namespace wf
