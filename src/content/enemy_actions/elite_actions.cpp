// The actions of single elites and bosses met on the road and in the
// courtyard: the stalker's hunt of a drained mage, the vampire's answer to
// every fourth blow, the faceless veil that drops after every fourth action,
// the knight's oath and flurry, the ogre's execution, the giants' spores and
// bastion, the lich's edict and feasts.
#include <cmath>

#include "content/enemy_actions/enemy_actions.h"
#include "content/kit/action_row.h"
#include "content/kit/hook_helpers.h"
#include "model/contexts/action_context.h"

namespace wf::content::enemy_actions_elite {

namespace {

using Category = ActionRow::Category;
using enum AttackRequest::DamageType;

constexpr Name VULNERABLE = "vulnerable";

constexpr TermRow LICH_RITUAL_GROWS[] = {
    increase(stat::DAMAGE, 1.5, pool::DAMAGE_TYPE).keyed("lich_ritual").when(scope::MAGICAL)};

constexpr ActionRow ROWS[] = {
    // enemy_action.mage_hunt: the hits are counted from the MP the target had
    // when the hunt began, the drain from what the hits left
    {.id = "enemy_action.mage_hunt",
     .category = Category::MAGIC,
     .icon = "staff",
     .steps = {attack(MAGICAL, stat::ATK * 2.0)
                   .keyed("value")
                   .never_evaded()
                   .repeated([](const ActionRow& s, const ActionContext& c) -> int64_t {
                     const double low = Numeric::product(s.n.a.value(), c.target_stats.get("mp_max", 0.0));
                     return c.target_mp < low ? count_of(s.n.c.value(), 1, MOST_STEP_REPEATS) : 1;
                   }),
               effects_step([](const ActionRow& s, const ActionContext& c) {
                 ResourceRequest drain(Numeric::product(s.n.b.value(), std::fmax(0.0, c.target_current_mp)),
                                       "mp", c.target_id);
                 drain.operation = ResourceRequest::Operation::LOSE;
                 drain.reason = Id("mage_hunt");
                 return EffectList{RuleEffect::resource_change(drain)};
               })},
     .n = {.a = pct(20), .b = pct(30), .c = num(3)}},
    // enemy_action.blood_reprisal: shields that take a blow whole leave nothing to count
    {.id = "enemy_action.blood_reprisal",
     .category = Category::AUXILIARY,
     .icon = "sword",
     .counter = progress_counter("hits", &Numbers::b),
     .n = {.a = stat::ATK * 1.2, .b = num(4)},
     .facts = {fact::DAMAGE_DEALT},
     .react = [](const ActionRow& s, const GameFact& fact, const RuleContext& c) -> EffectList {
       if (!fact.subject.is_to(c.actor_id) || !fact.subject.is_direct() || !owner_alive(c)) return {};
       ProgressAccumulation counted = c.accumulate_progress(Id("hits"), 1.0, s.n.b.value());
       EffectList effects = std::move(counted.effects);
       for (int64_t i = 0; i < counted.count(); ++i) {
         AttackRequest reprisal(AttackRequest::clamp_amount(s.n.a(c)), PHYSICAL);
         reprisal.as_additional(Id("blood_reprisal"));
         reprisal.can_lifesteal = true;
         effects.push_back(RuleEffect::damage(reprisal, c.actor_id, fact.subject.actor_id()));
       }
       return effects;
     }},
    // enemy_action.divine_veil: down from the end of every b-th action to the end of the next
    {.id = "enemy_action.divine_veil",
     .category = Category::AUXILIARY,
     .icon = "shield",
     .counter = progress_counter("actions", &Numbers::b),
     .n = {.a = pct(80), .b = num(4), .c = pct(10)},
     .facts = ACTION_END_FACTS,
     .react = [](const ActionRow& s, const GameFact& fact, const RuleContext& c) -> EffectList {
       if (!fact.is_turn_end() || !action_end_of_owner(fact, c)) return {};
       ProgressAccumulation counted = c.accumulate_progress(Id("actions"), 1.0, s.n.b.value());
       EffectList effects = std::move(counted.effects);
       effects.push_back(RuleEffect::progress(c.source_uid, VULNERABLE.id(), counted.count() > 0));
       return effects;
     },
     .modifiers = [](const ActionRow& s, const ModifierContext& c) -> std::vector<ValueModifier> {
       if (progress_flag(c, VULNERABLE)) return {};
       return {ValueModifier::flat(stat::ABSOLUTE_DAMAGE_REDUCTION.id(), s.n.a.value()),
               ValueModifier::flat(stat::DAMAGE_CAP_RATIO.id(), s.n.c.value())};
     }},
    // enemy_action.duel_oath
    {.id = "enemy_action.duel_oath",
     .category = Category::TRICK,
     .icon = "blades",
     .steps = {apply("status.enemy.duel_oath", Who::SELF, "duel_oath")}},
    // enemy_action.dueling_flurry: a target dead after a strike ends the flurry there
    {.id = "enemy_action.dueling_flurry",
     .icon = "blades",
     .steps = {attack(PHYSICAL, stat::ATK * 1.0).keyed("hit"), attack(PHYSICAL, stat::ATK * 1.0).keyed("hit"),
               attack(PHYSICAL, stat::ATK * 1.0).keyed("hit")}},
    // enemy_action.frost_execution: a relief its caster holds cuts it
    {.id = "enemy_action.frost_execution",
     .icon = "blades",
     .steps = {attack(PHYSICAL, stat::ATK * 5.0).keyed("hit")}},
    // enemy_action.spore_harvest: the poisons settle whether the attack hit or not
    {.id = "enemy_action.spore_harvest",
     .category = Category::MAGIC,
     .cooldown = 2,
     .icon = "staff",
     .steps = {attack(MAGICAL, stat::ATK * 3.0).keyed("hit"),
               effects_step([](const ActionRow&, const ActionContext& c) {
                 return EffectList{RuleEffect::exhaust_periodic(c.actor_id, c.target_id, "poison", false)};
               })}},
    // enemy_action.nest_bastion
    {.id = "enemy_action.nest_bastion",
     .category = Category::DEFENSE,
     .cooldown = 2,
     .icon = "shield",
     .steps = {apply("status.enemy.nest_bastion", Who::SELF, "nest_bastion",
                     {{"shield", stat::HP_MAX * 0.3}})}},
    // enemy_action.death_edict: the amount is fixed when it is cast; a target
    // living on at no HP is condemned to nothing
    {.id = "enemy_action.death_edict",
     .category = Category::MAGIC,
     .cooldown = 4,
     .icon = "staff",
     .steps = {effects_step([](const ActionRow& s, const ActionContext& c) {
       const double amount = Numeric::product(std::fmax(0.0, c.target_current_hp), s.n.a.value());
       return EffectList{RuleEffect::status("status.enemy.death_edict", c.target_id, "death_edict",
                                            {{"amount", amount}, {"remaining", s.n.b.value()}})};
     })},
     .n = {.a = pct(80), .b = num(2)},
     .references = {StatusId("status.enemy.death_edict")}},
    // enemy_action.lich_ritual: the mana, the life, then the feast's growth
    {.id = "enemy_action.lich_ritual",
     .category = Category::AUXILIARY,
     .icon = "staff",
     .counter = growth_counter(stat::DAMAGE),
     .grows = LICH_RITUAL_GROWS,
     .n = {.a = stat::MP_MAX * 0.25, .b = stat::HP_MAX * 0.05},
     .facts = TURN_END_FACTS,
     .react = [](const ActionRow& s, const GameFact& fact, const RuleContext& c) -> EffectList {
       if (!turn_end_of_owner(fact, c)) return {};
       EffectList effects = {recover(c, resource::MP, s.n.a(c)), recover(c, resource::HP, s.n.b(c))};
       for (EffectRef& grown : accumulate_terms(c, s.grows)) effects.push_back(std::move(grown));
       return effects;
     }},
};

}  // namespace

void add(DefinitionTable& table) {
  add_rows<ROWS>(table);
}

}  // namespace wf::content::enemy_actions_elite
