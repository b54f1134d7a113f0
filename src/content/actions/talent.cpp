// The actions talents bring: cuts and thrusts, spells paid with a share of the
// mana held, guards, strikes paid with life and a reply to an evaded attack.
#include <memory>

#include "content/actions/actions.h"
#include "content/kit/action_row.h"
#include "content/kit/hook_helpers.h"
#include "model/contexts/action_context.h"
#include "model/records/cost_plan.h"

namespace wf::content::actions_talent {

namespace {

using Category = ActionRow::Category;
using Quality = ActionRow::Quality;
using enum AttackRequest::DamageType;

// A plan of MP alone: the row's {a}, plus {b} of the MP held before paying when set.
CostPlan mp_plan(const ActionRow& s, const ActionContext& c) {
  CostPlan plan;
  plan.add(Id("mp"), s.n.a(c));
  if (s.n.b.set()) plan.add_fraction(Id("mp"), c.initial_mp, s.n.b(c));
  return plan;
}

constexpr ActionRow ROWS[] = {
    // A04: two cuts, of strength then of agility
    {.id = "A04",
     .quality = Quality::SR,
     .capacity = 3,
     .weight = 4,
     .mp = 18,
     .cooldown = 2,
     .icon = "blades",
     .steps = {attack(PHYSICAL, stat::ATK * 1.6 + stat::STRENGTH * 2.0).keyed("value"),
               attack(PHYSICAL, stat::ATK * 1.6 + stat::AGILITY * 2.0).keyed("second")}},
    // A05: a thrust through fixed block that leaves bleeding
    {.id = "A05",
     .quality = Quality::SSR,
     .capacity = 4,
     .weight = 3,
     .mp = 42,
     .cooldown = 3,
     .icon = "blades",
     .steps = {attack(PHYSICAL, stat::ATK * 4.5 + stat::STRENGTH * 3.0 + stat::ARMOR * 10.0)
                   .keyed("value")
                   .adjusted([](const ActionRow& s, const ActionContext& c, AttackRequest& request) {
                     request.modifiers.push_back(
                         ValueModifier::flat(Id("physical_penetration_flat"), s.n.a(c), Id("pierce")));
                   })
                   .on_hit("status.action.bleeding", Who::TARGET, "bleeding",
                           {{"amount", stat::STRENGTH * 0.4}})},
     .n = {.a = num(25)}},
    // A06: half the mana held, burnt into the spell
    {.id = "A06",
     .quality = Quality::UR,
     .category = Category::MAGIC,
     .capacity = 6,
     .weight = 3,
     .icon = "staff",
     .sound_profile = "fire",
     .steps = {attack(MAGICAL, stat::INTELLIGENCE * 12.0 + quantity::PAID_MP * 10.0).keyed("value")},
     .n = {.a = num(300), .b = pct(50)},
     .costs = mp_plan},
    // A07: five bolts
    {.id = "A07",
     .quality = Quality::SSR,
     .category = Category::MAGIC,
     .capacity = 5,
     .weight = 4,
     .priced = {.resource = "mp", .amount = num(120) + stat::MP_MAX * 0.05},
     .icon = "staff",
     .steps = {attack(MAGICAL, stat::INTELLIGENCE * 3.0).keyed("value")},
     .n = {.b = num(5)},
     .build = [](const ActionRow& s, const ActionContext&) { return repeat_step(s, 0, s.n.b); }},
    // A08: magical block from intelligence and mana
    {.id = "A08",
     .quality = Quality::SR,
     .category = Category::DEFENSE,
     .capacity = 3,
     .weight = 3,
     .mp = 18,
     .cooldown = 2,
     .features = {"fixed_block"},
     .icon = "shield",
     .steps = {apply("status.action.guard", Who::SELF, "guard",
                     {{"magical_block_flat", stat::INTELLIGENCE * 0.08 + stat::MP_MAX * 0.03}})}},
    // A09: a ratio block and revenge on every direct hit until the next enemy action ends
    {.id = "A09",
     .quality = Quality::SSR,
     .category = Category::DEFENSE,
     .capacity = 4,
     .weight = 3,
     .mp = 40,
     .cooldown = 3,
     .icon = "shield",
     .steps = {apply("status.action.revenge", Who::SELF, "revenge"),
               apply("status.action.ratio_guard", Who::SELF, "retaliation_ratio",
                     {{"physical_block_ratio", pct(20)}})}},
    // A10: a strike that grows with the HP paid
    {.id = "A10",
     .quality = Quality::SR,
     .capacity = 3,
     .weight = 4,
     .mp = 10,
     .cost = {.resource = "hp", .share = pct(5)},
     .cooldown = 1,
     .icon = "blades",
     .steps = {attack(PHYSICAL, stat::ATK * 2.8 + stat::STRENGTH * 2.0 + quantity::PAID_HP * 4.0)
                   .keyed("damage")}},
    // A11: an evaded direct attack answered with a paid spell
    {.id = "A11",
     .quality = Quality::UR,
     .category = Category::AUXILIARY,
     .capacity = 5,
     .weight = 2,
     .icon = "hourglass",
     .n = {.a = stat::MP_MAX * 0.02, .b = stat::AGILITY * 8.0 + stat::INTELLIGENCE * 4.0},
     .facts = {fact::ATTACK_RESOLVED},
     .react = [](const ActionRow& s, const GameFact& fact, const RuleContext& c) -> EffectList {
       if (!attacked_by_other(fact, c) || !fact.subject.is_direct() || !fact.attack().evaded()) return {};
       auto plan = std::make_shared<CostPlan>();
       plan->add(Id("mp"), s.n.a(c));
       const ActionRow* row = &s;
       const Id attacker = fact.subject.actor_id();
       return {RuleEffect::pay_then(plan, [row, attacker](RuleContext& paid, const PaymentRecord&) {
         return EffectList{additional_damage(paid, attacker, row->n.b(paid), MAGICAL, "evasion_reply")};
       })};
     }},
    // A12: a certain critical, paid with a little life
    {.id = "A12",
     .quality = Quality::SSR,
     .capacity = 4,
     .weight = 3,
     .mp = 50,
     .cost = {.resource = "hp", .share = pct(3)},
     .cooldown = 3,
     .icon = "blades",
     .steps = {attack(PHYSICAL, stat::ATK * 3.5 + stat::AGILITY * 3.0)
                   .keyed("damage")
                   .adjusted([](const ActionRow&, const ActionContext&, AttackRequest& request) {
                     request.guaranteed_critical = true;
                   })}},
    // A13: the chain goes on; the mana paid waits for the next spell
    {.id = "A13",
     .quality = Quality::UR,
     .category = Category::TRICK,
     .capacity = 5,
     .weight = 2,
     .cooldown = 5,
     .icon = "hourglass",
     .steps = {effects_step([](const ActionRow& s, const ActionContext&) {
                 return EffectList{RuleEffect::guarantee_spins(count_of(s.n.c.value(), 0, 1000))};
               }),
               apply("status.action.prep_magic", Who::SELF, "sequel",
                     {{"damage", quantity::PAID_MP * 8.0, "preparation"}})},
     .n = {.a = num(80), .b = pct(20), .c = num(2)},
     .costs = mp_plan},
    // A14: every spell on the wheel cools faster, on the user's own table (a
    // rival's use never touches the player's); the life paid comes back as mana
    {.id = "A14",
     .quality = Quality::SSR,
     .category = Category::TRICK,
     .capacity = 4,
     .weight = 2,
     .cost = {.resource = "hp", .share = pct(5)},
     .cooldown = 4,
     .icon = "hourglass",
     .steps = {effects_step([](const ActionRow& s, const ActionContext& c) {
                 EffectList effects;
                 const int64_t spins = count_of(s.n.a.value(), 0, 1000);
                 for (const Dict& row : c.loadout) {
                   const Value* category = row.find(Id("category"));
                   const Value* id = row.find(Id("id"));
                   if (category && category->is_string() && category->as_id() == Id("magic") && id &&
                       id->is_string() && remaining_cooldown(c.cooldowns, id->as_id()) > 0)
                     effects.push_back(RuleEffect::change_cooldown(id->as_id(), -spins, c.actor_id));
                 }
                 return effects;
               }),
               recover("mp", quantity::PAID_HP * 0.3).keyed("mana")},
     .n = {.a = num(2)}},
};

}  // namespace

void add(DefinitionTable& table) {
  add_rows<ROWS>(table);
}

}  // namespace wf::content::actions_talent
