// Enemies that fight with their opponent's actions: copying a whole action pool
// and keeping the strongest, appending the strongest actions the receiver
// lacks, and choosing the strongest action off cooldown. All of it rests on
// one strength estimate per action and actor, from a dry run of the action.
// Orders are deterministic: among equal scores the earlier action stays first.
#pragma once

#include <cstdint>
#include <vector>

#include "model/records/rule_effect.h"
#include "platform/id.h"

namespace wf {

class GameEngine;

class ActionPoolCopier {
 public:
  // The action's strength for the actor; -1 for an auxiliary action, a
  // non-action or one whose priced costs the actor cannot pay.
  static double score(GameEngine& engine, Id actor_id, Id id);
  // The best-scoring action of the pool that is not cooling down; the first of
  // equal scores wins, and nothing scoring -1 is chosen (empty id then).
  static Id best_action(GameEngine& engine, Id actor_id, const std::vector<Id>& pool);
  // The COPY_ACTION_POOL handler.
  static void copy_pool(GameEngine& engine, const EffectRef& request);
  // Scores in tasks as select does, then appends.
  static void append_best_actions(GameEngine& engine, const EffectRef& request);
  // Refills the actor's hit points and mana, then keeps its best `number`
  // actions; the scoring runs in tasks of its own, one per action.
  static void select(GameEngine& engine, Id actor_id, int64_t number);
};

}  // namespace wf
