#include "battle/action_executor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "battle/action_cooldowns.h"
#include "battle/action_metrics.h"
#include "battle/action_windup.h"
#include "battle/attack_resolver.h"
#include "battle/damage_debt.h"
#include "battle/merged_attack.h"
#include "battle/pending_damage.h"
#include "battle/player_measures.h"
#include "battle/status_rules.h"
#include "battle/wheel_system.h"
#include "content/kit/names.h"
#include "engine/chain_cache.h"
#include "engine/engine_resource_host.h"
#include "engine/engine_rules.h"
#include "engine/game_engine.h"
#include "engine/game_state.h"
#include "engine/luck_rules.h"
#include "engine/outcome_scaling.h"
#include "engine/state_copier.h"
#include "model/definitions/action_definition.h"
#include "model/records/build_snapshot.h"
#include "model/records/cost_plan.h"
#include "model/records/luck_result.h"
#include "model/records/payment_record.h"
#include "model/values/action_invocation.h"
#include "platform/check.h"
#include "platform/printf_format.h"
#include "platform/record.h"
#include "run/inventory_rules.h"
#include "stats/resource_resolver.h"

namespace wf {

namespace {

using Phase = RuleAdjustment::Phase;
using AdjustmentKind = RuleAdjustment::Kind;
using StepKind = ActionStep::Kind;
using ExecutionRef = ActionExecutor::ExecutionRef;

using names::PLAYER;
// Keys read or written for every execution, interned once.
const Id TRIGGER_MULTIPLIER("trigger_multiplier");
using names::PREVENTED, names::INVERT_RECIPIENTS, names::ALLOW_DEAD_ACTOR, names::REASON;
const std::vector<Id> FREE_RESOURCES = {"hp", "mp", "gold"};
const Id EQUIPMENT_STATS[] = {"strength", "agility", "intelligence", "atk", "armor", "hp_max", "mp_max"};

double parameter_real(const EffectRef& cause, Id key, double fallback) {
  const Value* value = cause ? cause->parameters.find(key) : nullptr;
  return value && value->is_number() ? value->as_real() : fallback;
}

const ActionDefinition& definition_of(const GameEngine& engine, Id id) {
  const auto* action = engine.registry.find_as<ActionDefinition>(id);
  WF_CHECK(action != nullptr, "Unknown action: %s", id.str());
  return *action;
}

bool actor_dead(const GameEngine& engine, Id actor_id) {
  return !engine.state.actor(actor_id).alive;
}

bool battle_active(const GameEngine& engine) {
  return engine.state.battle.is_active();
}

// Over, or ending as soon as the current effects settle: an actor departs or is subdued.
bool battle_decided(const GameEngine& engine) {
  const BattleState& battle = engine.state.battle;
  return !battle.is_active() || !battle.departing_actor.empty() || !battle.subdued_actor.empty();
}

// The table as a dictionary of integers in table order. Most steps of an
// execution see the same table, so a dictionary that already holds exactly
// those entries is kept as it is.
void copy_counts(Dict& out, const CountMap& table) {
  bool same = out.size() == table.size();
  auto entry = out.begin();
  for (auto it = table.begin(); same && it != table.end(); ++it, ++entry)
    same = entry->first == Key(it->first) && entry->second.is_int() && entry->second.as_int() == it->second;
  if (same) return;
  out.clear();
  out.reserve(table.size());
  for (const auto& [id, count] : table) out.append(id, count);  // the table's keys are distinct
}

void read_loadout(std::vector<Dict>& out, const BuildSnapshot& build) {
  out.clear();
  for (const auto& entry : build.loadout) out.push_back(std::move(entry.to_record().as_dict()));
}

void read_counts(std::map<int, int64_t>& out, const BuildSnapshot& build) {
  out.clear();
  for (const auto& item : build.equipment) ++out[static_cast<int>(item.category)];
}

void read_equipment(StatMap& out, const BuildSnapshot& build) {
  std::array<double, std::size(EQUIPMENT_STATS)> totals;
  build.equipment_flats(EQUIPMENT_STATS, totals);
  for (size_t i = 0; i < totals.size(); ++i) out.set(EQUIPMENT_STATS[i], totals[i]);
}

bool same_categories(const BuildSnapshot& a, const BuildSnapshot& b) {
  return std::ranges::equal(a.equipment, b.equipment,
                            [](const auto& x, const auto& y) { return x.category == y.category; });
}

// What the context reads of the actor's build. Most builds made since the
// context's last one leave the loadout, the worn categories and the items'
// terms as they were, and summing every worn item's terms costs the most;
// verified, what stands is read anew beside.
void read_build_records(ActionContext& context, std::shared_ptr<const BuildSnapshot> build) {
  const BuildSnapshot* last = context.loadout_build.get();
  const bool loadout_stands = last != nullptr && last->loadout == build->loadout;
  const bool counts_stand = last != nullptr && same_categories(*last, *build);
  const bool equipment_stands = last != nullptr && build->shares_equipment_terms(*last);
  if (!loadout_stands) read_loadout(context.loadout, *build);
  if (!counts_stand) read_counts(context.equipped_counts, *build);
  if (!equipment_stands) read_equipment(context.equipment, *build);
  if (GameState::verify_holdings) {
    std::vector<Dict> loadout;
    std::map<int, int64_t> counts;
    StatMap equipment;
    read_loadout(loadout, *build);
    read_counts(counts, *build);
    read_equipment(equipment, *build);
    WF_CHECK(std::ranges::equal(loadout, context.loadout,
                                [](const Dict& a, const Dict& b) { return same_bits(a, b); }) &&
                 counts == context.equipped_counts && same_bits(equipment, context.equipment),
             "The build records kept for %s differ from those read anew", context.actor_id.str());
  }
  context.loadout_build = std::move(build);
}

// The fields that change while the execution runs, read from the run now.
// source: the live instance of the context's source, when there is one.
void renew(GameEngine& engine, ActionContext& context, const ActionDefinition& definition, const Query& query,
           bool has_target, const ContentInstance* source) {
  const ActorState& actor = engine.state.actor(context.actor_id);
  if (source != nullptr) context.source_progress = source->progress;
  if (definition.reads_shields)
    context.actor_shield = DamageProtection::shield_values(engine, context.actor_id);
  if (auto build = engine.build(context.actor_id)) {
    context.actor_level = build->level;
    if (build != context.loadout_build) read_build_records(context, std::move(build));
  }
  if (definition.reads_increases) {
    StatSheet::SharedReads reads = actor.stats.shared_reads(query);
    context.actor_stats = std::move(reads.snapshot);
    context.set_stat_increases(std::move(reads.increases));
  } else {
    context.actor_stats = actor.stats.shared_snapshot(query);
  }
  context.current_hp = actor.hp;
  context.current_mp = actor.mp;
  context.gold = std::floor(actor.gold);
  context.free_inventory_slots = InventoryRules::free_slots(engine);
  copy_counts(context.cooldowns, ActionCooldowns::cooldowns_for(engine, context.actor_id));
  if (has_target) {
    const ActorState& target = engine.state.actor(context.target_id);
    if (auto build = engine.build(context.target_id)) context.target_level = build->level;
    context.target_stats = target.stats.shared_snapshot(query);
    context.target_current_hp = target.hp;
    context.target_current_mp = target.mp;
  }
}

void enqueue_effects(GameEngine& engine, const ExecutionRef& execution, const EffectRef& cause,
                     const EffectList& effects) {
  GameEngine::assign_origin(effects, cause->source_uid, execution->actor_id, cause->ancestry);
  for (const EffectRef& effect : effects) {
    if (execution->invert_recipients)
      WheelSystem::invert_effect(effect, execution->actor_id, execution->opponent_id);
    effect->execution = execution;
  }
  engine.enqueue(effects);
}

void insert_branch(ActionExecution& execution, const ActionStep& step, bool success, double factor) {
  ActionSteps branch = step.branch(success, factor);
  execution.steps.insert(execution.steps.begin() + execution.cursor, branch.begin(), branch.end());
}

void extra_attack(GameEngine& engine, const AttackRequest& request, const ExecutionRef& execution,
                  const EffectRef& cause, int64_t remaining) {
  if ((actor_dead(engine, execution->actor_id) && !execution->allow_dead_actor) ||
      actor_dead(engine, execution->target_id) || !ActionExecutor::source_valid(engine, *execution))
    return;
  if (remaining > 1)
    engine.push_task([&engine, request, execution, cause, remaining] {
      extra_attack(engine, request, execution, cause, remaining - 1);
    });
  AttackResolver::resolve(engine, request, execution->actor_id, execution->target_id, cause, execution,
                          std::make_shared<AttackResult>());
}

void run_repeats(GameEngine& engine, const ExecutionRef& execution, const EffectRef& cause) {
  if (!ActionExecutor::source_valid(engine, *execution)) return engine.keep_rest();
  while (!execution->pending_repeats.empty()) {
    // Its own cooldown waits for the repeats: one running now was set by
    // something else, and the repeats left are dropped.
    if (ActionCooldowns::cooldowns_for(engine, execution->actor_id).get(execution->action_id) > 0) {
      execution->pending_repeats.clear();
      break;
    }
    auto frame = std::make_shared<ActionExecution>();
    frame->waived_resources = execution->pending_repeats.front();
    execution->pending_repeats.erase(execution->pending_repeats.begin());
    frame->pending_repeats = execution->pending_repeats;
    frame->deferred_cooldown = execution->deferred_cooldown;
    EffectRef repeat = RuleEffect::execute_triggered(execution->action_id, execution->actor_id,
                                                     execution->opponent_id, execution->invert_recipients);
    repeat->invocation->origin = ActionInvocation::Origin::REPEAT;
    repeat->source_uid = cause->source_uid;
    repeat->ancestry = cause->ancestry;
    ActionExecutor::start(engine, execution->action_id, execution->actor_id, execution->opponent_id, repeat,
                          frame);
    if (frame->executed) return ActionExecutor::rest_after_starts(engine);
  }
  if (battle_active(engine))
    ActionCooldowns::start_cooldown(engine, execution->action_id, execution->deferred_cooldown,
                                    execution->actor_id);
  // Besides its starts it wrote only the cooldown, which no rebuild reads.
  ActionExecutor::rest_after_starts(engine);
}

void finish(GameEngine& engine, const ExecutionRef& execution, const EffectRef& cause) {
  // The group lands first; the execution finishes once it and all it set off are done.
  if (execution->attack_group && !execution->attack_group->resolved) {
    engine.push_task([&engine, execution, cause] { finish(engine, execution, cause); });
    MergedAttack::resolve(engine, execution->attack_group, execution, cause);
    return;
  }
  const bool critical = std::any_of(execution->attacks.begin(), execution->attacks.end(),
                                    [](const auto& attack) { return attack->critical; });
  if (critical)
    engine.push_task([&engine, execution] {
      if (!StatusRules::consume(engine, *execution, StatusDefinition::Consume::FIRST_CRITICAL_ACTION))
        engine.keep_rest();
    });
  if (execution->deferred_cooldown >= 0)
    engine.push_task([&engine, execution, cause] { run_repeats(engine, execution, cause); });
  engine.publish(std::make_shared<GameFact>(GameFact::ACTION_FINISHED, execution->summary()), cause,
                 execution);
  // The finish and the step that found the end only read the run and push tasks.
  engine.keep_rest();
}

void run_chance(GameEngine& engine, const ExecutionRef& execution, const EffectRef& cause,
                const ActionStep& step) {
  ActionContext& context = *execution->input;
  const double probability = step.probability(context);
  const bool success = engine.roll(probability);
  insert_branch(*execution, step, success, step.outcome_multiplier);
  Array subjects;
  for (Id subject : step.label_subjects) {
    Id named = subject;
    if (execution->invert_recipients)
      named = subject == execution->actor_id ? execution->opponent_id : execution->actor_id;
    subjects.push_back(engine.state.actor(named).definition_id.str());
  }
  Dict data{{"actor_id", execution->actor_id.str()},   {"target_id", context.target_id.str()},
            {"action_id", execution->action_id.str()}, {"effect_key", step.result_key.str()},
            {"probability", probability * 100.0},      {"success", success},
            {"success_label", step.success_label},     {"failure_label", step.failure_label},
            {"label_subjects", std::move(subjects)}};
  engine.publish(std::make_shared<GameFact>(GameFact::CHANCE_CHECKED, std::move(data)), cause, execution);
}

}  // namespace

bool ActionExecutor::locked_out(const GameEngine& engine, Id actor_id, Id action_id) {
  auto build = engine.build(actor_id);
  return build && !build->unbodied_action.empty() && build->unbodied_action != action_id;
}

namespace {

GameEngine::ExecutionStats* last_capture(GameEngine& engine, Id actor_id) {
  for (GameEngine::ExecutionStats& kept : engine.last_execution_stats)
    if (kept.actor_id == actor_id) return &kept;
  return nullptr;
}

const ActionContext* last_context(GameEngine& engine, Id actor_id) {
  const GameEngine::ExecutionStats* kept = last_capture(engine, actor_id);
  return kept != nullptr ? kept->context.get() : nullptr;
}

// Whether the execution may go on, and its source instance when it has one.
bool find_source(const GameEngine& engine, const ActionExecution& execution, InstanceRef& source) {
  if (ActionExecutor::locked_out(engine, execution.actor_id, execution.action_id)) return false;
  // Read in place: a conditional with an empty string for the other side would copy the uid.
  if (!execution.input || execution.input->source_uid.empty()) return true;
  source = engine.state.find_instance(execution.input->source_uid);
  return source != nullptr;
}

}  // namespace

bool ActionExecutor::source_valid(const GameEngine& engine, const ActionExecution& execution) {
  InstanceRef source;
  return find_source(engine, execution, source);
}

std::shared_ptr<ActionContext> ActionExecutor::capture(GameEngine& engine, const ActionExecution& execution,
                                                       const ActionDefinition& definition,
                                                       const ActionContext* same_run) {
  // Made where it is kept: the context is large, and a moved copy costs as much again to destroy.
  auto made = std::make_shared<ActionContext>();
  ActionContext& context = *made;
  context.actor_id = execution.actor_id;
  if (same_run && same_run->actor_id != execution.actor_id) same_run = nullptr;
  // The build's records, which renew keeps while the build is the same: those
  // of the same run, or of the actor's last capture. Taken with the build they
  // were read from, also when the actor has another now: renew then reads
  // again only what that build does not share with it, as after a step.
  const ActionContext* records = same_run;
  if (records == nullptr) {
    records = last_context(engine, execution.actor_id);
    if (records != nullptr && (!records->loadout_build || !engine.build(execution.actor_id)))
      records = nullptr;
  }
  if (records != nullptr) {
    context.loadout = records->loadout;
    context.equipped_counts = records->equipped_counts;
    context.equipment = records->equipment;
    context.loadout_build = records->loadout_build;
  }
  InstanceRef source = engine.state.find_owned(execution.actor_id, definition.id);
  if (source) context.source_uid = source->uid;
  const ActorState& actor = engine.state.actor(execution.actor_id);
  context.exact_gold = actor.gold;
  context.previous_spin_idle = engine.state.battle.previous_spin_idle;
  context.target_id = execution.invert_recipients ? execution.opponent_id : execution.target_id;
  context.execution_id = execution.id;
  context.inverted = execution.invert_recipients;
  if (definition.windup)
    context.windup = ActionWindup::state_for(engine.state, execution.actor_id, definition.id);
  Query query = ActionMetrics::query(definition, execution.actor_id);
  static const Id TARGET_ID("target_id");
  if (!execution.target_id.empty()) query.set(TARGET_ID, execution.target_id);
  const bool has_target = !context.target_id.empty();
  renew(engine, context, definition, query, has_target, source.get());
  context.initial_hp = actor.hp;
  context.initial_mp = actor.mp;
  context.pending_damage = DamageDebt::pending(engine.state, execution.actor_id);
  if (has_target) {
    const ActorState& target = engine.state.actor(context.target_id);
    context.target_hp = target.hp;
    context.target_mp = target.mp;
  }
  context.action_features = definition.action_features;
  context.normal_attack = definition.normal_attack;
  context.base_cooldown = definition.cooldown_turns;
  context.category = ActionDefinition::category_name(definition.category);
  context.completed_steps = engine.state.completed_steps;
  if (execution.actor_id == PLAYER) {
    const PlayerMeasures measures = player_measures(engine, definition);
    context.action_weight = measures.weight;
    context.free_capacity = same_run ? same_run->free_capacity : measures.free_capacity;
  } else {
    context.action_weight = ActionMetrics::clamp_weight(definition.weight);
    if (same_run) context.free_capacity = same_run->free_capacity;
  }
  return made;
}

bool ActionExecutor::refresh(GameEngine& engine, ActionExecution& execution) {
  InstanceRef source;
  if (!find_source(engine, execution, source)) return false;
  ActionContext& context = *execution.input;
  const ActionDefinition& definition =
      execution.definition != nullptr ? *execution.definition : definition_of(engine, execution.action_id);
  renew(engine, context, definition, execution.query(), !context.target_id.empty(), source.get());
  return true;
}

bool ActionExecutor::check_permissions(GameEngine& engine, ActionExecution& execution) {
  if (locked_out(engine, execution.actor_id, execution.action_id)) return false;
  ExecutionRef frame = execution.shared_from_this();
  for (const RuleAdjustment& proposal :
       engine.before(execution.actor_id, Phase::ACTION_PERMISSIONS, execution.query(), 0.0, frame)) {
    if (proposal.kind == AdjustmentKind::NORMAL_ATTACK_EFFECTS) execution.normal_attack_effects = true;
    if (proposal.kind == AdjustmentKind::CANCEL_ACTION) return false;
  }
  return true;
}

ExecutionRef ActionExecutor::start(GameEngine& engine, Id id, Id actor_id, Id target_id,
                                   const EffectRef& cause, ExecutionRef frame) {
  if (!frame) frame = std::make_shared<ActionExecution>();
  ActionExecution& execution = *frame;
  if (locked_out(engine, actor_id, id)) {
    execution.failure_reason = PREVENTED;
    return frame;
  }
  const ActionDefinition& definition = definition_of(engine, id);
  // Content may name an action that cannot run for this actor (a passive, or
  // one whose instance was removed): the use passes, as a prevented one does.
  InstanceRef owned = engine.state.find_owned(actor_id, id);
  if (definition.category == ActionDefinition::Category::AUXILIARY || owned == nullptr) {
    engine.pass_over(wf::printf_format("An action that cannot run: %s / %s", actor_id.str(), id.str()));
    execution.failure_reason = PREVENTED;
    return frame;
  }
  execution.definition = &definition;

  auto own_cause = std::make_shared<RuleEffect>();
  own_cause->kind = RuleEffect::Kind::EXECUTE_ACTION;
  own_cause->source_uid = owned->uid;
  own_cause->actor_id = actor_id;
  if (cause) {
    own_cause->invocation = cause->invocation;
    // Kept, as the origins are: the chains under the execution extend it.
    own_cause->ancestry = cause->source_uid.empty() ? cause->ancestry : kept_chain(cause->ancestry, cause->source_uid);
    own_cause->parameters = cause->parameters;
  }

  execution.id = engine.state.next_execution++;
  execution.action_id = id;
  execution.actor_id = actor_id;
  execution.opponent_id = target_id;
  execution.invert_recipients = own_cause && flag_set(own_cause->parameters, INVERT_RECIPIENTS);
  if (own_cause->invocation) execution.invocation = *own_cause->invocation;
  using Origin = ActionInvocation::Origin;
  execution.extra_execution =
      execution.invocation.origin == Origin::TRIGGERED || execution.invocation.origin == Origin::REPEAT;
  if (execution.invocation.free) execution.waived_resources = FREE_RESOURCES;
  execution.target_id = execution.invert_recipients ? actor_id : target_id;
  execution.allow_dead_actor = own_cause && flag_set(own_cause->parameters, ALLOW_DEAD_ACTOR);

  if ((actor_dead(engine, actor_id) && !execution.allow_dead_actor) || actor_dead(engine, target_id))
    return frame;

  execution.input = capture(engine, execution, definition);
  ActionContext& context = *execution.input;
  context.trigger_multiplier = parameter_real(own_cause, TRIGGER_MULTIPLIER, 1.0);
  execution.capture_stats(engine, context.actor_stats);
  last_capture(engine, actor_id)->context = execution.input;  // capture_stats made the entry

  if (!check_permissions(engine, execution)) {
    execution.failure_reason = PREVENTED;
    return frame;
  }
  if (ActionWindup::prepare(engine, definition, execution, own_cause)) return frame;
  StatusRules::reserve(engine, execution);

  EngineResourceHost host(engine);
  CostPlan plan = ResourceResolver::price(host, definition.costs(context), execution);
  execution.unpaid_resources = ResourceResolver::unpaid_resources(host, actor_id, plan);
  if (!execution.unpaid_resources.empty()) return frame;
  const uint64_t rebuilds_before_payment = engine.rebuild_count();
  PaymentRecord payment = ResourceResolver::pay(host, actor_id, std::move(plan));
  ActionWindup::release(engine, definition, execution);
  // The payment rebuilds after its writes when it charged, the release after
  // its own: once either rebuilt, the run stands as the last rebuild left it.
  const bool paid_settled = engine.rebuild_count() != rebuilds_before_payment;
  execution.paid = payment.amounts;
  context.paid = payment.amounts;

  std::vector<double> fixed_ratios;
  ActionSteps extra_steps;
  std::vector<PaymentRecord> repeat_payments;
  for (const RuleAdjustment& proposal :
       engine.before(actor_id, Phase::EXECUTION, execution.query(), 0.0, frame)) {
    switch (proposal.kind) {
      case AdjustmentKind::EXECUTION_DAMAGE:
        execution.execution_damage_ratio *= proposal.efficiency;
        break;
      case AdjustmentKind::OVERRIDE_EXECUTION_DAMAGE:
        fixed_ratios.push_back(proposal.efficiency);
        break;
      case AdjustmentKind::MERGE_ATTACKS:
        execution.merge_attacks = true;
        execution.merged_critical_bonus += proposal.efficiency;
        break;
      case AdjustmentKind::REPEAT_ATTACK:
        execution.extra_attacks += proposal.repeats;
        break;
      case AdjustmentKind::EXECUTION_STEPS:
        for (const auto& step : proposal.details().steps) extra_steps.push_back(step);
        break;
      case AdjustmentKind::REPEAT_EXECUTION: {
        if (execution.extra_execution) break;
        if (const auto& requested = proposal.details().payment) {
          CostPlan repeat_plan = ResourceResolver::price(host, *requested, execution);
          if (!ResourceResolver::can_pay(host, actor_id, repeat_plan)) break;
          repeat_payments.push_back(ResourceResolver::pay(host, actor_id, std::move(repeat_plan),
                                                          Dict{{"reason", "repeat_execution"}}));
        }
        for (int64_t i = 0; i < proposal.repeats; ++i)
          execution.pending_repeats.push_back(proposal.details().waived_resources);
        break;
      }
      default:
        break;
    }
  }
  // Two sources can each fix the ratio; the first in proposal order holds
  // instead of stopping the run over a disagreement.
  if (!fixed_ratios.empty()) execution.execution_damage_ratio = fixed_ratios.front();

  execution.executed = true;
  // The proposals only read the run; a repeat's payment may write it without a rebuild.
  StatusRules::consume(engine, execution, StatusDefinition::Consume::EXECUTION, nullptr,
                       paid_settled && repeat_payments.empty());
  if (battle_active(engine) && !execution.invocation.skips_cooldown) {
    const int64_t cooldown = ActionMetrics::cooldown(engine, actor_id, definition, frame);
    if (!execution.pending_repeats.empty())
      execution.deferred_cooldown = cooldown;
    else
      ActionCooldowns::start_cooldown(engine, id, cooldown, actor_id);
  }
  if (execution.merge_attacks)
    execution.attack_group = std::make_shared<MergedAttack>(execution.merged_critical_bonus);
  execution.steps = definition.steps(context);
  execution.steps.insert(execution.steps.end(), extra_steps.begin(), extra_steps.end());

  engine.push_task([&engine, frame, own_cause] { advance(engine, frame, own_cause); });
  Dict summary = execution.summary();
  // Room for the reason and the keys the payment's fact adds, so that neither grows the copy.
  payment.details.reserve(summary.size() + 5);
  payment.details = summary;
  // The summary has no "reason" of its own: appended, no lookup builds an index over it.
  payment.details.append(REASON, "action");
  engine.publish(std::make_shared<GameFact>(GameFact::ACTION_USED, std::move(summary)), own_cause, frame);
  engine.publish(std::move(payment).fact(), own_cause, frame);
  for (const PaymentRecord& repeat : repeat_payments) engine.publish(repeat.fact(), own_cause, frame);
  return frame;
}

void ActionExecutor::rest_after_starts(GameEngine& engine) {
  engine.rest_after_rebuild();
  engine.keep_rest();
}

void ActionExecutor::advance(GameEngine& engine, const ExecutionRef& execution, const EffectRef& cause) {
  ActionExecution& frame = *execution;
  const bool subdued = battle_active(engine) && !engine.state.battle.subdued_actor.empty();
  if (subdued || (actor_dead(engine, frame.actor_id) && !frame.allow_dead_actor) ||
      frame.cursor >= static_cast<int64_t>(frame.steps.size()) || !refresh(engine, frame))
    return finish(engine, execution, cause);
  ActionStepPtr step = frame.steps[frame.cursor++];
  if (step->kind == StepKind::ATTACK && actor_dead(engine, frame.target_id))
    return finish(engine, execution, cause);
  engine.push_task([&engine, execution, cause] { advance(engine, execution, cause); });
  ActionContext& context = *frame.input;
  // Every step but an attack only reads the run, rolls and pushes tasks: a
  // rest noted before it holds.
  switch (step->kind) {
    case StepKind::CHANCE:
      run_chance(engine, execution, cause, *step);
      return engine.keep_rest();
    case StepKind::LUCKY: {
      EffectRef check = RuleEffect::luck_check(step->luck_percent(context), step->result_key, {});
      check->luck_result = std::make_shared<LuckResult>();
      check->execution = execution;
      GameEngine::assign_origin({check}, cause->source_uid, frame.actor_id, cause->ancestry);
      engine.push_task([&engine, execution, step, check] {
        insert_branch(*execution, *step, check->luck_result->success,
                      std::max(step->outcome_multiplier, check->luck_result->outcome_multiplier));
        engine.keep_rest();
      });
      LuckRules::check(engine, check);
      return engine.keep_rest();
    }
    case StepKind::ATTACK: {
      const AttackRequest request = step->attack_request(context);
      auto result = std::make_shared<AttackResult>();
      result->after = step->after;
      if (!step->result_key.empty()) context.results->record_attack(step->result_key, result);
      const auto& group = frame.attack_group;
      if (step->after && !group)
        engine.push_task([&engine, execution, cause, after = step->after, result] {
          run_after(engine, execution, cause, after, result);
        });
      if (frame.extra_attacks > 0)
        engine.push_task([&engine, request, execution, cause, count = frame.extra_attacks] {
          extra_attack(engine, request, execution, cause, count);
        });
      // Runs once the attack has joined the group; the group's follow-up calls it.
      if (group)
        engine.push_task([group, result, after = step->after] { group->attach_after(result, after); });
      AttackResolver::resolve(engine, request, frame.actor_id, frame.target_id, cause, execution, result);
      // Resolved within this task, a hit's last write was its loss, the
      // rebuild after it the last one; one that missed or was cancelled wrote
      // only the statuses it spent, each followed by a rebuild.
      if (result->hp_loss > 0 || result->evaded || result->cancelled) {
        engine.rest_after_rebuild();
        engine.keep_rest();
      }
      return;
    }
    case StepKind::EFFECTS:
    case StepKind::STATUS:
    case StepKind::RESOURCE: {
      EffectList effects = step->build_effects(context, snapshot_without(engine, frame));
      OutcomeScaling::attach(effects, step->outcome_multiplier, step->outcome_success);
      enqueue_effects(engine, execution, cause, effects);
      return engine.keep_rest();
    }
  }
}

void ActionExecutor::run_after(GameEngine& engine, const ExecutionRef& execution, const EffectRef& cause,
                               const AttackResult::After& completed,
                               const std::shared_ptr<AttackResult>& result) {
  ActionContext& context = *execution->input;
  const Id previous = context.target_id;
  context.target_id = result->target_id;
  if (!refresh(engine, *execution)) {
    context.target_id = previous;
    return;
  }
  EffectList effects = completed(context, *result);
  context.target_id = previous;
  enqueue_effects(engine, execution, cause, effects);
}

// The copy costs a state copy and a rebuild; only a status step that names
// its status pays for it, and only while the actor holds an instance of it.
// Made for every effects step: two pointers keep the function free of an
// allocation, and the definition is looked up only when a status step asks.
ActionStep::SnapshotWithout ActionExecutor::snapshot_without(GameEngine& engine,
                                                             const ActionExecution& execution) {
  return [run = &engine, frame = &execution](Id status_id) -> std::optional<StatMap> {
    const ActionDefinition* definition =
        frame->definition ? frame->definition : run->registry.find_as<ActionDefinition>(frame->action_id);
    if (definition == nullptr) return std::nullopt;
    const Id actor_id = frame->actor_id;
    const auto& held = run->state.actor(actor_id).effects;
    const auto of_status = [status_id](const StatusRef& status) {
      return status->definition_id == status_id;
    };
    if (std::none_of(held.begin(), held.end(), of_status)) return std::nullopt;
    GameEngine copy(run->registry, 1, run->shared_rules());
    copy.projection_copy = true;
    copy.state = StateCopier::copy(run->state);
    copy.rng = run->rng;
    copy.combat_rules = run->combat_rules;
    copy.state.actor(actor_id).effects.erase_if(of_status);
    copy.rebuild();
    if (copy.is_failed()) return std::nullopt;
    return copy.state.actor(actor_id).stats.snapshot(ActionMetrics::query(*definition, actor_id));
  };
}

void register_execution_rules(EngineRules& rules) {
  rules.dispatch.set(RuleEffect::Kind::EXECUTE_ACTION, [](GameEngine& engine, const EffectRef& effect) {
    // A triggered action may have left its owner (removed, copied away) by the time it runs.
    if (!engine.state.find_owned(effect->actor_id, effect->action_id))
      return engine.pass_over(wf::printf_format("%s does not hold the action %s", effect->actor_id.str(),
                                                effect->action_id.str()));
    // Triggered ones queued in a battle (the follow-ups of a landing) stop once it is decided under them.
    if (effect->invocation && effect->invocation->origin == ActionInvocation::Origin::TRIGGERED &&
        battle_decided(engine))
      return engine.pass_over(wf::printf_format("A triggered action after the battle: %s", effect->action_id.str()));
    ActionExecutor::start(engine, effect->action_id, effect->actor_id, effect->target_actor_id, effect);
  });
}

}  // namespace wf
