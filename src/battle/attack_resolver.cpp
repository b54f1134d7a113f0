#include "battle/attack_resolver.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <utility>

#include "battle/action_execution.h"
#include "battle/attack_replay.h"
#include "battle/battle_state.h"
#include "battle/critical_roll.h"
#include "battle/damage_debt.h"
#include "battle/defense_snapshot.h"
#include "battle/enemy_turns.h"
#include "battle/kept_damage.h"
#include "battle/life_rules.h"
#include "battle/merged_attack.h"
#include "battle/pending_damage.h"
#include "battle/proposal_kinds.h"
#include "battle/report_records.h"
#include "battle/status_rules.h"
#include "content/kit/names.h"
#include "engine/engine_resource_host.h"
#include "engine/engine_rules.h"
#include "engine/game_engine.h"
#include "engine/game_state.h"
#include "model/records/action_step.h"
#include "model/records/cost_plan.h"
#include "model/records/payment_record.h"
#include "model/records/resource_request.h"
#include "model/values/numeric.h"
#include "platform/check.h"
#include "platform/value.h"
#include "stats/resource_resolver.h"
#include "stats/stat_calculator.h"
#include "stats/stat_sheet.h"
#include "stats/term_range.h"

namespace wf {
namespace {

using Kind = RuleAdjustment::Kind;
using Phase = RuleAdjustment::Phase;
using ExecutionRef = AttackResolver::ExecutionRef;
using ResultRef = AttackResolver::ResultRef;
using Statuses = std::vector<std::shared_ptr<EffectInstance>>;

using names::ACTOR_ID;
using names::CRIT_CHANCE;
using names::CRIT_MULTIPLIER;
using names::DAMAGE;
using names::DAMAGE_TYPE;
using names::DIRECT;
using names::ENEMY;
using names::PLAYER;
using names::TARGET_ID;
const Id ABSOLUTE_DAMAGE_BONUS("absolute_damage_bonus");
const Id EVADE_CHANCE("evade_chance");
const Id EVADE_CAP("evade_probability_cap");
using names::HEALING_DISABLED;
using names::HP_MAX;
const Id TRUE_TYPE("true");
const Id PHYSICAL("physical");
const Id ATTACK_INDEX("attack_index");
const Id EFFECT_KEY("effect_key");
const Id ENEMY_ACTION_INDEX("enemy_action_index");
const Id FIRST_ENEMY_DIRECT("first_enemy_direct");
using names::NORMAL_ATTACK;
using names::NORMAL_ATTACK_EFFECTS;
const Id IS_ATTACK("is_attack");
const Id KILLED("killed");
using names::CRITICAL;
using names::DAMAGE_TYPES;
const Id SOURCE_DAMAGE_TYPES("source_damage_types");
const Id TARGET_HP_AFTER("target_hp_after");
const Id TARGET_HP_MAX("target_hp_max");
const Id CRITICAL_INDEX("critical_index");
const Id CRITICAL_PROBABILITY("critical_probability");
const Id PHYSICAL_BLOCK_FLAT("physical_block_flat");
const Id MAGICAL_BLOCK_FLAT("magical_block_flat");
using names::CANCELLED;
using names::IGNORES_IMMUNITY;
using names::MERGED_ATTACK;
using names::REDUCTION_IGNORED;
const Id PHYSICAL_LIFESTEAL("physical_lifesteal");
const Id MAGICAL_LIFESTEAL("magical_lifesteal");

// Hands the lists and dictionaries among the values to shared storage; the
// scalars have no body to share and skip the call.
void share_bodies(Dict& dict) {
  for (auto& entry : dict)
    if (entry.second.is_array() || entry.second.is_dict()) entry.second.share();
}

// The record that leads the data of an attack's facts, with room for more. The
// facts' readers copy the data for their reactions: the record's lists and
// dictionaries are shared, and so with the result's final record when kept,
// which takes the result's calculation and defense records in without a copy;
// checked, it is held to the record copied.
Dict record_head(AttackResult& result, size_t room, bool keep) {
  if (!keep) {
    Dict data = result.record_dict(room);
    share_bodies(data);
    return data;
  }
  const Value copied = GameState::verify_holdings ? Value(result.record_dict(0)) : Value();
  Dict record = result.take_record_dict();
  WF_CHECK(!GameState::verify_holdings || same_bits(copied, Value(record)),
           "The record taken from an attack result differs from the one copied");
  share_bodies(record);
  Dict data;
  data.reserve(record.size() + room);
  data = record;  // into the room reserved
  result.final_record = Value(std::move(record));
  result.final_record.share();
  return data;
}

bool merged_commit(const Query& query) {
  const Value& flag = query.get(MERGED_ATTACK);
  return flag.is_bool() && flag.as_bool();
}

// The open merged group a direct attack of the execution joins, or none.
std::shared_ptr<MergedAttack> group_of(const AttackRequest& request, const ExecutionRef& execution) {
  if (!execution || !request.is_attack || request.delivery != DIRECT) return nullptr;
  const auto& group = execution->attack_group;
  return group && !group->resolved ? group : nullptr;
}

bool attacker_may_act(const GameEngine& engine, Id actor_id, const ExecutionRef& execution) {
  const ActorState* actor = engine.state.find_actor(actor_id);
  return (actor && actor->alive) || (execution && execution->allow_dead_actor);
}

bool target_alive(const GameEngine& engine, Id target_id) {
  const ActorState* target = engine.state.find_actor(target_id);
  return target && target->alive;
}

// Two travellers who both evade everything would duel for ever, and a duel
// has no escape: from the round the rival's own run ends its battles at,
// evasion saves neither side. The roll is still drawn, so the run's later
// draws stay where they were.
bool evasion_spent(const GameEngine& engine) {
  const BattleState& battle = engine.state.battle;
  return battle.is_active() && battle.encounter.rival_duel &&
         battle.round_number >= EnemyTurns::RIVAL_ROUND_LIMIT;
}

// A direct attack of an execution that lends normal attack effects has them.
bool lends_normal_attack_effects(const AttackRequest& request, const ActionExecution& execution) {
  return request.delivery == DIRECT && request.is_attack && execution.normal_attack_effects;
}

// The request decides whether the hit counts as a normal attack.
void set_normal_attack_keys(Query& query, const AttackRequest& request, const ActionExecution& execution) {
  query.set(NORMAL_ATTACK, request.counts_as_normal_attack);
  query.set(NORMAL_ATTACK_EFFECTS, request.counts_as_normal_attack || request.normal_attack_effects ||
                                       lends_normal_attack_effects(request, execution));
}

// The execution's keys where the request left them out.
void add_execution_keys(Query& query, const AttackRequest& request, const ActionExecution& execution) {
  query.merge_missing(execution.query());
  set_normal_attack_keys(query, request, execution);
}

// The same for a query as attack_query makes it, without the search: of its
// keys the execution's query holds only these four, which it already has. The
// request's keys hold its normal attack flags; only the execution can add one.
void add_execution_keys_to_attack(Query& query, const AttackRequest& request,
                                  const ActionExecution& execution) {
  query.append_unless(execution.query(), [](Id key) {
    return key == ACTOR_ID || key == TARGET_ID || key == NORMAL_ATTACK || key == NORMAL_ATTACK_EFFECTS;
  });
  if (!request.counts_as_normal_attack && !request.normal_attack_effects &&
      lends_normal_attack_effects(request, execution))
    query.set(NORMAL_ATTACK_EFFECTS, true);
}

// One attack between the tasks of its stages.
struct Attack {
  // The request's own terms are the first local terms.
  Attack(GameEngine& run, const AttackRequest& attack)
      : engine(run), request(attack.copy()), local(request.modifiers) {}
  GameEngine& engine;
  AttackRequest request;
  Id actor_id;
  Id target_id;
  EffectRef cause;
  ExecutionRef execution;
  std::shared_ptr<MergedAttack> group;  // the open group this attack joins
  bool later_part = false;              // reuses the group's first part
  // The commit of a merged group: only a group's query says so, and the
  // queries this file makes never do.
  bool merged_commit = false;
  ResultRef result;
  Query query;
  RuleAdjustments attacks;   // the attacker's ATTACK proposals
  RuleAdjustments defenses;  // the target's ATTACK proposals
  Statuses incoming;
  std::vector<ValueModifier> local;
  int64_t repeats = 0;
  double amount = 0;  // after criticals
  // The query is what attack_query answers now: no task has run since it was
  // built, so nothing it is made of can have changed.
  bool query_current = false;
};
using AttackRef = std::shared_ptr<Attack>;

// Lets the questions an attack asks in a row share one context snapshot while
// nothing writes the run: hooks see const contexts, and their luck checks only
// roll the generator and queue facts. Closed before every write, so a question
// after one takes a fresh snapshot; it lives inside one task, never across tasks.
class ReadSpan {
 public:
  explicit ReadSpan(GameEngine& engine) : engine_(engine) { hold_.emplace(engine_); }
  void close() { hold_.reset(); }

