// Travel talents that grow on journey cycles: every so many steps each one
// answers with its growth, at the travel rate of its owner.
#include <algorithm>
#include <cstdint>

#include "content/kit/hook_helpers.h"
#include "content/kit/progress_records.h"
#include "content/kit/talent_rows.h"
#include "content/talents_travel/talents_travel.h"
#include "model/records/build_snapshot.h"
#include "model/values/calculation_rules.h"

namespace wf::content::talents_travel {

namespace {

using Quality = TalentRow::Quality;

constexpr Name STEPS = "steps";  // the cycle's rest toward its interval
constexpr double EVERY_STEP = 1;
constexpr double SIX_STEPS = 6;

// Cycles repeated one effect each; a cycle rate beyond reason still answers
// with a bounded list.
int64_t repetitions(int64_t count) {
  return std::clamp<int64_t>(count, 0, Threshold::MAX_PER_FACT);
}

constexpr TalentId ROAD_NOTES = "T64";

// Each primary attribute by the amount.
EffectList grow_primary(double amount) {
  return AttributeGroup::grow(AttributeGroup::primary(), amount);
}

constexpr TalentRow ROWS[] = {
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
     .journey_cycle = [](const TalentRow& row, Id, int64_t count, const RuleContext& c) -> EffectList {
       const double cycles = static_cast<double>(count);
       EffectList effects{RuleEffect::grow(stat::HP_MAX.id(), row.n.a(c) * cycles),
                          RuleEffect::grow(stat::MP_MAX.id(), row.n.b(c) * cycles)};
       if (c.build && c.build->has(ROAD_NOTES.id()))
         for (EffectRef& growth : grow_primary(row.n.c(c) * cycles)) effects.push_back(std::move(growth));
       return effects;
     }},
    // T183: agility on every step, one growth per cycle
    {.id = "T183",
     .tags = {tag::TRAVEL},
     .icon = "star",
     .n = {.a = num(1), .b = num(EVERY_STEP)},
     .cycles = {{STEPS, EVERY_STEP}},
     .journey_cycle = [](const TalentRow& row, Id, int64_t count, const RuleContext& c) -> EffectList {
       EffectList effects;
       for (int64_t cycle = 0; cycle < repetitions(count); ++cycle)
         effects.push_back(RuleEffect::grow(stat::AGILITY.id(), row.n.a(c)));
       return effects;
     }},
    // T272: MP on every step, by the travel count, one recovery per cycle
    {.id = "T272",
     .tags = {tag::TRAVEL},
     .icon = "compass",
     .n = {.a = num(3) + tag::TRAVEL * 2.0, .b = num(EVERY_STEP)},
     .cycles = {{STEPS, EVERY_STEP}},
     .journey_cycle = [](const TalentRow& row, Id, int64_t count, const RuleContext& c) -> EffectList {
       EffectList effects;
       for (int64_t cycle = 0; cycle < repetitions(count); ++cycle)
         effects.push_back(recover(c, "mp", row.n.a(c)));
       return effects;
     }},
};

}  // namespace

void add(DefinitionTable& table) {
  add_rows(table, ROWS);
}

}  // namespace wf::content::talents_travel
