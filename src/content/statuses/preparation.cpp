// Preparations: a bonus that one action leaves for a later execution of its
// owner. Each waits with one charge, is reserved by the next execution its
// scope meets and acts only inside it; the status rules spend it. The
// prepared-action family reads whichever bonuses its applier passed.
#include "content/kit/hook_helpers.h"
#include "content/kit/status_row.h"
#include "content/statuses/statuses.h"

namespace wf::content::statuses_preparation {

namespace {

using Consume = StatusRow::Consume;
using Stacking = StatusRow::Stacking;

// What a preparation holds: switches and amounts, read on every question.
constexpr Name FREE_MP = "free_mp";
constexpr Name RESET_CD = "reset_cd";
constexpr Name HIT = "hit";
constexpr Name CRIT = "crit";
constexpr Name MP_COST = "mp_cost";
constexpr Name COOLDOWN = "cooldown";
constexpr Name DAMAGE = "damage";
constexpr Name CRIT_MULTIPLIER = "crit_multiplier";
constexpr Name DAMAGE_INCREASE = "damage_increase";

bool prepared_has(const Dict& progress, const Name& key) {
  const Value* value = progress.find(key.id());
  return value != nullptr && value->is_number();
}
bool prepared_has(const AdjustmentContext& c, const Name& key) {
  return prepared_has(c.progress(), key);
}

bool attack_or_magic(Id category) {
  return category == Id("attack") || category == Id("magic");
}

constexpr TermRow PREPARED_MP = increase(stat::MP_COST, param("mp_cost"), pool::COST);
constexpr TermRow PREPARED_RESET = multiply(stat::ACTION_COOLDOWN, 0.0).keyed("prepared_reset");
constexpr TermRow PREPARED_COOLDOWN = flat(stat::ACTION_COOLDOWN, param("cooldown"));
constexpr TermRow PREPARED_DAMAGE = flat(stat::DAMAGE, param("damage"));
constexpr TermRow PREPARED_CRIT_MULTIPLIER = flat(stat::CRIT_MULTIPLIER, param("crit_multiplier"));
constexpr TermRow PREPARED_INCREASE = increase(stat::DAMAGE, param("damage_increase"), pool::DAMAGE_DELIVERY);

// The prepared-action family: each bonus its applier passed, in its phase.
// A status spent by the first hit offers its first-attack bonuses to every
// attack until one hits.
void prepared_bonus(const StatusRow& s, Phase phase, const AdjustmentContext& c, RuleAdjustments& out) {
  switch (phase) {
    case Phase::COST:
      if (!prices(c, resource::MP)) return;
      if (progress_flag(c, FREE_MP)) out.push_back(RuleAdjustment::free_resource(names::MP));
      if (prepared_has(c, MP_COST)) out.push_back(term_for(c, PREPARED_MP));
      return;
    case Phase::COOLDOWN:
      if (progress_flag(c, RESET_CD)) out.push_back(term_for(c, PREPARED_RESET));
      if (prepared_has(c, COOLDOWN)) out.push_back(term_for(c, PREPARED_COOLDOWN));
      return;
    case Phase::ATTACK:
      if (progress_flag(c, HIT)) out.push_back(RuleAdjustment::guarantee(false));
      if (!first_attack(c) && s.consume != Consume::FIRST_HIT) return;
      if (progress_flag(c, CRIT)) out.push_back(RuleAdjustment::guarantee(true));
      if (prepared_has(c, DAMAGE)) out.push_back(term_for(c, PREPARED_DAMAGE));
      if (prepared_has(c, CRIT_MULTIPLIER)) out.push_back(term_for(c, PREPARED_CRIT_MULTIPLIER));
      return;
    case Phase::DAMAGE:
      if (prepared_has(c, DAMAGE_INCREASE)) out.push_back(term_for(c, PREPARED_INCREASE));
      return;
    default:
      return;
  }
}

// Whether prepared_bonus() may answer in the phase: a bonus of the phase was passed.
bool prepared_asks(const StatusRow&, Phase phase, const AdjustmentQuestion& q) {
  const Dict& held = q.progress;
  switch (phase) {
    case Phase::COST:
      return progress_flag(held, FREE_MP) || prepared_has(held, MP_COST);
    case Phase::COOLDOWN:
      return progress_flag(held, RESET_CD) || prepared_has(held, COOLDOWN);
    case Phase::ATTACK:
      return progress_flag(held, HIT) || progress_flag(held, CRIT) || prepared_has(held, DAMAGE) ||
             prepared_has(held, CRIT_MULTIPLIER);
    case Phase::DAMAGE:
      return prepared_has(held, DAMAGE_INCREASE);
    default:
      return false;
  }
}

constexpr StatusRow prepared(StatusId id, Consume consume, ScopeEntry category) {
  return {.id = id,
          .consume = consume,
          .scope = {category},
          .phases = {phase::COST, phase::COOLDOWN, phase::ATTACK, phase::DAMAGE},
          .before = prepared_bonus,
          .asks = prepared_asks,
          // Its bonuses are its progress, asked of the question alone.
          .before_reads_question = true};
}

// The next action of one category: a cheaper price and a shorter cooldown.
void next_action_bonus(const StatusRow&, Phase phase, const AdjustmentContext& c, RuleAdjustments& out) {
  if (phase == Phase::COST && prices(c, resource::MP) && prepared_has(c, MP_COST))
    out.push_back(term_for(c, PREPARED_MP.keyed("prepared_cost")));
  if (phase == Phase::COOLDOWN) out.push_back(term_for(c, PREPARED_COOLDOWN.keyed("prepared_cooldown")));
}

// Flat damage on the first attack of the execution.
void first_attack_damage(const StatusRow&, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
  if (first_attack(c)) out.push_back(term_for(c, PREPARED_DAMAGE));
}

constexpr StatusRow ROWS[] = {
    // status.action.prep_attack
    prepared("status.action.prep_attack", Consume::EXECUTION, scope::ATTACK_ACTIONS),
    // status.action.prep_magic
    prepared("status.action.prep_magic", Consume::EXECUTION, scope::MAGIC_ACTIONS),
    // status.action.prep_attack_hit
    prepared("status.action.prep_attack_hit", Consume::FIRST_HIT, scope::ATTACK_ACTIONS),
    // status.action.prep_any: reserved by any execution, it acts only in attack
    // and magic ones; the MP comes back when their first attack criticals.
    {.id = "status.action.prep_any",
     .consume = Consume::EXECUTION,
     .n = {.a = pct(5)},
     .facts = {fact::ATTACK_RESOLVED},
     .phases = {phase::COST, phase::COOLDOWN, phase::ATTACK, phase::DAMAGE},
     .before =
         [](const StatusRow& s, Phase phase, const AdjustmentContext& c, RuleAdjustments& out) {
           if (attack_or_magic(c.subject().category())) prepared_bonus(s, phase, c, out);
         },
     .asks =
         [](const StatusRow& s, Phase phase, const AdjustmentQuestion& q) {
           return attack_or_magic(q.subject().category()) && prepared_asks(s, phase, q);
         },
     .before_reads_question = true,
     .react = [](const StatusRow& s, const GameFact& fact, const RuleContext& c) -> EffectList {
       const Value* mana = c.progress().find(Id("mana_on_crit"));
       if (mana == nullptr || !mana->is_bool() || !mana->as_bool()) return {};
       if (!fact.subject.is_from(c.actor_id) || fact.subject.attack_index() != 0) return {};
       if (fact.attack().critical_count() == 0 || !attack_or_magic(fact.subject.category())) return {};
       return {recover(c, resource::MP, Numeric::product(fact.attack().hp_loss(), s.n.a.value()))};
     }},
    // status.action.next_attack
    {.id = "status.action.next_attack",
     .consume = Consume::EXECUTION,
     .scope = {scope::ATTACK_ACTIONS},
     .params = {percent_param("mp_cost"), "cooldown"},
     .phases = {phase::COST, phase::COOLDOWN},
     .before = next_action_bonus,
     .before_reads_question = true},
    // status.action.next_defense
    {.id = "status.action.next_defense",
     .consume = Consume::EXECUTION,
     .scope = {scope::DEFENSE_ACTIONS},
     .params = {"cooldown"},
     .phases = {phase::COST, phase::COOLDOWN},
     .before = next_action_bonus,
     .before_reads_question = true},
    // status.action.next_magic
    {.id = "status.action.next_magic",
     .consume = Consume::EXECUTION,
     .scope = {scope::MAGIC_ACTIONS},
     .params = {percent_param("mp_cost"), "damage"},
     .phases = {phase::COST, phase::ATTACK},
     .before =
         [](const StatusRow&, Phase phase, const AdjustmentContext& c, RuleAdjustments& out) {
           if (phase == Phase::COST && prices(c, resource::MP))
             out.push_back(term_for(c, PREPARED_MP.keyed("ether_cost")));
           if (phase == Phase::ATTACK && first_attack(c))
             out.push_back(term_for(c, PREPARED_DAMAGE.keyed("ether_damage")));
         },
     .before_reads_question = true},
    // status.action.next_normal: the first normal-attack request spends it, hit or miss
    {.id = "status.action.next_normal",
     .consume = Consume::FIRST_ATTACK,
     .scope = {scope::NORMAL_ATTACK},
     .params = {"damage"},
     .phases = {phase::ATTACK},
     .before =
         [](const StatusRow&, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
           out.push_back(term_for(c, PREPARED_DAMAGE.keyed("prepared_damage")));
         },
     .before_reads_question = true},
    // status.action.rt002
    {.id = "status.action.rt002",
     .consume = Consume::EXECUTION,
     .scope = {{"action_id", "RT002"}},
     .n = {.a = num(1)},
     .phases = {phase::EXECUTION},
     .before =
         [](const StatusRow& s, Phase, const AdjustmentContext&, RuleAdjustments& out) {
           out.push_back(RuleAdjustment::repeat_attack(count_of(s.n.a.value(), 0, 1000)));
         }},
    // status.action.rt015
    {.id = "status.action.rt015",
     .consume = Consume::EXECUTION,
     .scope = {{"action_id", "RT015"}},
     .phases = {phase::ATTACK},
     .before = [](const StatusRow&, Phase, const AdjustmentContext&,
                  RuleAdjustments& out) { out.push_back(RuleAdjustment::guarantee(true)); }},
    // status.action.rt026: the defense that spends it brings a sure spin, even doing nothing else
    {.id = "status.action.rt026",
     .consume = Consume::EXECUTION,
     .scope = {scope::DEFENSE_ACTIONS},
     .n = {.a = num(1)},
     .facts = {fact::ACTION_USED},
     .react = [](const StatusRow& s, const GameFact&, const RuleContext&) -> EffectList {
       return {RuleEffect::guarantee_spins(count_of(s.n.a.value(), 0, 1000))};
     }},
    // status.action.cb033: the next defense is free and guards by what the last hit took
    {.id = "status.action.cb033",
     .consume = Consume::EXECUTION,
     .scope = {scope::DEFENSE_ACTIONS},
     .params = {"block"},
     .facts = {fact::ACTION_USED},
     .phases = {phase::COST},
     .references = {StatusId("status.action.guard")},
     .before = [](const StatusRow&, Phase, const AdjustmentContext&,
                  RuleAdjustments& out) { out.push_back(RuleAdjustment::free_resource(names::MP)); },
     .react = [](const StatusRow&, const GameFact& fact, const RuleContext& c) -> EffectList {
       if (!fact.subject.is_from(c.actor_id)) return {};
       const double block = progress_real(c, "block");
       return {RuleEffect::status(StatusId("status.action.guard"), c.actor_id, Id("unyielding_block"),
                                  Dict{{"physical_block_flat", block}, {"magical_block_flat", block}})};
     }},
    // status.action.cb043
    {.id = "status.action.cb043",
     .consume = Consume::EXECUTION,
     .scope = {scope::ATTACK_ACTIONS},
     .params = {"damage"},
     .phases = {phase::ATTACK},
     .before = first_attack_damage},
    // status.action.magic_damage_stack: what is stored adds up until a magic action spends it
    {.id = "status.action.magic_damage_stack",
     .stacking = Stacking::ACCUMULATE,
     .consume = Consume::EXECUTION,
     .scope = {scope::MAGIC_ACTIONS},
     .accumulated_keys = {"damage"},
     .params = {"damage"},
     .phases = {phase::ATTACK},
     .before = first_attack_damage},
    // status.action.returning_strike: the repeat runs free and does not find the spent status
    {.id = "status.action.returning_strike",
     .categories = {category::TEMPORARY_BUFF},
     .consume = Consume::EXECUTION,
     .scope = {scope::ATTACK_ACTIONS},
     .facts = {fact::ACTION_FINISHED},
     .react = [](const StatusRow&, const GameFact& fact, const RuleContext& c) -> EffectList {
       if (!fact.subject.is_from(c.actor_id) || fact.subject.category() != Id("attack")) return {};
       return {RuleEffect::execute_triggered_free(fact.subject.action_id(), c.actor_id, c.opponent_id,
                                                  fact.action().inverted())};
     }},
    // status.action.spell_study: a miss spends nothing; the next magic action tries again
    {.id = "status.action.spell_study",
     .categories = {category::TEMPORARY_BUFF},
     .consume = Consume::FIRST_HIT,
     .scope = {scope::MAGIC_ACTIONS, scope::DIRECT, scope::FIRST_ATTACK},
     .n = {.a = pct(300)},
     .phases = {phase::ATTACK},
     .before =
         [](const StatusRow& s, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
           out.push_back(
               term_for(c, multiply(stat::DAMAGE, s.n.a).keyed("spell_study").when(scope::FIRST_ATTACK)));
         }},
};

}  // namespace

void add(DefinitionTable& table) {
  add_rows<ROWS>(table);
}

}  // namespace wf::content::statuses_preparation
