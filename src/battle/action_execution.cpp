#include "battle/action_execution.h"

#include <algorithm>
#include <bit>

#include "content/kit/names.h"
#include "engine/game_engine.h"
#include "model/contexts/action_context.h"
#include "model/records/attack_request.h"
#include "platform/check.h"
#include "platform/record.h"

namespace wf {

namespace {

// The keys of the query and the summary, interned once: both are made for
// every execution, the summary twice.
const Id ACTION_CATEGORY("action_category"), EXTRA_EXECUTION("extra_execution"),
    ACTION_ORIGIN("action_origin"), HAS_HP_COST("has_hp_cost"), ACTION_FEATURES("action_features"),
    BASE_COOLDOWN("base_cooldown"), EXECUTION_DAMAGE_RATIO("execution_damage_ratio"),
    EXTRA_ATTACKS("extra_attacks"), INITIAL_STATS("initial_stats"), DIRECT_HITS("direct_hits"),
    DIRECT_CRITICALS("direct_criticals"), DIRECT_ENEMY_DAMAGE("direct_enemy_damage"),
    DIRECT_DEFENSE_LOSS("direct_defense_loss"),
    DIRECT_DEFENSE_LOSS_BEFORE_CRITICAL("direct_defense_loss_before_critical"), WINDING_UP("winding_up"),
    PAID("paid"), ATTACK_COUNT("attack_count"), HITS("hits"), CRITICALS("criticals"), ATTACKS("attacks");
using names::ACTION_ID, names::ACTOR_ID, names::EXECUTION_ID, names::NORMAL_ATTACK_EFFECTS,
    names::NORMAL_ATTACK, names::TARGET_ID, names::INVERTED, names::DAMAGE;
using names::DIRECT;

void add_clamped(double& total, double amount) {
  total = AttackRequest::clamp_amount(total + amount);
}

Value shared_record(Value record) {
  record.share();
  return record;
}

}  // namespace

void ActionExecution::capture_stats(GameEngine& engine, const SharedStatMap& stats) {
  initial_stats = stats;
  // Executions of an unchanged actor capture the same stats again and again.
  auto& kept = engine.last_execution_stats;
  auto last = std::find_if(kept.begin(), kept.end(),
                           [this](const auto& entry) { return entry.actor_id == actor_id; });
  if (last == kept.end())
    last = kept.insert(kept.end(), {.actor_id = actor_id, .stats = {}, .record = {}, .context = {}});
  // The same map object needs no comparison: shared maps never change.
  if (last->record.is_null() || !(last->stats.same(stats) || same_bits(last->stats, stats))) {
    last->stats = stats;
    last->record = shared_record(stats.to_record());
  }
  initial_stats_record = last->record;
}

bool ActionExecution::has_hp_cost() const {
  static const Key HP("hp");
  const Value* hp_paid = paid.find(HP);
  return hp_paid != nullptr && hp_paid->is_number() && hp_paid->as_real() > 0;
}

bool ActionExecution::QueryInputs::describe(const ActionExecution& frame) const {
  // Compared in place, with no copy of the features: a new input must join
  // both this and query_inputs().
  static_assert(sizeof(QueryInputs) == 104, "QueryInputs changed: update describe() and query_inputs()");
  const ActionContext& input = *frame.input;
  return id == frame.id && action_id == frame.action_id && actor_id == frame.actor_id &&
         target_id == frame.target_id && category == input.category && features == input.action_features &&
         origin == static_cast<int64_t>(frame.invocation.origin) && base_cooldown == input.base_cooldown &&
         extra_attacks == frame.extra_attacks &&
         damage_ratio_bits == std::bit_cast<uint64_t>(frame.execution_damage_ratio) &&
         extra_execution == frame.extra_execution &&
         normal_attack_effects == (frame.normal_attack_effects || input.normal_attack) &&
         has_hp_cost == frame.has_hp_cost() && normal_attack == input.normal_attack;
}

ActionExecution::QueryInputs ActionExecution::query_inputs() const {
  return {.id = id,
          .action_id = action_id,
          .actor_id = actor_id,
          .target_id = target_id,
          .category = input->category,
          .features = input->action_features,
          .origin = static_cast<int64_t>(invocation.origin),
          .base_cooldown = input->base_cooldown,
          .extra_attacks = extra_attacks,
          .damage_ratio_bits = std::bit_cast<uint64_t>(execution_damage_ratio),
          .extra_execution = extra_execution,
          .normal_attack_effects = normal_attack_effects || input->normal_attack,
          .has_hp_cost = has_hp_cost(),
          .normal_attack = input->normal_attack};
}

const Query& ActionExecution::query() const {
  WF_CHECK(input != nullptr, "Action execution without a captured context: %s", action_id.str());
  // Every step, attack and phase of an execution asks for this query, mostly
  // of a frame that has not changed since the last time: compared in place,
  // the check copies nothing.
  if (query_inputs_ && query_inputs_->describe(*this)) return query_;
  QueryInputs made = query_inputs();
  // Appended rather than listed: the keys are distinct, and a list would
  // search for each key and copy every value once more.
  Query query;
  query.reserve(14);
  query.append(ACTION_ID, made.action_id);
  query.append(ACTION_CATEGORY, made.category);
  query.append(ACTOR_ID, made.actor_id);
  query.append(EXECUTION_ID, made.id);
  query.append(EXTRA_EXECUTION, made.extra_execution);
  query.append(ACTION_ORIGIN, made.origin);
  query.append(NORMAL_ATTACK_EFFECTS, made.normal_attack_effects);
  query.append(HAS_HP_COST, made.has_hp_cost);
  query.append(ACTION_FEATURES, id_array(made.features));
  query.append(NORMAL_ATTACK, made.normal_attack);
  query.append(BASE_COOLDOWN, made.base_cooldown);
  query.append(EXECUTION_DAMAGE_RATIO, std::bit_cast<double>(made.damage_ratio_bits));
  query.append(EXTRA_ATTACKS, made.extra_attacks);
  if (!made.target_id.empty()) query.append(TARGET_ID, made.target_id);
  query_ = std::move(query);
  query_inputs_ = std::move(made);
  return query_;
}

void ActionExecution::record_attack(AttackRef result, Id attacker_id, Id delivery) {
  WF_CHECK(result != nullptr, "Missing attack result for %s", action_id.str());
  if (attacker_id == actor_id && delivery == DIRECT) direct_attacks.push_back(result);
  attacks.push_back(std::move(result));
}

Dict ActionExecution::summary() const {
  Array records;
  records.reserve(attacks.size());
  double damage = extra_damage;
  int64_t hits = 0;
  int64_t criticals = 0;
  for (const AttackRef& attack : attacks) {
    records.push_back(attack->to_record());
    add_clamped(damage, attack->hp_loss);
    if (attack->hit) ++hits;
    if (attack->critical) ++criticals;
  }

  int64_t direct_hits = 0;
  int64_t direct_criticals = 0;
  double enemy_damage = 0;
  double defense_loss = 0;
  double defense_loss_before_critical = 0;
  for (const AttackRef& attack : direct_attacks) {
    if (!attack->hit) continue;
    ++direct_hits;
    if (attack->critical) ++direct_criticals;
    // A hit on the actor itself (an inverted execution) is no damage to the enemy.
    if (attack->target_id == actor_id) continue;
    add_clamped(enemy_damage, attack->effective_hp_loss);
    if (attack->immune) continue;
    double loss = attack->armor_reduction + attack->blocked;
    add_clamped(defense_loss, loss);
    add_clamped(defense_loss_before_critical, attack->critical ? attack->defense_loss_before_critical : loss);
  }

  const bool captured = input != nullptr;
  // Appended rather than listed: an initializer list would copy every value,
  // the stats and attack records among them.
  Dict out;
  out.reserve(24);
  out.append(EXECUTION_ID, id);
  out.append(ACTOR_ID, actor_id);
  out.append(TARGET_ID, target_id);
  out.append(ACTION_ID, action_id);
  out.append(ACTION_CATEGORY, captured ? input->category : Id());
  out.append(NORMAL_ATTACK, captured && input->normal_attack);
  out.append(BASE_COOLDOWN, captured ? input->base_cooldown : 0);
  // The stats and attack records travel in every copy of the summary: shared,
  // a copy does not repeat them.
  out.append(INITIAL_STATS, initial_stats_record.is_null() ? shared_record(initial_stats.to_record())
                                                           : initial_stats_record);
  out.append(DIRECT_HITS, direct_hits);
  out.append(DIRECT_CRITICALS, direct_criticals);
  out.append(DIRECT_ENEMY_DAMAGE, enemy_damage);
  out.append(DIRECT_DEFENSE_LOSS, defense_loss);
  out.append(DIRECT_DEFENSE_LOSS_BEFORE_CRITICAL, defense_loss_before_critical);
  out.append(EXTRA_EXECUTION, extra_execution);
  out.append(ACTION_ORIGIN, static_cast<int64_t>(invocation.origin));
  out.append(WINDING_UP, winding_up);
  out.append(INVERTED, invert_recipients);
  out.append(PAID, paid);
  out.append(EXECUTION_DAMAGE_RATIO, execution_damage_ratio);
  out.append(DAMAGE, damage);
  out.append(ATTACK_COUNT, static_cast<int64_t>(attacks.size()));
  out.append(HITS, hits);
  out.append(CRITICALS, criticals);
  // An empty list (the summary at the start) is copied for nothing: shared only with records in it.
  out.append(ATTACKS, records.empty() ? Value(std::move(records)) : shared_record(std::move(records)));
  return out;
}

}  // namespace wf
