// The idle-spin block of the rotation series: two auxiliaries that answer
// every idle landing of their owner, a battle-long guard that heals on them,
// and actions that grow stronger when the landing before was idle.
#include "content/actions/rotation_actions.h"
#include "content/kit/action_row.h"
#include "content/kit/hook_helpers.h"
#include "model/contexts/action_context.h"

namespace wf::content::rotation_idle {

namespace {

using Category = ActionRow::Category;
using Quality = ActionRow::Quality;
using enum AttackRequest::DamageType;

// An idle landing of the hook's owner, not of another actor's wheel.
bool owner_idled(const GameFact& fact, const RuleContext& c) {
  return fact.subject.is_from(c.actor_id);
}

// The attack's term of the stat: the row's {a} after an idle spin, else 0,
// so the request always names the term.
template <const Stat& STAT>
void idle_term(const ActionRow& s, const ActionContext& c, AttackRequest& request) {
  request.modifiers.push_back(ValueModifier::flat(STAT.id(), c.previous_spin_idle ? s.n.a.value() : 0.0));
}

constexpr StepRow SURE_CRITICAL_BOLT =
    attack(MAGICAL, stat::INTELLIGENCE * 10.0 + stat::AGILITY * 5.0)
        .keyed("damage")
        .adjusted([](const ActionRow&, const ActionContext& c, AttackRequest& request) {
          request.guaranteed_critical = c.previous_spin_idle;
        });

constexpr ActionRow ROWS[] = {
    // RT029: every idle landing makes the next magic action cheaper; it refreshes, never stacks
    {.id = "RT029",
     .category = Category::AUXILIARY,
     .capacity = 2,
     .weight = 2,
     .listens_while_slotted = true,
     .icon = "ring",
     .n = {.a = pct(20)},
     .facts = {fact::IDLED},
     .references = {StatusId("status.action.prep_magic")},
     .react = [](const ActionRow& s, const GameFact& fact, const RuleContext& c) -> EffectList {
       if (!owner_idled(fact, c)) return {};
       return {RuleEffect::status(Id("status.action.prep_magic"), c.actor_id, Id("prepared"),
                                  Dict{{"mp_cost", -s.n.a.value()}})};
     }},
    // RT030: mana now; after an idle spin, the next magic action cools down sooner
    {.id = "RT030",
     .quality = Quality::SR,
     .category = Category::TRICK,
     .capacity = 3,
     .weight = 2,
     .cooldown = 3,
     .icon = "hourglass",
     .steps = {recover("mp", num(15) + stat::MP_MAX * 0.03).keyed("value"),
               effects_step([](const ActionRow& s, const ActionContext& c) -> EffectList {
                 if (!c.previous_spin_idle) return {};
                 return {RuleEffect::status(Id("status.action.prep_magic"), c.actor_id, Id("prepared"),
                                            Dict{{"cooldown", -s.n.a.value()}})};
               })},
     .n = {.a = num(1)},
     .references = {StatusId("status.action.prep_magic")}},
    // RT031: lifesteal after an idle spin
    {.id = "RT031",
     .quality = Quality::SR,
     .capacity = 3,
     .weight = 3,
     .mp = 16,
     .cooldown = 2,
     .icon = "blades",
     .steps = {attack(PHYSICAL, stat::ATK * 3.5 + stat::STRENGTH * 2.0 + stat::HP_MAX * 0.04)
                   .keyed("damage")
                   .adjusted(idle_term<stat::PHYSICAL_LIFESTEAL>)},
     .n = {.a = pct(15)}},
    // RT032: after an idle spin the block grows with the HP missing
    {.id = "RT032",
     .quality = Quality::SR,
     .category = Category::DEFENSE,
     .capacity = 3,
     .weight = 2,
     .mp = 20,
     .cooldown = 2,
     .icon = "shield",
     .steps = {effects_step([](const ActionRow& s, const ActionContext& c) {
       double block = s.n.a(c);
       if (c.previous_spin_idle) block = Numeric::sum(block, s.n.b(c));
       return EffectList{block_both(c.actor_id, Id("status.action.guard"), "guard", block)};
     })},
     .n = {.a = num(50) + stat::HP_MAX * 0.01, .b = quantity::MISSING_HP * 0.05},
     .references = {StatusId("status.action.guard")}},
    // RT033: the MP missing after its own cost feeds it; penetration after an idle spin
    {.id = "RT033",
     .quality = Quality::SSR,
     .category = Category::MAGIC,
     .capacity = 4,
     .weight = 2,
     .mp = 150,
     .cooldown = 2,
     .icon = "staff",
     .steps = {attack(MAGICAL, stat::INTELLIGENCE * 14.0 + quantity::MISSING_MP * 1.5)
                   .keyed("damage")
                   .adjusted(idle_term<stat::MAGICAL_PENETRATION_FLAT>)},
     .n = {.a = num(25)}},
    // RT034: every idle landing adds to a block that lasts to the end of the next enemy action
    {.id = "RT034",
     .quality = Quality::SSR,
     .category = Category::AUXILIARY,
     .capacity = 4,
     .weight = 2,
     .listens_while_slotted = true,
     .icon = "ring",
     .n = {.a = stat::HP_MAX * 0.01},
     .facts = {fact::IDLED},
     .references = {StatusId("status.action.guard_stack")},
     .react = [](const ActionRow& s, const GameFact& fact, const RuleContext& c) -> EffectList {
       if (!owner_idled(fact, c)) return {};
       return {block_both(c.actor_id, Id("status.action.guard_stack"), "guard", s.n.a(c))};
     }},
    // RT035: the HP really paid comes back twice as MP; after an idle spin the magic actions cool
    {.id = "RT035",
     .quality = Quality::UR,
     .category = Category::TRICK,
     .capacity = 5,
     .weight = 2,
     .cost = {.resource = "hp", .share = pct(8)},
     .cooldown = 5,
     .icon = "hourglass",
     .steps = {effects_step([](const ActionRow& s, const ActionContext& c) {
       EffectList effects{RuleEffect::resource_change(ResourceRequest(s.n.a(c), names::MP, c.actor_id))};
       if (!c.previous_spin_idle) return effects;
       const int64_t spins = count_of(s.n.b.value(), 0, 1000);
       for (Id action : slotted_of_category(c, Id("magic")))
         effects.push_back(RuleEffect::reduce_cooldown(action, spins));
       return effects;
     })},
     .n = {.a = quantity::PAID_HP * 2.0, .b = num(2)}},
    // RT036: three bolts, each a sure critical after an idle spin
    {.id = "RT036",
     .quality = Quality::UR,
     .category = Category::MAGIC,
     .capacity = 5,
     .weight = 2,
     .mp = 280,
     .cooldown = 5,
     .icon = "staff",
     .steps = {SURE_CRITICAL_BOLT, SURE_CRITICAL_BOLT, SURE_CRITICAL_BOLT}},
    // RT037: a battle-long block from the MP maximum that heals at every idle landing
    {.id = "RT037",
     .quality = Quality::UR_PLUS,
     .category = Category::DEFENSE,
     .capacity = 6,
     .weight = 2,
     .priced = {.resource = "mp", .amount = num(240) + stat::MP_MAX * 0.1},
     .cooldown = 7,
     .icon = "shield",
     .steps = {apply("status.action.battle_guard", Who::SELF, "guard",
                     {{"physical_block_flat", stat::MP_MAX * 0.1, "block"},
                      {"magical_block_flat", stat::MP_MAX * 0.1, "block"}})}},
};

}  // namespace

void add(DefinitionTable& table) {
  add_rows<ROWS>(table);
}

}  // namespace wf::content::rotation_idle
