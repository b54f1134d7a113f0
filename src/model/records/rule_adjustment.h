// A proposal that an active source makes before a value is used: a stat term, a
// guarantee, a protection, a conversion. The engine collects them per phase and
// stamps each with its source; the asker honours the kinds it knows. Records are
// shared, never copied, so an asker may append its own to the list it was given.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/records/value_modifier.h"
#include "model/values/game_clock.h"
#include "platform/id.h"
#include "platform/value.h"

namespace wf {

class CostPlan;
class ActionStep;

class RuleAdjustment;
using RuleAdjustmentPtr = std::shared_ptr<RuleAdjustment>;
using RuleAdjustments = std::vector<RuleAdjustmentPtr>;

class RuleAdjustment : public std::enable_shared_from_this<RuleAdjustment> {
 public:
  // Stored as ordinals: never reorder.
  enum class Phase : uint8_t {
    COST,
    ATTACK,
    DAMAGE,
    RECOVERY,
    LETHAL,
    ITEM_USE,
    COOLDOWN,
    GROWTH,
    STATUS_DURATION,
    EXECUTION,
    LIFESTEAL,
    EXPERIENCE,
    STATUS_APPLY,
    ACTION_PERMISSIONS,
    RESOURCE_LOSS,
    ITEM_COOLDOWN,
    MORTALITY,
    DEATH,
    DAMAGE_TYPE,
    COST_CONVERSION,
    SPIN_RESULT,
    STATUS_RETENTION,
    LUCK_CHECK,
    BATTLE_END,
    TRADE_PRICE,
    STATUS_RECEIVE,
    EVENT_REWARD,
    EQUIPMENT,
    LUCK_OUTCOME,
    ATTACK_TARGET,
    DAMAGE_LIMIT,
    PRIMARY_GROWTH,
    SETTLED_DAMAGE,
  };
  static constexpr int PHASE_COUNT = 33;

  // Stored as ordinals: never reorder.
  enum class Kind : uint8_t {
    MODIFIER,
    FREE_RESOURCE,
    GUARANTEE_HIT,
    GUARANTEE_CRIT,
    ALLOW_CRIT,
    IMMUNITY,
    RESOURCE_GUARD,
    REPEAT_DAMAGE,
    SHARE_DAMAGE_BONUS,
    SPEND_FOR_BLOCK,
    GROWTH_FACTOR,
    DURATION_FACTOR,
    EXECUTION_DAMAGE,
    NORMAL_ATTACK_EFFECTS,
    EXTRA_EVADE,
    REPEAT_ATTACK,
    REDIRECT_LIFESTEAL,
    OVERRIDE_EXECUTION_DAMAGE,
    PAID_IMMUNITY,
    SPEND_FOR_DAMAGE,
    CANCEL_ATTACK,
    SHIELD,
    HIT_BARRIER,
    DEFER_DEATH,
    RESURRECT,
    CONVERT_DAMAGE,
    CONVERT_COST,
    DEFER_DAMAGE,
    DAMAGE_TO_RECOVERY,
    STORE_DAMAGE,
    RELEASE_DAMAGE,
    MERGE_ATTACKS,
    SUBSTITUTE_ACTION,
    RETAIN_STATUS,
    EXTRA_LUCK_CHOICES,
    DEATH_ACTION,
    REDIRECT_RECOVERY,
    CANCEL_ACTION,
    ABSORB_STATUS,
    GUARANTEE_LUCK_SUCCESS,
    REWARD_FACTOR,
    DENY_EQUIPMENT,
    CONSUME_ON_EQUIP,
    REQUIRE_LUCK_SUCCESSES,
    OUTCOME_FACTOR,
    REPEAT_EXECUTION,
    REDIRECT_ATTACK,
    EXECUTION_STEPS,
    CRITICAL_CHAIN,
    SUPPRESS_ITEM_EFFECTS,
    DAMAGE_LIMIT,
    PRIMARY_GROWTH_SHARE,
    PRIMARY_GROWTH_SYNC,
    GUARANTEE_EVADE,
    PIERCE_DEFENSE,
  };
  static constexpr int KIND_COUNT = 55;

  Kind kind = Kind::MODIFIER;
  std::shared_ptr<ValueModifier> modifier;  // MODIFIER; shared so the engine's stamp reaches the asker
  Id resource;
  double chance = 1.0;
  double efficiency = 1.0;
  bool pierces_immunity = false;
  std::string source_uid;   // stamped by the engine
  Id source_definition_id;  // stamped by the engine
  int64_t repeats = 0;
  Id damage_type;
  Id growth_attribute;
  double spend_ratio = 0.0;
  Id budget_key;
  double guard_threshold = 0.0;
  bool converts_shortfall = false;
  double immunity_cost = 0.0;
  std::shared_ptr<CostPlan> payment;
  std::vector<Id> waived_resources;
  std::vector<std::shared_ptr<ActionStep>> steps;
  GameClock::Unit clock_unit = GameClock::Unit::ADVANCE;
  int64_t duration = 0;
  bool consume_source = false;
  double hp_ratio = 1.0;
  double mp_ratio = 1.0;
  bool cleanse_on_revive = false;
  Dict resurrection_progress;
  double scale_factor = 1.0;
  int64_t revival_priority = 0;
  bool discard_body = false;
  Id target_resource;
  Id action_id;
  Id actor_id;

