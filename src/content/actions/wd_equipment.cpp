// The equipment block of the WD series: attacks and guards that read what the
// equipment adds, the items worn and the free bag slots, auxiliaries that
// answer consumables and magic, and the amplification of the equipment.
#include "content/actions/wd_actions.h"
#include "content/kit/action_row.h"
#include "content/kit/hook_helpers.h"
#include "model/contexts/action_context.h"

namespace wf::content::wd_equipment {

namespace {

using Category = ActionRow::Category;
using Quality = ActionRow::Quality;
using enum AttackRequest::DamageType;

// A consumable use of the hook's owner has ended, in battle.
bool own_item_use(const GameFact& fact, const RuleContext& c) {
  return c.battle_active && fact.subject.is_from(c.actor_id);
}

constexpr Formula KIT_BLOCK = num(20) + quantity::EQUIPMENT_ARMOR * 2.0;

constexpr ActionRow ROWS[] = {
    // WD025: it cannot be evaded
    {.id = "WD025",
     .capacity = 2,
     .weight = 3,
     .mp = 6,
     .cooldown = 1,
     .icon = "blades",
     .steps =
         {attack(PHYSICAL, stat::ATK * 1.3 + quantity::EQUIPMENT_ATK * 0.4).keyed("damage").never_evaded()}},
    // WD026: the guard stands even at 0, without armour from equipment
    {.id = "WD026",
     .category = Category::DEFENSE,
     .capacity = 2,
     .weight = 2,
     .mp = 6,
     .cooldown = 2,
     .icon = "shield",
     .steps = {apply("status.action.guard", Who::SELF, "guard",
                     {{"physical_block_flat", quantity::EQUIPMENT_ARMOR * 2.0, "value"}})}},
    // WD027: its MP cost grows with the maximum at capture
    {.id = "WD027",
     .quality = Quality::SR,
     .category = Category::MAGIC,
     .capacity = 3,
     .weight = 2,
     .priced = {.resource = "mp", .amount = num(90) + stat::MP_MAX * 0.05},
     .cooldown = 2,
     .icon = "staff",
     .steps = {attack(MAGICAL, stat::INTELLIGENCE * 5.0 + stat::MP_MAX * 0.6).keyed("damage")}},
    // WD028
    {.id = "WD028",
     .quality = Quality::SR,
     .category = Category::TRICK,
     .capacity = 3,
     .weight = 2,
     .cooldown = 3,
     .icon = "hourglass",
     .steps = {recover("mp", num(30) + quantity::FREE_INVENTORY_SLOTS * 30.0)
                   .keyed("resource_1")
                   .shown_as("value")}},
    // WD029: a consumable used in battle guards both blocks; the later use refreshes it
    {.id = "WD029",
     .quality = Quality::SR,
     .category = Category::AUXILIARY,
     .capacity = 3,
     .weight = 1,
     .listens_while_slotted = true,
     .icon = "ring",
     .n = {.a = KIT_BLOCK},
     .facts = {fact::ITEM_USE_FINISHED},
     .references = {StatusId("status.action.guard")},
     .react = [](const ActionRow& s, const GameFact& fact, const RuleContext& c) -> EffectList {
       if (!own_item_use(fact, c)) return {};
       return {block_both(c.actor_id, StatusId("status.action.guard"), "guard", s.n.a(c))};
     }},
    // WD030
    {.id = "WD030",
     .quality = Quality::SSR,
     .capacity = 4,
     .weight = 3,
     .mp = 45,
     .cooldown = 3,
     .icon = "blades",
     .steps = {attack(PHYSICAL, stat::ATK * 2.4 + quantity::EQUIPMENT_STRENGTH * 2.0).keyed("damage"),
               attack(PHYSICAL, stat::ATK * 2.4 + quantity::EQUIPMENT_STRENGTH * 2.0).keyed("damage")}},
    // WD031
    {.id = "WD031",
     .quality = Quality::SSR,
     .category = Category::DEFENSE,
     .capacity = 4,
     .weight = 2,
     .mp = 40,
     .cooldown = 3,
     .icon = "shield",
     .steps = {apply("status.action.ratio_guard", Who::SELF, "guard",
                     {{"magical_block_ratio", pct(10) + quantity::EQUIPPED_ITEMS * 0.04, "value"}})}},
    // WD032: MP back from the HP the hit took, overkill included
    {.id = "WD032",
     .quality = Quality::SSR,
     .category = Category::MAGIC,
     .capacity = 4,
     .weight = 2,
     .mp = 180,
     .cooldown = 3,
     .icon = "staff",
     .steps = {attack(MAGICAL, stat::INTELLIGENCE * 18.0 + stat::HP_MAX * 0.1)
                   .keyed("damage")
                   .then([](const ActionRow& s, const ActionContext& c, const AttackResult& result) {
                     return EffectList{RuleEffect::resource_change(
                         ResourceRequest(Numeric::product(result.hp_loss, s.n.a.value()), "mp", c.actor_id))};
                   })},
     .n = {.a = pct(2)}},
    // WD033: the first critical roll of its hit is sure
    {.id = "WD033",
     .quality = Quality::UR,
     .capacity = 6,
     .weight = 2,
     .mp = 120,
     .cooldown = 5,
     .icon = "blades",
     .sound_profile = "heavy",
     .steps = {attack(PHYSICAL, stat::ATK * 7.0 + quantity::EQUIPMENT_AGILITY * 5.0)
                   .keyed("damage")
                   .adjusted([](const ActionRow&, const ActionContext&, AttackRequest& request) {
                     request.guaranteed_critical = true;
                   })}},
    // WD034: at the start of each of the owner's magic executions
    {.id = "WD034",
     .quality = Quality::UR,
     .category = Category::AUXILIARY,
     .capacity = 5,
     .weight = 1,
     .listens_while_slotted = true,
     .icon = "ring",
     .n = {.a = quantity::EQUIPMENT_MP_MAX * 0.08},
     .facts = {fact::ACTION_USED},
     .react = [](const ActionRow& s, const GameFact& fact, const RuleContext& c) -> EffectList {
       if (!c.battle_active || !fact.subject.is_from(c.actor_id) || fact.subject.category() != Id("magic"))
         return {};
       return {recover(c, resource::MP, s.n.a(c))};
     }},
    // WD035: the equipment counts double until the end of the second enemy action
    {.id = "WD035",
     .quality = Quality::UR_PLUS,
     .category = Category::TRICK,
     .capacity = 7,
     .weight = 2,
     .mp = 250,
     .cooldown = 7,
     .icon = "hourglass",
     .steps = {apply("status.action.equipment_burst", Who::SELF, "guard")}},
    // WD036: a consumable used in battle readies the next attack action
    {.id = "WD036",
     .quality = Quality::UR_PLUS,
     .category = Category::AUXILIARY,
     .capacity = 6,
     .weight = 1,
     .listens_while_slotted = true,
     .icon = "ring",
     .n = {.a = quantity::EQUIPMENT_ATK * 4.0},
     .facts = {fact::ITEM_USE_FINISHED},
     .references = {StatusId("status.action.prep_attack")},
     .react = [](const ActionRow& s, const GameFact& fact, const RuleContext& c) -> EffectList {
       if (!own_item_use(fact, c)) return {};
       return {RuleEffect::status(StatusId("status.action.prep_attack"), c.actor_id, Id("prepared"),
                                  Dict{{"damage", s.n.a(c)}, {"reset_cd", true}})};
     }},
};

}  // namespace

void add(DefinitionTable& table) {
  add_rows<ROWS>(table);
}

}  // namespace wf::content::wd_equipment
