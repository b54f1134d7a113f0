// Actions that reach the player outside the series and the talents: the
// gambler's wheel of life and death, the soul's impact, the mana shield of a
// scroll and three strikes learned on the roadside.
#include <algorithm>

#include "content/actions/actions.h"
#include "content/kit/action_row.h"
#include "content/kit/hook_helpers.h"
#include "model/contexts/action_context.h"

namespace wf::content::actions_character {

namespace {

using Category = ActionRow::Category;
using Quality = ActionRow::Quality;
using enum AttackRequest::DamageType;

// Both sides of the wheel read "survives"; the subjects say whose survival.
constexpr const char* SURVIVES = "生还";

ActionStepPtr execute(bool target) {
  return ActionStep::effects([target](const ActionContext& c) {
    return EffectList{RuleEffect::execute_life(target ? c.target_id : c.actor_id)};
  });
}

ActionSteps life_or_death(const ActionRow& s, const ActionContext& c) {
  const ActionRow* row = &s;
  ActionStepPtr wheel = ActionStep::chance(
      Id("life_or_death"),
      [row](const ActionContext& context) { return std::clamp(row->n.a(context) / 100.0, 0.0, 1.0); },
      {execute(true)}, {execute(false)}, {SURVIVES, SURVIVES});
  return {wheel->label_for(c.actor_id, c.target_id)};
}

// The roadside strikes: the row's one attack, {a} times in all.
ActionSteps strike_again(const ActionRow& s, const ActionContext&) {
  return repeat_step(s, 0, s.n.a);
}

constexpr ActionRow ROWS[] = {
    // action.life_or_death: one of the two dies, the odds by level
    {.id = "action.life_or_death",
     .category = Category::TRICK,
     .icon = "dice",
     .n = {.a = quantity::LEVEL_SHARE * 100.0},
     .build = life_or_death},
    // action.soul_impact: true damage of the soul's level, settled without a roll
    {.id = "action.soul_impact",
     .icon = "echo",
     .steps = {effects_step([](const ActionRow& s, const ActionContext& c) {
       return EffectList{
           RuleEffect::settled_damage(s.n.a(c), TRUE_DAMAGE, Id("soul_impact"), c.actor_id, c.target_id)};
     })},
     .n = {.a = quantity::LEVEL * 1.0}},
    // action.mana_shield: mana spent on every hit taken
    {.id = "action.mana_shield",
     .quality = Quality::SSR,
     .category = Category::AUXILIARY,
     .capacity = 3,
     .listens_while_slotted = true,
     .icon = "shield",
     .n = {.a = num(1)},
     .phases = {phase::DAMAGE},
     .before =
         [](const ActionRow& s, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
           if (aimed_at_owner(c)) out.push_back(RuleAdjustment::guard(names::MP, s.n.a.value()));
         }},
    // action.roadside.gale_cut
    {.id = "action.roadside.gale_cut",
     .quality = Quality::SR,
     .capacity = 2,
     .weight = 3,
     .mp = 15,
     .cooldown = 2,
     .icon = "sword",
     .steps = {attack(PHYSICAL, stat::ATK * 0.9 + stat::AGILITY * 0.9).keyed("value")},
     .n = {.a = num(3)},
     .build = strike_again},
    // action.roadside.polar_shards
    {.id = "action.roadside.polar_shards",
     .quality = Quality::SR,
     .category = Category::MAGIC,
     .capacity = 2,
     .weight = 3,
     .mp = 140,
     .cooldown = 3,
     .icon = "staff",
     .steps = {attack(MAGICAL, stat::INTELLIGENCE * 1.8 + stat::MP_MAX * 0.03).keyed("value")},
     .n = {.a = num(4)},
     .build = strike_again},
    // action.roadside.regicide
    {.id = "action.roadside.regicide",
     .quality = Quality::UR,
     .capacity = 4,
     .weight = 3,
     .mp = 450,
     .cooldown = 5,
     .icon = "sword",
     .steps = {attack(PHYSICAL,
                      stat::ATK * 4.0 + stat::STRENGTH * 3.0 + stat::AGILITY * 1.0 + stat::INTELLIGENCE * 1.0)
                   .keyed("value")},
     .n = {.a = num(2)},
     .build = strike_again},
};

}  // namespace

void add(DefinitionTable& table) {
  add_rows<ROWS>(table);
}

}  // namespace wf::content::actions_character
