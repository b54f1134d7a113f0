// The guard block of the combat series: defence actions that raise block
// until the end of the next enemy action or heal from the HP missing, and
// attacks paid for with armour, block and maximum HP.
#include "content/actions/combat_actions.h"
#include "content/kit/action_row.h"
#include "content/kit/hook_helpers.h"
#include "model/contexts/action_context.h"

namespace wf::content::combat_guard {

namespace {

using Category = ActionRow::Category;
using Quality = ActionRow::Quality;
using enum AttackRequest::DamageType;

EffectRef heal(const ActionContext& c, double amount) {
  return RuleEffect::resource_change(ResourceRequest(amount, "hp", c.actor_id));
}

constexpr Formula SEAL_BLOCK = num(200) + quantity::PAID_MP * 3.0;

constexpr ActionRow ROWS[] = {
    // CB027
    {.id = "CB027",
     .category = Category::DEFENSE,
     .capacity = 2,
     .weight = 3,
     .mp = 6,
     .cooldown = 1,
     .features = {"fixed_block"},
     .icon = "shield",
     .steps = {apply("status.action.guard", Who::SELF, "guard",
                     {{"physical_block_flat", num(12) + stat::ARMOR * 0.3, "value"}})}},
    // CB028: the ratio block stands even at full HP, when the heal is 0
    {.id = "CB028",
     .quality = Quality::SR,
     .category = Category::DEFENSE,
     .capacity = 3,
     .weight = 2,
     .mp = 22,
     .cooldown = 2,
     .icon = "shield",
     .steps = {apply("status.action.ratio_guard", Who::SELF, "guard", {{"physical_block_ratio", pct(15)}}),
               recover("hp", quantity::MISSING_HP * 0.1).keyed("healing").shown_as("value")}},
    // CB029: an attack action whose damage is magical
    {.id = "CB029",
     .quality = Quality::SR,
     .capacity = 3,
     .weight = 2,
     .mp = 25,
     .cooldown = 3,
     .icon = "blades",
     .steps = {attack(MAGICAL, stat::ATK * 2.0 + stat::STRENGTH * 3.0 + stat::PHYSICAL_BLOCK_FLAT * 14.0)
                   .keyed("damage")}},
    // CB030: a heal from the HP missing and armour; the next defence cools down sooner
    {.id = "CB030",
     .quality = Quality::SSR,
     .category = Category::TRICK,
     .capacity = 4,
     .weight = 2,
     .mp = 45,
     .cooldown = 3,
     .icon = "hourglass",
     .steps =
         {recover("hp", quantity::MISSING_HP * 0.15 + stat::ARMOR * 5.0).keyed("healing").shown_as("value"),
          apply("status.action.next_defense", Who::SELF, "next_defense", {{"cooldown", num(-2)}})}},
    // CB031: a sure blow that heals a tenth of its full loss, overkill included
    {.id = "CB031",
     .quality = Quality::SSR,
     .capacity = 4,
     .weight = 2,
     .mp = 55,
     .cooldown = 4,
     .icon = "blades",
     .sound_profile = "heavy",
     .steps = {attack(PHYSICAL, stat::ATK * 2.5 + stat::HP_MAX * 0.12 + stat::ARMOR * 16.0)
                   .keyed("damage")
                   .never_evaded()
                   .then([](const ActionRow& s, const ActionContext& c, const AttackResult& result) {
                     return EffectList{heal(c, Numeric::product(result.hp_loss, s.n.a.value()))};
                   })},
     .n = {.a = pct(10)}},
    // CB032: a fifth of the MP held buys both fixed blocks
    {.id = "CB032",
     .quality = Quality::UR,
     .category = Category::DEFENSE,
     .capacity = 5,
     .weight = 2,
     .cost = {.resource = "mp", .share = pct(20)},
     .cooldown = 4,
     .features = {"fixed_block"},
     .icon = "hourglass",
     .sound_profile = "arcane",
     .steps = {apply(
         "status.action.guard", Who::SELF, "seal",
         {{"physical_block_flat", SEAL_BLOCK, "block"}, {"magical_block_flat", SEAL_BLOCK, "block"}})}},
    // CB033: a direct hit taken makes the next defence free and guards by a
    // share of what it took; the latest hit holds
    {.id = "CB033",
     .quality = Quality::UR,
     .category = Category::AUXILIARY,
     .capacity = 5,
     .weight = 2,
     .icon = "hourglass",
     .n = {.a = pct(30)},
     .facts = {fact::DAMAGE_DEALT},
     .references = {StatusId("status.action.cb033")},
     .react = [](const ActionRow& s, const GameFact& fact, const RuleContext& c) -> EffectList {
       if (!attacked_by_other(fact, c) || !fact.subject.is_direct()) return {};
       const double block = Numeric::product(fact.attack().hp_loss(), s.n.a.value());
       return {RuleEffect::status(StatusId("status.action.cb033"), c.actor_id, Id("unyielding"),
                                  Dict{{"block", block}})};
     }},
    // CB034: a critical heals twice the HP paid
    {.id = "CB034",
     .quality = Quality::UR_PLUS,
     .capacity = 6,
     .weight = 2,
     .mp = 240,
     .priced = {.resource = "hp", .amount = stat::HP_MAX * 0.05},
     .cooldown = 6,
     .icon = "blades",
     .sound_profile = "heavy",
     .steps = {attack(PHYSICAL, stat::ATK * 12.0 + stat::ARMOR * 60.0 + stat::PHYSICAL_BLOCK_FLAT * 20.0 +
                                    stat::MAGICAL_BLOCK_FLAT * 20.0)
                   .keyed("damage")
                   .then([](const ActionRow& s, const ActionContext& c,
                            const AttackResult& result) -> EffectList {
                     if (!result.critical) return {};
                     return {heal(c, (quantity::PAID_HP * s.n.a.value())(c))};
                   })},
     .n = {.a = num(2)}},
};

}  // namespace

void add(DefinitionTable& table) {
  add_rows<ROWS>(table);
}

}  // namespace wf::content::combat_guard
