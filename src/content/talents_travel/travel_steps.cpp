// Travel talents that answer the journey as it goes: the family's search
// entry, the talents that add cycles of their own or keep a shield, and the
// retracing talent with its return budget.
#include <cstdint>

#include "content/kit/hook_helpers.h"
#include "content/kit/progress_records.h"
#include "content/kit/recipe_rows.h"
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

// T03's own finished actions since its last bonus, and the phase of its
// travels that do not count.
constexpr Threshold ACTIONS{"actions"};
constexpr Name AUXILIARY = "auxiliary";
constexpr double THREE_STEPS = 3;

// T05's shield: what its recoveries brought beyond the owner's maxima.
constexpr Name SHIELD = "shield";

// T06: its return budget, its completed advances toward the next travel count,
// and the travel counts it has added.
constexpr Name RETURN = "return";
constexpr Threshold ADVANCES{"steps"};
constexpr Name TRAVEL_COUNT = "travel_count";

// Each primary attribute's standing gain of T03 and of T06.
constexpr double WIDE_ROADS = 721;
constexpr Formula HOMEWARD = num(300) + tag::TRAVEL * 100.0;

bool flag_in(const GameFact& fact, Name key) {
  const Value* value = fact.data.find(key.id());
  return value && value->is_bool() && value->as_bool();
}

// What T03 answers: the owner's first visit of a place, or a finished action
// of the owner's that is not of its auxiliary phase.
bool compass_counts(const GameFact& f, Id owner) {
  if (f.subject.actor_id() != owner) return false;
  if (f.kind == GameFact::LOCATION_ENTERED) return flag_in(f, "first");
  return f.subject.category() != AUXILIARY.id();
}

// A recovery of the owner's HP or MP beyond its maximum, which T05 keeps.
bool overflowing_recovery(const GameFact& f, Id owner) {
  const ResourceFactView& recovery = f.resource_result();
  return f.subject.is_to(owner) && (recovery.resource() == names::HP || recovery.resource() == names::MP) &&
         recovery.overflow() > 0;
}

EffectRef travel_search(Id travel, double chance) {
  static const Id SEARCH = TRAVEL_SEARCH.id();
  return RuleEffect::search(travel, chance, SEARCH);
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
     .cycle_reads_build = true,
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!own_search_succeeded(f, c, TRAVEL_SEARCH)) return {};
       Crossings counted = SEARCHES.add(c, 1, row.n.b(c));
       for (int64_t bonus = 0; bonus < counted.count; ++bonus)
         counted.effects.push_back(RuleEffect::search(tag::TRAVEL.id(), row.n.c(c), BONUS_TRAVEL.id()));
       return counted.effects;
     },
     .journey_cycle = [](const TalentRow& row, Id, int64_t count, const RuleContext& c) -> EffectList {
       const Id travel = tag::TRAVEL.id();
       const double chance = row.n.a(c);
       return per_cycle(count, [&] { return travel_search(travel, chance); });
     },
     .search = [](const TalentRow& row, const RuleContext& c) -> EffectList {
       return {travel_search(tag::TRAVEL.id(), row.n.a(c))};
     }},
};

