// Travel talents that grow on journey cycles: every so many steps each one
// answers with its growth, at the travel rate of its owner.
#include <cstdint>

#include "content/kit/hook_helpers.h"
#include "content/kit/progress_records.h"
#include "content/kit/talent_rows.h"
#include "content/talents_travel/cycle_effects.h"
#include "content/talents_travel/talents_travel.h"
#include "engine/level_curve.h"
#include "model/records/build_snapshot.h"
#include "model/values/calculation_rules.h"

namespace wf::content::talents_travel {

namespace {

using Quality = TalentRow::Quality;

constexpr double SIX_STEPS = 6;

constexpr TalentId ROAD_NOTES = "T64";

// Each primary attribute by the amount.
EffectList grow_primary(double amount) {
  return AttributeGroup::grow(AttributeGroup::primary(), amount);
}

constexpr TalentRow ROWS[] = {
    // T02: on every sixth step, gold by the trade count most times, and always
    // a search for a trade talent
    {.id = "T02",
     .tags = {tag::TRAVEL, tag::TRADE},
     .icon = "compass",
     .n = {.a = pct(80), .b = tag::TRADE * 80.0, .c = (tag::TRADE * 0.05).as_percent(), .d = num(SIX_STEPS)},
     .cycles = {{STEPS, SIX_STEPS}},
     .cycle_reads_build = true,
     .journey_cycle = [](const TalentRow& row, Id, int64_t count, const RuleContext& c) -> EffectList {
       static const Id TRAVEL_TRADE("travel_trade");
       const double chance = row.n.a(c);
       const double gold = row.n.b(c);
       const double search = row.n.c(c);
       const Id trade = tag::TRADE.id();
       EffectList effects;
       for (int64_t cycle = 0; cycle < repetitions(count); ++cycle) {
         if (c.roll(chance)) effects.push_back(RuleEffect::gold(gold));
         effects.push_back(RuleEffect::search(trade, search, TRAVEL_TRADE));
       }
       return effects;
     }},
    // T64: the primary growths and both blocks; the primary attributes on every
    // sixth step, by the knowledge count
    {.id = ROAD_NOTES,
     .quality = Quality::SR,
     .tags = {tag::TRAVEL, tag::KNOWLEDGE},
     .icon = "star",
     .terms = {increase(stat::STRENGTH_GROWTH, 0.2, pool::GROWTH),
               increase(stat::AGILITY_GROWTH, 0.2, pool::GROWTH),
               increase(stat::INTELLIGENCE_GROWTH, 0.2, pool::GROWTH), flat(stat::PHYSICAL_BLOCK_FLAT, 30),
               flat(stat::MAGICAL_BLOCK_FLAT, 30)},
     .n = {.a = tag::KNOWLEDGE * 3.0, .b = num(SIX_STEPS)},
     .cycles = {{STEPS, SIX_STEPS}},
     .cycle_reads_build = true,
     .journey_cycle = [](const TalentRow& row, Id, int64_t count, const RuleContext& c) -> EffectList {
       return grow_primary(row.n.a(c) * static_cast<double>(count));
     }},
    // T66: intelligence on every sixth step, by the knowledge count
    {.id = "T66",
     .tags = {tag::TRAVEL, tag::KNOWLEDGE},
     .icon = "star",
     .terms = {flat(stat::MP_MAX_GROWTH, 8)},
     .n = {.a = tag::KNOWLEDGE * 3.0, .b = num(SIX_STEPS)},
     .cycles = {{STEPS, SIX_STEPS}},
     .cycle_reads_build = true,
     .journey_cycle = [](const TalentRow& row, Id, int64_t count, const RuleContext& c) -> EffectList {
       return {RuleEffect::grow(stat::INTELLIGENCE.id(), row.n.a(c) * static_cast<double>(count))};
     }},
    // T67: HP and MP maxima on every sixth step; with T64 held, the primary
    // attributes too, by the travel count
    {.id = "T67",
     .tags = {tag::TRAVEL, tag::GUARD},
     .icon = "star",
     .n = {.a = num(60), .b = num(15), .c = tag::TRAVEL * 3.0, .d = num(SIX_STEPS)},
     .references = {ROAD_NOTES},
     .cycles = {{STEPS, SIX_STEPS}},
     .cycle_reads_build = true,
     .journey_cycle = [](const TalentRow& row, Id, int64_t count, const RuleContext& c) -> EffectList {
       const double cycles = static_cast<double>(count);
       EffectList effects{RuleEffect::grow(stat::HP_MAX.id(), row.n.a(c) * cycles),
                          RuleEffect::grow(stat::MP_MAX.id(), row.n.b(c) * cycles)};
       if (c.build && c.build->has(ROAD_NOTES.id()))
         for (EffectRef& growth : grow_primary(row.n.c(c) * cycles)) effects.push_back(std::move(growth));
       return effects;
     }},
    // T142: experience and the primary growths; agility on every step, by the
    // travel count, one growth per cycle
    {.id = "T142",
     .quality = Quality::SSR,
     .tags = {tag::TRAVEL},
     .icon = "compass",
     .terms = {increase(stat::EXPERIENCE, 0.35, pool::ATTRIBUTE),
               flat(stat::STRENGTH_GROWTH, 3).shown_as("growth"),
               increase(stat::STRENGTH_GROWTH, 0.3, pool::GROWTH).shown_as("growth_rate"),
               flat(stat::AGILITY_GROWTH, 3).shown_as("growth"),
               increase(stat::AGILITY_GROWTH, 0.3, pool::GROWTH).shown_as("growth_rate"),
               flat(stat::INTELLIGENCE_GROWTH, 3).shown_as("growth"),
               increase(stat::INTELLIGENCE_GROWTH, 0.3, pool::GROWTH).shown_as("growth_rate")},
     .n = {.a = tag::TRAVEL * 2.0, .b = num(EVERY_STEP)},
     .cycles = {{STEPS, EVERY_STEP}},
     .cycle_reads_build = true,
     .journey_cycle = [](const TalentRow& row, Id, int64_t count, const RuleContext& c) -> EffectList {
       const Id agility = stat::AGILITY.id();
       const double amount = row.n.a(c);
       return per_cycle(count, [&] { return RuleEffect::grow(agility, amount); });
     }},
    // T158: MP maximum and intelligence growth; on every sixth step a share of
    // what the owner's next level asks on the base curve, as experience
    {.id = "T158",
     .quality = Quality::SSR,
     .tags = {tag::TRAVEL, tag::MAGIC},
     .icon = "compass",
     .terms = {flat(stat::MP_MAX_GROWTH, 50), flat(stat::INTELLIGENCE_GROWTH, 3)},
     .n = {.a = pct(20), .b = num(SIX_STEPS)},
     .cycles = {{STEPS, SIX_STEPS}},
     .cycle_reads_build = true,
     .journey_cycle = [](const TalentRow& row, Id, int64_t count, const RuleContext& c) -> EffectList {
       // The curve before the owner's requirement terms; the gain then passes the experience rate.
       const double requirement = LevelCurve::next_level_requirement(c.level);
       return {RuleEffect::experience(requirement * row.n.a(c) * static_cast<double>(count))};
     }},
    // T183: agility on every step, one growth per cycle
    {.id = "T183",
     .tags = {tag::TRAVEL},
     .icon = "star",
     .n = {.a = num(1), .b = num(EVERY_STEP)},
     .cycles = {{STEPS, EVERY_STEP}},
     .cycle_reads_build = true,
     .journey_cycle = [](const TalentRow& row, Id, int64_t count, const RuleContext& c) -> EffectList {
       const Id agility = stat::AGILITY.id();
       const double amount = row.n.a(c);
       return per_cycle(count, [&] { return RuleEffect::grow(agility, amount); });
     }},
    // T272: MP on every step, by the travel count, one recovery per cycle
    {.id = "T272",
     .tags = {tag::TRAVEL},
     .icon = "compass",
     .n = {.a = num(3) + tag::TRAVEL * 2.0, .b = num(EVERY_STEP)},
     .cycles = {{STEPS, EVERY_STEP}},
     .cycle_reads_build = true,
     .journey_cycle = [](const TalentRow& row, Id, int64_t count, const RuleContext& c) -> EffectList {
       const double amount = row.n.a(c);
       return per_cycle(count, [&] { return recover(c, resource::MP, amount); });
     }},
};

}  // namespace

void add(DefinitionTable& table) {
  add_rows<ROWS>(table);
}

}  // namespace wf::content::talents_travel
