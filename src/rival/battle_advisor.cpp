/*
 * Chooses the next command for a run: a loadout, spin, confirm or escape, or an empty value when
 * there is nothing to propose. suggest reads the battle state and turns to trim_loadout or
 * battle_loadout. The latter estimates held actions on a projected engine made by preview, sorts
 * them, fills a Wheel with kept actions, passives, attacks and a healer in that order, and
 * shortens the list until the loadout check takes it. Estimates and healing measurements share one
 * projection, so hit points lowered for healing must be restored before anything else reads them.
 */
#include "rival/battle_advisor.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <variant>

#include "battle/action_execution.h"
#include "battle/action_executor.h"
#include "battle/action_metrics.h"
#include "battle/action_preview.h"
#include "battle/attack_resolver.h"
#include "battle/battle_controller.h"
#include "battle/defense_snapshot.h"
#include "battle/escape_rules.h"
#include "battle/loadout_planner.h"
#include "content/kit/names.h"
#include "engine/game_engine.h"
#include "engine/state_copier.h"
#include "model/contexts/action_context.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/enemy_definition.h"
#include "model/records/action_results.h"
#include "model/records/attack_request.h"
#include "model/records/attack_result.h"
#include "model/records/build_snapshot.h"
#include "model/records/resource_request.h"
#include "model/records/resource_result.h"
#include "model/records/rule_adjustment.h"
#include "model/records/rule_effect.h"
#include "model/values/numeric.h"
#include "platform/contains.h"
#include "rival/record_parts.h"
#include "session/game_command.h"
#include "stats/enemy_preview.h"
#include "stats/resource_rules.h"
#include "stats/stat_sheet.h"
#include "stats/term_range.h"

