// The rival's battle advisor: the command for its battles (confirm a queued
// battle or a duel that waits for its start, escape a stalled one, spin, or
// set the wheel first), and the estimate of what one action does against the
// enemy in one use.
//
// It holds no state and only reads the rival's engine: every estimate runs on
// a projection engine of its own, whose generator starts as a copy of the
// run's, so asking changes nothing in the rival's run.
//
// Orders that decide outcomes, in one place:
// - candidates in the run's instance order; a loadout's kept actions first
//   (body actions, then locked ones in wheel order);
// - attack candidates by a stable sort: affordable, then guaranteed (only
//   against an evasive enemy), then dps, then damage, all descending; equals
//   keep instance order;
// - the healer is the first of the highest healing ratio.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "model/records/action_step.h"
#include "model/records/query.h"
#include "platform/id.h"
#include "platform/value.h"

namespace wf {

class ActionDefinition;
class GameEngine;

class BattleAdvisor {
 public:
  static constexpr double HIGH_EVASION = 0.25;
  static constexpr int64_t STALL_ROUNDS = 10;
  static constexpr int64_t REVIVAL_LIMIT = 2;
  static constexpr double PASSIVE_SHARE = 0.20;
  static constexpr double HEALING_RATIO = 0.20;
  // From this round on the rival's own run tries no escape: its enemy is
  // executed at every round's end anyway.
  static constexpr int64_t ROUND_LIMIT = 100;
  // Attacks below this share of the first slotted one's dps stay off the wheel.
  static constexpr double DPS_SHARE = 0.5;
  // The healing measurement lowers hit points to at most this share of the maximum.
  static constexpr double HEALING_HP_SHARE = 0.5;
  static const Id REFERENCE_ENEMY;

  struct Estimate {
    const ActionDefinition* action = nullptr;
    bool passive = false;  // an auxiliary action: nothing below is set
    int64_t segments = 0;
    bool guaranteed = false;
    bool against_cap = false;
    bool high_evasion = false;
    bool affordable = false;
    double damage = 0.0;
    double dps = 0.0;
  };

  // The battle command, or {}.
  static Value suggest(GameEngine& engine);
  // A projection engine: a copy of the running battle, or the run projected
  // against target (the reference enemy when none is named); null when that
  // enemy is not in the content.
  static std::unique_ptr<GameEngine> preview(const GameEngine& engine, Id target = Id());
  // Empty when the action has no attack to estimate or is unavailable for a
  // reason other than resources.
  static std::optional<Estimate> estimate(GameEngine& projected, const ActionDefinition& action);
  // Its attacks, and of a luck or chance step the branch with fewer attacks
  // (the failure branch on a tie).
  static ActionSteps attack_steps(const ActionSteps& steps);
  static double damage_ceiling(GameEngine& projected, const Query& query, double damage);
  // Recovered hit points over the maximum at half health; -1 for an action
  // that is no support or heals nothing.
  static double healing_ratio(GameEngine& projected, const ActionDefinition& action);
  static bool is_support(const ActionSteps& steps);
  static bool sorts_before(const Estimate& a, const Estimate& b, bool prefer_guaranteed);
  // "loadout" [ids] or {}.
  static Value battle_loadout(GameEngine& engine);
  static Value trim_loadout(GameEngine& engine);
};

}  // namespace wf
