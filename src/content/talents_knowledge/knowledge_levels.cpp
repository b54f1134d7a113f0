// Knowledge talents of level-ups, experience and the experience rate, and the
// family's search entry, which searches on level-ups and on experience gained.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "content/kit/hook_helpers.h"
#include "content/kit/progress_records.h"
#include "content/kit/talent_rows.h"
#include "content/talents_knowledge/talents_knowledge.h"
#include "engine/level_curve.h"
#include "model/contexts/stat_reader.h"
#include "model/values/attribute_conversion.h"
#include "model/values/calculation_rules.h"

namespace wf::content::talents_knowledge {

// Its own namespace: the family's other files share the one above in a unity batch.
namespace levels {
namespace {

using Quality = TalentRow::Quality;

constexpr Name LEVEL_SEARCH = "level_search";
constexpr Name EXPERIENCE_SEARCH = "experience_search";
constexpr Threshold EXPERIENCE_REST{"experience"};  // toward the next experience search
constexpr Threshold STEPS{"steps"};
constexpr Threshold LEVELS{"levels"};
constexpr Name AMOUNT = "amount";
constexpr Name FIRST_TAKEN = "T230.initial";

// Each primary attribute with the growth stat it gains at a level-up.
struct Primary {
  Stat attribute;
  Stat growth;
};
constexpr Primary PRIMARIES[] = {{stat::STRENGTH, stat::STRENGTH_GROWTH},
                                 {stat::AGILITY, stat::AGILITY_GROWTH},
                                 {stat::INTELLIGENCE, stat::INTELLIGENCE_GROWTH}};

bool own_level_up(const GameFact& fact, const RuleContext& c) {
  return fact.kind == GameFact::LEVELED && fact.subject.is_from(c.actor_id);
}

bool holds(const Dict& data, Name key, bool wanted) {
  const Value* value = data.find(key.id());
  return value && value->is_bool() && value->as_bool() == wanted;
}

Id id_in(const Dict& data, Name key) {
  const Value* value = data.find(key.id());
  return value && value->is_string() ? value->as_id() : Id();
}

EffectList grow_primary(double amount) {
  return AttributeGroup::grow(AttributeGroup::primary(), amount);
}

// The crossings' progress write first, then what the hook adds for them.
EffectList after(Crossings crossings, EffectList more) {
  for (EffectRef& effect : more) crossings.effects.push_back(std::move(effect));
  return std::move(crossings.effects);
}

// A rate against a limit written in hundredths: a sum of such terms lands a
// rounding step beside the limit it meets in decimals (1 - 0.33 - 0.57 is
// just above 0.1), which must count as meeting it.
bool at_most(double rate, double limit) {
  return rate <= limit + 1e-9;
}

// The experience rate as rules apply it, from a hook's context.
double experience_rate(const RuleContext& c) {
  return c.rates->get(stat::EXPERIENCE.id(), 1.0);
}

// An increase of each target by amount while the owner's experience rate is at
// most limit, and by 0 above it: the terms stand either way.
std::vector<AttributeConversion> while_rate_at_most(const std::vector<Id>& targets, Pool pool, double amount,
                                                    double limit) {
  static const std::vector<Id> RATE = {stat::EXPERIENCE.id()};
  return AttributeGroup::conversions(targets, ValueModifier::pool_increase(targets.front(), 0, pool.id()),
                                     RATE, [amount, limit](const StatReader& reader) {
                                       return at_most(reader.rate(stat::EXPERIENCE.id()), limit) ? amount
                                                                                                 : 0.0;
                                     });
}

constexpr TalentRow ROWS[] = {
    // T55: the family's search entry, on level-ups and on every 2000 experience gained
    {.id = "T55",
     .tags = {tag::KNOWLEDGE},
     .icon = "book",
     .n = {.a = pct(10) + tag::KNOWLEDGE * 0.01, .b = pct(5) + tag::KNOWLEDGE * 0.005, .c = num(2000)},
     .search_source = true,
     .facts = {fact::LEVELED, fact::EXPERIENCE_GAINED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!f.subject.is_from(c.actor_id)) return {};
       if (f.kind == GameFact::LEVELED) return row.search(row, c);
       if (f.kind != GameFact::EXPERIENCE_GAINED) return {};
       Crossings crossings = EXPERIENCE_REST.add(c, real_in(f.data, AMOUNT), row.n.c(c));
       if (crossings.count < 1) return std::move(crossings.effects);
       const int64_t count = crossings.count;
       return after(std::move(crossings),
                    {RuleEffect::search(tag::KNOWLEDGE.id(), row.n.b(c), EXPERIENCE_SEARCH.id(), count)});
     },
     .search = [](const TalentRow& row, const RuleContext& c) -> EffectList {
       return {RuleEffect::search(tag::KNOWLEDGE.id(), row.n.a(c), LEVEL_SEARCH.id())};
     }},
    // T59: strength growth; each primary attribute at every level-up, by the knowledge count
    {.id = "T59",
     .quality = Quality::SSR,
     .tags = {tag::KNOWLEDGE},
     .icon = "book",
     .terms = {flat(stat::STRENGTH_GROWTH, 3)},
     .n = {.a = tag::KNOWLEDGE * 3.0},
     .facts = {fact::LEVELED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       return own_level_up(f, c) ? grow_primary(row.n.a(c)) : EffectList();
     }},
    // T122: the primary growths, less experience; intelligence every fifth step
    {.id = "T122",
     .tags = {tag::KNOWLEDGE, tag::TRAVEL},
     .icon = "book",
     .terms = {flat(stat::STRENGTH_GROWTH, 0.5).shown_as("growth"),
               flat(stat::AGILITY_GROWTH, 0.5).shown_as("growth"),
               flat(stat::INTELLIGENCE_GROWTH, 0.5).shown_as("growth"),
               increase(stat::EXPERIENCE, -0.2, pool::ATTRIBUTE)},
     .n = {.a = tag::KNOWLEDGE * 2.0, .b = num(5)},
     .facts = {fact::ADVANCED},
     .react = [](const TalentRow& row, const GameFact&, const RuleContext& c) -> EffectList {
       Crossings crossings = STEPS.add_cycle(c, 1, row.n.b(c));
       if (crossings.count < 1) return std::move(crossings.effects);
       const double times = static_cast<double>(crossings.count);
       return after(std::move(crossings), {RuleEffect::grow(stat::INTELLIGENCE.id(), row.n.a(c) * times)});
     }},
    // T123: more experience, the primary attributes from a knowledge count of 8;
    // each primary attribute by its talent growth at every level-up
    {.id = "T123",
     .quality = Quality::SR,
     .tags = {tag::KNOWLEDGE},
     .icon = "book",
     .terms = {increase(stat::EXPERIENCE, 0.3, pool::ATTRIBUTE)},
     .n = {.a = pct(20), .b = num(8)},
     .facts = {fact::LEVELED},
     .react = [](const TalentRow&, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!own_level_up(f, c)) return {};
       EffectList effects;
       for (const Primary& p : PRIMARIES)
         effects.push_back(RuleEffect::grow(p.attribute.id(), c.family_value(p.growth.id(), Id("talent"))));
       return effects;
     },
     .modifiers = [](const TalentRow& row, const ModifierContext& c) -> std::vector<ValueModifier> {
       const double x = tag_count(c, tag::KNOWLEDGE) >= row.n.b(c) ? row.n.a(c) : 0.0;
       std::vector<ValueModifier> terms;
       for (const Primary& p : PRIMARIES)
         terms.push_back(ValueModifier::pool_increase(p.attribute.id(), x, pool::ATTRIBUTE.id()));
       return terms;
     }},
    // T229: luck, HP growth, less experience; every fifth level-up a lasting
    // increase of the primary attributes
    {.id = "T229",
     .quality = Quality::SSR,
     .tags = {tag::KNOWLEDGE, tag::LUCK},
     .icon = "book",
     .terms = {flat(stat::LUCK, 2), increase(stat::EXPERIENCE, -0.33, pool::ATTRIBUTE),
               flat(stat::HP_MAX_GROWTH, 60)},
     .n = {.a = pct(10), .b = num(5)},
     .facts = {fact::LEVELED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!own_level_up(f, c)) return {};
       Crossings crossings = LEVELS.add(c, 1, row.n.b(c));
       if (crossings.count < 1) return std::move(crossings.effects);
       const double increase = row.n.a(c) * static_cast<double>(crossings.count);
       EffectList terms;
       for (const Primary& p : PRIMARIES)
         terms.push_back(RuleEffect::grow_modifier(
             ValueModifier::pool_increase(p.attribute.id(), increase, pool::ATTRIBUTE.id())));
       return after(std::move(crossings), std::move(terms));
     }},
    // T230: more experience; a search entry taken searches once more; experience
    // at every level-up; three draw chances at the first acquisition of the run
    {.id = "T230",
     .quality = Quality::SSR,
     .tags = {tag::KNOWLEDGE},
     .icon = "book",
     .terms = {increase(stat::EXPERIENCE, 0.33, pool::ATTRIBUTE)},
     .n = {.a = tag::KNOWLEDGE * 20.0, .b = num(3)},
     .facts = {fact::TALENT_SELECTED, fact::LEVELED},
     .acquired = [](const TalentRow& row, const RuleContext& c) -> EffectList {
       return {
           RuleEffect::once(FIRST_TAKEN.id(), {RuleEffect::draw_chances(static_cast<int64_t>(row.n.b(c)))})};
     },
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (f.kind == GameFact::TALENT_SELECTED) {
         if (!holds(f.data, "is_search_source", true)) return {};
         const Id source = id_in(f.data, "id");
         return source.empty() ? EffectList() : EffectList{RuleEffect::invoke_search(source)};
       }
       return own_level_up(f, c) ? EffectList{RuleEffect::experience(row.n.a(c))} : EffectList();
     }},
    // T231: less experience; the lower the experience rate, the more the
    // primary growths and attributes, and atk at stage clears
    {.id = "T231",
     .quality = Quality::SSR,
     .tags = {tag::KNOWLEDGE, tag::GUARD},
     .icon = "book",
     .terms = {increase(stat::EXPERIENCE, -0.33, pool::ATTRIBUTE)},
     .n = {.a = pct(33), .b = pct(80), .c = pct(30), .d = pct(40), .e = pct(10), .f = pct(10)},
     .facts = {fact::STAGE_CLEARED},
     .react = [](const TalentRow& row, const GameFact&, const RuleContext& c) -> EffectList {
       if (!at_most(experience_rate(c), row.n.e(c))) return {};
       const double atk = c.original_stats->get(stat::ATK.id(), 0.0);
       return {RuleEffect::grow(stat::ATK.id(), row.n.f(c) * atk)};
     },
     .conversions = [](const TalentRow& row, const ModifierContext& c) -> std::vector<AttributeConversion> {
       std::vector<AttributeConversion> out =
           while_rate_at_most(AttributeGroup::primary_growth(), pool::GROWTH, row.n.a(c), row.n.b(c));
       for (AttributeConversion& conversion :
            while_rate_at_most(AttributeGroup::primary(), pool::ATTRIBUTE, row.n.c(c), row.n.d(c)))
         out.push_back(std::move(conversion));
       return out;
     }},
    // T311: more experience; one primary attribute picked at random at every level-up
    {.id = "T311",
     .tags = {tag::KNOWLEDGE},
     .icon = "book",
     .terms = {increase(stat::EXPERIENCE, 0.1, pool::ATTRIBUTE)},
     .n = {.a = tag::KNOWLEDGE * 0.5},
     .facts = {fact::LEVELED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!own_level_up(f, c)) return {};
       // A draw of exactly 3 falls to the last attribute.
       const double draw = c.random_real(0, 3);
       const size_t pick = std::min<size_t>(static_cast<size_t>(std::max(0.0, std::floor(draw))), 2);
       return {RuleEffect::grow(PRIMARIES[pick].attribute.id(), row.n.a(c))};
     }},
    // T314: HP growth, less experience; every third level-up the primary
    // attributes, and from a knowledge count of 6 the HP maximum by the guard count
    {.id = "T314",
     .quality = Quality::SR,
     .tags = {tag::KNOWLEDGE, tag::GUARD},
     .icon = "book",
     .terms = {increase(stat::EXPERIENCE, -0.15, pool::ATTRIBUTE), flat(stat::HP_MAX_GROWTH, 40)},
     .n = {.a = tag::KNOWLEDGE * 2.0, .b = num(3), .c = num(6), .d = tag::GUARD * 30.0},
     .facts = {fact::LEVELED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!own_level_up(f, c)) return {};
       Crossings crossings = LEVELS.add(c, 1, row.n.b(c));
       if (crossings.count < 1) return std::move(crossings.effects);
       const double times = static_cast<double>(crossings.count);
       EffectList growth = grow_primary(row.n.a(c) * times);
       if (tag_count(c, tag::KNOWLEDGE) >= row.n.c(c))
         growth.push_back(RuleEffect::grow(stat::HP_MAX.id(), row.n.d(c) * times));
       return after(std::move(crossings), std::move(growth));
     }},
    // T316: luck and more experience; experience whenever a luck check fails
    // or the fortune roll is a great failure
    {.id = "T316",
     .quality = Quality::SSR,
     .tags = {tag::KNOWLEDGE, tag::LUCK},
     .icon = "book",
     .terms = {flat(stat::LUCK, 2), increase(stat::EXPERIENCE, 0.3, pool::ATTRIBUTE)},
     .n = {.a = pct(3) + tag::KNOWLEDGE * 0.005},
     .facts = {fact::LUCK_CHECKED, fact::FORTUNE_ROLLED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       const bool misfortune = f.kind == GameFact::LUCK_CHECKED
                                   ? holds(f.data, "success", false)
                                   : id_in(f.data, "outcome") == Id("great_failure");
       if (!misfortune) return {};
       return {RuleEffect::experience(LevelCurve::next_level_requirement(c.level) * row.n.a(c))};
     }},
    // T317: the primary growths; every third level-up the primary attributes
    {.id = "T317",
     .tags = {tag::KNOWLEDGE},
     .icon = "book",
     .terms = {flat(stat::STRENGTH_GROWTH, 0.3).shown_as("growth"),
               flat(stat::AGILITY_GROWTH, 0.3).shown_as("growth"),
               flat(stat::INTELLIGENCE_GROWTH, 0.3).shown_as("growth")},
     .n = {.a = tag::KNOWLEDGE * 0.5, .b = num(3)},
     .facts = {fact::LEVELED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!own_level_up(f, c)) return {};
       Crossings crossings = LEVELS.add(c, 1, row.n.b(c));
       if (crossings.count < 1) return std::move(crossings.effects);
       return after(std::move(crossings), grow_primary(row.n.a(c) * static_cast<double>(crossings.count)));
     }},
};

}  // namespace
}  // namespace levels

void add_levels(DefinitionTable& table) {
  add_rows<levels::ROWS>(table);
}

}  // namespace wf::content::talents_knowledge
