// The second spells: heavy costs priced from the MP maximum, damage that grows
// with the enemy's HP or ATK or the caster's armour, storms of many hits, a
// burning, an armour break, a frost armour, a magic preparation and a rewind
// of the other actions' cooldowns.
#include "content/actions/spell_actions.h"
#include "content/kit/action_row.h"
#include "content/kit/hook_helpers.h"
#include "model/contexts/action_context.h"

namespace wf::content::spell_second {

namespace {

using Category = ActionRow::Category;
using Quality = ActionRow::Quality;
using enum AttackRequest::DamageType;

// The row's last step is its attack, {a} times in all.
ActionSteps hits(const ActionRow& s, const ActionContext&) {
  return repeat_step(s, s.steps.size() - 1, s.n.a);
}

// Every other action still cooling down, in the table's order, {a} spins sooner.
EffectList rewind_others(const ActionRow& s, const ActionContext& c) {
  EffectList effects;
  const int64_t spins = count_of(s.n.a.value(), 0, INT64_MAX);
  for (const auto& [action, left] : c.cooldowns)
    if (action.is_string() && action.as_id() != s.id.id() && left.is_number() && left.as_real() > 0)
      effects.push_back(RuleEffect::reduce_cooldown(action.as_id(), spins));
  return effects;
}

constexpr ActionRow ROWS[] = {
    // SP012
    {.id = "SP012",
     .quality = Quality::SSR,
     .category = Category::MAGIC,
     .capacity = 5,
     .weight = 4,
     .priced = {.resource = "mp", .amount = num(150) + stat::MP_MAX * 0.05},
     .cooldown = 1,
     .icon = "staff",
     .sound_profile = "lightning",
     .steps = {attack(MAGICAL, stat::INTELLIGENCE * 1.5 + stat::AGILITY * 2.0).keyed("value")},
     .n = {.a = num(6)},
     .build = hits},
    // SP013: a trick, so it never spends the preparation it leaves
    {.id = "SP013",
     .quality = Quality::SR,
     .category = Category::TRICK,
     .capacity = 3,
     .weight = 2,
     .cooldown = 4,
     .icon = "staff",
     .steps = {recover("mp", stat::MP_MAX * 0.2).keyed("mana_wake"),
               apply("status.action.prep_magic", Who::SELF, "mana_wake", {{"damage_increase", pct(50)}})}},
    // SP014: the target's HP as it was when the execution began
    {.id = "SP014",
     .quality = Quality::SSR,
     .category = Category::MAGIC,
     .capacity = 5,
     .weight = 2,
     .priced = {.resource = "mp", .amount = num(180) + stat::MP_MAX * 0.1},
     .cooldown = 5,
     .icon = "staff",
     .steps = {attack(MAGICAL, stat::INTELLIGENCE * 24.0 + quantity::TARGET_HP * 0.08).keyed("value")}},
    // SP015
    {.id = "SP015",
     .quality = Quality::UR,
     .category = Category::MAGIC,
     .capacity = 7,
     .weight = 3,
     .priced = {.resource = "mp", .amount = num(400) + stat::MP_MAX * 0.2},
     .cooldown = 8,
     .icon = "staff",
     .sound_profile = "lightning",
     .steps = {attack(MAGICAL, stat::INTELLIGENCE * 6.0 + stat::AGILITY * 4.0).keyed("value")},
     .n = {.a = num(7)},
     .build = hits},
    // SP016: its burning is its own, beside another action's
    {.id = "SP016",
     .quality = Quality::UR,
     .category = Category::MAGIC,
     .capacity = 7,
     .weight = 2,
     .priced = {.resource = "mp", .amount = num(600) + stat::MP_MAX * 0.25},
     .cooldown = 10,
     .icon = "staff",
     .sound_profile = "fire",
     .steps = {attack(MAGICAL, stat::INTELLIGENCE * 90.0).keyed("value"),
               apply("status.action.spell_burning", Who::TARGET, "spell_burning",
                     {{"amount", stat::INTELLIGENCE * 15.0}})}},
    // SP017: life paid with the mana, twice over in the blow
    {.id = "SP017",
     .quality = Quality::SR,
     .category = Category::MAGIC,
     .capacity = 4,
     .weight = 3,
     .cost = {.resource = "hp", .share = pct(8)},
     .priced = {.resource = "mp", .amount = num(90)},
     .cooldown = 3,
     .icon = "staff",
     .steps = {attack(MAGICAL, stat::INTELLIGENCE * 8.0 + stat::STRENGTH * 5.0 + quantity::PAID_HP * 2.0)
                   .keyed("value")}},
    // SP018
    {.id = "SP018",
     .quality = Quality::SSR,
     .category = Category::MAGIC,
     .capacity = 4,
     .weight = 2,
     .mp = 200,
     .cooldown = 4,
     .icon = "staff",
     .steps = {attack(MAGICAL, stat::INTELLIGENCE * 22.0 + target(stat::ATK) * 4.0).keyed("value")}},
    // SP019: the break comes first, so its own hits meet it
    {.id = "SP019",
     .quality = Quality::SSR,
     .category = Category::MAGIC,
     .capacity = 5,
     .weight = 3,
     .mp = 180,
     .cooldown = 3,
     .icon = "staff",
     .steps = {apply("status.action.spell_armor_break", Who::TARGET, "thorn_break"),
               attack(MAGICAL, stat::INTELLIGENCE * 5.0 + stat::STRENGTH * 3.0).keyed("value")},
     .n = {.a = num(3)},
     .build = hits},
    // SP020
    {.id = "SP020",
     .quality = Quality::SSR,
     .category = Category::MAGIC,
     .capacity = 5,
     .weight = 3,
     .priced = {.resource = "mp", .amount = num(140) + stat::MP_MAX * 0.08},
     .cooldown = 4,
     .icon = "staff",
     .steps = {attack(MAGICAL, stat::INTELLIGENCE * 18.0 + stat::ARMOR * 60.0).keyed("value"),
               apply("status.action.frost_armor", Who::SELF, "frost_armor",
                     {{"amount", stat::INTELLIGENCE * 3.0}})}},
    // SP021
    {.id = "SP021",
     .quality = Quality::SR,
     .category = Category::MAGIC,
     .capacity = 4,
     .weight = 4,
     .mp = 140,
     .cooldown = 3,
     .icon = "staff",
     .steps = {attack(MAGICAL, stat::INTELLIGENCE * 2.0 + stat::AGILITY * 3.0).keyed("value")},
     .n = {.a = num(6)},
     .build = hits},
    // SP022: its own cooldown, started by this execution, is left alone
    {.id = "SP022",
     .quality = Quality::SSR,
     .category = Category::TRICK,
     .capacity = 4,
     .weight = 2,
     .mp = 120,
     .cooldown = 4,
     .icon = "staff",
     .steps = {effects_step(rewind_others), recover("mp", stat::MP_MAX * 0.1).keyed("time_mana")},
     .n = {.a = num(2)}},
};

}  // namespace

void add(DefinitionTable& table) {
  add_rows<ROWS>(table);
}

}  // namespace wf::content::spell_second
