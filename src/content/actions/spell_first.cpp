// The first spells: a ladder of magic damage from intelligence, two weakening
// curses, a mana burn, a burning, and two auxiliaries that add paid magic
// damage to their owner's normal attacks and to the end of every spin.
#include "content/actions/spell_actions.h"
#include "content/kit/action_row.h"
#include "content/kit/hook_helpers.h"
#include "model/contexts/action_context.h"
#include "model/records/cost_plan.h"

namespace wf::content::spell_first {

namespace {

using Category = ActionRow::Category;
using Quality = ActionRow::Quality;
using enum AttackRequest::DamageType;

// The row's one attack, {a} times in all.
ActionSteps hits(const ActionRow& s, const ActionContext&) {
  return repeat_step(s, 0, s.n.a);
}

// Magic damage of the row's {value} from the owner to target, once the owner
// has paid price MP (waived in a free execution).
EffectList paid_magic(const ActionRow& s, double price, Id target, Name key) {
  auto plan = std::make_shared<CostPlan>();
  plan->add(names::MP, price);
  const ActionRow* row = &s;
  return {RuleEffect::pay_then(plan, [row, target, key](RuleContext& paid, const PaymentRecord&) {
    return EffectList{additional_damage(paid, target, row->n.a(paid), MAGICAL, key)};
  })};
}

constexpr List<NumberShown, 2> A_AS_VALUE = {{.number = &Numbers::a, .shown = "value"}};

constexpr ActionRow ROWS[] = {
    // SP001
    {.id = "SP001",
     .category = Category::MAGIC,
     .capacity = 3,
     .weight = 3,
     .mp = 45,
     .icon = "staff",
     .sound_profile = "fire",
     .steps = {attack(MAGICAL, stat::INTELLIGENCE * 2.0).keyed("value")},
     .n = {.a = num(3)},
     .build = hits},
    // SP002
    {.id = "SP002",
     .category = Category::MAGIC,
     .capacity = 3,
     .weight = 3,
     .mp = 55,
     .icon = "staff",
     .steps = {attack(MAGICAL, stat::INTELLIGENCE * 6.0).keyed("value"),
               apply("status.action.spell_weaken", Who::TARGET, "spell_weaken", {{"ratio", pct(80)}})}},
    // SP003: only a guaranteed evasion stops it
    {.id = "SP003",
     .quality = Quality::SR,
     .category = Category::MAGIC,
     .capacity = 3,
     .weight = 3,
     .mp = 80,
     .icon = "staff",
     .sound_profile = "lightning",
     .steps =
         {attack(MAGICAL, stat::INTELLIGENCE * 4.0 + stat::AGILITY * 2.5).keyed("value").never_evaded()}},
    // SP004
    {.id = "SP004",
     .quality = Quality::SR,
     .category = Category::MAGIC,
     .capacity = 3,
     .weight = 3,
     .mp = 85,
     .icon = "staff",
     .steps = {attack(MAGICAL, stat::STRENGTH * 6.0 + stat::INTELLIGENCE * 3.0).keyed("value")}},
    // SP005: what the burn takes of the target's MP feeds the blow sixfold
    {.id = "SP005",
     .quality = Quality::SSR,
     .category = Category::MAGIC,
     .capacity = 4,
     .weight = 3,
     .priced = {.resource = "mp", .amount = num(80) + stat::MP_MAX * 0.05},
     .cooldown = 1,
     .icon = "staff",
     .steps =
         {lose("mp", stat::INTELLIGENCE * 2.0, Who::TARGET).keyed("mana_burn").because("mana_burn"),
          attack(MAGICAL, stat::INTELLIGENCE * 6.0 + moved("mana_burn", "失去的MP") * 6.0).keyed("value")}},
    // SP006
    {.id = "SP006",
     .quality = Quality::SSR,
     .category = Category::MAGIC,
     .capacity = 5,
     .weight = 3,
     .mp = 200,
     .cooldown = 2,
     .icon = "staff",
     .steps = {attack(MAGICAL, stat::INTELLIGENCE * 20.0).keyed("value"),
               apply("status.action.spell_weaken", Who::TARGET, "spell_weaken", {{"ratio", pct(50)}})}},
    // SP007: magical fixed block does not reduce it
    {.id = "SP007",
     .quality = Quality::UR,
     .category = Category::MAGIC,
     .capacity = 6,
     .weight = 3,
     .priced = {.resource = "mp", .amount = num(250) + stat::MP_MAX * 0.05},
     .cooldown = 6,
     .icon = "staff",
     .steps = {attack(MAGICAL, stat::STRENGTH * 12.0 + stat::AGILITY * 12.0 + stat::INTELLIGENCE * 12.0)
                   .keyed("value")
                   .adjusted([](const ActionRow&, const ActionContext&, AttackRequest& request) {
                     request.ignore_fixed_block = true;
                   })}},
    // SP008: each landed hit with normal-attack effects, for 20 MP
    {.id = "SP008",
     .quality = Quality::SR,
     .category = Category::AUXILIARY,
     .capacity = 3,
     .weight = 2,
     .icon = "staff",
     .n = {.a = stat::INTELLIGENCE * 2.0, .b = num(20)},
     .named = A_AS_VALUE,
     .facts = {fact::ATTACK_RESOLVED},
     .react = [](const ActionRow& s, const GameFact& fact, const RuleContext& c) -> EffectList {
       if (!fact.subject.is_from(c.actor_id) || !fact.has_normal_attack_effects() || !fact.attack().hit())
         return {};
       return paid_magic(s, s.n.b.value(), fact.subject.target_id(), "spellblade");
     }},
    // SP009: the end of every spin of the owner, whatever it landed on
    {.id = "SP009",
     .quality = Quality::SSR,
     .category = Category::AUXILIARY,
     .capacity = 4,
     .weight = 2,
     .icon = "staff",
     .sound_profile = "fire",
     .n = {.a = stat::INTELLIGENCE * 2.5, .b = stat::MP_MAX * 0.03},
     .named = A_AS_VALUE,
     .facts = {fact::SPIN_ENDED},
     .react = [](const ActionRow& s, const GameFact& fact, const RuleContext& c) -> EffectList {
       if (!fact.subject.is_from(c.actor_id) || !c.battle_active || !alive_in(c, c.opponent_id)) return {};
       return paid_magic(s, s.n.b(c), c.opponent_id, "flame_aura");
     }},
    // SP010: the MP held before paying
    {.id = "SP010",
     .category = Category::MAGIC,
     .capacity = 3,
     .weight = 3,
     .mp = 35,
     .icon = "staff",
     .steps = {attack(MAGICAL, stat::INTELLIGENCE * 3.0 + quantity::INITIAL_MP * 0.3).keyed("value")}},
    // SP011
    {.id = "SP011",
     .quality = Quality::SR,
     .category = Category::MAGIC,
     .capacity = 3,
     .weight = 3,
     .mp = 100,
     .cooldown = 3,
     .icon = "staff",
     .sound_profile = "fire",
     .steps = {attack(MAGICAL, stat::INTELLIGENCE * 9.0).keyed("value"),
               apply("status.action.spell_burning", Who::TARGET, "spell_burning",
                     {{"amount", stat::INTELLIGENCE * 3.0}})}},
};

}  // namespace

void add(DefinitionTable& table) {
  add_rows<ROWS>(table);
}

}  // namespace wf::content::spell_first
