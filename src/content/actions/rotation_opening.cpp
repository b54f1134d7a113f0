// The opening pairs of the rotation series: an R action and an UR_PLUS action
// on each theme (evasion, free capacity and cleared cooldowns, idle landings,
// the primary attributes, life paid for blows).
#include <cmath>
#include <limits>
#include <memory>

#include "content/actions/rotation_actions.h"
#include "content/kit/action_row.h"
#include "content/kit/hook_helpers.h"
#include "model/contexts/action_context.h"
#include "model/records/cost_plan.h"

namespace wf::content::rotation_opening {

namespace {

using Category = ActionRow::Category;
using Quality = ActionRow::Quality;
using enum AttackRequest::DamageType;

// MP of the row's {a} plus {b} of the MP held when the execution started.
CostPlan mana_plan(const ActionRow& s, const ActionContext& c) {
  CostPlan plan;
  plan.add(names::MP, s.n.a(c));
  plan.add_fraction(names::MP, c.initial_mp, s.n.b(c));
  return plan;
}

// Every attack action's remaining cooldown is cleared; the spins cleared
// feed the next attack action's first strike, worth {c} each (also 0).
EffectList clear_attack_cooldowns(const ActionRow& s, const ActionContext& c) {
  EffectList effects;
  double total = 0;
  for (const SlottedAction& slotted : slotted_actions(c.loadout)) {
    if (slotted.category != Id("attack")) continue;
    const double left = remaining_cooldown(c.cooldowns, slotted.id);
    total = Numeric::sum(total, left);
    if (left > 0) effects.push_back(RuleEffect::reduce_cooldown(slotted.id, count_of(left, 0, INT64_MAX)));
  }
  effects.push_back(RuleEffect::status(StatusId("status.action.prep_attack"), c.actor_id, Id("war_song"),
                                       Dict{{"damage", Numeric::product(total, s.n.c(c))}}));
  return effects;
}

// The lower primary attributes raised to the highest, read without the
// actor's own earlier raise; none listed when all three are equal.
Dict raised_attributes(const ActionRow&, const ActionContext& c) {
  double highest = -std::numeric_limits<double>::infinity();
  for (const Stat& attribute : stat::PRIMARY) highest = std::fmax(highest, ActionInputs(c).stat(attribute.id()));
  Dict raised;
  for (const Stat& attribute : stat::PRIMARY)
    if (ActionInputs(c).stat(attribute.id()) < highest) raised.set(attribute.id(), highest);
  return raised;
}

constexpr StepRow RT010_HIT =
    attack(PHYSICAL, stat::ATK * 3.2 + stat::HP_MAX * 0.035)
        .keyed("damage")
        .with(flat(stat::PHYSICAL_LIFESTEAL, pct(20)))
        .adjusted([](const ActionRow&, const ActionContext& c, AttackRequest& request) {
          // Each point of HP recovery effect is a point of critical multiplier.
          request.modifiers.push_back(ValueModifier::flat(
              Id("crit_multiplier"), Numeric::normalized(c.stat_increases().get(Id("healing"))), Id("rt010")));
        });

constexpr ActionRow ROWS[] = {
    // RT001
    {.id = "RT001",
     .category = Category::DEFENSE,
     .capacity = 2,
     .weight = 3,
     .mp = 4,
     .cooldown = 2,
     .icon = "hourglass",
     .steps = {apply("status.action.evasion", Who::SELF, "sidestep", {{"amount", pct(15)}})}},
    // RT002: every enemy attack evaded while it stands on the wheel readies
    // one more strike of its next execution
    {.id = "RT002",
     .quality = Quality::UR_PLUS,
     .category = Category::MAGIC,
     .capacity = 7,
     .weight = 2,
     .mp = 260,
     .cooldown = 6,
     .listens_while_slotted = true,
     .icon = "hourglass",
     .steps = {attack(MAGICAL, stat::AGILITY * 7.0).keyed("damage")},
     .facts = {fact::ATTACK_RESOLVED},
     .references = {StatusId("status.action.rt002")},
     .react = [](const ActionRow&, const GameFact& fact, const RuleContext& c) -> EffectList {
       if (!attacked_by_other(fact, c) || !fact.subject.is_direct() || !fact.attack().evaded()) return {};
       return {RuleEffect::status(StatusId("status.action.rt002"), c.actor_id, Id("shadow_preparation"))};
     }},
    // RT003: the emptier the wheel, the harder it strikes
    {.id = "RT003",
     .capacity = 1,
     .weight = 3,
     .mp = 5,
     .cooldown = 1,
     .icon = "blades",
     .steps = {attack(PHYSICAL, stat::ATK * 1.8 + (stat::AGILITY * 0.1).per(quantity::FREE_CAPACITY))
                   .keyed("damage")}},
    // RT004
    {.id = "RT004",
     .quality = Quality::UR_PLUS,
     .category = Category::TRICK,
     .capacity = 7,
     .weight = 1,
     .cooldown = 8,
     .icon = "hourglass",
     .steps = {effects_step(clear_attack_cooldowns)},
     .n = {.a = num(240), .b = pct(10), .c = stat::ATK * 0.8},
     .references = {StatusId("status.action.prep_attack")},
     .costs = mana_plan},
    // RT005: heals only after an idle landing; a kill does not stop it
    {.id = "RT005",
     .capacity = 2,
     .weight = 3,
     .cooldown = 1,
     .icon = "blades",
     .steps = {attack(PHYSICAL, stat::ATK * 1.8 + stat::STRENGTH * 1.0).keyed("damage"),
               effects_step([](const ActionRow& s, const ActionContext& c) -> EffectList {
                 if (!c.previous_spin_idle) return {};
                 return {
                     RuleEffect::resource_change(ResourceRequest(s.steps[1].figure(c), "hp", c.actor_id))};
               }).showing("value", stat::HP_MAX * 0.03)}},
    // RT006: every idle landing of its owner stores mana for the next magic action
    {.id = "RT006",
     .quality = Quality::UR_PLUS,
     .category = Category::AUXILIARY,
     .capacity = 6,
     .weight = 2,
     .listens_while_slotted = true,
     .icon = "ring",
     .n = {.a = pct(5), .b = num(12)},
     .facts = {fact::IDLED},
     .references = {StatusId("status.action.magic_damage_stack")},
     .react = [](const ActionRow& s, const GameFact& fact, const RuleContext& c) -> EffectList {
       if (!fact.subject.is_from(c.actor_id) || !owner_alive(c)) return {};
       auto plan = std::make_shared<CostPlan>();
       plan->add(names::MP, Numeric::product(Numeric::normalized(c.mp), s.n.a.value()));
       const ActionRow* row = &s;
       return {RuleEffect::pay_then(plan, [row](RuleContext& paid, const PaymentRecord& payment) {
         const double taken = paid_amount(payment, resource::MP);
         return EffectList{RuleEffect::status(StatusId("status.action.magic_damage_stack"), paid.actor_id,
                                              Id("stored_magic"),
                                              Dict{{"damage", Numeric::product(taken, row->n.b.value())}})};
       })};
     }},
    // RT007
    {.id = "RT007",
     .category = Category::MAGIC,
     .capacity = 2,
     .weight = 3,
     .mp = 40,
     .icon = "staff",
     .steps = {attack(MAGICAL, stat::INTELLIGENCE * 3.0 + stat::ATK * 1.0).keyed("damage")}},
    // RT008: the strike reads the attributes its own status just raised
    {.id = "RT008",
     .quality = Quality::UR_PLUS,
     .category = Category::MAGIC,
     .capacity = 7,
     .weight = 2,
     .cooldown = 4,
     .icon = "hourglass",
     .steps = {apply("status.action.rt008", Who::SELF, "potential").params_by(raised_attributes),
               attack(MAGICAL, stat::STRENGTH * 10.0 + stat::AGILITY * 10.0 + stat::INTELLIGENCE * 10.0)
                   .keyed("strike")
                   .shown_as("damage")
                   .in_frame()},
     .n = {.a = num(300), .b = pct(10)},
     .costs = mana_plan},
    // RT009
    {.id = "RT009",
     .capacity = 2,
     .weight = 3,
     .cost = {.resource = "hp", .share = pct(2)},
     .icon = "blades",
     .sound_profile = "heavy",
     .steps = {attack(PHYSICAL, stat::ATK * 1.6).keyed("damage").never_critical()}},
    // RT010: four blows, each reading the stats its predecessors left
    {.id = "RT010",
     .quality = Quality::UR_PLUS,
     .capacity = 7,
     .weight = 2,
     .priced = {.resource = "hp", .amount = stat::HP_MAX * 0.1},
     .cooldown = 7,
     .reads_increases = true,
     .icon = "blades",
     .steps = {RT010_HIT, RT010_HIT, RT010_HIT, RT010_HIT}},
};

}  // namespace

void add(DefinitionTable& table) {
  add_rows<ROWS>(table);
}

}  // namespace wf::content::rotation_opening
