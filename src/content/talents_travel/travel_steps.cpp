// Travel talents that answer the journey as it goes: the family's search
// entry, the talents that add cycles of their own or keep a shield, and the
// retracing talent with its return budget.
#include <cstdint>

#include "content/kit/hook_helpers.h"
#include "content/kit/progress_records.h"
#include "content/kit/talent_rows.h"
#include "content/talents_travel/cycle_effects.h"
#include "content/talents_travel/talents_travel.h"

namespace wf::content::talents_travel {

namespace {

using Quality = TalentRow::Quality;

// T01's own successes of its step searches since its last bonus search.
constexpr Threshold SEARCHES{"searches"};
constexpr Name TRAVEL_SEARCH = "travel_search";
constexpr Name BONUS_TRAVEL = "bonus_travel";

EffectRef travel_search(const TalentRow& row, const RuleContext& c) {
  return RuleEffect::search(tag::TRAVEL.id(), row.n.a(c), TRAVEL_SEARCH.id());
}

constexpr TalentRow ROWS[] = {
    // T01: the travel search entry, a search on every step; every ninth of
    // its own successes adds a sure one
    {.id = "T01",
     .tags = {tag::TRAVEL},
     .icon = "star",
     .n = {.a = pct(1) + tag::TRAVEL * 0.005, .b = num(9), .c = pct(100), .d = num(EVERY_STEP)},
     .search_source = true,
     .facts = {fact::SEARCH_SUCCEEDED},
     .cycles = {{STEPS, EVERY_STEP}},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!own_search_succeeded(f, c, TRAVEL_SEARCH)) return {};
       Crossings counted = SEARCHES.add(c, 1, row.n.b(c));
       for (int64_t bonus = 0; bonus < counted.count; ++bonus)
         counted.effects.push_back(RuleEffect::search(tag::TRAVEL.id(), row.n.c(c), BONUS_TRAVEL.id()));
       return counted.effects;
     },
     .journey_cycle = [](const TalentRow& row, Id, int64_t count, const RuleContext& c) -> EffectList {
       return per_cycle(count, [&] { return travel_search(row, c); });
     },
     .search = [](const TalentRow& row, const RuleContext& c) -> EffectList {
       return {travel_search(row, c)};
     }},
};

}  // namespace

void add_step_talents(DefinitionTable& table) {
  add_rows(table, ROWS);
}

}  // namespace wf::content::talents_travel