namespace wf {

// Used by preview when the caller names no enemy and no battle is active.
const Id BattleAdvisor::REFERENCE_ENEMY("enemy.bridge_centurion");

namespace {

using Phase = AdjustmentPhase;
using StepKind = ActionStep::Kind;
using AdjustmentKind = RuleAdjustment::Kind;

const Id DAMAGE("damage"), ABSOLUTE_BONUS("absolute_damage_bonus"), HP("hp"), HP_MAX("hp_max"),
    CAP_FLAT("damage_cap_flat"), CAP_RATIO("damage_cap_ratio"), CAPACITY("roulette_capacity");
constexpr double INF = std::numeric_limits<double>::infinity();

std::vector<Id> without(std::vector<Id> ids, Id id) {
  std::erase(ids, id);
  return ids;
}

bool has_kind(const RuleAdjustments& adjustments, AdjustmentKind kind) {
  return std::any_of(adjustments.begin(), adjustments.end(),
                     [kind](const RuleAdjustment& adjustment) { return adjustment.kind == kind; });
}

Value loadout_command(const std::vector<Id>& ids) {
  Array args;
  for (Id id : ids) args.push_back(id.str());
  return GameCommand::make("loadout", {Value(std::move(args))});
}

// A missing or non-boolean entry counts as not available.
bool available(const Dict& availability) {
  const Value* found = availability.find("available");
  return found && found->is_bool() && found->as_bool();
}

Id reason_of(const Dict& availability) {
  const Value* found = availability.find("reason");
  return found && found->is_string() ? Id(found->as_string()) : Id();
}

// The hit points one effect recovers for the player; none for any other effect.
std::optional<double> recovered_hp(GameEngine& projected, const RuleEffect& effect,
                                   const std::shared_ptr<ActionExecution>& execution) {
  if (effect.kind != RuleEffect::Kind::RESOURCE || !effect.resource_request) return std::nullopt;
  // Works on its own copy, so filling in the default caster leaves the effect's request as it was.
  ResourceRequest request = *effect.resource_request;
  if (request.target_id != names::PLAYER || request.resource != HP ||
      request.operation != ResourceRequest::Operation::RECOVER)
    return std::nullopt;
  request.default_caster(names::PLAYER);
  return ResourceRules::compute(projected, request, execution, true).resolved;
}

// The first attack of an estimate, with what the engine would propose for it.
struct FirstAttack {
  AttackRequest request;
  Query query;
  RuleAdjustments attacks;
  RuleAdjustments defenses;
};

FirstAttack first_attack(GameEngine& projected, const ActionStep& step,
                         const std::shared_ptr<ActionExecution>& execution) {
  // The request is built from the frame stored under the step's result key when the preview left
  // one, otherwise from the execution's input.
  const ActionContext& input = *execution->input;
  const ActionContext* frame = &input;
  if (input.results)
    if (const auto found = input.results->frames.find(step.result_key); found != input.results->frames.end())
      frame = found->second.get();
  FirstAttack attack{step.attack_request(*frame), Query(), {}, {}};
  attack.query = attack.request.query();
  attack.query.merge_missing(execution->query());
  const double amount = attack.request.amount;
  // Both sides' proposals are gathered once here, because the hit chance and the damage of the
  // estimate must rest on the same lists.
  attack.attacks = projected.before(names::PLAYER, Phase::ATTACK, attack.query, amount, execution, {}, true);
  attack.defenses = projected.before(names::ENEMY, Phase::ATTACK, attack.query, amount, nullptr, {}, true);
  return attack;
}

// The damage of one hit of the first attack after the enemy's defense.
double hit_damage(GameEngine& projected, const FirstAttack& attack) {
  const StatSheet& stats = projected.state.actor(names::PLAYER).stats;
  const std::vector<ValueModifier> local = attack.request.modifiers;
  const std::vector<ValueModifier> proposed = RuleAdjustment::terms_for(attack.attacks, DAMAGE);
  double damage = stats
                      .evaluate(DAMAGE, attack.request.amount, attack.query,
                                TermRange(local, DAMAGE).then(proposed, DAMAGE), false)
                      .result;
  // The bonus multiplies the evaluated damage and its factor stops at zero: 100 with a bonus of
  // 0.25 becomes 125, with a bonus of -1.5 it becomes 0. The enemy's defense is applied after
  // this.
  damage = Numeric::product(damage, std::max(0.0, 1.0 + stats.value(ABSOLUTE_BONUS, attack.query)));
  const auto defense = DefenseSnapshot::capture(projected, attack.request, names::PLAYER, names::ENEMY,
                                                attack.query, local, attack.defenses);
  AttackResult result;
  defense->apply(AttackRequest::clamp_amount(damage), result);
  return result.after_defense;
}

// The player's hit points lowered for the healing measurement while it
// lives, and restored on every path; nothing to measure without a maximum.
class HealingMeasure {
 public:
  explicit HealingMeasure(GameEngine& projected)
      : player_(projected.state.actor(names::PLAYER)),
        kept_(player_.hp),
        hp_max_(player_.stats.value(HP_MAX)) {
    // The minimum means hit points are only ever lowered: a player already below the share stays
    // there. kept_ is read earlier, in the initializers, so it holds the untouched value.
    if (valid()) player_.hp = std::min(kept_, BattleAdvisor::HEALING_HP_SHARE * hp_max_);
  }
  ~HealingMeasure() { player_.hp = kept_; }
  // A copy would restore the hit points a second time when destroyed, perhaps over a later change.
  HealingMeasure(const HealingMeasure&) = delete;
  HealingMeasure& operator=(const HealingMeasure&) = delete;

  // Callers must check this before measuring, since the recovered sum is divided by the maximum.
  bool valid() const { return hp_max_ > 0; }
  double hp_max() const { return hp_max_; }

