// What the content operations need of the run flow's rewards and item use,
// written after their rules until those controllers land and take over the
// seams: the reward offer and the tagging of effects with an item use.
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
  // Sets the use on every effect of the trees.
  static void attach_item_use(const std::shared_ptr<ItemUse>& use, const EffectList& effects);
};

}  // namespace wf
