// The evasion block of the rotation series: evasion raised, rewards for an
// enemy's direct attack evaded or for one's own evaded, and strikes that no
// evade roll meets.
#include <memory>

#include "content/actions/rotation_actions.h"
#include "content/kit/action_row.h"
#include "content/kit/hook_helpers.h"
#include "model/contexts/action_context.h"
#include "model/records/cost_plan.h"

namespace wf::content::rotation_evasion {

namespace {

using Category = ActionRow::Category;
using Quality = ActionRow::Quality;
using enum AttackRequest::DamageType;

// Another actor's direct attack on the owner, evaded (a counter never counts).
bool evaded_enemy_attack(const GameFact& fact, const RuleContext& c) {
  return attacked_by_other(fact, c) && fact.subject.is_direct() && fact.attack().evaded();
}

// The owner's own direct attack, evaded.
bool own_attack_evaded(const GameFact& fact, const RuleContext& c) {
  return fact.subject.is_from(c.actor_id) && fact.subject.is_direct() && fact.attack().evaded();
}

EffectRef prepare(const RuleContext& c, const char* status, const char* key, Dict params = {}) {
  return RuleEffect::status(StatusId(status), c.actor_id, Id(key), std::move(params));
}

// An evaded attack of the owner answered with a share of its MP; an evaded
// enemy attack makes the next magic action free.
EffectList evasion_reply(const ActionRow& s, const GameFact& fact, const RuleContext& c) {
  if (!fact.subject.is_direct() || !owner_alive(c)) return {};
  if (own_attack_evaded(fact, c)) {
    auto plan = std::make_shared<CostPlan>();
    plan->add(names::MP, Numeric::product(Numeric::normalized(c.mp), s.n.a.value()));
    const ActionRow* row = &s;
    const Id target = fact.subject.target_id();
    return {RuleEffect::pay_then(plan, [row, target](RuleContext& paid, const PaymentRecord& payment) {
      const double taken = paid_amount(payment, resource::MP);
      return EffectList{additional_damage(paid, target, Numeric::product(taken, row->n.b.value()), MAGICAL,
                                          "evasion_reply")};
    })};
  }
  if (evaded_enemy_attack(fact, c))
    return {prepare(c, "status.action.prep_magic", "illusion_free", Dict{{"free_mp", true}})};
  return {};
}

constexpr ActionRow ROWS[] = {
    // RT011
    {.id = "RT011",
     .capacity = 2,
     .weight = 3,
     .mp = 6,
     .cooldown = 1,
     .icon = "blades",
     .sound_profile = "arrow",
     .steps = {attack(PHYSICAL, stat::ATK * 1.35 + stat::AGILITY * 0.8).keyed("damage").never_evaded()}},
    // RT012
    {.id = "RT012",
     .quality = Quality::SR,
     .category = Category::DEFENSE,
     .capacity = 3,
     .weight = 2,
     .mp = 14,
     .cooldown = 3,
     .icon = "hourglass",
     .steps = {apply("status.action.rt012", Who::SELF, "wind_step")}},
    // RT013: a miss, evaded or cancelled, heals
    {.id = "RT013",
     .quality = Quality::SR,
     .category = Category::MAGIC,
     .capacity = 3,
     .weight = 3,
     .mp = 18,
     .cooldown = 2,
     .icon = "staff",
     .steps = {attack(MAGICAL, stat::AGILITY * 1.8 + stat::INTELLIGENCE * 0.6)
                   .keyed("damage")
                   .showing("healing", stat::HP_MAX * 0.04)
                   .then([](const ActionRow& s, const ActionContext& c,
                            const AttackResult& result) -> EffectList {
                     if (result.hit) return {};
                     return {RuleEffect::resource_change(
                         ResourceRequest(s.steps[0].figure(c), "hp", c.actor_id))};
                   })}},
    // RT014: the agility of the last evasion waits for the next attack action
    {.id = "RT014",
     .quality = Quality::SR,
     .category = Category::AUXILIARY,
     .capacity = 3,
     .weight = 2,
     .icon = "hourglass",
     .n = {.a = stat::AGILITY * 1.0},
     .facts = {fact::ATTACK_RESOLVED},
     .references = {StatusId("status.action.prep_attack")},
     .react = [](const ActionRow& s, const GameFact& fact, const RuleContext& c) -> EffectList {
       if (!evaded_enemy_attack(fact, c)) return {};
       return {prepare(c, "status.action.prep_attack", "shadow_damage", Dict{{"damage", s.n.a(c)}})};
     }},
    // RT015: an evasion while it is slotted makes its next execution sure to crit
    {.id = "RT015",
     .quality = Quality::SSR,
     .capacity = 4,
     .weight = 3,
     .mp = 45,
     .cooldown = 3,
     .listens_while_slotted = true,
     .icon = "hourglass",
     .steps = {attack(PHYSICAL, stat::ATK * 5.0 + stat::AGILITY * 4.0).keyed("damage")},
     .facts = {fact::ATTACK_RESOLVED},
     .references = {StatusId("status.action.rt015")},
     .react = [](const ActionRow&, const GameFact& fact, const RuleContext& c) -> EffectList {
       if (!evaded_enemy_attack(fact, c)) return {};
       return {prepare(c, "status.action.rt015", "shadow_preparation")};
     }},
    // RT016
    {.id = "RT016",
     .quality = Quality::SSR,
     .category = Category::DEFENSE,
     .capacity = 4,
     .weight = 2,
     .mp = 40,
     .cooldown = 3,
     .features = {"fixed_block"},
     .icon = "hourglass",
     .steps = {apply("status.action.guard", Who::SELF, "phantom_armor",
                     {{"physical_block_flat", stat::AGILITY * 0.15, "block"},
                      {"magical_block_flat", stat::AGILITY * 0.15, "block"}}),
               apply("status.action.evasion", Who::SELF, "phantom_evade", {{"amount", pct(15)}})}},
    // RT017: the owner's evaded attack makes its next magic action free and quicker
    {.id = "RT017",
     .quality = Quality::SSR,
     .category = Category::AUXILIARY,
     .capacity = 4,
     .weight = 2,
     .icon = "hourglass",
     .n = {.a = num(1)},
     .facts = {fact::ATTACK_RESOLVED},
     .references = {StatusId("status.action.prep_magic")},
     .react = [](const ActionRow& s, const GameFact& fact, const RuleContext& c) -> EffectList {
       if (!own_attack_evaded(fact, c)) return {};
       return {prepare(c, "status.action.prep_magic", "feint",
                       Dict{{"free_mp", true}, {"cooldown", -s.n.a.value()}})};
     }},
    // RT018: pierces by the actor's own evasion, {a} per percentage point
    {.id = "RT018",
     .quality = Quality::UR,
     .category = Category::MAGIC,
     .capacity = 5,
     .weight = 2,
     .mp = 120,
     .cooldown = 3,
     .icon = "staff",
     .sound_profile = "arcane",
     .steps = {attack(MAGICAL, stat::INTELLIGENCE * 16.0 + stat::AGILITY * 8.0)
                   .keyed("damage")
                   .never_evaded()
                   .adjusted([](const ActionRow& s, const ActionContext& c, AttackRequest& request) {
                     const double points =
                         Numeric::product(ActionInputs(c).stat(stat::EVADE_CHANCE.id()), 100.0);
                     request.modifiers.push_back(ValueModifier::flat(Id("magical_penetration_flat"),
                                                                     Numeric::product(points, s.n.a.value()),
                                                                     Id("rt018")));
                   })},
     .n = {.a = num(1)}},
    // RT019
    {.id = "RT019",
     .quality = Quality::UR_PLUS,
     .category = Category::AUXILIARY,
     .capacity = 7,
     .weight = 2,
     .icon = "hourglass",
     .n = {.a = pct(10), .b = num(10)},
     .facts = {fact::ATTACK_RESOLVED},
     .references = {StatusId("status.action.prep_magic")},
     .react = evasion_reply},
};

}  // namespace

void add(DefinitionTable& table) {
  add_rows<ROWS>(table);
}

}  // namespace wf::content::rotation_evasion
