// The blood block of the combat series: hit points as a resource, paid for
// MP, stolen, healed, and feeding damage while they are missing.
#include <cmath>

#include "content/actions/combat_actions.h"
#include "content/kit/action_row.h"
#include "content/kit/hook_helpers.h"
#include "model/contexts/action_context.h"

namespace wf::content::combat_blood {

namespace {

using Category = ActionRow::Category;
using Quality = ActionRow::Quality;
using enum AttackRequest::DamageType;

double paid_hp_in(const GameFact& fact) {
  const Value* paid = fact.data.find("paid");
  const Value* hp = paid != nullptr && paid->is_dict() ? paid->as_dict().find("hp") : nullptr;
  return hp != nullptr && hp->is_number() ? Numeric::normalized(hp->as_real()) : 0.0;
}

constexpr ActionRow ROWS[] = {
    // CB035: the HP really paid comes back as MP
    {.id = "CB035",
     .category = Category::TRICK,
     .capacity = 2,
     .weight = 2,
     .cost = {.resource = "hp", .share = pct(2)},
     .cooldown = 2,
     .icon = "hourglass",
     .steps = {recover("mp", quantity::PAID_HP * 1.0).keyed("recovery")}},
    // CB036
    {.id = "CB036",
     .quality = Quality::SR,
     .capacity = 3,
     .weight = 3,
     .mp = 20,
     .cooldown = 2,
     .icon = "blades",
     .steps = {attack(PHYSICAL, stat::ATK * 3.5 + quantity::MISSING_HP * 0.06)
                   .keyed("damage")
                   .with(flat(stat::PHYSICAL_LIFESTEAL, pct(8)))}},
    // CB037: the raised recovery already counts for its own heal
    {.id = "CB037",
     .quality = Quality::SR,
     .category = Category::DEFENSE,
     .capacity = 3,
     .weight = 2,
     .mp = 24,
     .cooldown = 2,
     .icon = "hourglass",
     .steps = {apply("status.action.cb037", Who::SELF, "blood_recovery"),
               recover("hp", stat::HP_MAX * 0.04).keyed("blood_restore").shown_as("healing")}},
    // CB038: every HP payment of the owner returns a share as MP
    {.id = "CB038",
     .quality = Quality::SSR,
     .category = Category::AUXILIARY,
     .capacity = 4,
     .weight = 2,
     .icon = "hourglass",
     .n = {.a = pct(30)},
     .facts = {fact::COST_PAID},
     .react = [](const ActionRow& s, const GameFact& fact, const RuleContext& c) -> EffectList {
       if (!fact.subject.is_from(c.actor_id)) return {};
       const double amount = Numeric::product(paid_hp_in(fact), s.n.a.value());
       if (!(amount > 0)) return {};
       return {recover(c, resource::MP, amount)};
     }},
    // CB039: more lifesteal for every full tenth of HP missing
    {.id = "CB039",
     .quality = Quality::SSR,
     .capacity = 4,
     .weight = 3,
     .mp = 55,
     .cooldown = 3,
     .icon = "blades",
     .steps = {attack(PHYSICAL, stat::ATK * 6.0 + quantity::HP * 0.04)
                   .keyed("damage")
                   .adjusted([](const ActionRow& s, const ActionContext& c, AttackRequest& request) {
                     const double maximum = c.actor_stats.get("hp_max", 0.0);
                     const double missing = std::fmax(0.0, Numeric::difference(maximum, c.current_hp));
                     // Steps of c counted by its inverse: a tenth is 10 whole, never 9.999.
                     const double per_step = 1.0 / s.n.c.value();
                     const double steps =
                         std::floor(Numeric::product(bounded_share(missing, maximum), per_step));
                     const double tenths = static_cast<double>(count_of(steps, 0, 1000));
                     const double lifesteal =
                         Numeric::sum(s.n.a.value(), Numeric::product(s.n.b.value(), tenths));
                     request.modifiers.push_back(ValueModifier::flat("physical_lifesteal", lifesteal));
                   })},
     .n = {.a = pct(20), .b = pct(2), .c = pct(10)}},
    // CB040: heals from the HP missing; the next attack action's first attack crits
    {.id = "CB040",
     .quality = Quality::SSR,
     .category = Category::TRICK,
     .capacity = 4,
     .weight = 2,
     .mp = 60,
     .cooldown = 3,
     .icon = "hourglass",
     .steps = {recover("hp", quantity::MISSING_HP * 0.2).keyed("healing"),
               effects_step([](const ActionRow&, const ActionContext& c) {
                 return EffectList{RuleEffect::status(StatusId("status.action.prep_attack"), c.actor_id,
                                                      Id("blood_critical"), Dict{{"crit", true}})};
               })},
     .references = {StatusId("status.action.prep_attack")}},
    // CB041: lifesteal of HP pays a share in MP, even when it restored nothing
    {.id = "CB041",
     .quality = Quality::UR,
     .category = Category::AUXILIARY,
     .capacity = 5,
     .weight = 3,
     .icon = "hourglass",
     .n = {.a = pct(25)},
     .facts = {fact::RESOURCE_RECOVERED},
     .react = [](const ActionRow& s, const GameFact& fact, const RuleContext& c) -> EffectList {
       const ResourceFactView& recovery = fact.resource_result();
       if (!fact.subject.is_to(c.actor_id) || recovery.resource() != names::HP ||
           recovery.reason() != Id("lifesteal"))
         return {};
       return {recover(c, resource::MP, Numeric::product(recovery.actual(), s.n.a.value()))};
     }},
    // CB042: a normal attack; the heal reads what is missing after its lifesteal
    {.id = "CB042",
     .quality = Quality::UR,
     .capacity = 5,
     .weight = 2,
     .mp = 100,
     .cooldown = 3,
     .normal_attack = true,
     .icon = "blades",
     .sound_profile = "heavy",
     .steps = {attack(PHYSICAL, stat::ATK * 8.0 + stat::HP_MAX * 0.5).keyed("damage").as_normal_attack(),
               recover("hp", quantity::MISSING_HP * 0.25).keyed("healing")}},
    // CB043: healing beyond the maximum becomes the next attack action's
    // damage, worth 0 when nothing overflowed
    {.id = "CB043",
     .quality = Quality::UR_PLUS,
     .category = Category::DEFENSE,
     .capacity = 6,
     .weight = 2,
     .priced = {.resource = "mp", .amount = stat::MP_MAX * 0.15},
     .cooldown = 6,
     .icon = "hourglass",
     .steps = {recover("hp", stat::HP_MAX * 0.3).keyed("recovery"),
               effects_step([](const ActionRow&, const ActionContext& c) {
                 const double overflow = Numeric::normalized(c.results->resource(Id("recovery")).overflow);
                 return EffectList{RuleEffect::status(StatusId("status.action.cb043"), c.actor_id,
                                                      Id("overheal"), Dict{{"damage", overflow}})};
               })},
     .references = {StatusId("status.action.cb043")}},
};

}  // namespace

void add(DefinitionTable& table) {
  add_rows<ROWS>(table);
}

}  // namespace wf::content::combat_blood
