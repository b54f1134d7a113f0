// The wounds block of the rotation series: HP paid instead of MP, damage
// that grows with the HP missing, heals after hits taken or blocked, and HP
// traded for the damage of the next magic action.
#include "content/actions/rotation_actions.h"
#include "content/kit/action_row.h"
#include "content/kit/hook_helpers.h"
#include "model/contexts/action_context.h"
#include "model/records/cost_plan.h"
#include "model/records/payment_record.h"

namespace wf::content::rotation_wounds {

namespace {

using Category = ActionRow::Category;
using Quality = ActionRow::Quality;
using enum AttackRequest::DamageType;

// RT057 after an attack action of its owner: a share of the HP left is paid,
// and what was paid waits as damage for the next magic action.
EffectList blood_for_magic(const ActionRow& s, const RuleContext& c) {
  if (!owner_alive(c)) return {};
  auto plan = std::make_shared<CostPlan>();
  plan->add_fraction(names::HP, c.hp, s.n.a.value());
  const ActionRow* row = &s;
  return {RuleEffect::pay_then(plan, [row](RuleContext& paid, const PaymentRecord& record) {
    const double damage = Numeric::product(paid_amount(record, resource::HP), row->n.b.value());
    return EffectList{RuleEffect::status(Id("status.action.prep_magic"), paid.actor_id, Id("blood_magic"),
                                         Dict{{"damage", damage}})};
  })};
}

constexpr ActionRow ROWS[] = {
    // RT048
    {.id = "RT048",
     .category = Category::DEFENSE,
     .capacity = 2,
     .weight = 2,
     .icon = "shield",
     .steps = {apply("status.action.guard", Who::SELF, "guard", {{"physical_block_flat", num(10)}})}},
    // RT049
    {.id = "RT049",
     .quality = Quality::SR,
     .category = Category::MAGIC,
     .capacity = 3,
     .weight = 2,
     .cost = {.resource = "hp", .share = pct(3)},
     .cooldown = 2,
     .icon = "staff",
     .steps = {attack(MAGICAL, stat::STRENGTH * 1.2 + stat::INTELLIGENCE * 1.2).keyed("damage")}},
    // RT050: the MP share is of the MP held when it starts, not of the maximum
    {.id = "RT050",
     .quality = Quality::SR,
     .category = Category::TRICK,
     .capacity = 3,
     .weight = 2,
     .cost = {.resource = "mp", .share = pct(5)},
     .priced = {.resource = "mp", .amount = num(15)},
     .cooldown = 1,
     .icon = "hourglass",
     .steps = {recover("hp", num(100) + stat::HP_MAX * 0.05).keyed("resource_1").shown_as("value")}},
    // RT051: the next magic action is cheaper, also after a killing blow
    {.id = "RT051",
     .quality = Quality::SR,
     .capacity = 3,
     .weight = 3,
     .mp = 18,
     .cooldown = 2,
     .icon = "blades",
     .steps = {attack(PHYSICAL, stat::ATK * 3.5 + quantity::MISSING_HP * 0.15).keyed("damage"),
               apply("status.action.prep_magic", Who::SELF, "prepared", {{"mp_cost", pct(-30)}})}},
    // RT052: heals from each direct hit of another actor that removed HP
    {.id = "RT052",
     .quality = Quality::SSR,
     .category = Category::AUXILIARY,
     .capacity = 4,
     .weight = 2,
     .listens_while_slotted = true,
     .icon = "ring",
     .n = {.a = pct(40)},
     .facts = {fact::DAMAGE_DEALT},
     .react = [](const ActionRow& s, const GameFact& fact, const RuleContext& c) -> EffectList {
       if (!attacked_by_other(fact, c) || !fact.subject.is_direct() || !owner_alive(c)) return {};
       const double lost = fact.attack().effective_hp_loss();
       if (!(lost > 0)) return {};
       return {recover(c, resource::HP, Numeric::product(lost, s.n.a.value()))};
     }},
    // RT053
    {.id = "RT053",
     .quality = Quality::SSR,
     .category = Category::MAGIC,
     .capacity = 4,
     .weight = 2,
     .mp = 40,
     .cooldown = 3,
     .icon = "staff",
     .steps = {attack(MAGICAL, stat::INTELLIGENCE * 3.0 + quantity::MISSING_HP * 0.5)
                   .keyed("damage")
                   .never_critical()}},
    // RT054: every attack action's cooldown on the actor's own table drops
    {.id = "RT054",
     .quality = Quality::SSR,
     .category = Category::TRICK,
     .capacity = 4,
     .weight = 1,
     .mp = 45,
     .cooldown = 3,
     .icon = "hourglass",
     .sound_profile = "arcane",
     .steps = {effects_step([](const ActionRow& s, const ActionContext& c) {
                 EffectList effects;
                 const int64_t spins = count_of(s.n.a.value(), 0, 1000);
                 for (Id action : slotted_of_category(c, Id("attack")))
                   effects.push_back(RuleEffect::change_cooldown(action, -spins, c.actor_id));
                 return effects;
               }),
               recover("hp", quantity::MISSING_HP * 0.15).keyed("healing").shown_as("value")},
     .n = {.a = num(2)}},
    // RT055: heals from what the target's blocks took off the blow
    {.id = "RT055",
     .quality = Quality::UR,
     .capacity = 5,
     .weight = 2,
     .cost = {.resource = "hp", .share = pct(8)},
     .cooldown = 4,
     .icon = "blades",
     .steps = {attack(PHYSICAL, stat::ATK * 8.0 + stat::HP_MAX * 0.1)
                   .keyed("damage")
                   .then([](const ActionRow& s, const ActionContext& c, const AttackResult& result) {
                     const double amount = Numeric::product(result.blocked, s.n.a.value());
                     return EffectList{
                         RuleEffect::resource_change(ResourceRequest(amount, names::HP, c.actor_id))};
                   })},
     .n = {.a = pct(30)}},
    // RT056: the HP it has just paid already counts as lost for its heal
    {.id = "RT056",
     .quality = Quality::UR,
     .category = Category::DEFENSE,
     .capacity = 5,
     .weight = 2,
     .cost = {.resource = "hp", .share = pct(5)},
     .cooldown = 4,
     .icon = "shield",
     .steps = {apply("status.action.ratio_guard_two", Who::SELF, "guard",
                     {{"armor", num(30)},
                      {"physical_block_ratio", pct(25), "ratio"},
                      {"magical_block_ratio", pct(25), "ratio"}}),
               recover("hp", quantity::MISSING_HP * 0.15).keyed("resource_2").shown_as("value")}},
    // RT057: HP paid after each attack action feeds the next magic action;
    // a magic action gives back a share of its MP cost as HP
    {.id = "RT057",
     .quality = Quality::UR_PLUS,
     .category = Category::AUXILIARY,
     .capacity = 6,
     .weight = 2,
     .listens_while_slotted = true,
     .icon = "ring",
     .n = {.a = pct(3), .b = num(8), .c = pct(50)},
     .facts = {fact::ACTION_USED},
     .references = {StatusId("status.action.prep_magic")},
     .react = [](const ActionRow& s, const GameFact& fact, const RuleContext& c) -> EffectList {
       if (!fact.subject.is_from(c.actor_id)) return {};
       const Id category = fact.subject.category();
       if (category == Id("attack")) return blood_for_magic(s, c);
       if (category != Id("magic")) return {};
       const double mana = real_in(fact.action().paid(), resource::MP);
       return {recover(c, resource::HP, Numeric::product(mana, s.n.c.value()))};
     }},
};

}  // namespace

void add(DefinitionTable& table) {
  add_rows<ROWS>(table);
}

}  // namespace wf::content::rotation_wounds
