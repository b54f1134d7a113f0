// Experience and levels: gains, the level-up check, growth packages and level
// changes. All work runs as engine tasks, one level per task: a level's ten
// growth effects, its draw chance and draw request resolve with everything
// they cause, then the level is announced, then the next level is checked.
// Experience is never negative after a gain, and a non-positive level change
// never takes the level below 1; total experience never falls.
#pragma once

#include <array>

#include "model/records/rule_effect.h"
#include "platform/id.h"

namespace wf {

class GameEngine;

class ExperienceRules {
 public:
  // The stats of a growth package, in package order.
  static inline const std::array<Id, 10> GROWTH_STATS{
      Id("strength"),        Id("agility"), Id("intelligence"), Id("technique"), Id("hp_regeneration"),
      Id("mp_regeneration"), Id("atk"),     Id("hp_max"),       Id("mp_max"),    Id("armor")};

  // The player's "experience_requirement" on the base requirement of the current level.
  static double next_level_requirement(const GameEngine& engine);
  // The EXPERIENCE handler.
  static void gain(GameEngine& engine, const EffectRef& effect);
  // The experience the effect would give; an estimate runs the hooks as a preview.
  static double experience_amount(GameEngine& engine, const RuleEffect& effect, bool estimated = false);
  // The GRANT_GROWTH, CHANGE_LEVEL and RESET_LEVEL handlers.
  static void grant_growth(GameEngine& engine, const EffectRef& cause);
  static void change_level(GameEngine& engine, const EffectRef& cause);
  static void reset_level(GameEngine& engine, const EffectRef& cause);
  // One growth package of the actor: a stat growth per growth stat.
  static EffectList growth_effects(GameEngine& engine, Id actor_id);
};

}  // namespace wf