// UR and higher: only their recipes make them.
constexpr TalentRow PRODUCTS[] = {
    // T03: a second cycle step with every step, growth and the primary
    // attributes by the counts; a first visit completes every travel cycle
    // once, and every ninth action of the owner walks nine more steps
    {.id = "T03",
     .quality = Quality::UR_PLUS,
     .tags = {tag::TRAVEL},
     .icon = "compass",
     .terms = {flat(stat::ADVANCE_CYCLE_BONUS, 1),
               flat(stat::HP_MAX_GROWTH, tag::TRAVEL * 33.0 + tag::MAGIC * 33.0),
               flat(stat::STRENGTH, WIDE_ROADS).shown_as("primary"),
               flat(stat::AGILITY, WIDE_ROADS).shown_as("primary"),
               flat(stat::INTELLIGENCE, WIDE_ROADS).shown_as("primary")},
     .n = {.a = num(150), .b = num(60), .c = num(THREE_STEPS), .d = num(9), .e = num(9)},
     .facts = {fact::ACTION_FINISHED, fact::LOCATION_ENTERED},
     .cycles = {{STEPS, THREE_STEPS}},
     .cycle_reads_build = true,
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!compass_counts(f, c.actor_id)) return {};
       if (f.kind == GameFact::LOCATION_ENTERED) return {RuleEffect::advance_journey_cycles(0, true)};
       Crossings counted = ACTIONS.add(c, 1, row.n.d(c));
       if (counted.count > 0)
         counted.effects.push_back(
             RuleEffect::advance_journey_cycles(row.n.e(c) * static_cast<double>(counted.count)));
       return counted.effects;
     },
     .hears = [](const TalentRow&, const GameFact& f,
                 const FactQuestion& q) { return compass_counts(f, q.actor_id); },
     // Its count is its own progress.
     .react_reads_fact = true,
     .journey_cycle = [](const TalentRow& row, Id, int64_t count, const RuleContext& c) -> EffectList {
       const double cycles = static_cast<double>(count);
       return {RuleEffect::grow(stat::HP_MAX_GROWTH.id(), row.n.a(c) * cycles),
               RuleEffect::grow(stat::MP_MAX_GROWTH.id(), row.n.b(c) * cycles)};
     }},
    // T05: experience and the primary growths; a level's growth on every
    // step, a full recovery with every step, and what overflows the maxima
    // kept as a shield that no battle's end takes away
    {.id = "T05",
     .quality = Quality::UR,
     .tags = {tag::TRAVEL},
     .icon = "compass",
     .terms = {increase(stat::EXPERIENCE, 0.99, pool::ATTRIBUTE),
               increase(stat::STRENGTH_GROWTH, 0.99, pool::GROWTH).shown_as("growth_rate"),
               flat(stat::STRENGTH_GROWTH, 6).shown_as("growth"),
               increase(stat::AGILITY_GROWTH, 0.99, pool::GROWTH).shown_as("growth_rate"),
               flat(stat::AGILITY_GROWTH, 6).shown_as("growth"),
               increase(stat::INTELLIGENCE_GROWTH, 0.99, pool::GROWTH).shown_as("growth_rate"),
               flat(stat::INTELLIGENCE_GROWTH, 6).shown_as("growth")},
     .n = {.a = num(EVERY_STEP)},
     .facts = {fact::ADVANCED, fact::RESOURCE_RECOVERED},
     .phases = {phase::DAMAGE},
     .cycles = {{STEPS, EVERY_STEP}},
     .cycle_reads_build = true,
     .shield = SHIELD,
     .react = [](const TalentRow&, const GameFact& f, const RuleContext& c) -> EffectList {
       // Every advance is the owner's journey: the fact names no actor.
       if (f.kind == GameFact::ADVANCED)
         return {recover(c, resource::HP, stat_of(c, stat::HP_MAX)), recover(c, resource::MP, stat_of(c, stat::MP_MAX))};
       if (!overflowing_recovery(f, c.actor_id)) return {};
       return {RuleEffect::progress(c.source_uid, SHIELD.id(),
                                    Numeric::sum(progress_real(c, SHIELD), f.resource_result().overflow()))};
     },
     .hears =
         [](const TalentRow&, const GameFact& f, const FactQuestion& q) {
           return f.kind == GameFact::ADVANCED || overflowing_recovery(f, q.actor_id);
         },
     .journey_cycle = [](const TalentRow&, Id, int64_t count, const RuleContext&) -> EffectList {
       // One level's package a cycle, each its own; an unreasonable cycle rate stays bounded.
       return {RuleEffect::grant_growth(repetitions(count))};
     }},
    // T06: the retracing talent. Each advance adds a return point, which
    // the retracing entry spends step by step; a death at no more points
    // than the owner's level is undone for that many; every tenth completed
    // advance raises the travel count
    {.id = "T06",
     .quality = Quality::EX,
     .tags = {tag::TRAVEL},
     .icon = "compass",
     .terms = {flat(stat::TRAVEL_STEP_BONUS, 1), flat(stat::STRENGTH, HOMEWARD).shown_as("primary"),
               flat(stat::AGILITY, HOMEWARD).shown_as("primary"),
               flat(stat::INTELLIGENCE, HOMEWARD).shown_as("primary")},
     .contributions = {{.tag = tag::TRAVEL, .per = TRAVEL_COUNT}},
     .n = {.a = num(10)},
     .facts = {fact::ADVANCED, fact::ADVANCE_COMPLETED},
     .phases = {phase::DEATH},
     .entries = {"event.travel.return"},
     .acquired = [](const TalentRow&, const RuleContext& c) -> EffectList {
       return {RuleEffect::progress(c.source_uid, RETURN.id(), c.completed_steps)};
     },
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (f.kind == GameFact::ADVANCED) return {count_up(c, RETURN)};
       if (f.subject.actor_id() != c.actor_id) return {};
       Crossings counted = ADVANCES.add(c, 1, row.n.a(c));
       if (counted.count > 0) counted.effects.push_back(count_up(c, TRAVEL_COUNT, counted.count));
       return counted.effects;
     },
     .before =
         [](const TalentRow&, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
           const int64_t budget = progress_count(c, RETURN);
           if (!aimed_at_owner(c) || budget < c.level) return;
           out.push_back(RuleAdjustment::resurrect(false).with_progress(RETURN.id(), budget - c.level));
         }},
};

}  // namespace

// The recipes of the products above, which no draw offers.
constexpr RecipeRow RECIPES[] = {
    {.id = "recipe.T03", .materials = {"T158", "T159", "T160"}, .product = "T03", .tag_counts = {{tag::TRAVEL, 9}}},
    {.id = "recipe.T05", .materials = {"T142"}, .product = "T05", .tag_counts = {{tag::TRAVEL, 9}}},
    {.id = "recipe.T06",
     .materials = {"T01"},
     .product = "T06",
     .quality_counts = {{tag::TRAVEL, {Quality::UR, Quality::UR_PLUS}, 3}}},
};

void add_step_talents(DefinitionTable& table) {
  add_rows<ROWS>(table);
  add_rows<PRODUCTS>(table);
  add_rows<RECIPES>(table);
}

}  // namespace wf::content::talents_travel