 private:
  ActorState& player_;
  double kept_;
  double hp_max_;
};

// Only the first attack's formula is checked, because the estimate evaluates that one and counts
// the others as equal to it.
bool estimable_attacks(const ActionSteps& attacks) {
  return !attacks.empty() && std::holds_alternative<ActionStep::AttackBuild>(attacks.front()->formula);
}

// The estimate on the batch's engine; affordable tells whether the action is
// available now (for an auxiliary one it is left as it is).
std::optional<BattleAdvisor::Estimate> estimate_in(ActionPreview::Batch& batch, GameEngine& projected,
                                                   const ActionDefinition& action, bool& affordable) {
  using Estimate = BattleAdvisor::Estimate;
  Estimate estimate;
  estimate.action = &action;
  if (action.category == ActionDefinition::Category::AUXILIARY) {
    // A passive carries no damage figures and leaves the caller's affordable flag alone; consider
    // recognizes it by this mark.
    estimate.passive = true;
    return estimate;
  }
  const Dict availability = batch.availability(action.id);
  estimate.affordable = affordable = available(availability);
  // A mere shortage of resources still gets an estimate, marked unaffordable so that it sorts
  // behind. Any other reason drops the action.
  if (!estimate.affordable && reason_of(availability) != Id("insufficient_resources")) return std::nullopt;
  // An action without an attack to estimate needs no projection.
  const auto estimable = [&action](const ActionContext& context) {
    return estimable_attacks(BattleAdvisor::attack_steps(action.steps(context)));
  };
  const std::shared_ptr<ActionExecution> execution = batch.preview(action.id, names::PLAYER, estimable);
  if (!execution || !execution->input) return std::nullopt;
  // The steps are built again from the previewed input, because the list depends on the context
  // passed in.
  const ActionSteps attacks = BattleAdvisor::attack_steps(action.steps(*execution->input));
  if (!estimable_attacks(attacks)) return std::nullopt;

  const FirstAttack attack = first_attack(projected, *attacks.front(), execution);
  const AttackRequest& request = attack.request;
  // One of these is enough: an attack that cannot be evaded, one that ignores immunity, or a
  // guarantee proposed by either side. The evade chance then no longer reduces the damage.
  estimate.guaranteed = !request.can_evade || request.ignore_immunity ||
                        has_kind(attack.attacks, AdjustmentKind::GUARANTEE_HIT) ||
                        has_kind(attack.defenses, AdjustmentKind::GUARANTEE_HIT);
  const double evade = AttackResolver::evade_chance(projected.state.actor(names::ENEMY).stats, attack.query,
                                                    attack.defenses, attack.attacks);
  const double hit_share = estimate.guaranteed ? 1.0 : 1.0 - evade;
  const double damage = hit_damage(projected, attack);
  const double ceiling = BattleAdvisor::damage_ceiling(projected, attack.query, damage);
  // Each attack step is taken to hit as often as the first: 2 steps with a repeat count of 2 give
  // 2 * (1 + 2) = 6 segments. A negative repeat count is treated as 0.
  estimate.segments = static_cast<int64_t>(attacks.size()) * (1 + std::max<int64_t>(0, request.repeat_count));
  // The ceiling applies to each hit before multiplying. With 80 damage, a ceiling of 50, 6
  // segments and a hit share of 0.9 the result is 50 * 5.4 = 270.
  estimate.damage =
      Numeric::product(std::min(damage, ceiling), static_cast<double>(estimate.segments) * hit_share);
  const int64_t cooldown = ActionMetrics::cooldown(projected, names::PLAYER, action, execution);
  // Damage is spread over the turn of use and the cooldown after it: 270 with a cooldown of 2
  // gives 90.
  estimate.dps = estimate.damage / (1.0 + static_cast<double>(cooldown));
  // True for any finite ceiling, even one above the damage; consider drops single-segment attacks
  // on this mark.
  estimate.against_cap = ceiling < INF;
  estimate.high_evasion = evade >= BattleAdvisor::HIGH_EVASION;
  return estimate;
}

// Whether a recovery the healing measure reads may read a projected result:
// that of a resource step before it.
bool reads_projected(const ActionSteps& steps) {
  bool resource_before = false;
  for (const ActionStepPtr& step : steps) {
    if (!step) continue;
    const bool measured = step->kind == StepKind::RESOURCE || step->kind == StepKind::EFFECTS;
    // Tested before the flag is updated, so a step never counts as its own predecessor. A resource
    // step followed by an effects step gives true, the reverse order false.
    if (measured && resource_before) return true;
    resource_before = resource_before || step->kind == StepKind::RESOURCE;
  }
  return false;
}

// The healing ratio on the batch's engine, whose player a healing measure lowered.
double measured_healing(ActionPreview::Batch& batch, GameEngine& projected, const ActionDefinition& action,
                        double hp_max) {
  // Returns -1.0 when nothing could be measured, which callers must tell apart from a ratio of 0.
  // The caller must already hold a HealingMeasure on the same engine.
  const std::shared_ptr<ActionExecution> execution = batch.preview(
      action.id, names::PLAYER, [&action](const ActionContext& context) {
        return reads_projected(action.steps(context));
      });
  if (!execution || !execution->input) return -1.0;
  ActionContext& input = *execution->input;
  const ActionSteps steps = action.steps(input);
  if (!BattleAdvisor::is_support(steps)) return -1.0;
  double sum = 0.0;
  bool found = false;
  for (const ActionStepPtr& step : steps) {
    EffectList effects;
    if (step->kind == StepKind::RESOURCE) {
      effects = step->build_effects(input);
    } else if (step->kind == StepKind::EFFECTS) {
      // The formula may hold another alternative or an empty function; such a step adds no
      // effects.
      if (const auto* build = std::get_if<ActionStep::EffectsBuild>(&step->formula); build && *build)
        effects = (*build)(input);
    }
    for (const EffectRef& effect : effects) {
      if (!effect) continue;
      const std::optional<double> recovered = recovered_hp(projected, *effect, execution);
      if (!recovered) continue;
      // Set even for a recovery of 0, so an action that heals nothing right now yields 0 rather
      // than -1.0.
      found = true;
      sum = Numeric::sum(sum, *recovered);
    }
  }
  // Recoveries of 30 and 20 against a maximum of 200 give 0.25.
  return found ? Numeric::ratio(sum, hp_max) : -1.0;
}

// What candidates hands to the wheel: attacks sorted best first, passives in the order held. The
// pointers refer to definitions in the registry, which must outlive this record.
struct Candidates {
  std::vector<BattleAdvisor::Estimate> attacks;
  std::vector<const ActionDefinition*> passives;
  const ActionDefinition* healer = nullptr;
};

std::vector<Id> kept_actions(const GameEngine& engine) {
  std::vector<Id> kept;
  // Starts from the build's body actions; the loop then adds each loadout action whose removal
  // alone would raise a lock error. These ids open the wheel and are never trimmed from it.
  if (const BuildSnapshot* build = engine.find_build(names::PLAYER)) kept = build->body_actions;
  const std::vector<Id>& loadout = engine.state.loadout;
  for (Id id : loadout)
    if (!contains(kept, id) && !LoadoutPlanner::lock_errors(engine, without(loadout, id)).empty())
      kept.push_back(id);
  return kept;
}

// An action without an estimate that is available goes to supports, to be measured for healing.
void consider(ActionPreview::Batch& batch, GameEngine& projected, const ActionDefinition& action,
              Candidates& found, std::vector<const ActionDefinition*>& supports) {
  // Stays false for a passive or an action refused for any reason, so only an available action
  // without an estimate becomes a support.
  bool affordable = false;
  const std::optional<BattleAdvisor::Estimate> estimate = estimate_in(batch, projected, action, affordable);
  if (!estimate) {
    if (affordable) supports.push_back(&action);
  } else if (estimate->passive) {
    // A passive that listens to no fact and no phase is left out.
    if (!action.listened_facts.empty() || !action.listened_phases.empty()) found.passives.push_back(&action);
  } else if (!(estimate->against_cap && estimate->segments == 1)) {
    found.attacks.push_back(*estimate);
  }
}

// The first of the highest healing ratio of at least the threshold, or null.
const ActionDefinition* best_healer(GameEngine& projected,
                                    const std::vector<const ActionDefinition*>& supports) {
  const ActionDefinition* healer = nullptr;
  if (supports.empty()) return healer;
  const HealingMeasure measure(projected);
  if (!measure.valid()) return healer;
  // Opened after the measure has lowered the hit points and, as the later local, destroyed before
  // they are restored.
  ActionPreview::Batch batch(projected);
  double best_ratio = 0.0;
  for (const ActionDefinition* action : supports) {
    const double ratio = measured_healing(batch, projected, *action, measure.hp_max());
    // The strict comparison leaves a tie with the earlier action.
    if (ratio >= BattleAdvisor::HEALING_RATIO && ratio > best_ratio) {
      best_ratio = ratio;
      healer = action;
    }
  }
  return healer;
}

Candidates candidates(const GameEngine& engine, GameEngine& projected, const std::vector<Id>& kept) {
  Candidates found;
  std::vector<const ActionDefinition*> supports;
  {
    // Nothing below changes the projection, so one batch serves every estimate.
    ActionPreview::Batch batch(projected);
    std::vector<Id> seen;
    // The order of the instances matters: it sets the order of the passives and decides ties among
    // attacks and healers.
    for (const InstanceRef& held : engine.state.instances) {
      if (!held->owned_by(names::PLAYER)) continue;
      const auto* action = engine.registry.find_as<ActionDefinition>(held->definition_id);
      // One candidate per action: a wheel holds each action once.
      if (!action || contains(kept, action->id) || contains(seen, action->id)) continue;
      // Weightless actions are not offered for the wheel.
      if (LoadoutPlanner::is_weightless(*action, ActionMetrics::weight(engine, *action))) continue;
      seen.push_back(action->id);
      consider(batch, projected, *action, found, supports);
    }
  }
  // Measured after the estimates: it lowers the projection's hit points.
  found.healer = best_healer(projected, supports);
  // One attack facing high evasion is enough to rank guaranteed hits first for the whole list.
  const bool prefer_guaranteed =
      std::any_of(found.attacks.begin(), found.attacks.end(),
                  [](const BattleAdvisor::Estimate& estimate) { return estimate.high_evasion; });
  std::stable_sort(found.attacks.begin(), found.attacks.end(),
                   [prefer_guaranteed](const BattleAdvisor::Estimate& a, const BattleAdvisor::Estimate& b) {
                     return BattleAdvisor::sorts_before(a, b, prefer_guaranteed);
                   });
  return found;
}

// The wheel being filled: its ids and the capacity they take.
struct Wheel {
  std::vector<Id> ids;
  int64_t capacity = 0;
  int64_t used = 0;

