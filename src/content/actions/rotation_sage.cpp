// The sage block of the rotation series: sword and spell together. Attacks
// that count as normal attacks, magic paid with HP when MP runs short, magic
// damage from MP maximum and experience gain, a tripled first magic hit, and
// a great stroke whose lifesteal refills MP while it is slotted.
#include "content/actions/rotation_actions.h"
#include "content/kit/action_row.h"
#include "content/kit/hook_helpers.h"
#include "model/contexts/action_context.h"

namespace wf::content::rotation_sage {

namespace {

using Category = ActionRow::Category;
using Quality = ActionRow::Quality;
using enum AttackRequest::DamageType;

// Increases are shares (0.35 for +35 %); the row names its rate per percent.
constexpr double PERCENT_PER_SHARE = 100.0;

constexpr TermRow RT043_TERMS[] = {increase(stat::MP_COST, -0.3, pool::COST).when(scope::MAGIC_ACTIONS)};
constexpr TermRow RT043_DERIVED[] = {flat(stat::PHYSICAL_BLOCK_FLAT, stat::HP_MAX * 0.01).shown_as("block"),
                                     flat(stat::MAGICAL_BLOCK_FLAT, stat::HP_MAX * 0.01).shown_as("block")};

constexpr ActionRow ROWS[] = {
    // RT038
    {.id = "RT038",
     .capacity = 2,
     .weight = 3,
     .mp = 3,
     .normal_attack = true,
     .icon = "blades",
     .steps = {attack(PHYSICAL, stat::ATK * 1.5).keyed("damage").as_normal_attack()}},
    // RT039: the next magic action short of MP pays the rest in HP
    {.id = "RT039",
     .quality = Quality::SR,
     .category = Category::TRICK,
     .capacity = 2,
     .weight = 2,
     .cooldown = 2,
     .icon = "hourglass",
     .steps = {apply("status.action.mana_shortfall", Who::SELF, "mana_shortfall", {{"remaining", num(1)}})}},
    // RT040
    {.id = "RT040",
     .quality = Quality::SR,
     .category = Category::DEFENSE,
     .capacity = 3,
     .weight = 2,
     .mp = 20,
     .cooldown = 2,
     .icon = "hourglass",
     .steps = {recover("hp", stat::HP_MAX * 0.15).keyed("healing"),
               apply(
                   "status.action.ratio_guard", Who::SELF, "life_wall",
                   {{"physical_block_ratio", pct(30), "ratio"}, {"magical_block_ratio", pct(30), "ratio"}})}},
    // RT041: experience gain turns into magic penetration
    {.id = "RT041",
     .quality = Quality::SR,
     .category = Category::MAGIC,
     .capacity = 3,
     .weight = 3,
     .mp = 110,
     .cooldown = 2,
     .reads_increases = true,
     .icon = "staff",
     .sound_profile = "lightning",
     .steps = {attack(MAGICAL, stat::INTELLIGENCE * 6.0 + target(stat::MP_MAX) * 0.12)
                   .keyed("damage")
                   .adjusted([](const ActionRow& s, const ActionContext& c, AttackRequest& request) {
                     const double gain = c.stat_increases().get(stat::EXPERIENCE.id(), 0.0);
                     const double per_share = Numeric::product(s.n.a.value(), PERCENT_PER_SHARE);
                     request.modifiers.push_back(ValueModifier::flat(stat::MAGICAL_PENETRATION_FLAT.id(),
                                                                     Numeric::product(gain, per_share)));
                   })},
     .n = {.a = num(0.1)}},
    // RT042: it cannot miss, and pierces part of the armour
    {.id = "RT042",
     .quality = Quality::SSR,
     .capacity = 4,
     .weight = 2,
     .mp = 45,
     .cooldown = 2,
     .icon = "blades",
     .steps = {attack(PHYSICAL, stat::ATK * 7.0 + stat::AGILITY * 7.0)
                   .keyed("damage")
                   .never_evaded()
                   .with(flat(stat::PHYSICAL_PENETRATION_RATIO, pct(30)))}},
    // RT043: cheaper magic, and both fixed blocks follow the HP maximum
    {.id = "RT043",
     .quality = Quality::SSR,
     .category = Category::AUXILIARY,
     .capacity = 4,
     .weight = 2,
     .icon = "hourglass",
     .terms = RT043_TERMS,
     .derived = RT043_DERIVED},
    // RT044: the next magic action's first hit is tripled
    {.id = "RT044",
     .quality = Quality::SSR,
     .category = Category::TRICK,
     .capacity = 4,
     .weight = 2,
     .cost = {.resource = "hp", .share = pct(5)},
     .cooldown = 3,
     .icon = "hourglass",
     .steps = {apply("status.action.spell_study", Who::SELF, "study")}},
    // RT045: heals from the whole damage of its hit, overkill included
    {.id = "RT045",
     .quality = Quality::UR,
     .category = Category::MAGIC,
     .capacity = 5,
     .weight = 2,
     .priced = {.resource = "mp", .amount = stat::MP_MAX * 0.1},
     .cooldown = 5,
     .icon = "staff",
     .steps = {attack(MAGICAL, stat::INTELLIGENCE * 36.0 + stat::MP_MAX * 1.0)
                   .keyed("damage")
                   .then([](const ActionRow& s, const ActionContext& c, const AttackResult& result) {
                     const double amount = Numeric::product(result.hp_loss, s.n.a.value());
                     return EffectList{
                         RuleEffect::resource_change(ResourceRequest(amount, names::HP, c.actor_id))};
                   })},
     .n = {.a = pct(5)}},
    // RT046: every use in a battle adds to a block that lasts the battle
    {.id = "RT046",
     .quality = Quality::UR,
     .category = Category::DEFENSE,
     .capacity = 5,
     .weight = 2,
     .mp = 90,
     .cooldown = 3,
     .features = {"fixed_block"},
     .icon = "hourglass",
     .steps = {recover("hp", quantity::MISSING_HP * 0.4).keyed("healing"),
               apply("status.action.rt046", Who::SELF, "forged_armor",
                     {{"amount", stat::HP_MAX * 0.15, "block"}})}},
    // RT047: a normal attack whose lifesteal comes back as MP while it is slotted
    {.id = "RT047",
     .quality = Quality::UR_PLUS,
     .capacity = 7,
     .weight = 2,
     .mp = 300,
     .cooldown = 4,
     .normal_attack = true,
     .listens_while_slotted = true,
     .icon = "blades",
     .steps = {attack(PHYSICAL, stat::ATK * 18.0 + stat::INTELLIGENCE * 8.0)
                   .keyed("damage")
                   .as_normal_attack()
                   .with(flat(stat::PHYSICAL_LIFESTEAL, pct(15)))},
     .phases = {phase::LIFESTEAL},
     .before =
         [](const ActionRow& s, AdjustmentPhase phase, const AdjustmentContext& c, RuleAdjustments& out) {
           if (phase != phase::LIFESTEAL || c.subject().action_id() != s.id.id() ||
               c.subject().damage_type() != Id("physical"))
             return;
           out.push_back(RuleAdjustment::redirect_lifesteal(names::MP));
         }},
};

}  // namespace

void add(DefinitionTable& table) {
  add_rows<ROWS>(table);
}

}  // namespace wf::content::rotation_sage
