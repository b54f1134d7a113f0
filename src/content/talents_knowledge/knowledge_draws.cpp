// Knowledge talents of standing growth terms: what a reader gains at every
// level-up, the experience rate, and the price some of them ask in battle.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "content/kit/hook_helpers.h"
#include "content/kit/talent_rows.h"
#include "content/talents_knowledge/talents_knowledge.h"

namespace wf::content::talents_knowledge {

namespace {

using Quality = TalentRow::Quality;

constexpr TalentId ROAD_BURDEN = "T67";
// What holding ROAD_BURDEN adds to the knowledge count.
constexpr int64_t ROAD_READING = 1;

// The term on each growth stat in turn, shown under one name.
constexpr List<TermRow, 3> on_each_growth(TermRow term, Name shown) {
  List<TermRow, 3> out;
  for (Stat growth : stat::PRIMARY_GROWTH) {
    term.target = growth;
    out.push_back(term.shown_as(shown));
  }
  return out;
}

// The increase of damage of both physical and magical attacks, shown under one name.
constexpr List<TermRow, 2> on_physical_and_magical(double amount, Name shown) {
  const TermRow term = increase(stat::DAMAGE, amount, pool::DAMAGE_TYPE).shown_as(shown);
  return {term.when(scope::PHYSICAL), term.when(scope::MAGICAL)};
}

template <size_t... N>
constexpr List<TermRow, 8> term_list(const List<TermRow, N>&... parts) {
  List<TermRow, 8> out;
  (
      [&] {
        for (const TermRow& term : parts) out.push_back(term);
      }(),
      ...);
  return out;
}

constexpr TalentRow STANDING_TERM_ROWS[] = {
    // T58: both flat penetrations; the growths by the knowledge, magic and echo counts
    {.id = "T58",
     .quality = Quality::SSR,
     .tags = {tag::KNOWLEDGE, tag::MAGIC},
     .icon = "book",
     .terms = term_list(
         List<TermRow, 2>{flat(stat::PHYSICAL_PENETRATION_FLAT, 20),
                          flat(stat::MAGICAL_PENETRATION_FLAT, 20)},
         on_each_growth(
             increase(stat::STRENGTH_GROWTH,
                      pct(20) + tag::KNOWLEDGE * 0.05 + tag::MAGIC * 0.05 + tag::ECHO * 0.05, pool::GROWTH),
             "growth"))},
    // T118: less physical and magical damage for more growth
    {.id = "T118",
     .tags = {tag::KNOWLEDGE, tag::MAGIC},
     .icon = "book",
     .terms = term_list(on_physical_and_magical(-0.2, "loss"),
                        on_each_growth(flat(stat::STRENGTH_GROWTH, 2), "growth_flat"),
                        on_each_growth(increase(stat::STRENGTH_GROWTH, 0.3, pool::GROWTH), "growth_rate"))},
    // T119: experience, armour growth, and HP growth by the guard count once
    // knowledge holds four
    {.id = "T119",
     .tags = {tag::KNOWLEDGE, tag::GUARD},
     .icon = "book",
     .terms = {increase(stat::EXPERIENCE, 0.25, pool::ATTRIBUTE), flat(stat::ARMOR_GROWTH, 0.5)},
     .n = {.a = num(4), .b = num(25) + tag::GUARD * 5.0},
     .modifiers = [](const TalentRow& row, const ModifierContext& c) -> std::vector<ValueModifier> {
       const double growth = tag_count(c, tag::KNOWLEDGE) >= row.n.a.constant() ? row.n.b(c) : 0.0;
       return {ValueModifier::flat(stat::HP_MAX_GROWTH.id(), growth)};
     }},
    // T120: intelligence growth
    {.id = "T120",
     .tags = {tag::KNOWLEDGE},
     .icon = "book",
     .terms = {flat(stat::INTELLIGENCE_GROWTH, 1),
               increase(stat::INTELLIGENCE_GROWTH, 0.15, pool::GROWTH).shown_as("growth_rate")}},
    // T121: the growths and experience; with T67 held, knowledge counts one more
    {.id = "T121",
     .tags = {tag::KNOWLEDGE},
     .icon = "book",
     .terms = term_list(on_each_growth(increase(stat::STRENGTH_GROWTH, 0.25, pool::GROWTH), "growth"),
                        List<TermRow, 1>{increase(stat::EXPERIENCE, 0.2, pool::ATTRIBUTE)}),
     .contributions = {{tag::KNOWLEDGE, ROAD_READING, ROAD_BURDEN}},
     .n = {.a = num(ROAD_READING)},
     .references = {ROAD_BURDEN}},
    // T312: less critical chance for intelligence growth by the knowledge count
    {.id = "T312",
     .tags = {tag::KNOWLEDGE, tag::CRITICAL},
     .icon = "book",
     .terms = {flat(stat::CRIT_CHANCE, -0.05),
               flat(stat::INTELLIGENCE_GROWTH, num(0.5) + tag::KNOWLEDGE * 0.2)}},
    // T313: experience and the growths by how many distinct tags the talents bear
    {.id = "T313",
     .tags = {tag::KNOWLEDGE},
     .icon = "book",
     .terms = term_list(
         List<TermRow, 1>{
             increase(stat::EXPERIENCE, pct(20) + quantity::DISTINCT_TAGS * 0.02, pool::ATTRIBUTE)},
         on_each_growth(increase(stat::STRENGTH_GROWTH, 0.2, pool::GROWTH), "growth_rate"),
         on_each_growth(flat(stat::STRENGTH_GROWTH, quantity::DISTINCT_TAGS * 1.0), "growth_flat"))},
};

}  // namespace

void add_draws(DefinitionTable& table) {
  add_rows(table, STANDING_TERM_ROWS);
}

}  // namespace wf::content::talents_knowledge