 private:
  GameEngine& engine_;
  std::optional<GameEngine::SnapshotHold> hold_;
};

// The attack's damage report, on its result's base and terms.
KeptDamage::Report make_damage_report(const StatSheet& stats, const AttackResult& result,
                                      const Query& query) {
  CalculationReport damage =
      stats.evaluate(DAMAGE, result.base, query, TermRange(result.local_modifiers, DAMAGE));
  // Room for what is added later: the absolute bonus, the critical multiplier and
  // count, a merged attack's critical bonus.
  KeptDamage::Report report{damage.result, std::move(damage).to_record_dict(4)};
  // Its lists are copied with the record into every fact of the attack.
  share_bodies(report.record);
  return report;
}

void check_kept_damage(Id attacker, const StatSheet& stats, const AttackResult& result, const Query& query,
                       const KeptDamage::Report& kept) {
  const KeptDamage::Report made = make_damage_report(stats, result, query);
  WF_CHECK(same_bits(made.result, kept.result) &&
               same_bits(Value(made.record), Value(kept.record)),
           "The kept damage report of %s differs from the one made again", attacker.str());
}

// The damage report's result, with the absolute bonus when the record taken
// holds it already, and the kept report the record came from.
struct Dealt {
  double damage = 0;
  std::optional<double> absolute;
  const KeptDamage::Report* kept = nullptr;
};

void check_closed(const Attack& attack, const StatSheet& stats, const Query& query,
                  const KeptDamage::Closed& closed) {
  const AttackResult& result = *attack.result;
  KeptDamage::Report made = make_damage_report(stats, result, query);
  const double absolute = attack.engine.report_records.explain_into(
      made.record, ABSOLUTE_DAMAGE_BONUS, stats, ABSOLUTE_DAMAGE_BONUS, query,
      TermRange(result.local_modifiers, ABSOLUTE_DAMAGE_BONUS));
  WF_CHECK(same_bits(absolute, closed.bonus) &&
               same_bits(Value(std::move(made.record)), Value(closed.record.get())),
           "The closed calculation record of %s differs from the one made again", attack.actor_id.str());
}

// The kept report's record closed by the absolute bonus, for a hit with no
// bonus term of its own, or null.
const KeptDamage::Closed* closed_record(const Attack& attack, const StatSheet& stats, const Query& query,
                                        const KeptDamage::Report& report) {
  if (!TermRange(attack.result->local_modifiers, ABSOLUTE_DAMAGE_BONUS).empty()) return nullptr;
  const KeptDamage::Closed* closed = attack.engine.report_records.damage.closed(report, query);
  if (closed && GameState::verify_holdings) check_closed(attack, stats, query, *closed);
  return closed;
}

// Whether the execution's next step is an attack too, as the bolts of one
// spell follow one another: the report and defense of this one are kept at
// once for it, rather than from the second made alike, and the report's
// record closed by the absolute bonus with them.
bool attack_ahead(const Attack& attack) {
  const ActionExecution* execution = attack.execution.get();
  if (!execution || execution->cursor >= static_cast<int64_t>(execution->steps.size())) return false;
  return execution->steps[static_cast<size_t>(execution->cursor)]->kind == ActionStep::Kind::ATTACK;
}

// The report into the result's record: the one kept from the attacker's last
// hit while it holds, closed by its absolute bonus when that holds too.
Dealt damage_report(const Attack& attack, const StatSheet& stats, const Query& query) {
  AttackResult& result = *attack.result;
  KeptDamage& kept = attack.engine.report_records.damage;
  const TermRange terms(result.local_modifiers, DAMAGE);
  // Room for what is added later, as the record was made with.
  auto take = [&result](const Dict& record) {
    result.calculation_record.clear();
    result.calculation_record.reserve(record.size() + 4);
    for (const Dict::Entry& entry : record) result.calculation_record.append(entry.first, entry.second);
  };
  if (const KeptDamage::Report* report = kept.find(stats, result.base, query, terms)) {
    if (GameState::verify_holdings) check_kept_damage(attack.actor_id, stats, result, query, *report);
    if (const KeptDamage::Closed* closed = closed_record(attack, stats, query, *report)) {
      result.calculation_record = closed->record;
      return {report->result, closed->bonus, report};
    }
    take(report->record);
    return {report->result, std::nullopt, report};
  }
  KeptDamage::Report made = make_damage_report(stats, result, query);
  const double dealt = made.result;
  // Asked first, so that it notes the sheet of every report made.
  if (!kept.worth_keeping(stats) && !attack_ahead(attack)) {
    result.calculation_record = std::move(made.record);
    return {dealt, std::nullopt, nullptr};
  }
  take(made.record);
  return {dealt, std::nullopt, &kept.keep(stats, result.base, query, terms, std::move(made))};
}

// The absolute bonus into the result's record; on a kept report, the record
// it closes is kept with it for the attack that follows in its execution.
double absolute_bonus(const Attack& attack, const StatSheet& stats, const Query& query, const Dealt& dealt) {
  if (dealt.absolute) return *dealt.absolute;
  AttackResult& result = *attack.result;
  ReportRecords& records = attack.engine.report_records;
  const TermRange terms(result.local_modifiers, ABSOLUTE_DAMAGE_BONUS);
  const double absolute = records.explain_into(result.calculation_record.edit(), ABSOLUTE_DAMAGE_BONUS, stats,
                                               ABSOLUTE_DAMAGE_BONUS, query, terms);
  if (dealt.kept && terms.empty() && attack_ahead(attack))
    records.damage.close(*dealt.kept, stats, ABSOLUTE_DAMAGE_BONUS, query, absolute,
                         result.calculation_record);
  return absolute;
}

void pay_attack(const AttackRef& attack, size_t cursor, double bonus, ReadSpan& reads);
void pay_attack(const AttackRef& attack, size_t cursor, double bonus) {
  ReadSpan reads(attack->engine);
  pay_attack(attack, cursor, bonus, reads);
}
void resolve_hit(const AttackRef& attack, double bonus, ReadSpan& reads);
void pay_block(const AttackRef& attack, size_t cursor);
void defend(const AttackRef& attack);
void complete(const AttackRef& attack, int64_t repeats);

void pay_attack(const AttackRef& attack, size_t cursor, double bonus, ReadSpan& reads) {
  GameEngine& engine = attack->engine;
  // The continuation is made only when luck facts wait ahead of it.
  if (engine.pending_luck_count() > 0 &&
      engine.resume_after_checks([attack, cursor, bonus] { pay_attack(attack, cursor, bonus); })) {
    attack->query_current = false;
    return;
  }
  EngineResourceHost host(engine);
  const bool free = attack->execution && attack->execution->invocation.free;
  for (size_t i = cursor; i < attack->attacks.size(); ++i) {
    const RuleAdjustment& proposal = attack->attacks[i];
    if (proposal.kind != Kind::SPEND_FOR_DAMAGE) continue;
    const double amount =
        free ? 0.0
             : Numeric::product(ResourceResolver::balance(host, attack->actor_id, proposal.resource),
                                proposal.details().spend_ratio);
    if (!(amount > 0)) continue;
    CostPlan plan;
    plan.add(proposal.resource, amount);
    if (!ResourceResolver::can_pay(host, attack->actor_id, plan)) continue;
    reads.close();
    PaymentRecord payment = ResourceResolver::pay(host, attack->actor_id, std::move(plan),
                                                  Dict{{"reason", "attack_augmentation"}});
    const Value* paid = payment.amounts.find(proposal.resource);
    const double gained =
        Numeric::product(paid && paid->is_number() ? paid->as_real() : 0.0, proposal.efficiency);
    const double next = AttackRequest::clamp_amount(bonus + gained);
    attack->query_current = false;
    engine.push_task([attack, i, next] { pay_attack(attack, i + 1, next); });
    engine.publish(std::move(payment).fact(), attack->cause, attack->execution);
    return;
  }
  resolve_hit(attack, bonus, reads);
}

void resolve_hit(const AttackRef& attack, double bonus, ReadSpan& reads) {
  GameEngine& engine = attack->engine;
  AttackRequest& request = attack->request;
  AttackResult& result = *attack->result;
  // Content may write the amount past the constructor's clamp: it is clamped here as there.
  if (!(std::isfinite(request.amount) && request.amount >= 0)) {
    engine.pass_over(wf::printf_format("An attack amount of %g clamped", request.amount));
    request.amount = AttackRequest::clamp_amount(request.amount);
  }
  result.base = AttackRequest::clamp_amount(request.amount + bonus);
  if (!target_alive(engine, attack->target_id)) return;
  if (request.is_attack && !attacker_may_act(engine, attack->actor_id, attack->execution)) return;

  Query& query = attack->query;
  if (!attack->query_current)
    query = AttackResolver::attack_query(engine, request, attack->actor_id, attack->target_id,
                                         attack->execution, result.index);
  attack->query_current = false;
  BattleState& battle = engine.state.battle;
  bool first_direct = false;
  if (request.delivery == DIRECT) {
    bool& flag = attack->actor_id == PLAYER ? battle.first_player_direct : battle.first_enemy_direct;
    first_direct = flag;
    flag = false;
  }
  // This key and the others appended below are none of attack_query's.
  query.append(FIRST_ENEMY_DIRECT, first_direct);

  MergedAttack* group = attack->group.get();
  if (attack->later_part) {
    attack->incoming = group->incoming;
    query.set(FIRST_ENEMY_DIRECT, group->first_query.get(FIRST_ENEMY_DIRECT));
    attack->defenses = group->target_adjustments;
  } else {
    if (request.is_attack) attack->incoming = StatusRules::incoming(engine, attack->target_id, query);
    attack->defenses =
        engine.before(attack->target_id, Phase::ATTACK, query, request.amount, nullptr, attack->incoming);
    if (group) {
      group->target_adjustments = attack->defenses;
      group->incoming = attack->incoming;
    }
  }
  const RuleAdjustments& defenses = attack->defenses;
  const RuleAdjustments& attacks = attack->attacks;
  // Neither list changes kinds below (taking the terms leaves each proposal's kind).
  const ProposalKinds defense_kinds(defenses);
  const ProposalKinds attack_kinds(attacks);
  const ProposalKinds both = defense_kinds | attack_kinds;

  double evasion_factor = 1.0;
  bool ignores = request.ignore_immunity;
  double reduction_ignored = -1;
  if (both.has(Kind::PIERCE_DEFENSE)) {
    for (const RuleAdjustments* list : std::initializer_list<const RuleAdjustments*>{&defenses, &attacks}) {
      for (const RuleAdjustment& proposal : *list) {
        if (proposal.kind != Kind::PIERCE_DEFENSE) continue;
        evasion_factor = Numeric::product(evasion_factor, proposal.chance);
        reduction_ignored = std::max(std::max(reduction_ignored, 0.0), proposal.efficiency);
        ignores = ignores || proposal.details().pierces_immunity;
      }
    }
  }
  if (reduction_ignored >= 0) query.append(REDUCTION_IGNORED, reduction_ignored);
  if (ignores) query.append(IGNORES_IMMUNITY, true);

  if (!ignores && both.has(Kind::CANCEL_ATTACK)) {
    result.hit = false;
    result.cancelled = true;
    query.append(CANCELLED, true);
    reads.close();
    complete(attack, 0);
    return;
  }

  if (attack_kinds.has(Kind::NORMAL_ATTACK_EFFECTS)) query.set(NORMAL_ATTACK_EFFECTS, true);
  const bool permitted = request.can_crit || both.has(Kind::ALLOW_CRIT);
  const bool forced = request.guaranteed_critical || defense_kinds.has(Kind::GUARANTEE_CRIT);

  bool hit;
  if (attack->later_part)
    hit = group->parts.front().result->hit;
  else if (ignores || defense_kinds.has(Kind::GUARANTEE_HIT))
    hit = true;
  else if (defense_kinds.has(Kind::GUARANTEE_EVADE))
    hit = false;
  else if (attack_kinds.has(Kind::GUARANTEE_HIT) || !request.can_evade)
    hit = true;
  else {
    const StatSheet& target_stats = engine.state.actor(attack->target_id).stats;
    const double chance = AttackResolver::evade_chance(target_stats, query, defenses, attacks);
    const double evasion = Numeric::product(evasion_factor, chance);
    hit = !engine.roll(evasion_spent(engine) ? 0.0 : evasion);
  }
  result.hit = hit;
  result.evaded = !hit;
  if (!group && !attack->incoming.empty()) {
    reads.close();
    StatusRules::spend_incoming(engine, attack->target_id, attack->incoming, hit);
  }
  if (!hit) {
    reads.close();
    complete(attack, 0);
    return;
  }

  const StatSheet& stats = engine.state.actor(attack->actor_id).stats;
  std::vector<ValueModifier>& local = attack->local;
  // Room for the damage phase's terms too (its sources mostly answer once), so they move no term made before.
  local.reserve(local.size() + attacks.size() +
                engine.rule_index.indexed(attack->actor_id, Phase::DAMAGE).size());
  RuleAdjustment::take_terms(local, attack->attacks);  // nothing reads the attack's terms again
  const double crit_chance = stats.value_with(CRIT_CHANCE, query, TermRange(local, CRIT_CHANCE));
  // Only a guarantee can spend a budget.
  if (!attack->later_part && attack_kinds.has(Kind::GUARANTEE_CRIT) && CriticalRoll::may_spend(attacks))
    reads.close();
  result.critical_probabilities = attack->later_part
                                      ? group->parts.front().result->critical_probabilities
                                      : CriticalRoll::roll(engine, crit_chance, permitted, forced, attacks);
  result.critical = !result.critical_probabilities.empty();
  query.append(CRITICAL, result.critical);

  // The attacker's damage proposals follow its attack proposals; no later stage reads either list.
  RuleAdjustments damage_phase =
      engine.before(attack->actor_id, Phase::DAMAGE, query, request.amount, attack->execution);
  RuleAdjustment::take_terms(local, damage_phase);

  int64_t repeats = request.repeat_count;
  std::vector<Id> types{query.get(DAMAGE_TYPE).as_id()};
  auto add_type = [&types](Id type) {
    if (!type.empty() && std::find(types.begin(), types.end(), type) == types.end()) types.push_back(type);
  };
  for (const RuleAdjustments& phase :
       {engine.before(attack->actor_id, Phase::DAMAGE_TYPE, query, request.amount, attack->execution),
        engine.before(attack->target_id, Phase::DAMAGE_TYPE, query, request.amount)})
    for (const RuleAdjustment& proposal : phase)
      if (proposal.kind == Kind::CONVERT_DAMAGE) query.set(DAMAGE_TYPE, proposal.details().damage_type);
  for (Id type : request.extra_damage_types) add_type(type);
  const ProposalKinds damage_kinds(damage_phase);
  const ProposalKinds dealt_kinds = attack_kinds | damage_kinds;
  if (dealt_kinds.has(Kind::REPEAT_DAMAGE) || dealt_kinds.has(Kind::SHARE_DAMAGE_BONUS)) {
    for (const RuleAdjustments* list :
         std::initializer_list<const RuleAdjustments*>{&attacks, &damage_phase}) {
      for (const RuleAdjustment& proposal : *list) {
        if (proposal.kind == Kind::REPEAT_DAMAGE) repeats += proposal.repeats;
        if (proposal.kind == Kind::SHARE_DAMAGE_BONUS) add_type(proposal.details().damage_type);
      }
    }
  }
  query.append(DAMAGE_TYPES, Array(types.begin(), types.end()));
  // The attack's terms are complete: the result keeps them, and the stages read them there.
  result.local_modifiers = std::move(local);
  const std::vector<ValueModifier>& terms = result.local_modifiers;

  const Dealt dealt = damage_report(*attack, stats, query);
  double amount = std::max(0.0, Numeric::normalized(dealt.damage));
  if (attack->execution && request.delivery == DIRECT)
    amount = Numeric::product(amount, attack->execution->execution_damage_ratio);
  result.pre_critical = AttackRequest::clamp_amount(amount);
  result.critical_multiplier =
      result.critical ? stats.value_with(CRIT_MULTIPLIER, query, TermRange(terms, CRIT_MULTIPLIER)) : 1.0;
  const double absolute = absolute_bonus(*attack, stats, query, dealt);
  result.absolute_multiplier = std::max(0.0, Numeric::normalized(1.0 + absolute));
  attack->amount = result.critical_amount();
  query.append(SOURCE_DAMAGE_TYPES, Array(types.begin(), types.end()));
  // From here the list holds the damage type alone, as it does already when
  // the hit has one type and no conversion; checked, it is held to the list made.
  const Value& dealt_type = query.get(DAMAGE_TYPE);
  if (!(types.size() == 1 && dealt_type.is_string() && dealt_type.as_id() == types.front()))
    query.set(DAMAGE_TYPES, Array{dealt_type});
  WF_CHECK(!GameState::verify_holdings || same_bits(query.get(DAMAGE_TYPES), Value(Array{dealt_type})),
           "The damage types of an attack of %s differ from its damage type alone", attack->actor_id.str());

  // The attacker's damage stores, then the target's damage proposals (taken whole when there is no store).
  RuleAdjustments& kept = result.damage_adjustments;
  kept.clear();
  if (damage_kinds.has(Kind::STORE_DAMAGE) || damage_kinds.has(Kind::RELEASE_DAMAGE))
    for (const RuleAdjustment& proposal : damage_phase)
      if (proposal.kind == Kind::STORE_DAMAGE || proposal.kind == Kind::RELEASE_DAMAGE)
        kept.push_back(proposal);
  RuleAdjustments target_phase =
      engine.before(attack->target_id, Phase::DAMAGE, query, attack->amount, nullptr, attack->incoming);
  if (kept.empty())
    kept = std::move(target_phase);
  else
    kept.insert(kept.end(), std::make_move_iterator(target_phase.begin()),
                std::make_move_iterator(target_phase.end()));
  attack->repeats = repeats;
  reads.close();
  if (attack->later_part)
    defend(attack);
  else
    pay_block(attack, 0);
}

void defend(const AttackRef& attack) {
  AttackResult& result = *attack->result;
  result.defense =
      DefenseSnapshot::capture_kept(attack->engine, attack->request, attack->actor_id, attack->target_id,
                                    attack->query, result.local_modifiers, result.damage_adjustments,
                                    attack_ahead(*attack));
  result.defense->apply(attack->amount, result, attack->group != nullptr);
  complete(attack, attack->repeats);
}

void pay_block(const AttackRef& attack, size_t cursor) {
  GameEngine& engine = attack->engine;
  if (engine.pending_luck_count() > 0 &&
      engine.resume_after_checks([attack, cursor] { pay_block(attack, cursor); }))
    return;
  EngineResourceHost host(engine);
  auto& adjustments = attack->result->damage_adjustments;
  for (size_t i = cursor; i < adjustments.size(); ++i) {
    if (adjustments[i].kind != Kind::SPEND_FOR_BLOCK) continue;
    const RuleAdjustment proposal = adjustments[i];  // the list grows below
    const double amount =
        Numeric::product(ResourceResolver::balance(host, attack->target_id, proposal.resource),
                         proposal.details().spend_ratio);
    if (amount == 0) continue;
    CostPlan plan;
    plan.add(proposal.resource, amount);
    // Paying an unpayable plan is a programming error, so a block the target
    // cannot afford is passed over, as the attacker's own payments are.
    if (!ResourceResolver::can_pay(host, attack->target_id, plan)) continue;
    PaymentRecord payment =
        ResourceResolver::pay(host, attack->target_id, std::move(plan),
                              Dict{{"reason", "block"}, {"protection_source", proposal.source_uid}});
    const Value* paid = payment.amounts.find(proposal.resource);
    const double block =
        Numeric::product(paid && paid->is_number() ? paid->as_real() : 0.0, proposal.efficiency);
    adjustments.push_back(RuleAdjustment::term(ValueModifier::flat(PHYSICAL_BLOCK_FLAT, block)));
    adjustments.push_back(RuleAdjustment::term(ValueModifier::flat(MAGICAL_BLOCK_FLAT, block)));
    engine.push_task([attack, i] { pay_block(attack, i + 1); });
    engine.publish(std::move(payment).fact(), attack->cause);
    return;
  }
  defend(attack);
}

void complete(const AttackRef& attack, int64_t repeats) {
  GameEngine& engine = attack->engine;
  const AttackRequest& request = attack->request;
  const ResultRef& result = attack->result;
  if (attack->group) {
    attack->group->add(request, result, attack->query, repeats);
    return;
  }
  if (attack->merged_commit)
    StatusRules::spend_incoming(engine, attack->target_id, attack->execution->attack_group->incoming,
                                result->hit);
  if (attack->execution && request.is_attack) {
    StatusRules::consume(engine, *attack->execution, StatusDefinition::Consume::FIRST_ATTACK, &attack->query);
    if (result->hit)
      StatusRules::consume(engine, *attack->execution, StatusDefinition::Consume::FIRST_HIT, &attack->query);
    attack->execution->record_attack(result, attack->actor_id, request.delivery);
  }
  if (result->hit && repeats > 0) {
    engine.push_task([attack, repeats, amount = result->after_defense, properties = attack->query] {
      AttackResolver::repeat_damage(attack->engine, attack->request, attack->actor_id, attack->target_id,
                                    attack->cause, attack->execution, amount, repeats, properties);
    });
  }
  // The query is the attack's last use of it: the pending damage takes it, with its spare room.
  AttackResolver::commit(engine, request, result, attack->actor_id, attack->target_id,
                         std::move(attack->query), attack->cause, attack->execution, true);
}

}  // namespace

ResultRef AttackResolver::resolve(GameEngine& engine, const AttackRequest& request, Id actor_id, Id target_id,
                                  const EffectRef& cause, ExecutionRef execution, ResultRef pending,
                                  bool allow_payments) {
  auto attack = std::make_shared<Attack>(engine, request);
  if (request.counter) execution = nullptr;
  attack->actor_id = actor_id;
  attack->cause = cause;
  attack->execution = execution;
  attack->group = group_of(request, execution);
  attack->later_part = attack->group && attack->group->later_part();
  ReadSpan reads(engine);
  // The query of the target phases, when asked, becomes the attack's: only its
  // target and index can differ, as no task runs in between.
  bool asked_target = false;
  const Id asked_id = target_id;
  if (attack->later_part) {
    target_id = attack->group->first_query.get(TARGET_ID).as_id();
  } else if (request.is_attack && request.delivery == DIRECT) {
    attack->query = attack_query(engine, request, actor_id, target_id, execution, 0);
    asked_target = true;
    const Query& first = attack->query;
    const Statuses incoming = StatusRules::incoming(engine, target_id, first);
    const RuleAdjustments own =
        engine.before(actor_id, Phase::ATTACK_TARGET, first, request.amount, execution);
    const RuleAdjustments theirs =
        engine.before(target_id, Phase::ATTACK_TARGET, first, request.amount, nullptr, incoming);
    for (const RuleAdjustments* list : {&own, &theirs}) {
      auto found = std::find_if(list->begin(), list->end(),
                                [](const RuleAdjustment& p) { return p.kind == Kind::REDIRECT_ATTACK; });
      if (found == list->end()) continue;
      const RuleAdjustment& redirect = *found;
      reads.close();
      for (const auto& status : incoming)
        if (status->uid == redirect.source_uid.str())
          StatusRules::spend_incoming(engine, target_id, {status}, true);
      target_id = redirect.details().actor_id;
      attack->request.can_evade = false;
      break;
    }
  }
  attack->target_id = target_id;
  attack->result = pending ? std::move(pending) : std::make_shared<AttackResult>();
  attack->result->target_id = target_id;
  attack->result->index = attack->group ? static_cast<int64_t>(attack->group->parts.size())
                          : execution   ? static_cast<int64_t>(execution->attacks.size())
                                        : 0;
  if (asked_target) {
    // Asked with index 0 of the first target: most attacks change neither.
    if (target_id != asked_id) attack->query.set(TARGET_ID, target_id);
    if (attack->result->index != 0) attack->query.set(ATTACK_INDEX, attack->result->index);
  } else
    attack->query =
        attack_query(engine, attack->request, actor_id, target_id, execution, attack->result->index);
  attack->query_current = true;
  if (attack->later_part) {
    attack->attacks = attack->group->initial_adjustments;
    resolve_hit(attack, 0.0, reads);
    return attack->result;
  }
  attack->attacks = engine.before(actor_id, Phase::ATTACK, attack->query, attack->request.amount, execution);
  if (attack->group) attack->group->initial_adjustments = attack->attacks;
  if (allow_payments)
    pay_attack(attack, 0, 0.0, reads);
  else
    resolve_hit(attack, 0.0, reads);
  return attack->result;
}

void AttackResolver::complete(GameEngine& engine, const AttackRequest& request, const ResultRef& result,
                              Id actor_id, Id target_id, const Query& query, const EffectRef& cause,
                              const ExecutionRef& execution, int64_t repeats) {
  auto attack = std::make_shared<Attack>(engine, request);
  attack->actor_id = actor_id;
  attack->target_id = target_id;
  attack->cause = cause;
  attack->execution = execution;
  attack->result = result;
  attack->query = query;
  attack->merged_commit = merged_commit(query);
  ::wf::complete(attack, repeats);
}

Query AttackResolver::attack_query(const GameEngine& engine, const AttackRequest& request, Id actor_id,
                                   Id target_id, const ExecutionRef& execution, int64_t index) {
  // None of these is a key of the request's query.
  Query query = request.query();
  query.append(ACTOR_ID, actor_id);
  query.append(TARGET_ID, target_id);
  query.append(ATTACK_INDEX, index);
  query.append(EFFECT_KEY, request.effect_key);
  query.append(ENEMY_ACTION_INDEX, engine.state.battle.enemy_actions);
  if (execution) add_execution_keys_to_attack(query, request, *execution);
  return query;
}

double AttackResolver::evade_chance(const StatSheet& stats, const Query& query,
                                    const RuleAdjustments& defenses, const RuleAdjustments& attacks) {
  double chance = std::clamp(
      Numeric::normalized(stats.value_with(EVADE_CHANCE, query, TermRange::proposed(defenses, EVADE_CHANCE))),
      0.0, 1.0);
  for (const RuleAdjustment& proposal : attacks)
    if (proposal.kind == Kind::EXTRA_EVADE)
      chance = 1.0 - (1.0 - chance) * (1.0 - std::clamp(proposal.chance, 0.0, 1.0));
  // The cap (within 0 and 1) only ever lowers a chance, so a chance of 0 needs none read.
  if (chance == 0) return chance;
  const double cap = std::clamp(
      Numeric::normalized(stats.value_with(EVADE_CAP, query, TermRange::proposed(defenses, EVADE_CAP))), 0.0,
      1.0);
  return std::min(chance, cap);
}

void AttackResolver::commit(GameEngine& engine, const AttackRequest& request, const ResultRef& result,
                            Id actor_id, Id target_id, Query query, const EffectRef& cause,
                            const ExecutionRef& execution, bool attack_resolution) {
  auto pending = std::make_shared<PendingDamage>(engine, request, result, actor_id, target_id,
                                                 std::move(query), cause, execution);
  pending->attack_resolution = attack_resolution;
  PendingDamage::start(pending);
}

void AttackResolver::finalize(PendingDamage& pending) {
  GameEngine& engine = pending.engine;
  AttackResult& result = *pending.result;
  const AttackRequest& request = pending.request;
  ActorState& target = engine.state.actor(pending.target_id);
  std::vector<FactRef> loss_facts;
  if (result.hit && pending.amount > 0) {
    const double hp_before = std::max(0.0, target.hp);
    LifeChange change = LifeRules::lose_hp(engine, pending.target_id, pending.amount, pending.query, true);
    result.hp_loss = change.hp_loss;
    result.effective_hp_loss = std::min(hp_before, result.hp_loss);
    loss_facts = std::move(change.facts);
    if (!target.alive && pending.target_id == ENEMY && engine.state.battle.is_active())
      engine.state.battle.kill_critical = result.critical;
  }
  // Always present, so every reader of the facts can tell a killing blow.
  pending.query.set(KILLED, !target.alive && result.hp_loss > 0);
  result.prevented = std::max(0.0, result.after_defense - pending.amount);
  const bool merged = merged_commit(pending.query);
  if (merged) pending.execution->attack_group->allocate();
  const bool own_attack = pending.attack_resolution && request.is_attack;
  if (pending.execution && !own_attack)
    pending.execution->extra_damage =
        AttackRequest::clamp_amount(pending.execution->extra_damage + result.hp_loss);
  const double hp_after = target.hp;
  if (result.hp_loss > 0) engine.rebuild();

  // The record, then the query's other keys, then the closing figures, each replacing
  // a query key in place or appended in this order. The query's keys are distinct
  // and none of the closing ones is a record key, so nothing needs looking up.
  std::pair<Id, Value> closing[] = {
      {TARGET_HP_AFTER, result.hp_loss > 0 ? hp_after : engine.state.actor(pending.target_id).hp},
      {TARGET_HP_MAX, engine.state.actor(pending.target_id).stats.value(HP_MAX)},
      {IS_ATTACK, own_attack},
      {NORMAL_ATTACK, request.counts_as_normal_attack && pending.attack_resolution}};
  bool closed[std::size(closing)] = {};
  // Nothing writes the result from here on: the summaries of the execution
  // that recorded it can take the record the facts are made with.
  const bool keep = own_attack && pending.execution;
  const bool dealt = result.hp_loss > 0;
  if (dealt && engine.state.rival_simulation && pending.actor_id == PLAYER && pending.target_id == ENEMY)
    engine.state.battle.rival_last_damage_round = engine.state.battle.round_number;
  // The lifesteal is the query's last reader: its values move into the facts'
  // data below. A merged group steals per part in its follow-up.
  const EffectList stolen = merged ? EffectList()
                                   : lifesteal(engine, request, result, pending.actor_id, pending.target_id,
                                               pending.query, pending.cause, pending.execution);
  Dict data = record_head(result, pending.query.size() + std::size(closing), keep);
  for (size_t at = 0; at < pending.query.size(); ++at) {
    const Id key = pending.query.begin()[static_cast<ptrdiff_t>(at)].first;
    if (AttackResult::is_record_key(key)) continue;
    auto own =
        std::find_if(std::begin(closing), std::end(closing), [key](const auto& c) { return c.first == key; });
    if (own == std::end(closing)) {
      data.append(key, std::move(pending.query.value_at(at)));
    } else {
      closed[own - std::begin(closing)] = true;
      data.append(key, std::move(own->second));
    }
  }
  for (size_t i = 0; i < std::size(closing); ++i)
    if (!closed[i]) data.append(closing[i].first, std::move(closing[i].second));

  std::vector<FactRef> facts = std::move(pending.facts);
  // Blocked, resolved, one per critical, damage resolved and dealt, then the losses.
  facts.reserve(facts.size() + 4 + result.critical_probabilities.size() + loss_facts.size());
  // The data's keys are distinct, so only the fact's own keys can repeat them.
  for (const FactRef& fact : facts) {
    Dict& own = fact->data.edit();
    const size_t own_count = own.size();
    own.reserve(own_count + data.size());
    for (const Dict::Entry& entry : data) {
      const auto own_end = own.begin() + static_cast<ptrdiff_t>(own_count);
      if (std::none_of(own.begin(), own_end,
                       [&entry](const Dict::Entry& mine) { return mine.first == entry.first; }))
        own.append(entry.first, entry.second);
    }
  }
  // The attack's own facts share one body of data; a fact that is written takes its own copy.
  const auto body = std::make_shared<const Dict>(std::move(data));
  auto add = [&facts, &body](Id kind) { facts.push_back(std::make_shared<GameFact>(kind, body)); };
  if (result.blocked > 0) add(GameFact::DAMAGE_BLOCKED);
  if (own_attack) {
    add(GameFact::ATTACK_RESOLVED);
    if (result.evaded)
      facts.back()->attack_replay = AttackReplay::capture(request, result, pending.actor_id,
                                                          pending.target_id, pending.execution, merged);
    // The critical keys are in the data already only when the query brought them.
    auto put = [&pending](Dict& dict, Id key, Value value) {
      if (pending.query.contains(key))
        dict.set(key, std::move(value));
      else
        dict.append(key, std::move(value));
    };
    for (size_t i = 0; i < result.critical_probabilities.size(); ++i) {
      // A plain copy has no room left, and the two critical keys would regrow it.
      Dict critical;
      critical.reserve(body->size() + 2);
      for (const Dict::Entry& entry : *body) critical.append(entry.first, entry.second);
      put(critical, CRITICAL_INDEX, static_cast<int64_t>(i));
      put(critical, CRITICAL_PROBABILITY, result.critical_probabilities[i]);
      facts.push_back(std::make_shared<GameFact>(GameFact::CRITICAL_RESOLVED, std::move(critical)));
    }
  }
  add(GameFact::DAMAGE_RESOLVED);
  if (dealt) add(GameFact::DAMAGE_DEALT);
  facts.insert(facts.end(), loss_facts.begin(), loss_facts.end());

  if (!merged) engine.enqueue(stolen);
  engine.publish_all(facts, pending.cause, pending.execution);
}

// Settlement repeats, settled damage and lifesteal.

void AttackResolver::repeat_damage(GameEngine& engine, const AttackRequest& request, Id actor_id,
                                   Id target_id, const EffectRef& cause, const ExecutionRef& execution,
                                   double amount, int64_t remaining, const Query& properties) {
  if (!target_alive(engine, target_id) || !attacker_may_act(engine, actor_id, execution)) return;
  if (remaining > 1) {
    engine.push_task(
        [&engine, request, actor_id, target_id, cause, execution, amount, remaining, properties] {
          repeat_damage(engine, request, actor_id, target_id, cause, execution, amount, remaining - 1,
                        properties);
        });
  }
  Query query = properties;
  query.set("settlement_repeat", true);
  commit_settled(engine, request, actor_id, target_id, cause, execution, amount, query);
}

ResultRef AttackResolver::resolve_settled(GameEngine& engine, const AttackRequest& request, Id actor_id,
                                          Id target_id, const EffectRef& cause,
                                          const ExecutionRef& execution) {
  if (!target_alive(engine, target_id) || !attacker_may_act(engine, actor_id, execution)) return nullptr;
  Query query = attack_query(engine, request, actor_id, target_id, execution, 0);
  query.set("settled_damage", true);
  const RuleAdjustments proposals =
      engine.before(actor_id, Phase::SETTLED_DAMAGE, query, request.amount, execution);
  double amount = request.amount;
  for (const RuleAdjustment& proposal : proposals)
    if (proposal.kind == Kind::CONVERT_DAMAGE) query.set(DAMAGE_TYPE, proposal.details().damage_type);
  const std::vector<ValueModifier> terms = RuleAdjustment::terms_for(proposals, DAMAGE);
  if (!terms.empty()) {
    const StatSheet& stats = engine.state.actor(actor_id).stats;
    amount = AttackRequest::clamp_amount(
        StatCalculator::compute(amount, terms, stats.rules().profile(DAMAGE), false).result);
  }
  return commit_settled(engine, request, actor_id, target_id, cause, execution, amount, query);
}

ResultRef AttackResolver::commit_settled(GameEngine& engine, const AttackRequest& request, Id actor_id,
                                         Id target_id, const EffectRef& cause, const ExecutionRef& execution,
                                         double amount, const Query& properties) {
  auto result = std::make_shared<AttackResult>();
  result->hit = true;
  result->after_defense = amount;
  result->target_id = target_id;
  Query query = properties;
  if (query.get(ACTOR_ID).is_null()) query.set(ACTOR_ID, actor_id);
  if (query.get(TARGET_ID).is_null()) query.set(TARGET_ID, target_id);
  if (execution) add_execution_keys(query, request, *execution);
  result->damage_adjustments = engine.before(target_id, Phase::DAMAGE, query, amount);
  commit(engine, request, result, actor_id, target_id, std::move(query), cause, execution, false);
  return result;
}

EffectList AttackResolver::lifesteal(GameEngine& engine, const AttackRequest& request,
                                     const AttackResult& result, Id actor_id, Id /*target_id*/,
                                     const Query& query, const EffectRef& cause,
                                     const ExecutionRef& execution) {
  const Id type = query.get(DAMAGE_TYPE).is_string() ? query.get(DAMAGE_TYPE).as_id() : PHYSICAL;
  if (!(result.hp_loss > 0) || !(request.delivery == DIRECT || request.can_lifesteal) || type == TRUE_TYPE)
    return {};
  const ActorState* attacker = engine.state.find_actor(actor_id);
  if (!attacker || attacker->stats.value(HEALING_DISABLED) > 0) return {};
  const Id stat = type == PHYSICAL ? PHYSICAL_LIFESTEAL : MAGICAL_LIFESTEAL;
  const double share = std::max(0.0, Numeric::normalized(attacker->stats.value_with(
                                         stat, query, TermRange(result.local_modifiers, stat))));
  const double amount = AttackRequest::clamp_amount(Numeric::product(result.hp_loss, share));
  if (amount == 0) return {};
  Id resource("hp");
  for (const RuleAdjustment& proposal : engine.before(actor_id, Phase::LIFESTEAL, query, amount, execution))
    if (proposal.kind == Kind::REDIRECT_LIFESTEAL) resource = proposal.resource;
  ResourceRequest recovery(amount, resource, actor_id);
  recovery.by(actor_id);
  recovery.reason = Id("lifesteal");
  recovery.details = Dict{{"damage_type", type}, {"damage_target_id", result.target_id}};
  EffectList effects{RuleEffect::resource_change(recovery)};
  GameEngine::assign_origin(effects, cause ? cause->source_uid : std::string(), actor_id,
                            cause ? cause->ancestry : std::vector<std::string>{});
  return effects;
}

// Registration.

namespace {

// A loss dealt within the damage's own task was its last write of the run,
// and the rebuild after it the last one.
void rest_after_damage(GameEngine& engine, const EffectRef& effect, const ResultRef& result) {
  if (result && result->hp_loss > 0) engine.rest_after_change(*effect, true);
}

}  // namespace

void register_attack_rules(EngineRules& rules) {
  using EffectKind = RuleEffect::Kind;
  rules.dispatch.set(EffectKind::DAMAGE, [](GameEngine& engine, const EffectRef& effect) {
    WF_CHECK(effect->attack_request != nullptr, "DAMAGE without an attack request");
    rest_after_damage(engine, effect,
                      AttackResolver::resolve(engine, *effect->attack_request, effect->actor_id,
                                              effect->target_actor_id, effect, effect->execution));
  });
  rules.dispatch.set(EffectKind::SETTLED_DAMAGE, [](GameEngine& engine, const EffectRef& effect) {
    WF_CHECK(effect->attack_request != nullptr, "SETTLED_DAMAGE without an attack request");
    rest_after_damage(engine, effect,
                      AttackResolver::resolve_settled(engine, *effect->attack_request, effect->actor_id,
                                                      effect->target_actor_id, effect, effect->execution));
  });
  rules.dispatch.set(EffectKind::RETRY_ATTACK, [](GameEngine& engine, const EffectRef& effect) {
    WF_CHECK(effect->fact != nullptr && effect->fact->attack_replay != nullptr,
             "RETRY_ATTACK without an attack replay");
    effect->fact->attack_replay->execute(engine, effect);
  });
  rules.dispatch.set(EffectKind::CLEAR_SHIELDS, [](GameEngine& engine, const EffectRef& effect) {
    DamageProtection::clear(engine, effect->actor_id);
  });
  rules.dispatch.set(EffectKind::SCALE_SHIELDS, [](GameEngine& engine, const EffectRef& effect) {
    DamageProtection::scale(engine, effect->actor_id, effect->amount);
  });
  rules.dispatch.set(EffectKind::MODIFY_DAMAGE_DEBT, [](GameEngine& engine, const EffectRef& effect) {
    DamageDebt::scale_debts(engine.state, effect->target_actor_id, effect->amount);
  });
}

}  // namespace wf
