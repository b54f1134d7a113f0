// The dragons' and the wyvern's actions: the ancient dragon's charged
// devouring, a poisoning breath, a rending that cuts healing, the ancient
// scales and the cataclysm that burns more after every action.
#include <cmath>

#include "content/enemy_actions/enemy_actions.h"
#include "content/kit/action_row.h"
#include "content/kit/hook_helpers.h"
#include "model/contexts/action_context.h"

namespace wf::content::enemy_actions_dragons {

namespace {

using Category = ActionRow::Category;
using enum AttackRequest::DamageType;

constexpr TermRow ANCIENT_SCALES_TERMS[] = {flat(stat::ABSOLUTE_DAMAGE_REDUCTION, 0.8)};

constexpr ActionRow ROWS[] = {
    // enemy_action.consume_all: a charge of one enemy action that twelve landed
    // direct hits break; broken, the living dragon answers with the claw alone
    {.id = "enemy_action.consume_all",
     .category = Category::MAGIC,
     .cooldown = 4,
     .icon = "flame",
     .windup = {.ticks = 1,
                .hits = num(12),
                .interrupted = [](const ActionRow& s, const RuleContext& c) -> EffectList {
                  AttackRequest claw(AttackRequest::clamp_amount(s.steps[0].amount.evaluate(RuleInputs(c))),
                                     PHYSICAL);
                  return {RuleEffect::damage(claw, c.actor_id, c.opponent_id)};
                }},
     .steps = {attack(PHYSICAL, stat::ATK * 4.0).keyed("claw"),
               attack(MAGICAL, quantity::MP * 10.0)
                   .keyed("breath")
                   .adjusted([](const ActionRow&, const ActionContext&, AttackRequest& request) {
                     request.amount = std::fmax(0.0, request.amount);  // no breath from a debt of MP
                   }),
               attack(TRUE_DAMAGE, target(stat::HP_MAX) * 0.2).keyed("strike").sure_hit()}},
    // enemy_action.dragon_miasma: the poison is reckoned after the strike
    {.id = "enemy_action.dragon_miasma",
     .category = Category::MAGIC,
     .icon = "flame",
     .steps = {attack(MAGICAL, stat::ATK * 2.2)
                   .keyed("damage")
                   .on_hit("status.enemy.poison", Who::TARGET, "dragon_miasma",
                           {{"amount", stat::ATK * 0.6 + target(stat::HP_MAX) * 0.02}})}},
    // enemy_action.dragon_rend: each hit restarts the one wound
    {.id = "enemy_action.dragon_rend",
     .icon = "blades",
     .steps = {attack(PHYSICAL, stat::ATK * 1.1)
                   .keyed("damage")
                   .on_hit("status.boss.dragon_wound", Who::TARGET, "dragon_rend"),
               attack(PHYSICAL, stat::ATK * 1.1)
                   .keyed("damage")
                   .on_hit("status.boss.dragon_wound", Who::TARGET, "dragon_rend"),
               attack(PHYSICAL, stat::ATK * 1.1)
                   .keyed("damage")
                   .on_hit("status.boss.dragon_wound", Who::TARGET, "dragon_rend")}},
    // enemy_action.cataclysm: the k-th turn end burns k times a of the opponent's HP maximum
    {.id = "enemy_action.cataclysm",
     .category = Category::AUXILIARY,
     .icon = "flame",
     .counter = progress_counter("triggers"),
     .n = {.a = pct(3), .b = pct(3)},
     .facts = TURN_END_FACTS,
     .react = [](const ActionRow& s, const GameFact& fact, const RuleContext& c) -> EffectList {
       return enemy_actions_passives::growing_burn(s, fact, c, "cataclysm");
     }},
    // enemy_action.ancient_scales: the barriers come once, at the battle's start
    {.id = "enemy_action.ancient_scales",
     .category = Category::AUXILIARY,
     .icon = "shield",
     .terms = ANCIENT_SCALES_TERMS,
     .n = {.a = num(9)},
     .facts = {fact::BATTLE_STARTED},
     .references = {StatusId("status.common.hit_barrier")},
     .react = [](const ActionRow& s, const GameFact&, const RuleContext& c) -> EffectList {
       return {RuleEffect::status("status.common.hit_barrier", c.actor_id, "ancient_scales",
                                  {{"remaining", s.n.a.value()}})};
     }},
};

}  // namespace

void add(DefinitionTable& table) {
  add_rows<ROWS>(table);
}

}  // namespace wf::content::enemy_actions_dragons
