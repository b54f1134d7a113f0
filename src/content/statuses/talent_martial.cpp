// What the martial and critical talents leave: a spin of sure criticals, a
// rage both fighters share, the seven strikes after a seventh normal attack,
// a sure first critical after a dodge or a drink, and block that grows with
// every critical of an attack action.
#include "content/kit/hook_helpers.h"
#include "content/kit/status_row.h"
#include "content/statuses/statuses.h"

namespace wf::content::statuses_talent_martial {

namespace {

using Consume = StatusRow::Consume;
constexpr StatusRow::Binding BOUND = StatusRow::Binding::WHILE_SOURCE_ACTIVE;

void first_attack_critical(const StatusRow&, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
  if (first_attack(c)) out.push_back(RuleAdjustment::guarantee(true));
}

constexpr StatusRow ROWS[] = {
    // status.talent.one_spin_crit
    {.id = "status.talent.one_spin_crit",
     .clock = clock::SPIN,
     .binding = BOUND,
     .terms = {flat(stat::CRIT_CHANCE, 1.0)}},
    // status.talent.rage_dealt: on both fighters, each its own
    {.id = "status.talent.rage_dealt",
     .clock = clock::SPIN,
     .duration = 2,
     .binding = BOUND,
     .terms = {increase(stat::DAMAGE, 0.05, pool::DAMAGE_TYPE).when(scope::PHYSICAL),
               increase(stat::DAMAGE, 0.05, pool::DAMAGE_TYPE).when(scope::MAGICAL)}},
    // status.talent.rage_taken: on both fighters, each its own
    {.id = "status.talent.rage_taken",
     .clock = clock::SPIN,
     .duration = 2,
     .binding = BOUND,
     .terms = {flat(stat::PHYSICAL_BLOCK_RATIO, -0.02).shown_as("block_ratio"),
               flat(stat::MAGICAL_BLOCK_RATIO, -0.02).shown_as("block_ratio"),
               increase(stat::DAMAGE, -0.04, pool::FINAL_DAMAGE), flat(stat::ARMOR, -1)}},
    // status.talent.seventh_sword
    {.id = "status.talent.seventh_sword",
     .clock = clock::RUN,
     .binding = BOUND,
     .consume = Consume::EXECUTION,
     .ends_with_battle = false,
     .scope = {scope::NORMAL_ATTACK_EFFECTS},
     .n = {.a = stat::ATK * 7.77, .b = num(7)},
     .facts = {fact::ATTACK_RESOLVED},
     // After the first attack, hit or miss; the strikes are attacks of the same
     // execution, so their own facts are never the first attack's.
     .react = [](const StatusRow& s, const GameFact& fact, const RuleContext& c) -> EffectList {
       if (!fact.subject.is_from(c.actor_id) || !fact.has_normal_attack_effects() ||
           fact.subject.attack_index() != 0)
         return {};
       AttackRequest strike(s.n.a(c), DamageType::PHYSICAL);
       strike.as_additional("seventh_sword");
       strike.counts_as_normal_attack = true;
       strike.is_attack = true;
       EffectList strikes;
       for (int64_t i = 0; i < count_of(s.n.b.value(), 0, 100); ++i)
         strikes.push_back(RuleEffect::damage(strike, c.actor_id, fact.subject.target_id()));
       return strikes;
     }},
    // status.talent.after_dodge_critical
    {.id = "status.talent.after_dodge_critical",
     .clock = clock::RUN,
     .binding = BOUND,
     .consume = Consume::EXECUTION,
     .ends_with_battle = false,
     .scope = {scope::ATTACK_ACTIONS},
     .phases = {phase::ATTACK},
     .before = first_attack_critical},
    // status.talent.ironheart_block
    {.id = "status.talent.ironheart_block",
     .stacking = StatusRow::Stacking::ACCUMULATE,
     .binding = BOUND,
     .accumulated_keys = {"block"},
     .params = {"block"},
     .terms = {flat(stat::PHYSICAL_BLOCK_FLAT, param("block"))}},
    // status.talent.test_potion_critical: any next action spends it, only an
    // attack or a spell gets the critical
    {.id = "status.talent.test_potion_critical",
     .clock = clock::RUN,
     .binding = BOUND,
     .consume = Consume::EXECUTION,
     .ends_with_battle = false,
     .phases = {phase::ATTACK},
     .before = first_attack_critical,
     .applies =
         [](const StatusRow&, const Query& query) {
           static const Id CATEGORY("action_category"), ATTACK("attack"), MAGIC("magic");
           const Value& category = query.get(CATEGORY);
           return category.is_string() && (category.as_id() == ATTACK || category.as_id() == MAGIC);
         }},
};

}  // namespace

void add(DefinitionTable& table) {
  add_rows<ROWS>(table);
}

}  // namespace wf::content::statuses_talent_martial
