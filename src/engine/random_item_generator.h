// Turns a random item grant into one concrete item: draws uniformly from the
// matching definitions (kind by kind, registry order), keeps the strictly
// best quality of several draws, and acquires that item, which becomes a
// pending reward. The number of index draws is fixed by the request alone.
#pragma once

#include "model/records/rule_effect.h"

namespace wf {

class GameEngine;

struct RandomItemGenerator {
  // RANDOM_ITEM: enqueues the acquisition of make_reward.
  static void generate(GameEngine& engine, const EffectRef& effect);
  // The acquisition of the chosen item, with its origin, not enqueued.
  static EffectRef make_reward(GameEngine& engine, const RuleEffect& effect);
};

}  // namespace wf
