// The magic block of the combat series: MP is the material. Most price
// themselves from the MP pool and turn what was paid, what is missing or
// what was drained into damage or block.
#include "content/actions/combat_actions.h"
#include "content/kit/action_row.h"
#include "content/kit/hook_helpers.h"
#include "model/contexts/action_context.h"

namespace wf::content::combat_magic {

namespace {

using Category = ActionRow::Category;
using Quality = ActionRow::Quality;
using enum AttackRequest::DamageType;

constexpr ActionRow ROWS[] = {
    // CB019
    {.id = "CB019",
     .category = Category::MAGIC,
     .capacity = 2,
     .weight = 2,
     .priced = {.resource = "mp", .amount = stat::MP_MAX * 0.05},
     .cooldown = 1,
     .icon = "staff",
     .sound_profile = "arcane",
     .steps =
         {attack(MAGICAL, stat::INTELLIGENCE * 4.0 + quantity::PAID_MP * 3.0).keyed("value").never_evaded()}},
    // CB020: no cooldown at all
    {.id = "CB020",
     .quality = Quality::SR,
     .category = Category::MAGIC,
     .capacity = 3,
     .weight = 3,
     .priced = {.resource = "mp", .amount = num(50) + stat::MP_MAX * 0.1},
     .icon = "staff",
     .steps = {attack(MAGICAL, stat::INTELLIGENCE * 8.0 + quantity::PAID_MP * 6.0).keyed("value")}},
    // CB021
    {.id = "CB021",
     .quality = Quality::SR,
     .category = Category::DEFENSE,
     .capacity = 3,
     .weight = 2,
     .priced = {.resource = "mp", .amount = stat::MP_MAX * 0.03},
     .cooldown = 2,
     .features = {"fixed_block"},
     .icon = "shield",
     .sound_profile = "arcane",
     .steps = {apply("status.action.guard", Who::SELF, "guard",
                     {{"physical_block_flat", num(30) + quantity::PAID_MP * 2.0, "value"}})}},
    // CB022: the drain runs even after the attack killed
    {.id = "CB022",
     .quality = Quality::SR,
     .category = Category::MAGIC,
     .capacity = 3,
     .weight = 2,
     .mp = 60,
     .cooldown = 1,
     .icon = "staff",
     .steps = {attack(MAGICAL, stat::INTELLIGENCE * 5.0).keyed("value"),
               drain("mp", stat::INTELLIGENCE * 1.5).keyed("siphon")}},
    // CB023: the fuller the MP, the dearer; the emptier, the harder it hits
    {.id = "CB023",
     .quality = Quality::SSR,
     .category = Category::MAGIC,
     .capacity = 4,
     .weight = 3,
     .cooldown = 2,
     .icon = "staff",
     .steps =
         {attack(MAGICAL, stat::INTELLIGENCE * 16.0 + quantity::MISSING_MP_AT_START * 2.0).keyed("value")},
     .n = {.a = num(180)},
     .costs =
         [](const ActionRow& s, const ActionContext& c) {
           const double share = bounded_share(c.initial_mp, c.actor_stats.get("mp_max", 0.0));
           return CostPlan().add("mp", Numeric::product(s.n.a.value(), share));
         }},
    // CB024: a landing during its cooldown pays a little MP back
    {.id = "CB024",
     .quality = Quality::SSR,
     .category = Category::MAGIC,
     .capacity = 5,
     .weight = 3,
     .priced = {.resource = "mp", .amount = num(220) + stat::MP_MAX * 0.15},
     .cooldown = 6,
     .icon = "staff",
     .sound_profile = "fire",
     .steps = {attack(MAGICAL, stat::INTELLIGENCE * 60.0).keyed("value")},
     .n = {.a = stat::MP_MAX * 0.02},
     .facts = {fact::IDLED},
     .react = [](const ActionRow& s, const GameFact& fact, const RuleContext& c) -> EffectList {
       const Value* landing = fact.data.find("landing");
       const Value* reason = fact.data.find("reason");
       if (!fact.subject.is_from(c.actor_id) || landing == nullptr || landing->as_id() != s.id.id() ||
           reason == nullptr || reason->as_id() != Id("cooldown"))
         return {};
       return {recover(c, resource::MP, s.n.a(c))};
     }},
    // CB025
    {.id = "CB025",
     .quality = Quality::UR,
     .category = Category::AUXILIARY,
     .capacity = 5,
     .weight = 2,
     .icon = "scrolls",
     .n = {.a = stat::MP_MAX * 0.05},
     .facts = {fact::ACTION_USED},
     .react = [](const ActionRow& s, const GameFact& fact, const RuleContext& c) -> EffectList {
       if (!fact.subject.is_from(c.actor_id) || fact.subject.category() != Id("defense")) return {};
       return {recover(c, resource::MP, s.n.a(c))};
     }},
    // CB026: the drained MP feeds the blow; the target gets none of it back soon
    {.id = "CB026",
     .quality = Quality::UR_PLUS,
     .category = Category::MAGIC,
     .capacity = 7,
     .weight = 2,
     .mp = 300,
     .cost = {.resource = "mp", .share = pct(40)},
     .cooldown = 10,
     .icon = "staff",
     .steps =
         {drain("mp", stat::INTELLIGENCE * 8.0, 0.0).keyed("dusk_drain").shown_as("drain"),
          attack(MAGICAL, stat::INTELLIGENCE * 80.0 + moved("dusk_drain", "失去的MP") * 8.0).keyed("value"),
          apply("status.action.mana_suppression", Who::TARGET, "mana_suppression", {{"amount", pct(-75)}})}},
};

}  // namespace

void add(DefinitionTable& table) {
  add_rows<ROWS>(table);
}

}  // namespace wf::content::combat_magic
