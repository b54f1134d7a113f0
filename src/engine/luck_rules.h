// Luck in its two forms. A luck check succeeds with a base percent plus the
// actor's "luck", which adjustments turn into several tries per round, several
// rounds or a sure success, and may carry an outcome multiplier for the branch
// that follows. A fortune roll, once per journey step, rolls the player's
// fortune and re-rolls the luck-valued bonuses of the player's active content.
// Draws are part of the save format: a check draws exactly choices x required
// successes reals (none when guaranteed), a fortune roll one real and then the
// fluctuation draws of each rolled source.
#pragma once

#include <vector>

#include "model/records/luck_result.h"
#include "model/records/rule_effect.h"
#include "platform/id.h"
#include "platform/value.h"
#include "stats/luck_fluctuation.h"

namespace wf {

class ContentInstance;
class GameEngine;

class LuckRules {
 public:
  static inline const Id ORDINARY{"ordinary"};
  static inline const Id GREAT_SUCCESS{"great_success"};
  static inline const Id GREAT_FAILURE{"great_failure"};

  // base_percent + luck within [0, 100].
  static double probability(double base_percent, double luck);
  // The chance without rolling; adjustment hooks run as an estimate and
  // success stays false.
  static LuckResult preview(double base_percent, Id key, GameEngine& engine, Id actor = Id("player"),
                            Id purpose = Id(), double floor_percent = 0.0);
  // The chance and the rolled outcome, with the outcome factors.
  static LuckResult evaluate(double base_percent, Id key, GameEngine& engine, Id actor, Id purpose = Id(),
                             double floor_percent = 0.0);
  // The LUCK_CHECK handler: evaluates, queues the branch with the outcome
  // attached, then publishes the check, so the fact is delivered first.
  static void check(GameEngine& engine, const EffectRef& effect);
  // The keys of details come first and keep their values.
  static void publish_luck_check(GameEngine& engine, Id actor, Id key, const LuckResult& result,
                                 const EffectRef& cause, const Dict& details = {});

  // The fortune roll of one journey step.
  static void advance(GameEngine& engine, const EffectRef& cause);
  // The first roll of a newly acquired source; a definition that already has
  // values keeps them. True when it stored values.
  static bool prepare_luck_values(GameEngine& engine, const ContentInstance& instance);
  // Key -> value for one outcome; entries sharing a key share the first one's value.
  static Dict values(GameEngine& engine, const std::vector<LuckFluctuation>& entries, Id outcome);
  // One draw: one of the entry's steps, never above its maximum.
  static double roll_fluctuation(GameEngine& engine, const LuckFluctuation& entry);
  // Shared by preview and evaluate.
  static LuckResult assess(double base_percent, Id key, GameEngine& engine, Id actor, bool estimated,
                           Id purpose, double floor_percent);
};

}  // namespace wf
