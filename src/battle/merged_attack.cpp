/*
 * Folds the results of several attack parts into one AttackResult and later splits the committed
 * loss among them again. Parts gather through add and callbacks through attach_after, until
 * resolve sums the part results, queues follow_up and hands the sum to AttackResolver::complete.
 * allocate then writes each part's loss, and follow_up reads those losses, so lifesteal is right
 * only once allocate has run. share_weights measures the parts by damage both for averaging the
 * flat block and for splitting the loss, which keeps the two in step.
 */
#include "battle/merged_attack.h"

#include <algorithm>
#include <cmath>

#include "battle/action_execution.h"
#include "battle/action_executor.h"
#include "battle/attack_resolver.h"
#include "battle/defense_snapshot.h"
#include "content/kit/names.h"
#include "engine/game_engine.h"
#include "model/values/numeric.h"

namespace wf {
namespace {

using names::BLOCK_FLAT;
using names::DAMAGE_TYPE;
using names::MERGED_ATTACK;
using names::TARGET_ID;

// Clamps at each addition, so a field built up over many parts passes through the amount limit at
// every step.
double clamped_sum(double a, double b) {
  return AttackRequest::clamp_amount(Numeric::sum(a, b));
}

// A part without a numeric flat block counts as 0 and so lowers the weighted average instead of
// being left out of it.
double block_flat_of(const AttackResult& result) {
  const Value* flat = result.defense_record.find(BLOCK_FLAT);
  return flat && flat->is_number() ? flat->as_real() : 0.0;
}

}  // namespace

void MergedAttack::add(const AttackRequest& request, const ResultRef& outcome, const Query& query,
                       int64_t part_repeats) {
  // The first part's request and query later stand for the whole group when the sum is committed.
  if (parts.empty()) {
    first_request = request;
    first_query = query;
  }
  parts.push_back(Part{request, outcome, query, nullptr});
  // Takes the largest count, not the sum: parts asking for 2 and 3 repeats leave 3.
  repeats = std::max(repeats, part_repeats);
}

void MergedAttack::attach_after(const ResultRef& outcome, AttackResult::After callback) {
  for (Part& part : parts)
    if (part.result == outcome) {
      // Parts are matched by pointer identity, and a second callback for the same result replaces
      // the first.
      part.after = std::move(callback);
      return;
    }
}

// Divides each part's value by the sum of all: 30 and 10 give 0.75 and 0.25, in the order of the
// parts.
std::vector<double> MergedAttack::share_weights(double AttackResult::*field) const {
  std::vector<double> values;
  values.reserve(parts.size());
  double total = 0;
  for (const Part& part : parts) {
    values.push_back((*part.result).*field);
    total += values.back();
  }
  if (std::isinf(total)) {
    // Scaled down first so that a sum of huge shares stays finite.
    total = 0;
    for (double& value : values) {
      value /= AttackRequest::MAX_AMOUNT;
      total += value;
    }
  }
  // A sum of 0 skips the division, since 0 / 0 would put NaN into each share computed from the
  // weights.
  if (total > 0)
    for (double& value : values) value /= total;
  return values;
}

void MergedAttack::resolve(GameEngine& engine, const std::shared_ptr<MergedAttack>& group,
                           const ExecutionRef& execution, const EffectRef& cause) {
  MergedAttack& g = *group;
  // Set ahead of the empty check, so a group without parts also counts as resolved, though it
  // commits nothing.
  g.resolved = true;
  if (g.parts.empty()) return;
  AttackResult& merged = *g.result;
  const AttackResult& first = *g.parts.front().result;
  merged.hit = first.hit;
  merged.evaded = first.evaded;
  merged.cancelled = first.cancelled;
  merged.critical = first.critical;
  merged.critical_probabilities = first.critical_probabilities;
  merged.target_id = g.first_query.get(TARGET_ID).as_id();

  // With a critical_bonus of 0.1 and three parts, each hitting part gets 0.2; a lone part gets 0
  // and skips the loop.
  const double bonus = g.critical_bonus * static_cast<double>(g.parts.size() - 1);
  if (bonus != 0) {
    for (Part& part : g.parts) {
      AttackResult& result = *part.result;
      if (!result.hit) continue;
      // The defense is applied again with the raised critical amount, and this must come before
      // the sums below read the part results.
      if (result.defense) result.defense->apply(result.critical_amount(bonus), result, true);
      result.calculation_record.set("merged_critical_bonus", bonus);
    }
  }

  double total = 0;
  for (const Part& part : g.parts) {
    const AttackResult& result = *part.result;
    merged.base = clamped_sum(merged.base, result.base);
    merged.armor_reduction = clamped_sum(merged.armor_reduction, result.armor_reduction);
    merged.blocked_ratio = clamped_sum(merged.blocked_ratio, result.blocked_ratio);
    // The total is left unclamped here, unlike the recorded fields; it is clamped only after the
    // flat block is taken off.
    total = Numeric::sum(total, result.after_defense);
  }
  const std::vector<double> weights = g.share_weights(&AttackResult::after_defense);
  // The parts' flat blocks, averaged by their share of the damage, are taken once.
  double flat = 0;
  // Damage of 30 and 10 with flat blocks of 8 and 4 gives 8 * 0.75 + 4 * 0.25 = 7, so 40 becomes
  // 33.
  for (size_t i = 0; i < g.parts.size(); ++i)
    flat = Numeric::sum(flat, Numeric::product(block_flat_of(*g.parts[i].result), weights[i]));
  if (merged.critical && merged.hit) {
    // The loss before the critical needs its own weights, because the parts' shares of the plain
    // damage can differ from their shares of the final damage.
    const std::vector<double> plain = g.share_weights(&AttackResult::after_ratio_before_critical);
    double loss = 0;
    double before = 0;
    double plain_flat = 0;
    for (size_t i = 0; i < g.parts.size(); ++i) {
      const AttackResult& result = *g.parts[i].result;
      loss = clamped_sum(loss, result.defense_loss_before_critical);
      before = Numeric::sum(before, result.after_ratio_before_critical);
      plain_flat = Numeric::sum(plain_flat, Numeric::product(block_flat_of(result), plain[i]));
    }
    if (before > 0) loss = clamped_sum(loss, std::min(before, plain_flat));
    merged.defense_loss_before_critical = loss;
  }
  // The block cannot exceed the damage: a total of 5 against a flat block of 7 records 5 and
  // leaves 0.
  merged.blocked_flat = AttackRequest::clamp_amount(std::min(total, flat));
  merged.blocked = clamped_sum(merged.blocked_ratio, merged.blocked_flat);
  merged.after_defense = AttackRequest::clamp_amount(Numeric::difference(total, merged.blocked_flat));
  merged.local_modifiers = first.local_modifiers;
  merged.damage_adjustments = first.damage_adjustments;
  // Marks only the group's copy of the query, and must come before that copy is passed to
  // complete; the parts' queries stay unmarked.
  g.first_query.set(MERGED_ATTACK, true);

  // Runs once the merged hit, its facts, their reactions and its repeats are done.
  engine.push_task([&engine, group, execution, cause] { follow_up(engine, group, execution, cause); });
  AttackResolver::complete(engine, g.first_request, g.result, execution->actor_id, merged.target_id,
                           g.first_query, cause, execution, g.repeats);
}

void MergedAttack::allocate() {
  const std::vector<double> weights = share_weights(&AttackResult::after_defense);
  AttackResult& merged = *result;
  // Cleared first, so that a repeated call rebuilds the components instead of appending them
  // twice.
  merged.components.clear();
  for (size_t i = 0; i < parts.size(); ++i) {
    AttackResult& part = *parts[i].result;
    // A merged loss of 20 with weights 0.75 and 0.25 gives the parts 15 and 5. Immunity is copied
    // whole, as it has no share.
    part.hp_loss = Numeric::product(merged.hp_loss, weights[i]);
    part.effective_hp_loss = Numeric::product(merged.effective_hp_loss, weights[i]);
    part.immune = merged.immune;
    part.prevented = Numeric::product(merged.prevented, weights[i]);
    // Room for the damage type, so that adding it does not regrow the record.
    Dict component = part.record_dict(1);
    component.set(DAMAGE_TYPE, parts[i].query.get(DAMAGE_TYPE));
    merged.components.push_back(std::move(component));
  }
}

void MergedAttack::follow_up(GameEngine& engine, const std::shared_ptr<MergedAttack>& group,
                             const ExecutionRef& execution, const EffectRef& cause) {
  EffectList lifesteal;
  for (const Part& part : group->parts) {
    if (!(part.result->hp_loss > 0)) continue;
    EffectList own = AttackResolver::lifesteal(engine, part.request, *part.result, execution->actor_id,
                                               part.result->target_id, part.query, cause, execution);
    lifesteal.insert(lifesteal.end(), own.begin(), own.end());
  }
  // Walks from the last part to the first, because the tasks are stacked: the one pushed last is
  // the first part's.
  for (auto part = group->parts.rbegin(); part != group->parts.rend(); ++part) {
    if (!part->after) continue;
    // The task holds its own callback and result, so it does not need the group; the engine is
    // held by reference and must outlive it.
    engine.push_task([&engine, execution, cause, after = part->after, result = part->result] {
      ActionExecutor::run_after(engine, execution, cause, after, result);
    });
  }
  engine.enqueue(lifesteal);
}

}  // namespace wf
