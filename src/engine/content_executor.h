// The operations that create, remove and grow content: the handler of eleven
// effect kinds, and acquisition, detachment and growth for the other rules
// that call them directly. It keeps no state: every change is made to the run
// state, followed by a rebuild, and the facts are published last, so that
// their listeners see the changed run.
#pragma once

#include <string>
#include <vector>

#include "engine/game_state.h"
#include "model/definitions/content_definition.h"
#include "model/records/rule_effect.h"
#include "model/values/stat_map.h"
#include "platform/id.h"

namespace wf {

class GameEngine;

class ContentExecutor {
 public:
  // ACQUIRE, REMOVE, GROW_STAT, SET_PROGRESS, EQUIP, GROW_ITEM_STAT,
  // ENHANCE_ITEM, ACCUMULATE_MODIFIER, ONCE, GROW_MODIFIER and REMOVE_RANDOM.
  static void apply(GameEngine& engine, const EffectRef& effect);

  // Without force_item an item is offered as a pending reward instead. Without
  // commit the new instance is only recorded and its caller finishes it.
  // Answers the instance made or changed; null when none.
  static InstanceRef acquire(GameEngine& engine, const EffectRef& effect, bool force_item = false,
                             bool commit = true);
  // The acquisition hook's effects (pushed after the instance's origin) and the
  // "acquired" fact, delivered first.
  static void finish_acquire(GameEngine& engine, const InstanceRef& instance, const EffectRef& effect);
  // Takes the instance out of the run without rebuild or fact; a claimed
  // consumable also leaves the pending rewards that it was being used out of.
  static void detach(GameEngine& engine, const ContentInstance& instance);

  // The gain per stat of a GROW_STAT effect, its own stat first.
  static StatMap primary_gains(GameEngine& engine, const RuleEffect& effect, bool estimated = false);
  // The amount after the GROWTH adjustments' factors.
  static double growth_amount(GameEngine& engine, const RuleEffect& effect, Id target, Id pool, double amount,
                              bool estimated = false);
  // The actor's owned, freely removable instances of the kind, in instance order.
  static std::vector<InstanceRef> removal_candidates(const GameEngine& engine, Id actor_id,
                                                     ContentDefinition::Kind kind);
};

}  // namespace wf