  // Kept actions are added to used without this test, so used may exceed the capacity; then
  // nothing more fits, not even at cost 0.
  bool fits(int64_t cost) const { return used + cost <= capacity; }
  void add(Id id, int64_t cost) {
    ids.push_back(id);
    used += cost;
  }
};

void add_passives(const GameEngine& engine, const Candidates& found, Wheel& wheel) {
  // Passives get the least of three amounts: the open room, their share of the capacity, and what
  // remains after reserving the best attack. With capacity 10, 3 used, a share of 0.5 and a best
  // attack costing 4, that is min(7, 5, 3) = 3.
  const int64_t open = std::max<int64_t>(0, wheel.capacity - wheel.used);
  int64_t room = std::min<int64_t>(open, static_cast<int64_t>(std::floor(static_cast<double>(wheel.capacity) *
                                                                         BattleAdvisor::PASSIVE_SHARE)));
  if (!found.attacks.empty())
    room = std::min(room,
                    std::max<int64_t>(0, wheel.capacity - wheel.used -
                                             ActionMetrics::capacity(engine, *found.attacks.front().action)));
  for (const ActionDefinition* passive : found.passives) {
    const int64_t cost = ActionMetrics::capacity(engine, *passive);
    // Skips only this passive; a cheaper one further on may still fit.
    if (cost > room) continue;
    wheel.add(passive->id, cost);
    room -= cost;
  }
}

// Estimates read the current wheel, so an attack whose strength depends on
// the wheel (its free room, say) can be slotted for being strong beside it,
// then dropped as weak on it, without end. One already on the wheel is judged
// as it was before it went on: on the wheel without it.
bool strong_off_wheel(const GameEngine& engine, const BattleAdvisor::Estimate& attack, double least_dps) {
  const std::vector<Id>& loadout = engine.state.loadout;
  if (!contains(loadout, attack.action->id)) return false;
  // Needs a projection of its own, because it changes the loadout, while the estimates in hand
  // came from the unchanged one.
  const std::unique_ptr<GameEngine> projected = BattleAdvisor::preview(engine, engine.state.pending_battle);
  if (!projected) return false;
  projected->state.loadout = without(loadout, attack.action->id);
  // Without the rebuild the estimate would still read what was derived with the attack on the
  // wheel.
  projected->rebuild();
  const std::optional<BattleAdvisor::Estimate> off = BattleAdvisor::estimate(*projected, *attack.action);
  return off && !off->passive && off->dps >= least_dps;
}

void add_attacks(const GameEngine& engine, const Candidates& found, Wheel& wheel) {
  const auto mp_free = [](const BattleAdvisor::Estimate& estimate) {
    return estimate.action->mp_cost == 0.0;
  };
  // Once one affordable attack costs no MP, unaffordable attacks are passed over entirely; without
  // one they may be slotted too.
  const bool free_affordable = std::any_of(
      found.attacks.begin(), found.attacks.end(),
      [&](const BattleAdvisor::Estimate& estimate) { return estimate.affordable && mp_free(estimate); });
  double first_dps = 0.0;
  bool added = false, free_added = false;
  for (const BattleAdvisor::Estimate& attack : found.attacks) {
    if (free_affordable && !attack.affordable) continue;
    const int64_t cost = ActionMetrics::capacity(engine, *attack.action);
    if (!wheel.fits(cost)) continue;
    const bool first_free = mp_free(attack) && !free_added;
    // After the first slotted attack the others need a share of its dps: with a share of 0.5 and a
    // first dps of 100, an attack at 40 is dropped. The first MP-free attack is exempt, and so is
    // one strong off the wheel. That test comes last because it builds a whole projection.
    if (added && attack.dps < BattleAdvisor::DPS_SHARE * first_dps && !first_free &&
        !strong_off_wheel(engine, attack, BattleAdvisor::DPS_SHARE * first_dps))
      continue;
    // The yardstick is the first attack that fits, which need not be the head of the list or the
    // one with the highest dps.
    if (!added) first_dps = attack.dps;
    added = true;
    free_added = free_added || mp_free(attack);
    wheel.add(attack.action->id, cost);
  }
}

// Order is ignored. Equal sizes and one-way containment are enough as long as the first list holds
// no id twice.
bool same_actions(const std::vector<Id>& a, const std::vector<Id>& b) {
  return a.size() == b.size() && std::all_of(a.begin(), a.end(), [&b](Id id) { return contains(b, id); });
}

// The longest prefix of ids, down to the kept ones, that the loadout check takes.
Value accepted_prefix(const GameEngine& engine, std::vector<Id> ids, size_t kept) {
  const std::vector<Id>& loadout = engine.state.loadout;
  // A wheel with nothing on it could only stall the battle: the current one stays.
  if (ids.empty() || same_actions(ids, loadout)) return Dict();
  // The present wheel's check is the baseline each shortened list is compared with.
  const LoadoutCheck current = LoadoutPlanner::current(engine);
  // Drops from the end, so the healer goes first, then the attacks slotted last, then passives.
  // With 2 kept ids and 5 in all, lists of 5, 4, 3 and 2 are tried.
  while (ids.size() >= kept) {
    if (LoadoutPlanner::preview(engine, ids).acceptable_after(current))
      return ids == loadout ? Value(Dict()) : loadout_command(ids);
    // Leaves before the pop, which also protects a kept count of 0: the loop condition would then
    // hold for an empty list, and popping from that is undefined.
    if (ids.size() == kept) break;
    ids.pop_back();
  }
  return Dict();
}

}  // namespace

std::unique_ptr<GameEngine> BattleAdvisor::preview(const GameEngine& engine, Id target) {
  // Only a call without a target during a battle copies the fight as it stands; a named target is
  // projected afresh even then.
  const bool copy = target.empty() && engine.state.battle.is_active();
  const Id enemy = target.empty() ? REFERENCE_ENEMY : target;
  // Content without that enemy has nothing to project against.
  if (!copy && !engine.registry.find_as<EnemyDefinition>(enemy)) return nullptr;
  auto projected = std::make_unique<GameEngine>(engine.registry, 1, engine.shared_rules());
  projected->projection_copy = true;
  projected->log = [](const std::string&) {};  // a projection's notes are not the run's
  projected->state =
      copy ? StateCopier::copy(engine.state) : EnemyPreview::project(engine.state, engine.registry, enemy);
  projected->combat_rules = engine.combat_rules;
  projected->rng = engine.rng;
  // Comes last, once the state and the combat rules it works from are in place.
  projected->rebuild();
  return projected;
}

ActionSteps BattleAdvisor::attack_steps(const ActionSteps& steps) {
  ActionSteps attacks;
  for (const ActionStepPtr& step : steps) {
    if (!step) continue;
    if (step->kind == StepKind::ATTACK) {
      attacks.push_back(step);
    } else if (step->kind == StepKind::LUCKY || step->kind == StepKind::CHANCE) {
      // Of the two outcomes the one with fewer attacks counts, failure on a tie, so luck does not
      // inflate an estimate: 3 attacks on success and 1 on failure count as 1. Nested branches are
      // resolved the same way.
      const ActionSteps success = attack_steps(step->on_success), failure = attack_steps(step->on_failure);
      const ActionSteps& taken = failure.size() <= success.size() ? failure : success;
      attacks.insert(attacks.end(), taken.begin(), taken.end());
    }
  }
  return attacks;
}

std::optional<BattleAdvisor::Estimate> BattleAdvisor::estimate(GameEngine& projected,
                                                               const ActionDefinition& action) {
  // The separate flag can be ignored here, since the returned estimate carries the same value.
  ActionPreview::Batch batch(projected);
  bool affordable = false;
  return estimate_in(batch, projected, action, affordable);
}

// The lowest limit wins, and infinity means none. A flat cap of 500 with 2000 maximum hit points
// and a ratio of 0.2 gives 400; a limit adjustment of 300 lowers that to 300. Caps of 0 or less
// count as absent.
double BattleAdvisor::damage_ceiling(GameEngine& projected, const Query& query, double damage) {
  const StatSheet& enemy = projected.state.actor(names::ENEMY).stats;
  double ceiling = INF;
  if (const double flat = enemy.value(CAP_FLAT, query); flat > 0) ceiling = flat;
  if (const double ratio = enemy.value(CAP_RATIO, query); ratio > 0)
    ceiling = std::min(ceiling, Numeric::product(enemy.value(HP_MAX), ratio));
  for (const RuleAdjustment& limit :
       projected.before(names::ENEMY, Phase::DAMAGE_LIMIT, query, damage, nullptr, {}, true))
    if (limit.kind == AdjustmentKind::DAMAGE_LIMIT && limit.efficiency < ceiling) ceiling = limit.efficiency;
  return ceiling;
}

// Looks at the top level only: one attack step rules support out, while lucky and chance steps
// count neither way. At least one resource or effects step is required.
bool BattleAdvisor::is_support(const ActionSteps& steps) {
  bool support = false;
  for (const ActionStepPtr& step : steps) {
    if (!step) continue;
    if (step->kind == StepKind::ATTACK) return false;
    support = support || step->kind == StepKind::RESOURCE || step->kind == StepKind::EFFECTS;
  }
  return support;
}

double BattleAdvisor::healing_ratio(GameEngine& projected, const ActionDefinition& action) {
  // Constructed before the batch, so the whole preview sees the lowered hit points; they are
  // restored on return.
  const HealingMeasure measure(projected);
  if (!measure.valid()) return -1.0;
  ActionPreview::Batch batch(projected);
  return measured_healing(batch, projected, action, measure.hp_max());
}

// Compares key by key, so an affordable attack with a dps of 10 precedes an unaffordable one with
// 90. Equal estimates give false both ways, as the stable sort requires.
bool BattleAdvisor::sorts_before(const Estimate& a, const Estimate& b, bool prefer_guaranteed) {
  if (a.affordable != b.affordable) return a.affordable;
  if (prefer_guaranteed && a.guaranteed != b.guaranteed) return a.guaranteed;
  if (a.dps != b.dps) return a.dps > b.dps;
  return a.damage > b.damage;
}

Value BattleAdvisor::battle_loadout(GameEngine& engine) {
  const std::vector<Id> kept = kept_actions(engine);
  const std::unique_ptr<GameEngine> projected = preview(engine, engine.state.pending_battle);
  if (!projected) return Dict();
  const Candidates found = candidates(engine, *projected, kept);
  Wheel wheel;
  wheel.ids = kept;
  // A fractional capacity is rounded down: 7.9 leaves room for 7.
  wheel.capacity = static_cast<int64_t>(std::floor(engine.state.actor(names::PLAYER).stats.value(CAPACITY)));
  for (Id id : kept)
    if (const auto* action = engine.registry.find_as<ActionDefinition>(id))
      wheel.used += ActionMetrics::capacity(engine, *action);
  // Passives go on before the attacks but hold back the best attack's cost, so they do not crowd
  // it out.
  add_passives(engine, found, wheel);
  add_attacks(engine, found, wheel);
  // A healer is added only beside an attack or a kept action, never to a wheel that would
  // otherwise hold nothing but passives.
  if (found.healer && (!found.attacks.empty() || !kept.empty())) {
    const int64_t cost = ActionMetrics::capacity(engine, *found.healer);
    if (wheel.fits(cost)) wheel.add(found.healer->id, cost);
  }
  // The kept ids stand at the front, so their count is the length below which the list is not cut.
  return accepted_prefix(engine, std::move(wheel.ids), kept.size());
}

Value BattleAdvisor::trim_loadout(GameEngine& engine) {
  const BattleState& battle = engine.state.battle;
  // During a battle the wheel is trimmed only in the ready phase.
  if (battle.is_active() && battle.phase != BattleState::Phase::READY) return Dict();
  const std::vector<Id> loadout = engine.state.loadout;
  std::vector<Id> ids = loadout;
  std::unique_ptr<GameEngine> projected;
  for (Id id : loadout) {
    const auto* action = engine.registry.find_as<ActionDefinition>(id);
    if (!action || action->category == ActionDefinition::Category::ATTACK ||
        action->category == ActionDefinition::Category::AUXILIARY)
      continue;
    ActionExecution execution;
    execution.action_id = id;
    execution.actor_id = names::PLAYER;
    if (battle.is_active()) execution.target_id = names::ENEMY;
    const std::shared_ptr<ActionContext> context = ActionExecutor::capture(engine, execution, *action);
    if (!context || !is_support(action->steps(*context))) continue;
    // Checked against the list as already shortened, so locks that depend on several actions
    // together are noticed.
    if (!LoadoutPlanner::lock_errors(engine, without(ids, id)).empty()) continue;
    // Built for the first support that needs it and reused for the rest, still with the loadout as
    // it was at the start.
    if (!projected) projected = preview(engine);
    if (!projected) break;
    const double ratio = healing_ratio(*projected, *action);
    // A negative ratio means no healing was measured, so supports with other uses stay; only weak
    // healers go.
    if (ratio >= 0 && ratio < HEALING_RATIO) ids = without(ids, id);
  }
  if (ids == loadout) return Dict();
  // All removals stand or fall together: if the check refuses the shortened wheel, nothing is
  // proposed.
  if (!LoadoutPlanner::preview(engine, ids).acceptable_after(LoadoutPlanner::current(engine))) return Dict();
  return loadout_command(ids);
}

Value BattleAdvisor::suggest(GameEngine& engine) {
  const GameState& state = engine.state;
  const BattleState& battle = state.battle;
  if (battle.is_active()) {
    if (battle.rival_awaiting_start) return GameCommand::make("confirm");
    // Counts the full rounds since the rival last dealt damage: in round 10 with damage last in
    // round 6 it is 10 - 7 = 3. A value below 0 is read as 0.
    const int64_t quiet = battle.round_number - (std::max<int64_t>(0, battle.rival_last_damage_round) + 1);
    // Only the rival's run ends a long battle by itself; in any other run
    // giving up the escape there would leave a fight nobody can win unended.
    const bool ends_itself = state.rival_simulation && battle.round_number >= ROUND_LIMIT;
    // Escape is proposed after too many player revivals or too many quiet rounds, and only where
    // the rules allow an attempt and the enemy is no boss.
    if (!ends_itself &&
        (battle.player_revivals >= REVIVAL_LIMIT || quiet >= STALL_ROUNDS) &&
        EscapeRules::can_attempt(engine) && !BattleController::is_boss_battle(engine))
      return GameCommand::make("escape");
    // Once the fight is under way the wheel is only trimmed, not composed anew.
    if (battle.round_number > 1 || !battle.last_landing.empty() ||
        battle.phase != BattleState::Phase::READY) {
      Value trimmed = trim_loadout(engine);
      return record_parts::filled(trimmed) ? trimmed : GameCommand::make("spin");
    }
  } else if (state.pending_battle.empty()) {
    return trim_loadout(engine);
  }
  // Reached with a battle pending or just begun. battle_loadout returns an empty value when the
  // wheel already holds the chosen actions, which lets later calls move on to spin or confirm
  // instead of repeating the loadout.
  if (Value loadout = battle_loadout(engine); record_parts::filled(loadout)) return loadout;
  if (battle.is_active()) return GameCommand::make("spin");
  if (!state.pending_battle_confirmed) return GameCommand::make("confirm");
  // The pending battle is confirmed but not yet active, so there is nothing left to propose.
  return Dict();
}

}  // namespace wf
