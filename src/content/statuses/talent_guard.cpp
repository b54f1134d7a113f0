// What the guard, blood and evasion talents leave: blocked damage and stolen
// overflow stored for the next attack, armour after defending, regeneration,
// compounding growth, wounds that harden, an evasion count that feeds the
// build, an attack turned back on its maker, true damage after a dodge, and
// penetration, evasion and spell damage after dodging or being hurt.
#include "content/kit/hook_helpers.h"
#include "content/kit/status_row.h"
#include "content/statuses/statuses.h"
#include "model/records/progress_accumulation.h"

namespace wf::content::statuses_talent_guard {

namespace {

using Consume = StatusRow::Consume;
using Stacking = StatusRow::Stacking;
constexpr StatusRow::Binding BOUND = StatusRow::Binding::WHILE_SOURCE_ACTIVE;
constexpr List<Category, 5> TEMPORARY = {category::POSITIVE, category::TEMPORARY_BUFF};

// The stored "bonus" joins the base damage of the execution's first attack.
void first_attack_bonus(const StatusRow&, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
  if (first_attack(c)) out.push_back(term_for(c, flat(stat::DAMAGE, param("bonus"))));
}

constexpr StatusRow ROWS[] = {
    // status.talent.counter_block_charge
    {.id = "status.talent.counter_block_charge",
     .clock = clock::RUN,
     .stacking = Stacking::ACCUMULATE,
     .binding = BOUND,
     .consume = Consume::EXECUTION,
     .ends_with_battle = false,
     .scope = {scope::ATTACK_ACTIONS},
     .accumulated_keys = {"bonus"},
     .params = {"bonus"},
     .phases = {phase::ATTACK},
     .before = first_attack_bonus},
    // status.talent.lion_armor
    {.id = "status.talent.lion_armor",
     .clock = clock::ENEMY_ACTION,
     .binding = BOUND,
     .params = {"armor"},
     .terms = {flat(stat::ARMOR, param("armor"))}},
    // status.talent.raphael_regeneration
    {.id = "status.talent.raphael_regeneration",
     .clock = clock::SPIN,
     .duration = 2,
     .binding = BOUND,
     .n = {.a = stat::HP_MAX * 0.1},
     .tick = [](const StatusRow& s, const RuleContext& c) -> EffectList {
       return {recover(c, resource::HP, s.n.a(c))};
     }},
    // status.talent.titan_growth: stays to the battle's end without its talent
    {.id = "status.talent.titan_growth",
     .categories = TEMPORARY,
     .stacking = Stacking::ACCUMULATE,
     .accumulated_keys = {"strength", "agility", "intelligence"},
     .params = {"strength", "agility", "intelligence"},
     .terms = {flat(stat::STRENGTH, param("strength")), flat(stat::AGILITY, param("agility")),
               flat(stat::INTELLIGENCE, param("intelligence"))}},
    // status.talent.wounded_beast_atk
    {.id = "status.talent.wounded_beast_atk",
     .stacking = Stacking::ACCUMULATE,
     .binding = BOUND,
     .accumulated_keys = {"increase"},
     .params = {percent_param("increase")},
     .terms = {increase(stat::ATK, param("increase"), pool::ATTRIBUTE)}},
    // status.talent.wounded_beast_hp
    {.id = "status.talent.wounded_beast_hp",
     .stacking = Stacking::ACCUMULATE,
     .binding = BOUND,
     .accumulated_keys = {"hp"},
     .params = {"hp"},
     .terms = {flat(stat::HP_MAX, param("hp"))}},
    // status.talent.overflow_blood_charge: the first physical attack spends it,
    // and only a first attack of the action gets the bonus
    {.id = "status.talent.overflow_blood_charge",
     .clock = clock::RUN,
     .stacking = Stacking::ACCUMULATE,
     .binding = BOUND,
     .consume = Consume::FIRST_ATTACK,
     .ends_with_battle = false,
     .scope = {scope::ATTACK_ACTIONS, scope::PHYSICAL},
     .accumulated_keys = {"bonus"},
     .params = {"bonus"},
     .phases = {phase::ATTACK},
     .before = first_attack_bonus},
    // status.talent.boundary_count
    {.id = "status.talent.boundary_count",
     .categories = TEMPORARY,
     .stacking = Stacking::ACCUMULATE,
     .binding = BOUND,
     .accumulated_keys = {"count"},
     .params = {"count"},
     .tags = [](const StatusRow&, const ContentContext& c) -> std::vector<TagContribution> {
       const int64_t count = count_of(progress_real(c, "count"), 0, ProgressAccumulation::MAX_COUNT);
       return {TagContribution(tag::EVASION.id(), count)};
     }},
    // status.talent.boundary_target: the next direct attack on the owner strikes its maker
    {.id = "status.talent.boundary_target",
     .categories = TEMPORARY,
     .binding = BOUND,
     .consume = Consume::NEXT_DIRECT_ATTEMPT,
     .scope = {scope::DIRECT, scope::ATTACKS},
     .phases = {phase::ATTACK_TARGET},
     .before =
         [](const StatusRow&, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
           const FactSubject attack = c.subject();
           if (attack.is_to(c.actor_id) && !attack.is_from(c.actor_id))
             out.push_back(RuleAdjustment::redirect_attack(attack.actor_id()));
         }},
    // status.talent.boundary_true
    {.id = "status.talent.boundary_true",
     .categories = TEMPORARY,
     .binding = BOUND,
     .consume = Consume::EXECUTION,
     .scope = {scope::ATTACK_ACTIONS},
     .phases = {phase::DAMAGE_TYPE},
     .before =
         [](const StatusRow&, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
           static const Id TRUE_DAMAGE("true");
           if (c.subject().is_from(c.actor_id)) out.push_back(RuleAdjustment::convert_damage(TRUE_DAMAGE));
         }},
    // status.talent.evasion_penetration
    {.id = "status.talent.evasion_penetration",
     .clock = clock::RUN,
     .binding = BOUND,
     .consume = Consume::EXECUTION,
     .ends_with_battle = false,
     .scope = {scope::ATTACK_ACTIONS},
     .n = {.a = num(10) + tag::EVASION * 1.0},
     .phases = {phase::ATTACK},
     .before =
         [](const StatusRow& s, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
           out.push_back(term_for(c, flat(stat::PHYSICAL_PENETRATION_FLAT, s.n.a)));
         }},
    // status.talent.replacement_doll: the next attack on the owner spends it, evaded or not
    {.id = "status.talent.replacement_doll",
     .clock = clock::RUN,
     .binding = BOUND,
     .consume = Consume::NEXT_DIRECT_ATTEMPT,
     .ends_with_battle = false,
     .n = {.a = pct(5) + tag::EVASION * 0.02},
     .phases = {phase::ATTACK},
     .before =
         [](const StatusRow& s, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
           if (aimed_at_owner(c)) out.push_back(term_for(c, flat(stat::EVADE_CHANCE, s.n.a)));
         }},
    // status.talent.void_spell: the first attack of the next spell, if it is a direct magical one
    {.id = "status.talent.void_spell",
     .clock = clock::RUN,
     .binding = BOUND,
     .consume = Consume::EXECUTION,
     .ends_with_battle = false,
     .scope = {scope::MAGIC_ACTIONS},
     .n = {.a = pct(20) + tag::EVASION * 0.05 + tag::MAGIC * 0.05},
     .phases = {phase::DAMAGE},
     .before =
         [](const StatusRow& s, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
           static const Id MAGICAL("magical");
           const FactSubject attack = c.subject();
           if (first_attack(c) && attack.is_direct() && attack.damage_type() == MAGICAL)
             out.push_back(term_for(c, increase(stat::DAMAGE, s.n.a, pool::DAMAGE_DELIVERY)));
         }},
};

}  // namespace

void add(DefinitionTable& table) {
  add_rows<ROWS>(table);
}

}  // namespace wf::content::statuses_talent_guard
