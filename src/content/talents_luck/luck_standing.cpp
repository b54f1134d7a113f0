// Luck talents of standing terms: most trade luck for a second benefit, two
// turn negative luck into strength, and one gives every luck check of its
// owner one more attempt.
#include <cmath>
#include <vector>

#include "content/kit/hook_helpers.h"
#include "content/kit/talent_rows.h"
#include "content/talents_luck/talents_luck.h"
#include "model/records/rule_adjustment.h"
#include "model/records/value_modifier.h"
#include "model/values/attribute_conversion.h"
#include "model/values/numeric.h"

namespace wf::content::talents_luck {

namespace {

using Quality = TalentRow::Quality;

constexpr TalentRow ROWS[] = {
    // T242: less luck for growth and normal-attack damage; negative luck
    // raises the critical multiplier
    {.id = "T242",
     .quality = Quality::SSR,
     .tags = {tag::LUCK, tag::MARTIAL},
     .icon = "star",
     .terms = {flat(stat::LUCK, -3), flat(stat::ARMOR_GROWTH, num(2) + tag::LUCK * 0.3),
               flat(stat::ATK_GROWTH, num(20) + tag::LUCK * 3.0),
               increase(stat::DAMAGE, pct(35) + tag::LUCK * 0.03, pool::DAMAGE_DELIVERY)
                   .when(scope::NORMAL_ATTACK)},
     .n = {.a = pct(10)},
     .conversions = [](const TalentRow& row, const ModifierContext&) -> std::vector<AttributeConversion> {
       return {per_negative_luck(stat::CRIT_MULTIPLIER, row.n.a.value())};
     }},
    // T333: less luck for armour by the luck count
    {.id = "T333",
     .quality = Quality::SR,
     .tags = {tag::LUCK, tag::GUARD},
     .icon = "star",
     .terms = {flat(stat::LUCK, -2), flat(stat::ARMOR, tag::LUCK * 12.0)}},
    // T335: the best of more rolls of a non-combat event's random gold
    {.id = "T335",
     .tags = {tag::LUCK, tag::TRAVEL},
     .icon = "star",
     .terms = {flat(stat::EVENT_GOLD_CHOICES, 1)}},
    // T336: less luck for cooldown reduction
    {.id = "T336",
     .tags = {tag::LUCK, tag::ROTATION},
     .icon = "star",
     .terms = {flat(stat::LUCK, -1), flat(stat::COOLDOWN_REDUCTION, pct(8))}},
    // T337: luck; one random entry of every new stock at a discount
    {.id = "T337",
     .tags = {tag::LUCK, tag::TRADE},
     .icon = "star",
     .terms = {flat(stat::LUCK, 1), flat(stat::MERCHANT_RANDOM_DISCOUNT, pct(5) + tag::LUCK * 0.02)}},
    // T339: luck and a purchase discount
    {.id = "T339",
     .tags = {tag::LUCK, tag::TRADE},
     .icon = "star",
     .terms = {flat(stat::LUCK, 1), flat(stat::PURCHASE_DISCOUNT, pct(5))}},
    // T344: luck; more draws of a random equipment item of battle loot, more
    // still for every full b of the luck count
    {.id = "T344",
     .quality = Quality::SSR,
     .tags = {tag::LUCK, tag::ARTIFACT},
     .icon = "star",
     .terms = {flat(stat::LUCK, 3)},
     .n = {.a = num(1), .b = num(6), .c = num(1)},
     .modifiers = [](const TalentRow& row, const ModifierContext& c) -> std::vector<ValueModifier> {
       const double steps = std::floor(tag_count(c, tag::LUCK) / row.n.b.value());
       return {ValueModifier::flat(stat::LOOT_EQUIPMENT_CHOICES.id(),
                                   row.n.a.value() + Numeric::product(steps, row.n.c.value()))};
     }},
    // T345: luck, critical multiplier and the best of more fluctuation draws;
    // every luck check of its owner gets one more attempt
    {.id = "T345",
     .quality = Quality::SSR,
     .tags = {tag::LUCK, tag::CRITICAL},
     .icon = "star",
     .terms = {flat(stat::LUCK, 3), flat(stat::CRIT_MULTIPLIER, pct(40) + tag::LUCK * 0.04),
               flat(stat::LUCK_ROLL_CHOICES, 1)},
     .n = {.a = num(1)},
     .phases = {phase::LUCK_CHECK},
     .before =
         [](const TalentRow& row, Phase, const AdjustmentContext&, RuleAdjustments& out) {
           out.push_back(RuleAdjustment::extra_luck_choices(count_of(row.n.a.value(), 0, 1000)));
         }},
    // T346: less luck for HP maximum; negative luck raises both flat blocks by
    // a factor fixed at the build
    {.id = "T346",
     .quality = Quality::SSR,
     .tags = {tag::LUCK, tag::GUARD},
     .icon = "star",
     .terms = {flat(stat::LUCK, -3), increase(stat::HP_MAX, pct(30) + tag::LUCK * 0.03, pool::ATTRIBUTE)},
     .n = {.a = num(15) + tag::LUCK * 3.0},
     .conversions = [](const TalentRow& row, const ModifierContext& c) -> std::vector<AttributeConversion> {
       const double per_point = row.n.a(c);
       return {per_negative_luck(stat::PHYSICAL_BLOCK_FLAT, per_point),
               per_negative_luck(stat::MAGICAL_BLOCK_FLAT, per_point)};
     }},
};

}  // namespace

void add_standing(DefinitionTable& table) {
  add_rows<ROWS>(table);
}

}  // namespace wf::content::talents_luck
