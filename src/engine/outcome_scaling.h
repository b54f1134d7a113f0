// The factors that a check attaches to what follows it: whether an effect is
// good (+1), bad (-1) or neither (0) for its caster, the marking of an effect
// tree with a factor, and the scaling of one effect by a factor. A factor
// strengthens only what matches the check: good effects after a success, bad
// ones after a failure. A factor of exactly 1.0 changes nothing at all.
#pragma once

#include "model/records/rule_effect.h"

namespace wf {

class GameEngine;

class OutcomeScaling {
 public:
  static int benefit_sign(const GameEngine& engine, const RuleEffect& effect);
  // factor when it matches the effect's benefit and the success, else 1.0.
  static double effective_factor(const GameEngine& engine, const RuleEffect& effect, double factor,
                                 bool success);
  // Every effect of the trees whose own multiplier is not above factor takes
  // factor and success; children are visited whether or not their parent changed.
  static void attach(const EffectList& effects, double factor, bool success = true);
  // Scales the effect's amounts, counts or duration by factor, by its kind.
  // The effect's term and resource request are replaced by scaled copies.
  static void apply(GameEngine& engine, RuleEffect& effect, double factor);
};

}  // namespace wf
