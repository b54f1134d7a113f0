// A proposal that an active source makes before a value is used: a stat term, a
// guarantee, a protection, a conversion. The engine collects them per phase into
// the asker's list and stamps each with its source; the asker honours the kinds
// it knows and may append its own. A record is a small value: the common term
// answer holds its modifier inline, and what only other kinds use is held aside.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/contexts/frozen.h"
#include "model/records/adjustment_phase.h"
#include "model/records/value_modifier.h"
#include "model/values/game_clock.h"
#include "platform/id.h"
#include "platform/value.h"

namespace wf {

class CostPlan;
class ActionStep;

class RuleAdjustment;
// The answers of one query, owned by whoever asked.
using RuleAdjustments = std::vector<RuleAdjustment>;

class RuleAdjustment {
 public:
  RuleAdjustment() = default;

  using Phase = AdjustmentPhase;
  static constexpr int PHASE_COUNT = ADJUSTMENT_PHASE_COUNT;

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

  // What the kinds other than MODIFIER and the common fields below need; held
  // aside and shared between copies, so a term answer carries none of it.
  struct Details {
    bool pierces_immunity = false;
    Id damage_type;
    Id growth_attribute;
    double spend_ratio = 0.0;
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
  };

  Kind kind = Kind::MODIFIER;
  ValueModifier modifier;   // MODIFIER; the engine stamps the record, term() a copy of this
  Id source_uid;            // stamped by the engine
  Id source_definition_id;  // stamped by the engine
  // Fields that many kinds share.
  Id resource;
  Id budget_key;
  double chance = 1.0;
  double efficiency = 1.0;
  int64_t repeats = 0;

  const Details& details() const { return details_.get(); }
  // The details to write: made, or unshared from the copies, first.
  Details& edit_details();

  // Factories, one per kind (some kinds share one with a flag).
  // Inline and made in place: content answers with a term far more often than with anything else.
  static RuleAdjustment term(ValueModifier modifier) { return RuleAdjustment(std::move(modifier)); }
  static RuleAdjustment free_resource(Id resource);
  static RuleAdjustment guarantee(bool critical);
  static RuleAdjustment budget_crit(Id key);
  static RuleAdjustment allow_crit();
  static RuleAdjustment immunity(double probability = 1.0);
  static RuleAdjustment guard(Id resource, double efficiency, double threshold = 0.0);
  static RuleAdjustment budget_guard(Id resource, double efficiency, Id key);
  static RuleAdjustment repeat_damage(int64_t repeats = 1);
  static RuleAdjustment share_damage_bonus(Id type);
  static RuleAdjustment spend_for_block(Id resource, double ratio, double efficiency);
  static RuleAdjustment growth_factor(double ratio);
  static RuleAdjustment duration_factor(double ratio);
  static RuleAdjustment execution_damage(double ratio);
  static RuleAdjustment normal_attack_effects();
  static RuleAdjustment extra_evade(double probability);
  static RuleAdjustment repeat_attack(int64_t repeats = 1);
  static RuleAdjustment redirect_lifesteal(Id resource);
  static RuleAdjustment override_execution_damage(double ratio);
  static RuleAdjustment paid_immunity(Id resource, double amount);
  static RuleAdjustment spend_for_damage(Id resource, double ratio, double efficiency);
  static RuleAdjustment cancel_attack();
  static RuleAdjustment shield(Id key, bool hit_barrier = false);
  static RuleAdjustment defer_death(GameClock::Unit unit, int64_t ticks);
  static RuleAdjustment resurrect(bool consume = true, double hp_ratio = 1.0, double mp_ratio = 1.0,
                                  bool cleanse = true);
  static RuleAdjustment convert_damage(Id type);
  static RuleAdjustment convert_cost(Id from, Id to, double ratio);
  static RuleAdjustment convert_shortfall(Id from, Id to, double ratio, Id key);
  static RuleAdjustment defer_damage(double ratio, GameClock::Unit unit, int64_t ticks);
  static RuleAdjustment damage_to_recovery();
  static RuleAdjustment store_damage(Id key);
  static RuleAdjustment release_damage(Id key);
  static RuleAdjustment merge_attacks(double critical_bonus = 0.0);
  static RuleAdjustment substitute_action(Id id);
  static RuleAdjustment retain_status();
  static RuleAdjustment extra_luck_choices(int64_t count);
  static RuleAdjustment death_action(Id actor);
  static RuleAdjustment redirect_recovery(double ratio, Id actor);
  static RuleAdjustment cancel_action();
  static RuleAdjustment absorb_status();
  static RuleAdjustment guarantee_luck_success();
  static RuleAdjustment reward_factor(double factor, Id preparation = Id());
  static RuleAdjustment deny_equipment();
  static RuleAdjustment consume_on_equip();
  static RuleAdjustment require_luck_successes(int64_t count);
  static RuleAdjustment outcome_factor(double factor);
  static RuleAdjustment repeat_execution(int64_t count = 1, std::shared_ptr<CostPlan> payment = nullptr);
  static RuleAdjustment redirect_attack(Id actor);
  static RuleAdjustment execution_steps(std::vector<std::shared_ptr<ActionStep>> steps);
  static RuleAdjustment critical_chain(double chance);
  static RuleAdjustment suppress_item_effects();
  static RuleAdjustment damage_limit(double amount);
  static RuleAdjustment primary_growth_share(Id attribute, double ratio);
  static RuleAdjustment primary_growth_sync();
  static RuleAdjustment guarantee_evade();
  static RuleAdjustment pierce_defense(double evasion_factor, double reduction_ignored,
                                       bool pierces_immunity = false);

