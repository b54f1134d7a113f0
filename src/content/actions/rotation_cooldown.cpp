// The cooldown interplay of the rotation series: the action categories drive
// each other's cooldowns and costs. Cuts and additions name their table: the
// player's, whoever owns the action, except RT025's, which cuts its own
// actor's.
#include "content/actions/rotation_actions.h"
#include "content/kit/action_row.h"
#include "content/kit/hook_helpers.h"
#include "model/contexts/action_context.h"
#include "model/records/build_snapshot.h"

namespace wf::content::rotation_cooldown {

namespace {

using Category = ActionRow::Category;
using Quality = ActionRow::Quality;
using enum AttackRequest::DamageType;

EffectRef prepare(Id owner, const char* status, const char* key, Dict params = {}) {
  return RuleEffect::status(StatusId(status), owner, Id(key), std::move(params));
}

// The other attack action with the strictly longest remaining cooldown, the
// first in loadout order on a tie; none when no other one cools down.
Id longest_cooling_attack(const ActionRow& row, const ActionContext& c) {
  Id best;
  double longest = 0;
  for (const SlottedAction& slotted : slotted_actions(c.loadout)) {
    if (slotted.category != Id("attack") || slotted.id == row.id.id()) continue;
    const double left = remaining_cooldown(c.cooldowns, slotted.id);
    if (left <= longest) continue;
    best = slotted.id;
    longest = left;
  }
  return best;
}

// With a candidate: the strike again, then the candidate's cooldown cut on
// the actor's own table. A kill by the first strike ends the execution first.
ActionSteps strike_again(const ActionRow& s, const ActionContext& c) {
  const Id candidate = longest_cooling_attack(s, c);
  if (candidate.empty()) return {};
  const Id actor = c.actor_id;
  const int64_t cut = count_of(s.n.a.value(), 0, 1000);
  return {row_step(s, 0), ActionStep::effects([candidate, actor, cut](const ActionContext&) {
            return EffectList{RuleEffect::change_cooldown(candidate, -cut, actor)};
          })};
}

// Attack and magic actions each make the other category cheaper.
EffectList weave(const ActionRow& s, const GameFact& fact, const RuleContext& c) {
  if (!fact.subject.is_from(c.actor_id)) return {};
  const Dict cheaper{{"mp_cost", -s.n.a.value()}};
  if (fact.subject.category() == Id("attack"))
    return {prepare(c.actor_id, "status.action.prep_magic", "weave_magic", cheaper)};
  if (fact.subject.category() == Id("magic"))
    return {prepare(c.actor_id, "status.action.prep_attack", "weave_attack", cheaper)};
  return {};
}

// After a long attack or magic action, a random cooling action of the other
// category cools faster.
EffectList alternate(const ActionRow& s, const GameFact& fact, const RuleContext& c) {
  if (!fact.subject.is_from(c.actor_id) || c.build == nullptr) return {};
  if (fact.subject.base_cooldown() < count_of(s.n.a.value(), 0, INT64_MAX)) return {};
  const Id used = fact.subject.category();
  if (used != Id("attack") && used != Id("magic")) return {};
  const Id wanted = used == Id("attack") ? Id("magic") : Id("attack");
  std::vector<Id> candidates;
  for (const BuildSnapshot::LoadoutEntry& entry : c.build->loadout)
    if (entry.category == wanted && remaining_cooldown(*c.cooldowns, entry.id) > 0)
      candidates.push_back(entry.id);
  if (candidates.empty()) return {};
  const int64_t drawn = c.random_int(0, static_cast<int64_t>(candidates.size()) - 1);
  return {
      RuleEffect::reduce_cooldown(candidates[static_cast<size_t>(drawn)], count_of(s.n.b.value(), 0, 1000))};
}

constexpr ActionRow ROWS[] = {
    // RT020
    {.id = "RT020",
     .category = Category::TRICK,
     .capacity = 2,
     .weight = 2,
     .cooldown = 3,
     .icon = "hourglass",
     .steps = {recover("mp", stat::MP_MAX * 0.03).keyed("mana").shown_as("restoration"),
               apply("status.action.prep_attack", Who::SELF, "pluck", {{"cooldown", num(-1)}})}},
    // RT021: the heavier on the wheel, the deeper it pierces
    {.id = "RT021",
     .quality = Quality::SR,
     .capacity = 3,
     .weight = 3,
     .mp = 20,
     .cooldown = 2,
     .icon = "blades",
     .sound_profile = "heavy",
     .steps = {attack(PHYSICAL, stat::ATK * 3.8 + stat::STRENGTH * 1.0)
                   .keyed("damage")
                   .with(flat(stat::PHYSICAL_PENETRATION_FLAT, quantity::WHEEL_WEIGHT * 3.0))}},
    // RT022
    {.id = "RT022",
     .quality = Quality::SR,
     .category = Category::DEFENSE,
     .capacity = 3,
     .weight = 2,
     .mp = 18,
     .cooldown = 2,
     .features = {"fixed_block"},
     .icon = "hourglass",
     .steps = {apply("status.action.guard", Who::SELF, "shield_attack",
                     {{"physical_block_flat", num(80) + stat::ARMOR * 1.0, "block"},
                      {"magical_block_flat", num(80) + stat::ARMOR * 1.0, "block"}}),
               apply("status.action.prep_attack", Who::SELF, "shield_cooldown", {{"cooldown", num(-1)}})}},
    // RT023
    {.id = "RT023",
     .quality = Quality::SR,
     .category = Category::AUXILIARY,
     .capacity = 3,
     .weight = 1,
     .icon = "hourglass",
     .n = {.a = pct(30)},
     .facts = {fact::ACTION_USED},
     .references = {StatusId("status.action.prep_magic"), StatusId("status.action.prep_attack")},
     .react = weave},
    // RT024: more mana the more kinds of action stand on the wheel
    {.id = "RT024",
     .quality = Quality::SSR,
     .category = Category::MAGIC,
     .capacity = 4,
     .weight = 2,
     .mp = 60,
     .cooldown = 3,
     .icon = "hourglass",
     .sound_profile = "lightning",
     .steps =
         {attack(MAGICAL, stat::AGILITY * 2.0 + stat::INTELLIGENCE * 1.0).keyed("damage"),
          recover("mp", stat::MP_MAX * 0.01).times_quantity(quantity::SLOTTED_CATEGORIES).keyed("chorus")}},
    // RT025
    {.id = "RT025",
     .quality = Quality::SSR,
     .capacity = 4,
     .weight = 2,
     .mp = 50,
     .cooldown = 3,
     .icon = "blades",
     .sound_profile = "heavy",
     .steps = {attack(PHYSICAL, stat::ATK * 7.5).keyed("damage")},
     .n = {.a = num(2)},
     .build = strike_again},
    // RT026: the defence actions cool faster, and the next one brings a sure spin
    {.id = "RT026",
     .quality = Quality::SSR,
     .category = Category::TRICK,
     .capacity = 4,
     .weight = 1,
     .mp = 45,
     .cooldown = 4,
     .icon = "hourglass",
     .steps = {effects_step([](const ActionRow& s, const ActionContext& c) {
                 EffectList effects;
                 const int64_t cut = count_of(s.n.a.value(), 0, 1000);
                 for (const SlottedAction& slotted : slotted_actions(c.loadout))
                   if (slotted.category == Id("defense"))
                     effects.push_back(RuleEffect::reduce_cooldown(slotted.id, cut));
                 return effects;
               }),
               apply("status.action.rt026", Who::SELF, "rally")},
     .n = {.a = num(2)}},
    // RT027
    {.id = "RT027",
     .quality = Quality::UR,
     .category = Category::AUXILIARY,
     .capacity = 5,
     .weight = 2,
     .icon = "hourglass",
     .n = {.a = num(3), .b = num(2)},
     .facts = {fact::ACTION_USED},
     .react = alternate},
    // RT028: every magic action cools longer; each spin added sharpens the next attack action
    {.id = "RT028",
     .quality = Quality::UR_PLUS,
     .category = Category::TRICK,
     .capacity = 6,
     .weight = 1,
     .mp = 300,
     .cooldown = 6,
     .icon = "hourglass",
     .steps = {effects_step([](const ActionRow& s, const ActionContext& c) {
       EffectList effects;
       const int64_t added = count_of(s.n.a.value(), 0, 1000);
       double spins = 0;
       for (const SlottedAction& slotted : slotted_actions(c.loadout)) {
         if (slotted.category != Id("magic")) continue;
         effects.push_back(RuleEffect::change_cooldown(slotted.id, added));
         spins += static_cast<double>(added);
       }
       const double bonus = Numeric::sum(s.n.b(c), Numeric::product(spins, s.n.c(c)));
       effects.push_back(
           prepare(c.actor_id, "status.action.prep_attack", "spell_blade", Dict{{"damage", bonus}}));
       return effects;
     })},
     .n = {.a = num(2), .b = stat::ATK * 4.0, .c = stat::INTELLIGENCE * 1.0},
     .references = {StatusId("status.action.prep_attack")}},
};

}  // namespace

void add(DefinitionTable& table) {
  add_rows<ROWS>(table);
}

}  // namespace wf::content::rotation_cooldown
