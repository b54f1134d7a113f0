// The one place where hit points are lost and an actor dies, is revived, is
// subdued or leaves the battle instead of dying. Damage and hit-point losses
// that are not damage both end in lose_hp, which answers the change and the
// facts for the caller to publish. It also keeps hit points and mana within
// their bounds after every rebuild, and handles EXECUTE_LIFE and RESTORE_HP.
#pragma once

#include <cstddef>
#include <vector>

#include "model/records/game_fact.h"
#include "model/records/query.h"
#include "model/records/rule_adjustment.h"
#include "model/records/rule_effect.h"
#include "platform/id.h"

namespace wf {

class ActorState;
class GameEngine;
class StatSheet;

struct LifeChange {
  double hp_loss = 0.0;
  double hp_after_loss = 0.0;  // after the live floor
  // In the order they arise: a DEATH_DEFERRED; or a SUBDUED; or a DIED, then on
  // a revival a REMOVED when its source is used up, and a REVIVED.
  std::vector<FactRef> facts;
};

class LifeRules {
 public:
  // Lethal losses that the rival's own traveller survives in one battle before
  // it leaves the battle instead (outside boss battles).
  static constexpr int64_t RIVAL_REVIVAL_LIMIT = 5;

  // `damage` for attacks, settled damage, debts and executions; a resource loss
  // is never more than the hit points left unless a deferral holds death off.
  // The query must name the "actor_id" who causes the loss.
  static LifeChange lose_hp(GameEngine& engine, Id target_id, double amount, const Query& query, bool damage,
                            bool estimated = false);
  // Hit points at most max(0, hp_max), mana within 0 and max(0, mp_max), NaN
  // read as infinity; living hit points raised to live_hp_floor with the
  // death grace cleared. Hit points at 0 or below stay as they are.
  static void clamp_resources(ActorState& actor);
  // What clamp_resources leaves, unwritten: the resources and whether the death grace ends.
  struct Clamped {
    double hp, mp;
    bool ends_grace;
  };
  static Clamped clamped_resources(const ActorState& actor);
  // The sheet's values the clamp reads; the live floor only once living hit
  // points ask for it. A caller that knows the sheet reads as it did keeps them.
  struct Bounds {
    double hp_max = 0, mp_max = 0, live_floor = 0;
    bool floor_read = false;
    double& at(size_t which);  // by the place of its stat in bound_stats()
  };
  static Bounds bounds_of(const StatSheet& stats, bool with_floor = false);
  static const std::vector<Id>& bound_stats();  // the stats the bounds are read from
  // One bound as bounds_of reads it, by the place of its stat in bound_stats().
  static double bound_of(const StatSheet& stats, size_t which);
  static Clamped clamped_resources(const ActorState& actor, Bounds& bounds);
  // EXECUTE_LIFE: the target dies; no deferral is asked, revivals still apply.
  static void execute(GameEngine& engine, const EffectRef& effect);
  // RESTORE_HP: the actor gets at least the amount of hit points, never fewer.
  static void restore_hp(GameEngine& engine, const EffectRef& effect);

 private:
  static void revive(GameEngine& engine, ActorState& actor, const RuleAdjustment& proposal,
                     LifeChange& change);
};

}  // namespace wf
