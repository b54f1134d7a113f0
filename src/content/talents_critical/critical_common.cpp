// Critical talents of the common qualities: most answer each critical of their
// owner's attack actions with a small gain; two leave a sure first critical
// for the owner's next action, and one grows agility and evasion once.
#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "content/kit/hook_helpers.h"
#include "content/kit/talent_rows.h"
#include "content/talents_critical/talents_critical.h"
#include "model/contexts/stat_reader.h"
#include "model/records/rule_adjustment.h"
#include "model/records/value_modifier.h"
#include "model/values/attribute_conversion.h"
#include "model/values/numeric.h"

namespace wf::content::talents_critical {

// Its own namespace: the family's other files share the one above in a unity batch.
namespace common {
namespace {

using Quality = TalentRow::Quality;

constexpr Name CRITICAL_SEARCH = "critical_search";
constexpr StatusId AFTER_DODGE = "status.talent.after_dodge_critical";
constexpr StatusId TEST_POTION = "status.talent.test_potion_critical";
constexpr StatusId IRONHEART = "status.talent.ironheart_block";

// A critical of one of the owner's attack actions: counters and damage made
// outside an execution carry no category, so they never qualify.
bool qualifying_critical(const GameFact& fact, const ContentContext& c) {
  static const Id ATTACK("attack");
  return fact.subject.is_from(c.actor_id) && fact.subject.critical() && fact.subject.category() == ATTACK;
}

// The row's growths on a qualifying critical.
EffectList grow_on_critical(const TalentRow& row, const GameFact& f, const RuleContext& c) {
  return qualifying_critical(f, c) ? grow_effects(row, c) : EffectList();
}

// The owner's attack action with the longest cooldown left, the first of
// equals in the owner's order; none while no attack action cools down.
const OwnedAction* longest_cooling_attack(const std::vector<OwnedAction>& actions) {
  static const Id ATTACK("attack");
  const OwnedAction* kept = nullptr;
  int64_t best = 0;
  for (const OwnedAction& action : actions) {
    if (action.category != ATTACK || action.cooldown <= best) continue;
    kept = &action;
    best = action.cooldown;
  }
  return kept;
}

// A term on target of per_point for every point of the input; with
// positive_only, nothing while the input is 0 or less.
AttributeConversion per_point_of(Stat target, Stat input, double per_point, bool positive_only) {
  return AttributeConversion(flat(target, 0.0).make(FormulaInputs()), {input.id()},
                             [input, per_point, positive_only](const StatReader& reader) {
                               const double points = Numeric::normalized(reader.value(input.id()));
                               return positive_only && !(points > 0) ? 0.0
                                                                     : Numeric::product(points, per_point);
                             });
}

constexpr TermRow T71_GROWS[] = {flat(stat::AGILITY, tag::CRITICAL * 1.0)};
constexpr TermRow T101_GROWS[] = {flat(stat::ATK, tag::CRITICAL * 2.0)};
constexpr TermRow T102_GROWS[] = {flat(stat::MP_MAX, tag::CRITICAL * 10.0)};
constexpr TermRow T103_GROWS[] = {flat(stat::AGILITY_GROWTH, 1), flat(stat::EVADE_CHANCE, 0.06),
                                  flat(stat::CRIT_CHANCE, 0.06)};
constexpr TermRow T105_GROWS[] = {flat(stat::STRENGTH, tag::BLOOD * 1.0)};
constexpr TermRow T304_GROWS[] = {flat(stat::LUCK, 1).shown_as("luck_growth")};

constexpr TalentRow ROWS[] = {
    // T71: agility on every critical of an attack action
    {.id = "T71",
     .tags = {tag::CRITICAL},
     .icon = "eye",
     .terms = {flat(stat::CRIT_CHANCE, 0.05)},
     .grows = T71_GROWS,
     .facts = {fact::CRITICAL_RESOLVED},
     .react = grow_on_critical},
    // T100: a dodge of another's attack leaves a sure first critical for the
    // owner's next attack action
    {.id = "T100",
     .tags = {tag::CRITICAL, tag::EVASION},
     .icon = "eye",
     .facts = {fact::ATTACK_RESOLVED},
     .references = {AFTER_DODGE},
     .react = [](const TalentRow&, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!attacked_by_other(f, c) || !f.attack().evaded()) return {};
       return status_on_owner(AFTER_DODGE, c, "after_dodge_critical");
     }},
    // T296: the family's search entry, one search on every critical of an attack action
    {.id = "T296",
     .tags = {tag::CRITICAL, tag::MARTIAL},
     .icon = "eye",
     .terms = {flat(stat::CRIT_CHANCE, 0.03)},
     .n = {.a = pct(3) + tag::CRITICAL * 0.005},
     .search_source = true,
     .facts = {fact::CRITICAL_RESOLVED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       return qualifying_critical(f, c) ? row.search(row, c) : EffectList();
     },
     .search = [](const TalentRow& row, const RuleContext& c) -> EffectList {
       return {RuleEffect::search(tag::CRITICAL.id(), row.n.a(c), CRITICAL_SEARCH.id())};
     }},
    // T297: a purchase discount; gold on every critical of an attack action
    {.id = "T297",
     .tags = {tag::CRITICAL, tag::TRADE},
     .icon = "eye",
     .terms = {flat(stat::PURCHASE_DISCOUNT, 0.05)},
     .n = {.a = tag::CRITICAL * 1.0},
     .facts = {fact::CRITICAL_RESOLVED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       return qualifying_critical(f, c) ? EffectList{RuleEffect::gold(row.n.a(c))} : EffectList();
     }},
    // T298: the critical multiplier; every critical of an attack action cuts
    // the longest cooldown of the owner's attack actions. The owner's own
    // table: a rival holding it must not shorten the player's.
    {.id = "T298",
     .tags = {tag::CRITICAL, tag::ROTATION},
     .icon = "eye",
     .terms = {flat(stat::CRIT_MULTIPLIER, 0.2)},
     .n = {.a = num(1)},
     .facts = {fact::CRITICAL_RESOLVED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!qualifying_critical(f, c)) return {};
       const std::vector<OwnedAction> actions = owned_actions(c, c.actor_id);
       const OwnedAction* longest = longest_cooling_attack(actions);
       if (!longest) return {};
       return {RuleEffect::change_cooldown(longest->id, -count_of(row.n.a(c), 0, 1000), c.actor_id)};
     }},
    // T101: ATK on every critical of a hit with normal-attack effects; half of
    // all normal attacks, the owner's or aimed at it, cannot be dodged
    {.id = "T101",
     .quality = Quality::SR,
     .tags = {tag::CRITICAL, tag::MARTIAL},
     .icon = "eye",
     .terms = {flat(stat::CRIT_CHANCE, 0.07)},
     .grows = T101_GROWS,
     .n = {.a = pct(50)},
     .facts = {fact::CRITICAL_RESOLVED},
     .phases = {phase::ATTACK},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!f.subject.is_from(c.actor_id) || !f.has_normal_attack_effects() || !f.subject.critical())
         return {};
       return grow_effects(row, c);
     },
     .before =
         [](const TalentRow& row, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
           if (c.subject().normal_attack() && c.roll(row.n.a(c)))
             out.push_back(RuleAdjustment::guarantee(false));
         }},
    // T102: the critical multiplier; every item the owner uses up grows its
    // MP maximum and leaves a sure first critical for its next action
    {.id = "T102",
     .quality = Quality::SR,
     .tags = {tag::CRITICAL, tag::ARTIFACT},
     .icon = "eye",
     .terms = {flat(stat::CRIT_MULTIPLIER, 0.3)},
     .grows = T102_GROWS,
     .facts = {fact::ITEM_CONSUMED},
     .references = {TEST_POTION},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!f.subject.is_from(c.actor_id)) return {};
       EffectList effects = grow_effects(row, c, real_in(f.data, "quantity"));
       effects.push_back(RuleEffect::status(TEST_POTION.id(), c.actor_id, Id("test_potion_critical")));
       return effects;
     }},
    // T103, one-shot: agility growth and evasion, and the critical chance
    // when both counts reach a, itself counted in each
    {.id = "T103",
     .quality = Quality::SR,
     .tags = {tag::CRITICAL, tag::EVASION},
     .icon = "eye",
     .grows = T103_GROWS,
     .n = {.a = num(3)},
     .limit = 1,
     .occupies_slot = false,
     .acquired = [](const TalentRow& row, const RuleContext& c) -> EffectList {
       const std::span<const TermRow> grows(row.grows.begin(), row.grows.size());
       const bool both =
           tag_count(c, tag::CRITICAL) >= row.n.a(c) && tag_count(c, tag::EVASION) >= row.n.a(c);
       EffectList effects = grow_effects(grows.first(both ? 3 : 2), c);
       effects.push_back(RuleEffect::remove(c.source_uid));
       return effects;
     }},
    // T104: every critical of an attack action heals a share of the missing HP
    {.id = "T104",
     .quality = Quality::SR,
     .tags = {tag::CRITICAL, tag::BLOOD},
     .icon = "eye",
     .terms = {flat(stat::CRIT_CHANCE, 0.06)},
     .n = {.a = pct(5) + tag::BLOOD * 0.01},
     .facts = {fact::CRITICAL_RESOLVED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!qualifying_critical(f, c)) return {};
       const double missing = RuleInputs(c).quantity(quantity::MISSING_HP.text);
       return {recover(c, resource::HP, Numeric::product(missing, row.n.a(c)))};
     }},
    // T105: criticals and lifesteal; strength on a critical of an attack
    // action at half HP or less
    {.id = "T105",
     .quality = Quality::SR,
     .tags = {tag::CRITICAL, tag::BLOOD},
     .icon = "eye",
     .terms = {flat(stat::CRIT_CHANCE, 0.10), flat(stat::PHYSICAL_LIFESTEAL, 0.03).shown_as("lifesteal"),
               flat(stat::MAGICAL_LIFESTEAL, 0.03).shown_as("lifesteal")},
     .grows = T105_GROWS,
     .n = {.a = pct(50)},
     .facts = {fact::CRITICAL_RESOLVED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!qualifying_critical(f, c) || !(c.hp <= Numeric::product(row.n.a(c), stat_of(c, stat::HP_MAX))))
         return {};
       return grow_effects(row, c);
     }},
    // T299: HP growth; block for the battle on every critical of an attack
    // action, and the critical multiplier by the physical flat block
    {.id = "T299",
     .quality = Quality::SR,
     .tags = {tag::CRITICAL, tag::GUARD},
     .icon = "eye",
     .terms = {flat(stat::HP_MAX_GROWTH, 30)},
     .n = {.a = tag::GUARD * 1.0, .b = pct(0.5)},
     .facts = {fact::CRITICAL_RESOLVED},
     .references = {IRONHEART},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!qualifying_critical(f, c)) return {};
       return status_on_owner(IRONHEART, c, "ironheart_block", Dict{{"block", row.n.a(c)}});
     },
     .conversions = [](const TalentRow& row, const ModifierContext& c) -> std::vector<AttributeConversion> {
       return {per_point_of(stat::CRIT_MULTIPLIER, stat::PHYSICAL_BLOCK_FLAT, row.n.b(c), false)};
     }},
    // T300: more experience from kills by hits that were not critical; growth
    // increases while the critical chance is low
    {.id = "T300",
     .quality = Quality::SR,
     .tags = {tag::CRITICAL, tag::KNOWLEDGE},
     .icon = "eye",
     .n = {.a = pct(25), .b = pct(20) + tag::KNOWLEDGE * 0.02, .c = pct(25)},
     .phases = {phase::EXPERIENCE},
     .before =
         [](const TalentRow& row, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
           static const Id KILL_CRITICAL("kill_critical");
           const Value& critical = c.query().get(KILL_CRITICAL);
           if (critical.is_bool() && !critical.as_bool())
             out.push_back(term_for(c, increase(stat::EXPERIENCE, row.n.a, pool::ATTRIBUTE)));
         },
     .conversions = [](const TalentRow& row, const ModifierContext& c) -> std::vector<AttributeConversion> {
       const double bonus = row.n.b(c);
       const double below = row.n.c(c);
       std::vector<AttributeConversion> out;
       for (const Stat& growth : stat::PRIMARY_GROWTH)
         out.emplace_back(increase(growth, 0.0, pool::GROWTH).make(FormulaInputs()),
                          std::vector<Id>{stat::CRIT_CHANCE.id()}, [bonus, below](const StatReader& reader) {
                            return reader.value(stat::CRIT_CHANCE.id()) < below ? bonus : 0.0;
                          });
       return out;
     }},
    // T304: luck; a chance of more luck on every critical of an attack
    // action, and the critical multiplier by the luck above 0
    {.id = "T304",
     .quality = Quality::SR,
     .tags = {tag::CRITICAL, tag::LUCK},
     .icon = "eye",
     .terms = {flat(stat::LUCK, 1)},
     .grows = T304_GROWS,
     .n = {.a = pct(10) + stat::LUCK * 0.01, .b = pct(4)},
     .facts = {fact::CRITICAL_RESOLVED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!qualifying_critical(f, c) || !c.roll(row.n.a(c))) return {};
       return grow_effects(row, c);
     },
     .conversions = [](const TalentRow& row, const ModifierContext& c) -> std::vector<AttributeConversion> {
       return {per_point_of(stat::CRIT_MULTIPLIER, stat::LUCK, row.n.b(c), true)};
     }},
};

}  // namespace
}  // namespace common

void add_common(DefinitionTable& table) {
  add_rows<common::ROWS>(table);
}

}  // namespace wf::content::talents_critical
