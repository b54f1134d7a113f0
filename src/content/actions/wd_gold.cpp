// The gold block of the WD series: gold paid as a cost and turned into
// damage or guard, gold held as strength, gold spent to stop a blow, and the
// purchase discount as a source of block and penetration. Costs read the gold
// held down to a whole number; what was paid is exact.
#include <algorithm>

#include "content/actions/wd_actions.h"
#include "content/kit/action_row.h"
#include "content/kit/hook_helpers.h"
#include "model/contexts/action_context.h"

namespace wf::content::wd_gold {

namespace {

using Category = ActionRow::Category;
using Quality = ActionRow::Quality;
using enum AttackRequest::DamageType;

constexpr Formula WD019_RATIO = pct(25);

// The row's MP cost and its share {a} of the gold held, down to a whole number.
CostPlan share_of_whole_gold(const ActionRow& s, const ActionContext& c) {
  CostPlan plan;
  plan.add(names::MP, s.mp);
  plan.add(names::GOLD, Numeric::product(s.n.a.value(), Numeric::normalized(c.gold)));
  return plan;
}

constexpr ActionRow ROWS[] = {
    // WD013: each gold paid adds to the blow
    {.id = "WD013",
     .capacity = 2,
     .weight = 3,
     .priced = {.resource = "gold", .amount = num(10)},
     .cooldown = 1,
     .icon = "blades",
     .steps = {attack(PHYSICAL, stat::ATK * 1.9 + (num(10) + stat::ATK * 0.05).times(quantity::PAID_GOLD))
                   .keyed("damage")}},
    // WD014: the discount thickens the guard
    {.id = "WD014",
     .category = Category::DEFENSE,
     .capacity = 2,
     .weight = 2,
     .mp = 8,
     .cooldown = 2,
     .icon = "shield",
     .steps = {apply("status.action.guard", Who::SELF, "guard",
                     {{"physical_block_flat", num(20) + stat::PURCHASE_DISCOUNT * 200.0, "value"}})}},
    // WD015: the whole gold held when it strikes, fractions ignored
    {.id = "WD015",
     .quality = Quality::SR,
     .capacity = 3,
     .weight = 3,
     .mp = 12,
     .cooldown = 2,
     .icon = "blades",
     .steps = {attack(PHYSICAL, stat::ATK * 2.6 + quantity::GOLD * 10.0).keyed("damage").never_evaded()}},
    // WD016
    {.id = "WD016",
     .quality = Quality::SR,
     .category = Category::MAGIC,
     .capacity = 3,
     .weight = 2,
     .priced = {.resource = "gold", .amount = num(50)},
     .cooldown = 2,
     .icon = "staff",
     .steps = {attack(MAGICAL, stat::INTELLIGENCE * 6.0 +
                                   (num(30) + stat::INTELLIGENCE * 0.08).times(quantity::PAID_GOLD))
                   .keyed("damage")}},
    // WD017: every attack action heals at its start, by the gold held
    {.id = "WD017",
     .quality = Quality::SR,
     .category = Category::AUXILIARY,
     .capacity = 3,
     .weight = 1,
     .listens_while_slotted = true,
     .icon = "ring",
     .n = {.a = num(40) + quantity::GOLD * 0.015},
     .facts = {fact::ACTION_USED},
     .react = [](const ActionRow& s, const GameFact& fact, const RuleContext& c) -> EffectList {
       if (!fact.subject.is_from(c.actor_id) || fact.subject.category() != Id("attack")) return {};
       return {recover(c, resource::HP, s.n.a(c))};
     }},
    // WD018: a fiftieth of the gold held, each coin worth a thousand
    {.id = "WD018",
     .quality = Quality::SSR,
     .capacity = 4,
     .weight = 3,
     .cooldown = 3,
     .icon = "blades",
     .sound_profile = "flame_blade",
     .steps = {attack(PHYSICAL, stat::ATK * 6.0 + quantity::PAID_GOLD * 1000.0).keyed("damage")},
     .n = {.a = pct(2)},
     .costs = share_of_whole_gold},
    // WD019
    {.id = "WD019",
     .quality = Quality::SSR,
     .category = Category::DEFENSE,
     .capacity = 4,
     .weight = 2,
     .priced = {.resource = "gold", .amount = num(100)},
     .cooldown = 3,
     .icon = "shield",
     .steps = {apply(
         "status.action.ratio_guard", Who::SELF, "guard",
         {{"physical_block_ratio", WD019_RATIO, "ratio"}, {"magical_block_ratio", WD019_RATIO, "ratio"}})}},
    // WD020: the discount pierces magic block, for this attack only
    {.id = "WD020",
     .quality = Quality::SSR,
     .category = Category::MAGIC,
     .capacity = 4,
     .weight = 2,
     .mp = 160,
     .cooldown = 2,
     .icon = "staff",
     .steps = {attack(MAGICAL, stat::INTELLIGENCE * 16.0)
                   .keyed("damage")
                   .with(flat(stat::MAGICAL_PENETRATION_FLAT, stat::PURCHASE_DISCOUNT * 300.0))}},
    // WD021: each magic action pays a little gold for MP, before its steps
    {.id = "WD021",
     .quality = Quality::UR,
     .category = Category::AUXILIARY,
     .capacity = 5,
     .weight = 1,
     .listens_while_slotted = true,
     .icon = "ring",
     .n = {.a = num(20), .b = stat::MP_MAX * 0.05},
     .facts = {fact::ACTION_USED},
     .react = [](const ActionRow& s, const GameFact& fact, const RuleContext& c) -> EffectList {
       if (!fact.subject.is_from(c.actor_id) || fact.subject.category() != Id("magic")) return {};
       auto plan = std::make_shared<CostPlan>();
       plan->add(names::GOLD, s.n.a.value());
       const ActionRow* row = &s;
       return {RuleEffect::pay_then(plan, [row](RuleContext& paid, const PaymentRecord&) {
         return EffectList{recover(paid, resource::MP, row->n.b(paid))};
       })};
     }},
    // WD022: MP and a share of the gold prepare the next magic action
    {.id = "WD022",
     .quality = Quality::UR,
     .category = Category::TRICK,
     .capacity = 5,
     .weight = 2,
     .mp = 100,
     .cooldown = 5,
     .icon = "hourglass",
     .steps = {apply("status.action.prep_magic", Who::SELF, "prepared",
                     {{"damage", stat::INTELLIGENCE * 3.0 + quantity::PAID_GOLD * 1500.0, "value"},
                      {"cooldown", num(-3)}})},
     .n = {.a = pct(3)},
     .costs = share_of_whole_gold},
    // WD023: gold stops what a direct hit brings beyond a fifth of the HP maximum
    {.id = "WD023",
     .quality = Quality::UR_PLUS,
     .category = Category::AUXILIARY,
     .capacity = 6,
     .weight = 1,
     .listens_while_slotted = true,
     .icon = "ring",
     .n = {.a = num(100), .b = pct(20)},
     .phases = {phase::DAMAGE},
     .before =
         [](const ActionRow& s, AdjustmentPhase phase, const AdjustmentContext& c, RuleAdjustments& out) {
           if (phase != phase::DAMAGE || !aimed_at_owner(c) || !c.subject().is_direct()) return;
           out.push_back(RuleAdjustment::guard(names::GOLD, s.n.a.value(), s.n.b.value()));
         }},
    // WD024: a tenth of the gold, less the discount; the blow counts the gold held before
    {.id = "WD024",
     .quality = Quality::UR_PLUS,
     .capacity = 7,
     .weight = 2,
     .cooldown = 7,
     .icon = "blades",
     .steps = {attack(PHYSICAL, stat::ATK * 12.0 + quantity::EXACT_GOLD * 100.0)
                   .keyed("damage")
                   .with(flat(stat::PHYSICAL_PENETRATION_FLAT, stat::PURCHASE_DISCOUNT * 200.0))},
     .n = {.a = pct(10)},
     // A discount of 100 % or more makes it free, never a refund.
     .costs =
         [](const ActionRow& s, const ActionContext& c) {
           const double discount =
               std::clamp(Numeric::normalized(c.actor_stats.get("purchase_discount", 0.0)), 0.0, 1.0);
           const double share = Numeric::product(s.n.a.value(), Numeric::normalized(c.gold));
           return CostPlan().add(names::GOLD, Numeric::product(share, 1.0 - discount));
         }},
};

}  // namespace

void add(DefinitionTable& table) {
  add_rows<ROWS>(table);
}

}  // namespace wf::content::wd_gold
