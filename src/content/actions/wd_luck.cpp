// The luck block of the WD series: actions that branch on a luck check of
// their own, grow with negative luck, or feed on the owner's checks in
// battle, whatever made them.
#include "content/actions/wd_actions.h"
#include "content/kit/action_row.h"
#include "content/kit/hook_helpers.h"
#include "model/contexts/action_context.h"

namespace wf::content::wd_luck {

namespace {

using Category = ActionRow::Category;
using Quality = ActionRow::Quality;
using enum AttackRequest::DamageType;

// A branch hit raised by the row's factor {a}.
void raised(const ActionRow& row, const ActionContext&, AttackRequest& request) {
  request.amount = Numeric::product(request.amount, row.n.a.value());
}

// A luck check of the hook's owner in battle, with its outcome.
bool own_check(const GameFact& fact, const RuleContext& c, bool success) {
  const Value* succeeded = fact.data.find("success");
  return c.battle_active && fact.subject.is_from(c.actor_id) && succeeded != nullptr &&
         succeeded->is_bool() && succeeded->as_bool() == success;
}

int64_t count_a(const ActionRow& row, const ActionContext&) {
  return count_of(row.n.a.value(), 0, MOST_STEP_REPEATS);
}
int64_t count_b(const ActionRow& row, const ActionContext&) {
  return count_of(row.n.b.value(), 0, MOST_STEP_REPEATS);
}
int64_t count_c(const ActionRow& row, const ActionContext&) {
  return count_of(row.n.c.value(), 0, MOST_STEP_REPEATS);
}

// The action's own entry in the cooldown table as the step sees it; 0 without one.
int64_t own_cooldown(const ActionRow& row, const ActionContext& c) {
  const Value* left = c.cooldowns.find(row.id.id());
  return left != nullptr && left->is_number() ? count_of(left->as_real(), 0, INT64_MAX) : 0;
}

constexpr Formula SWORD_DANCE = stat::ATK * 3.0 + stat::AGILITY * 1.0;
constexpr Formula WINNER = stat::ATK * 2.0;

constexpr ActionRow ROWS[] = {
    // WD037
    {.id = "WD037",
     .capacity = 2,
     .weight = 3,
     .mp = 8,
     .cooldown = 1,
     .normal_attack = true,
     .icon = "blades",
     .steps = {luck_check("lucky_strike", pct(40), 1, 1).shown_as("chance"),
               attack(PHYSICAL, stat::ATK * 1.6).keyed("damage").as_normal_attack().adjusted(raised),
               attack(PHYSICAL, stat::ATK * 1.6).keyed("damage").as_normal_attack()},
     .n = {.a = pct(150)}},
    // WD038: the lower the luck, the thicker the guard; a second cast refreshes it
    {.id = "WD038",
     .category = Category::DEFENSE,
     .capacity = 2,
     .weight = 2,
     .mp = 8,
     .cooldown = 2,
     .icon = "shield",
     .steps = {apply("status.action.guard", Who::SELF, "guard",
                     {{"physical_block_flat", num(20) + quantity::NEGATIVE_LUCK * 10.0, "value"}})}},
    // WD039: a success gives back what the execution paid
    {.id = "WD039",
     .quality = Quality::SR,
     .category = Category::MAGIC,
     .capacity = 3,
     .weight = 2,
     .mp = 120,
     .cooldown = 2,
     .icon = "staff",
     .steps = {attack(MAGICAL, stat::INTELLIGENCE * 10.0).keyed("damage"),
               luck_check("refund_spell", pct(25), 1).shown_as("chance"),
               recover("mp", quantity::PAID_MP * 1.0).keyed("refund")}},
    // WD040: each point of negative luck adds {a}
    {.id = "WD040",
     .quality = Quality::SR,
     .capacity = 3,
     .weight = 3,
     .mp = 18,
     .cooldown = 2,
     .normal_attack = true,
     .icon = "blades",
     .steps = {attack(PHYSICAL, stat::ATK * 2.8)
                   .keyed("damage")
                   .as_normal_attack()
                   .adjusted([](const ActionRow& s, const ActionContext& c, AttackRequest& request) {
                     const double per_point = s.n.a(c);
                     request.amount = Numeric::sum(
                         request.amount, Numeric::product(per_point, (quantity::NEGATIVE_LUCK * 1.0)(c)));
                   })},
     .n = {.a = num(120) + stat::ATK * 0.03}},
    // WD041: every failed check of the owner in battle counts
    {.id = "WD041",
     .quality = Quality::SR,
     .category = Category::AUXILIARY,
     .capacity = 3,
     .weight = 1,
     .icon = "ring",
     .n = {.a = pct(8)},
     .facts = {fact::LUCK_CHECKED},
     .react = [](const ActionRow& s, const GameFact& fact, const RuleContext& c) -> EffectList {
       if (!own_check(fact, c, false)) return {};
       return {
           RuleEffect::resource_change(ResourceRequest::fraction_of_max(s.n.a.value(), "mp", c.actor_id))};
     }},
    // WD042: a success takes two spins off the cooldown it started
    {.id = "WD042",
     .quality = Quality::SSR,
     .category = Category::MAGIC,
     .capacity = 4,
     .weight = 2,
     .mp = 50,
     .cooldown = 3,
     .icon = "staff",
     .steps = {attack(MAGICAL, stat::STRENGTH * 1.8 + stat::INTELLIGENCE * 1.0).keyed("damage"),
               luck_check("astrology", pct(35), 1).shown_as("chance"),
               effects_step([](const ActionRow& s, const ActionContext&) {
                 return EffectList{
                     RuleEffect::reduce_cooldown(s.id.id(), count_of(s.n.a.value(), 0, INT64_MAX))};
               })},
     .n = {.a = num(2)}},
    // WD043: less direct damage taken on a success, both blocks from armour on a failure
    {.id = "WD043",
     .quality = Quality::SSR,
     .category = Category::DEFENSE,
     .capacity = 4,
     .weight = 2,
     .mp = 60,
     .cooldown = 3,
     .icon = "shield",
     .steps = {luck_check("two_sides", pct(30), 1, 1).shown_as("chance"),
               apply("status.equipment.temporary", Who::SELF, "two_sides",
                     {{"damage_taken", pct(-35), "taken"}}),
               apply("status.action.guard", Who::SELF, "two_sides",
                     {{"physical_block_flat", stat::ARMOR * 2.0, "block"},
                      {"magical_block_flat", stat::ARMOR * 2.0, "block"}})}},
    // WD044
    {.id = "WD044",
     .quality = Quality::SSR,
     .category = Category::AUXILIARY,
     .capacity = 4,
     .weight = 1,
     .icon = "ring",
     .n = {.a = stat::INTELLIGENCE * 0.3},
     .facts = {fact::LUCK_CHECKED},
     .react = [](const ActionRow& s, const GameFact& fact, const RuleContext& c) -> EffectList {
       if (!own_check(fact, c, true)) return {};
       return {recover(c, resource::HP, s.n.a(c))};
     }},
    // WD045: a failure strikes twice with the same hit the success strikes four times
    {.id = "WD045",
     .quality = Quality::UR,
     .capacity = 6,
     .weight = 2,
     .mp = 130,
     .cooldown = 5,
     .icon = "blades",
     .steps = {luck_check("sword_dance", pct(25), 1, 1).shown_as("chance"),
               attack(PHYSICAL, SWORD_DANCE).keyed("damage").repeated(count_a),
               attack(PHYSICAL, SWORD_DANCE).keyed("damage").repeated(count_b)},
     .n = {.a = num(4), .b = num(2)}},
    // WD046: a success spins on, a failure clears the cooldown it started
    {.id = "WD046",
     .quality = Quality::UR,
     .category = Category::TRICK,
     .capacity = 5,
     .weight = 2,
     .mp = 150,
     .cooldown = 4,
     .icon = "hourglass",
     .steps = {luck_check("gamble_again", pct(30), 1, 1).shown_as("chance"),
               effects_step([](const ActionRow& s, const ActionContext&) {
                 return EffectList{RuleEffect::guarantee_spins(count_of(s.n.a.value(), 0, INT64_MAX))};
               }),
               effects_step([](const ActionRow& s, const ActionContext& c) {
                 const int64_t left = own_cooldown(s, c);
                 return left > 0 ? EffectList{RuleEffect::reduce_cooldown(s.id.id(), left)} : EffectList{};
               })},
     .n = {.a = num(2)}},
    // WD047: a direct hit on the owner may be bought off with MP
    {.id = "WD047",
     .quality = Quality::UR_PLUS,
     .category = Category::AUXILIARY,
     .capacity = 7,
     .weight = 1,
     .icon = "ring",
     .n = {.a = pct(20), .b = stat::MP_MAX * 0.05},
     .phases = {phase::DAMAGE},
     .before =
         [](const ActionRow& s, AdjustmentPhase phase, const AdjustmentContext& c, RuleAdjustments& out) {
           if (phase != AdjustmentPhase::DAMAGE || !c.battle_active || !aimed_at_owner(c) ||
               !c.subject().is_direct())
             return;
           if (c.luck_check(Numeric::product(s.n.a.value(), 100.0), Id("death_missed")))
             out.push_back(RuleAdjustment::paid_immunity(names::MP, s.n.b(c)));
         }},
    // WD048: three checks, each followed by its hit; a failure refunds first
    {.id = "WD048",
     .quality = Quality::UR_PLUS,
     .category = Category::MAGIC,
     .capacity = 7,
     .weight = 2,
     .mp = 200,
     .cooldown = 6,
     .icon = "staff",
     .steps = {luck_check("winner", pct(30), 1, 2).shown_as("chance").repeated(count_c),
               attack(PHYSICAL, WINNER).keyed("damage").adjusted(raised),
               recover("mp", stat::MP_MAX * 0.05).keyed("refund"), attack(PHYSICAL, WINNER).keyed("damage")},
     .n = {.a = num(2), .c = num(3)}},
};

}  // namespace

void add(DefinitionTable& table) {
  add_rows<ROWS>(table);
}

}  // namespace wf::content::wd_luck
