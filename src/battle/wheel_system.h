// The action wheel: the effects that shape it (marks, batches, overlays), the
// draws of one player spin, and the inversion of a polluted landing's effects.
#pragma once

#include <memory>
#include <vector>

#include "model/records/rule_effect.h"
#include "platform/id.h"
#include "platform/value.h"

namespace wf {

class GameEngine;
struct EngineRules;

class WheelSystem {
 public:
  // MARK_ACTIONS, WHEEL_BATCH and WHEEL_OVERLAY.
  static void apply(GameEngine& engine, const EffectRef& effect);
  // The draws of one player spin, all made before the first lands; kept as the battle's last draws.
  static std::vector<Dict> select(GameEngine& engine);
  // One player spin: its draws land one after the other. An extra spin leaves
  // the chain's phase as it found it, unless a landing asked to end a chain
  // that was waiting for a spin.
  static void spin(GameEngine& engine, bool extra = false);
  // EXTRA_WHEEL_SPIN for the player: nothing when the turn is blocked or the chain is full.
  static void extra_spin(GameEngine& engine);
  // Swaps the actor and the opponent wherever the tree names its recipients,
  // follow-ups included; any other id stays.
  static void invert_effect(const EffectRef& effect, Id actor, Id opponent);

 private:
  struct Spin;
  static void next(GameEngine& engine, const std::shared_ptr<const Spin>& spin, size_t index,
                   const EffectRef& cause);
};

// Registers MARK_ACTIONS, WHEEL_BATCH and WHEEL_OVERLAY.
void register_wheel_rules(EngineRules& rules);

}  // namespace wf
