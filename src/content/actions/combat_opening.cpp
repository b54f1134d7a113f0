// The opening pairs of the combat series: an R action and an UR_PLUS action
// on each theme (normal attacks, mana, defence, life paid, criticals).
#include "content/actions/combat_actions.h"
#include "content/kit/action_row.h"
#include "content/kit/hook_helpers.h"
#include "model/contexts/action_context.h"

namespace wf::content::combat_opening {

namespace {

using Category = ActionRow::Category;
using Quality = ActionRow::Quality;
using enum AttackRequest::DamageType;

EffectRef recover_for(const ActionContext& c, Name resource, double amount) {
  return RuleEffect::resource_change(ResourceRequest(amount, resource.id(), c.actor_id));
}

constexpr StepRow CB002_HIT =
    attack(PHYSICAL, stat::ATK * 4.0 + stat::AGILITY * 0.8)
        .keyed("value")
        .as_normal_attack()
        .on_hit("status.action.penetration_stack", Who::SELF, "penetration", {{"amount", num(20)}});

constexpr Formula CB010_DAMAGE = stat::AGILITY * 2.0 + stat::STRENGTH * 1.0;

constexpr ActionRow ROWS[] = {
    // CB001
    {.id = "CB001",
     .capacity = 2,
     .weight = 3,
     .mp = 6,
     .cooldown = 1,
     .normal_attack = true,
     .icon = "blades",
     .steps = {attack(PHYSICAL, stat::ATK * 1.8).keyed("value").as_normal_attack()}},
    // CB002: every hit pierces further for the rest of the battle
    {.id = "CB002",
     .quality = Quality::UR_PLUS,
     .capacity = 7,
     .weight = 2,
     .mp = 220,
     .cooldown = 6,
     .normal_attack = true,
     .icon = "blades",
     .steps = {CB002_HIT, CB002_HIT, CB002_HIT}},
    // CB003: a share of the damage done returns as MP, hit or miss
    {.id = "CB003",
     .category = Category::MAGIC,
     .capacity = 2,
     .weight = 3,
     .mp = 55,
     .cooldown = 1,
     .icon = "staff",
     .steps = {attack(MAGICAL, stat::INTELLIGENCE * 5.0)
                   .keyed("value")
                   .then([](const ActionRow& s, const ActionContext& c, const AttackResult& result) {
                     return EffectList{recover_for(c, "mp", Numeric::product(result.hp_loss, s.n.a.value()))};
                   })},
     .n = {.a = pct(5)}},
    // CB004: half the MP missing after its own payment, and six times what
    // came back on the next magic action's first attack
    {.id = "CB004",
     .quality = Quality::UR_PLUS,
     .category = Category::TRICK,
     .capacity = 6,
     .weight = 2,
     .mp = 200,
     .cooldown = 6,
     .icon = "hourglass",
     .steps = {recover("mp", quantity::MISSING_MP * 0.5).keyed("ether_recovery").shown_as("value"),
               apply("status.action.next_magic", Who::SELF, "next_magic",
                     {{"damage", moved("ether_recovery", "本次恢复的MP") * 6.0}, {"mp_cost", pct(100)}})}},
    // CB005
    {.id = "CB005",
     .category = Category::DEFENSE,
     .capacity = 2,
     .weight = 2,
     .mp = 8,
     .cooldown = 1,
     .icon = "shield",
     .steps = {recover("hp", num(50) + stat::ARMOR * 3.0).keyed("healing").shown_as("value")}},
    // CB006: the arrows answer every direct hit taken while the ratio block stands
    {.id = "CB006",
     .quality = Quality::UR_PLUS,
     .category = Category::DEFENSE,
     .capacity = 6,
     .weight = 2,
     .mp = 180,
     .cooldown = 6,
     .icon = "hourglass",
     .steps = {apply("status.action.cb006", Who::SELF, "return_arrows"),
               apply("status.action.ratio_guard", Who::SELF, "retaliation_ratio",
                     {{"physical_block_ratio", pct(30)}, {"magical_block_ratio", pct(30)}})}},
    // CB007: the HP paid feeds the blow
    {.id = "CB007",
     .capacity = 2,
     .weight = 3,
     .cost = {.resource = "hp", .share = pct(2)},
     .cooldown = 1,
     .icon = "blades",
     .steps = {attack(PHYSICAL, stat::ATK * 1.8 + quantity::PAID_HP * 3.0).keyed("damage")}},
    // CB008
    {.id = "CB008",
     .quality = Quality::UR_PLUS,
     .category = Category::MAGIC,
     .capacity = 7,
     .weight = 2,
     .mp = 180,
     .priced = {.resource = "hp", .amount = stat::HP_MAX * 0.1},
     .cooldown = 6,
     .icon = "staff",
     .steps = {attack(MAGICAL, stat::INTELLIGENCE * 3.0 + quantity::PAID_HP * 8.0)
                   .keyed("damage")
                   .with(flat(stat::MAGICAL_LIFESTEAL, pct(25)))}},
    // CB009: a blow that does not crit gives its MP back (a miss included)
    {.id = "CB009",
     .capacity = 2,
     .weight = 3,
     .mp = 10,
     .cooldown = 1,
     .icon = "blades",
     .steps = {attack(PHYSICAL, stat::ATK * 1.8 + stat::AGILITY * 0.8)
                   .keyed("damage")
                   .then([](const ActionRow&, const ActionContext& c,
                            const AttackResult& result) -> EffectList {
                     if (result.critical) return {};
                     return {recover_for(c, "mp", real_in(c.paid, resource::MP))};
                   })}},
    // CB010: the second strike crits when the first did not, else strikes harder
    {.id = "CB010",
     .quality = Quality::UR_PLUS,
     .category = Category::MAGIC,
     .capacity = 6,
     .weight = 2,
     .mp = 200,
     .cooldown = 6,
     .icon = "hourglass",
     .steps = {attack(MAGICAL, CB010_DAMAGE).keyed("first").shown_as("damage"),
               // A preview rolls nothing: it shows the strike after a first that did not crit.
               attack(MAGICAL, CB010_DAMAGE)
                   .keyed("first")
                   .adjusted([](const ActionRow& s, const ActionContext& c, AttackRequest& request) {
                     const bool critical = !c.results->preview && c.results->attack("first").critical;
                     if (critical)
                       request.amount =
                           AttackRequest::clamp_amount(Numeric::product(request.amount, s.n.a.value()));
                     else
                       request.guaranteed_critical = true;
                   })},
     .n = {.a = num(2)}},
};

}  // namespace

void add(DefinitionTable& table) {
  add_rows<ROWS>(table);
}

}  // namespace wf::content::combat_opening
