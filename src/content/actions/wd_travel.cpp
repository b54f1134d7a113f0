// The travel block of the WD series: some grow with the journey steps the run
// has taken, the others strike on the move, rest or come back for more.
#include "content/actions/wd_actions.h"
#include "content/kit/action_row.h"
#include "content/kit/hook_helpers.h"
#include "model/contexts/action_context.h"

namespace wf::content::wd_travel {

namespace {

using Category = ActionRow::Category;
using Quality = ActionRow::Quality;
using enum AttackRequest::DamageType;

constexpr Formula WD006_CUT = stat::ATK * 2.0 + stat::AGILITY * 4.0;
constexpr Formula WD009_CUT = stat::ATK * 2.5 + stat::AGILITY * 4.5;
constexpr Formula WD005_BLOCK = num(20) + quantity::COMPLETED_STEPS * 1.0;
constexpr Formula WD010_BLOCK = quantity::COMPLETED_STEPS * 1.0 + quantity::PAID_MP * 2.0;

// The armour break goes to whoever the first cut hit. The battle swaps the
// recipients of an inverted landing, so it is addressed to the other one then.
EffectList break_armor_of_hit(const ActionRow&, const ActionContext& c) {
  if (c.results->preview) return {};
  const AttackResult& cut = c.results->attack(Id("opening_cut"));
  if (!cut.hit || cut.cancelled || cut.target_id.empty()) return {};
  Id whom = cut.target_id;
  if (c.inverted) whom = whom == c.actor_id ? c.target_id : c.actor_id;
  return {RuleEffect::status(StatusId("status.action.desert_armor_break"), whom, Id("desert_armor_break"))};
}

// Recovery beyond the MP maximum becomes a shield that lasts the battle.
EffectList shield_from_overflow(const ActionRow&, const ActionContext& c) {
  const double overflow = Numeric::normalized(c.results->resource(Id("mana")).overflow);
  if (!(overflow > 0)) return {};
  return {RuleEffect::status(StatusId("status.mechanism.accumulating_shield"), c.actor_id, Id("cloud_shield"),
                             Dict{{"remaining", overflow}})};
}

constexpr ActionRow ROWS[] = {
    // WD001
    {.id = "WD001",
     .capacity = 2,
     .weight = 3,
     .mp = 4,
     .cooldown = 1,
     .icon = "blades",
     .steps = {attack(PHYSICAL, stat::ATK * 1.5 + stat::AGILITY * 1.5 + quantity::COMPLETED_STEPS * 3.0)
                   .keyed("damage")}},
    // WD002
    {.id = "WD002",
     .category = Category::TRICK,
     .capacity = 2,
     .weight = 2,
     .cooldown = 3,
     .icon = "hourglass",
     .steps =
         {recover("mp", num(40) + quantity::COMPLETED_STEPS * 1.0).keyed("resource_1").shown_as("value")}},
    // WD003
    {.id = "WD003",
     .quality = Quality::SR,
     .capacity = 3,
     .weight = 3,
     .mp = 18,
     .cooldown = 1,
     .normal_attack = true,
     .icon = "blades",
     .steps = {attack(PHYSICAL, stat::ATK * 5.0 + stat::AGILITY * 3.0).keyed("damage").as_normal_attack()}},
    // WD004: what the blow took, overkill included, pays back a little MP
    {.id = "WD004",
     .quality = Quality::SR,
     .category = Category::MAGIC,
     .capacity = 3,
     .weight = 2,
     .mp = 100,
     .cooldown = 2,
     .icon = "staff",
     .steps = {attack(MAGICAL, stat::INTELLIGENCE * 6.0 + stat::AGILITY * 0.8)
                   .keyed("damage")
                   .then([](const ActionRow& s, const ActionContext& c,
                            const AttackResult& result) -> EffectList {
                     const double amount =
                         Numeric::product(s.n.a.value(), Numeric::normalized(result.hp_loss));
                     if (!(amount > 0)) return {};
                     return {RuleEffect::resource_change(ResourceRequest(amount, names::MP, c.actor_id))};
                   })},
     .n = {.a = pct(2)}},
    // WD005
    {.id = "WD005",
     .quality = Quality::SR,
     .category = Category::DEFENSE,
     .capacity = 3,
     .weight = 2,
     .mp = 20,
     .cooldown = 2,
     .icon = "shield",
     .steps = {apply(
         "status.action.guard", Who::SELF, "guard",
         {{"physical_block_flat", WD005_BLOCK, "value"}, {"magical_block_flat", WD005_BLOCK, "value"}})}},
    // WD006: two cuts; the first, when it lands, breaks the armour
    {.id = "WD006",
     .quality = Quality::SSR,
     .capacity = 4,
     .weight = 3,
     .mp = 55,
     .cooldown = 2,
     .icon = "blades",
     .steps = {attack(PHYSICAL, WD006_CUT).keyed("opening_cut").shown_as("damage"),
               effects_step(break_armor_of_hit), attack(PHYSICAL, WD006_CUT)},
     .references = {StatusId("status.action.desert_armor_break")}},
    // WD007: half the MP back; what does not fit shields
    {.id = "WD007",
     .quality = Quality::SSR,
     .category = Category::TRICK,
     .capacity = 4,
     .weight = 2,
     .cooldown = 3,
     .icon = "hourglass",
     .steps = {recover("mp", stat::MP_MAX * 0.5).keyed("mana"), effects_step(shield_from_overflow),
               apply("status.action.prep_magic", Who::SELF, "prepared", {{"cooldown", num(-2)}})},
     .references = {StatusId("status.mechanism.accumulating_shield")}},
    // WD008: each attack action that landed a direct hit heals part of what is missing
    {.id = "WD008",
     .quality = Quality::SSR,
     .category = Category::AUXILIARY,
     .capacity = 4,
     .weight = 1,
     .listens_while_slotted = true,
     .icon = "ring",
     .n = {.a = pct(30)},
     .facts = {fact::ACTION_FINISHED},
     .react = [](const ActionRow& s, const GameFact& fact, const RuleContext& c) -> EffectList {
       if (!fact.subject.is_from(c.actor_id) || fact.subject.category() != Id("attack") ||
           fact.action().direct_hits() <= 0)
         return {};
       ResourceRequest request(0.0, names::HP, c.actor_id);
       request.missing_fraction = s.n.a.value();
       request.actor_id = c.actor_id;
       return {RuleEffect::resource_change(request)};
     }},
    // WD009: an evaded first cut makes the second unavoidable
    {.id = "WD009",
     .quality = Quality::UR,
     .capacity = 5,
     .weight = 3,
     .mp = 80,
     .cooldown = 2,
     .icon = "blades",
     .steps = {attack(PHYSICAL, WD009_CUT).keyed("first_cut").shown_as("damage"),
               // A preview rolls nothing: it shows the second cut as evadable.
               attack(MAGICAL, WD009_CUT)
                   .keyed("first_cut")
                   .adjusted([](const ActionRow&, const ActionContext& c, AttackRequest& request) {
                     if (!c.results->preview && c.results->attack(Id("first_cut")).evaded)
                       request.can_evade = false;
                   })}},
    // WD010: a tenth of the MP held, guarded twice over
    {.id = "WD010",
     .quality = Quality::UR,
     .category = Category::DEFENSE,
     .capacity = 5,
     .weight = 2,
     .cost = {.resource = "mp", .share = pct(10)},
     .cooldown = 5,
     .icon = "shield",
     .sound_profile = "arcane",
     .steps = {apply(
         "status.action.guard_two", Who::SELF, "guard",
         {{"physical_block_flat", WD010_BLOCK, "value"}, {"magical_block_flat", WD010_BLOCK, "value"}})}},
    // WD011: each direct hit of an attack action on the opponent returns MP
    {.id = "WD011",
     .quality = Quality::UR_PLUS,
     .category = Category::AUXILIARY,
     .capacity = 6,
     .weight = 1,
     .listens_while_slotted = true,
     .icon = "ring",
     .n = {.a = pct(20)},
     .facts = {fact::DAMAGE_DEALT},
     .react = [](const ActionRow& s, const GameFact& fact, const RuleContext& c) -> EffectList {
       if (!fact.subject.is_from(c.actor_id) || fact.subject.is_to(c.actor_id) ||
           !fact.subject.is_to(c.opponent_id) || fact.subject.category() != Id("attack") ||
           !fact.subject.is_direct())
         return {};
       const double amount = Numeric::product(s.n.a.value(), fact.attack().effective_hp_loss());
       if (!(amount > 0)) return {};
       return {recover(c, resource::MP, amount)};
     }},
    // WD012: rest, then the next attack action comes back once more
    {.id = "WD012",
     .quality = Quality::UR_PLUS,
     .category = Category::TRICK,
     .capacity = 7,
     .weight = 2,
     .mp = 150,
     .cooldown = 4,
     .icon = "hourglass",
     .steps = {recover("hp", stat::HP_MAX * 0.5).keyed("healing"),
               recover("mp", stat::MP_MAX * 0.5).keyed("mana"),
               apply("status.action.returning_strike", Who::SELF, "returning_strike")}},
};

}  // namespace

void add(DefinitionTable& table) {
  add_rows<ROWS>(table);
}

}  // namespace wf::content::wd_travel