  // Factories, one per kind (some kinds share one with a flag).
  static RuleAdjustmentPtr term(ValueModifier modifier);
  static RuleAdjustmentPtr free_resource(Id resource);
  static RuleAdjustmentPtr guarantee(bool critical);
  static RuleAdjustmentPtr budget_crit(Id key);
  static RuleAdjustmentPtr allow_crit();
  static RuleAdjustmentPtr immunity(double probability = 1.0);
  static RuleAdjustmentPtr guard(Id resource, double efficiency, double threshold = 0.0);
  static RuleAdjustmentPtr budget_guard(Id resource, double efficiency, Id key);
  static RuleAdjustmentPtr repeat_damage(int64_t repeats = 1);
  static RuleAdjustmentPtr share_damage_bonus(Id type);
  static RuleAdjustmentPtr spend_for_block(Id resource, double ratio, double efficiency);
  static RuleAdjustmentPtr growth_factor(double ratio);
  static RuleAdjustmentPtr duration_factor(double ratio);
  static RuleAdjustmentPtr execution_damage(double ratio);
  static RuleAdjustmentPtr normal_attack_effects();
  static RuleAdjustmentPtr extra_evade(double probability);
  static RuleAdjustmentPtr repeat_attack(int64_t repeats = 1);
  static RuleAdjustmentPtr redirect_lifesteal(Id resource);
  static RuleAdjustmentPtr override_execution_damage(double ratio);
  static RuleAdjustmentPtr paid_immunity(Id resource, double amount);
  static RuleAdjustmentPtr spend_for_damage(Id resource, double ratio, double efficiency);
  static RuleAdjustmentPtr cancel_attack();
  static RuleAdjustmentPtr shield(Id key, bool hit_barrier = false);
  static RuleAdjustmentPtr defer_death(GameClock::Unit unit, int64_t ticks);
  static RuleAdjustmentPtr resurrect(bool consume = true, double hp_ratio = 1.0, double mp_ratio = 1.0,
                                     bool cleanse = true);
  static RuleAdjustmentPtr convert_damage(Id type);
  static RuleAdjustmentPtr convert_cost(Id from, Id to, double ratio);
  static RuleAdjustmentPtr convert_shortfall(Id from, Id to, double ratio, Id key);
  static RuleAdjustmentPtr defer_damage(double ratio, GameClock::Unit unit, int64_t ticks);
  static RuleAdjustmentPtr damage_to_recovery();
  static RuleAdjustmentPtr store_damage(Id key);
  static RuleAdjustmentPtr release_damage(Id key);
  static RuleAdjustmentPtr merge_attacks(double critical_bonus = 0.0);
  static RuleAdjustmentPtr substitute_action(Id id);
  static RuleAdjustmentPtr retain_status();
  static RuleAdjustmentPtr extra_luck_choices(int64_t count);
  static RuleAdjustmentPtr death_action(Id actor);
  static RuleAdjustmentPtr redirect_recovery(double ratio, Id actor);
  static RuleAdjustmentPtr cancel_action();
  static RuleAdjustmentPtr absorb_status();
  static RuleAdjustmentPtr guarantee_luck_success();
  static RuleAdjustmentPtr reward_factor(double factor, Id preparation = Id());
  static RuleAdjustmentPtr deny_equipment();
  static RuleAdjustmentPtr consume_on_equip();
  static RuleAdjustmentPtr require_luck_successes(int64_t count);
  static RuleAdjustmentPtr outcome_factor(double factor);
  static RuleAdjustmentPtr repeat_execution(int64_t count = 1, std::shared_ptr<CostPlan> payment = nullptr);
  static RuleAdjustmentPtr redirect_attack(Id actor);
  static RuleAdjustmentPtr execution_steps(std::vector<std::shared_ptr<ActionStep>> steps);
  static RuleAdjustmentPtr critical_chain(double chance);
  static RuleAdjustmentPtr suppress_item_effects();
  static RuleAdjustmentPtr damage_limit(double amount);
  static RuleAdjustmentPtr primary_growth_share(Id attribute, double ratio);
  static RuleAdjustmentPtr primary_growth_sync();
  static RuleAdjustmentPtr guarantee_evade();
  static RuleAdjustmentPtr pierce_defense(double evasion_factor, double reduction_ignored,
                                          bool pierces_immunity = false);

  // Builders of a RESURRECT (and `waive` of a REPEAT_EXECUTION); each returns the record itself.
  RuleAdjustmentPtr with_progress(Id key, Value value);
  RuleAdjustmentPtr with_scale(double factor);
  RuleAdjustmentPtr with_priority(int64_t priority);
  RuleAdjustmentPtr waive(std::vector<Id> resources);

  // The terms of the MODIFIER records aimed at target, in list order.
  static std::vector<ValueModifier> terms_for(const RuleAdjustments& adjustments, Id target);
  // The RESURRECT that a death uses: highest priority; at equal priority one that keeps its
  // source replaces one that consumes it; otherwise the first stays. Null when there is none.
  // The chosen record's revival ratios are checked.
  static RuleAdjustmentPtr best_revival(const RuleAdjustments& adjustments);
  // What a primary attribute's growth becomes under the PRIMARY_GROWTH records: the grown stat
  // first, then the other primary attributes in primary order (only the stat when nothing shares).
  static std::vector<std::pair<Id, double>> primary_growth_gains(const RuleAdjustments& adjustments, Id stat,
                                                                 double amount);
  // The check a RESOURCE_GUARD must pass when it is honoured.
  void check_guard() const;

  static const char* phase_name(Phase phase);
  static const char* kind_name(Kind kind);

 private:
  static RuleAdjustmentPtr make(Kind kind);
};

}  // namespace wf