  // Builders of a RESURRECT (and `waive` of a REPEAT_EXECUTION); each returns the record itself,
  // so factory call and builders form one expression.
  RuleAdjustment& with_progress(Id key, Value value) &;
  RuleAdjustment& with_scale(double factor) &;
  RuleAdjustment& with_priority(int64_t priority) &;
  RuleAdjustment& waive(std::vector<Id> resources) &;
  RuleAdjustment&& with_progress(Id key, Value value) && {
    return std::move(with_progress(key, std::move(value)));
  }
  RuleAdjustment&& with_scale(double factor) && { return std::move(with_scale(factor)); }
  RuleAdjustment&& with_priority(int64_t priority) && { return std::move(with_priority(priority)); }
  RuleAdjustment&& waive(std::vector<Id> resources) && { return std::move(waive(std::move(resources))); }

  // A MODIFIER record that carries a term (a record made blank has none).
  bool has_term() const { return kind == Kind::MODIFIER && !modifier.target.empty(); }
  // The modifier of a MODIFIER record as a stored term: stamped with the record's source.
  ValueModifier term() const;
  // The terms of the MODIFIER records aimed at target, in list order.
  // Inline: most lists asked are empty, and those cost no call.
  static std::vector<ValueModifier> terms_for(const RuleAdjustments& adjustments, Id target) {
    std::vector<ValueModifier> terms;
    // An empty target names no stat here, unlike append_terms's "every term".
    if (!adjustments.empty() && !target.empty()) append_terms(terms, adjustments, target);
    return terms;
  }
  // Appends them to out instead (every record's term when target is empty), each
  // stamped in its place.
  static void append_terms(std::vector<ValueModifier>& out, const RuleAdjustments& adjustments,
                           Id target = Id());
  // The same for a list whose terms the caller no longer needs: each term is
  // moved out instead of copied, and its record is left without one (has_term()
  // turns false); every other field of every record stays as it was.
  static void take_terms(std::vector<ValueModifier>& out, RuleAdjustments& adjustments, Id target = Id());
  // Whether a MODIFIER record aims at one of targets: when none does, every
  // list terms_for would make for them is empty. Inline, with the count of
  // targets known, so that each record costs a few compares in registers.
  template <size_t N>
  static bool aims_at_any(const RuleAdjustments& adjustments, const Id (&targets)[N]) {
    for (const RuleAdjustment& r : adjustments) {
      if (r.kind != Kind::MODIFIER) continue;
      const Id aimed = r.modifier.target;
      for (const Id target : targets)
        if (aimed == target) {
          if (!aimed.empty()) return true;  // a record made blank aims at nothing
          break;
        }
    }
    return false;
  }
  // The RESURRECT that a death uses: highest priority; at equal priority one that keeps its
  // source replaces one that consumes it; otherwise the first stays. Null when there is none.
  // The chosen record's revival ratios are checked.
  static const RuleAdjustment* best_revival(const RuleAdjustments& adjustments);
  // What a primary attribute's growth becomes under the PRIMARY_GROWTH records: the grown stat
  // first, then the other primary attributes in primary order (only the stat when nothing shares).
  static std::vector<std::pair<Id, double>> primary_growth_gains(const RuleAdjustments& adjustments, Id stat,
                                                                 double amount);
  // The check a RESOURCE_GUARD must pass when it is honoured.
  void check_guard() const;

  static const char* phase_name(Phase phase);
  static const char* kind_name(Kind kind);

 private:
  explicit RuleAdjustment(Kind made) : kind(made) {}
  explicit RuleAdjustment(ValueModifier&& made) : modifier(std::move(made)) {}
  // Puts this record's source on a copy of its modifier.
  void stamp(ValueModifier& copy) const;
  // Empty: every field at its default. One word with a plain count: records are
  // made and dropped on one thread, many times for each question asked.
  Frozen<Details> details_;
};

// The same answer, field by field (reals by their bits), whoever gave it: the
// stamps of the source are not compared. Payments and steps are compared as
// the same records, so a hook that makes them cannot be asked on the question
// alone.
bool same_answer(const RuleAdjustment& a, const RuleAdjustment& b);

}  // namespace wf
