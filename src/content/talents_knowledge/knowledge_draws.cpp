// Knowledge talents of draws and refreshes, which bring more draws and grow
// with each one, and those of standing growth terms: what a reader gains at
// every level-up, the experience rate, and the price some of them ask.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "content/kit/hook_helpers.h"
#include "content/kit/progress_records.h"
#include "content/kit/recipe_rows.h"
#include "content/kit/talent_rows.h"
#include "content/talents_knowledge/talents_knowledge.h"
#include "model/records/build_snapshot.h"
#include "model/values/calculation_rules.h"

namespace wf::content::talents_knowledge {

namespace {

using Quality = TalentRow::Quality;

constexpr TalentId ROAD_BURDEN = "T67";
// What holding ROAD_BURDEN adds to the knowledge count.
constexpr int64_t ROAD_READING = 1;

// The increase of damage of both physical and magical attacks, shown under one name.
constexpr List<TermRow, 2> on_physical_and_magical(double amount, Name shown) {
  const TermRow term = increase(stat::DAMAGE, amount, pool::DAMAGE_TYPE).shown_as(shown);
  return {term.when(scope::PHYSICAL), term.when(scope::MAGICAL)};
}

// Draws are the player's: a talent an enemy holds gives no chances and claims
// none of the run's once-keys that the player's own copy will need.
bool draws_for_owner(const RuleContext& context) {
  return context.actor_id == names::PLAYER;
}

// A paid refresh or a pick from a paid draw: the one chance it cost.
constexpr int64_t SPENT_CHANCE = 1;
bool paid_draw(const GameFact& fact) {
  return real_in(fact.data, "spent") > 0;
}

// The chances under a once-key of the run's history.
EffectList chances_once(Name key, const Formula& chances, const RuleContext& context) {
  constexpr int64_t MOST_CHANCES = 1000;
  return {
      RuleEffect::once(key.id(), {RuleEffect::draw_chances(count_of(chances(context), 0, MOST_CHANCES))})};
}

constexpr TalentId THIRST = "T57";
constexpr TalentId STARGAZING = "T244";
constexpr TalentId HEAVENS_READ = "T259";
constexpr RecipeId HEAVENS_READ_RECIPE = "recipe.T259";
// The knowledge count at which T244 reserves and its recipe combines.
constexpr int64_t HEAVENS_KNOWLEDGE = 10;

// T57's once-grants for the knowledge count reaching its two marks.
EffectList thirst_marks(const TalentRow& row, const RuleContext& c) {
  EffectList effects;
  const double knowledge = tag_count(c, tag::KNOWLEDGE);
  if (knowledge >= row.n.b.constant())
    for (EffectRef& once : chances_once("T57.count3", row.n.c, c)) effects.push_back(std::move(once));
  if (knowledge >= row.n.d.constant())
    for (EffectRef& once : chances_once("T57.count6", row.n.e, c)) effects.push_back(std::move(once));
  return effects;
}

// The chance back on a roll, once the knowledge count holds the mark and the
// draw or refresh cost one.
void thirst_refund(const TalentRow& row, const GameFact& fact, const RuleContext& c, const Formula& mark,
                   EffectList& effects) {
  if (tag_count(c, tag::KNOWLEDGE) < mark.constant() || !paid_draw(fact) || !c.roll(row.n.g(c))) return;
  effects.push_back(RuleEffect::draw_chances(SPENT_CHANCE));
}

constexpr Threshold HEAVENS_STEPS{"steps"};
constexpr OncePer HEAVENS_REVIVAL{"revived_battle", clock::BATTLE};

constexpr TalentRow DRAW_ROWS[] = {
    // T57: chances when gained and when knowledge reaches its marks; a chance
    // back on paid refreshes and picks; normal-attack damage on every refresh
    {.id = THIRST,
     .quality = Quality::SR,
     .tags = {tag::KNOWLEDGE},
     .icon = "book",
     .n = {.a = num(1),
           .b = num(3),
           .c = num(2),
           .d = num(6),
           .e = num(3),
           .f = num(4),
           .g = pct(13) + tag::KNOWLEDGE * 0.02,
           .h = pct(2) + tag::KNOWLEDGE * 0.002},
     .facts = {fact::BUILD_CHANGED, fact::DRAW_REFRESHED, fact::TALENT_SELECTED},
     .acquired = [](const TalentRow& row, const RuleContext& c) -> EffectList {
       if (!draws_for_owner(c)) return {};
       EffectList effects = chances_once("T57.initial", row.n.a, c);
       for (EffectRef& once : thirst_marks(row, c)) effects.push_back(std::move(once));
       return effects;
     },
     .react = [](const TalentRow& row, const GameFact& fact, const RuleContext& c) -> EffectList {
       EffectList effects;
       if (fact.kind == GameFact::BUILD_CHANGED) return draws_for_owner(c) ? thirst_marks(row, c) : effects;
       if (draws_for_owner(c))
         thirst_refund(row, fact, c, fact.kind == GameFact::DRAW_REFRESHED ? row.n.f : row.n.d, effects);
       if (fact.kind == GameFact::DRAW_REFRESHED)
         effects.push_back(RuleEffect::grow_modifier(increase(stat::DAMAGE, row.n.h, pool::DAMAGE_DELIVERY)
                                                         .when(scope::NORMAL_ATTACK)
                                                         .make(RuleInputs(c))));
       return effects;
     }},
    // T244: luck and growths; chances when gained; at high knowledge every
    // refresh may reserve the combination into T259
    {.id = STARGAZING,
     .quality = Quality::SSR,
     .tags = {tag::KNOWLEDGE, tag::LUCK},
     .icon = "book",
     .terms = {flat(stat::LUCK, 6), flat(stat::HP_MAX_GROWTH, 100), flat(stat::MP_MAX_GROWTH, 40)},
     .n = {.a = num(4),
           .b = num(HEAVENS_KNOWLEDGE),
           .c = pct(3) + tag::KNOWLEDGE * 0.005 + stat::LUCK * 0.005},
     .facts = {fact::DRAW_REFRESHED},
     .references = {HEAVENS_READ_RECIPE},
     .acquired = [](const TalentRow& row, const RuleContext& c) -> EffectList {
       return draws_for_owner(c) ? chances_once("T244.initial", row.n.a, c) : EffectList();
     },
     .react = [](const TalentRow& row, const GameFact&, const RuleContext& c) -> EffectList {
       if (!draws_for_owner(c) || tag_count(c, tag::KNOWLEDGE) < row.n.b.constant() || !c.roll(row.n.c(c)))
         return {};
       return {RuleEffect::reserve_recipe(HEAVENS_READ_RECIPE.id())};
     }},
    // T259, the product of T244: luck and growths; chances when gained; the
    // primaries and ATK every sixth step; a revival once per battle
    {.id = HEAVENS_READ,
     .quality = Quality::UR,
     .tags = {tag::KNOWLEDGE, tag::LUCK},
     .icon = "book",
     .terms = {flat(stat::LUCK, 10), flat(stat::HP_MAX_GROWTH, 300), flat(stat::MP_MAX_GROWTH, 120)},
     .n = {.a = num(6), .b = num(30), .c = num(8)},
     .facts = {fact::ADVANCED},
     .phases = {phase::DEATH},
     .acquired = [](const TalentRow& row, const RuleContext& c) -> EffectList {
       return draws_for_owner(c) ? chances_once("T259.initial", row.n.c, c) : EffectList();
     },
     .react = [](const TalentRow& row, const GameFact&, const RuleContext& c) -> EffectList {
       Crossings steps = HEAVENS_STEPS.add(c, 1, row.n.a.constant());
       if (steps.count < 1) return std::move(steps.effects);
       const double growth = row.n.b.constant() * tag_count(c, tag::KNOWLEDGE) * tag_count(c, tag::LUCK) *
                             static_cast<double>(steps.count);
       for (EffectRef& grown : AttributeGroup::grow(AttributeGroup::primary(), growth))
         steps.effects.push_back(std::move(grown));
       steps.effects.push_back(RuleEffect::grow(stat::ATK.id(), growth));
       return std::move(steps.effects);
     },
     .before =
         [](const TalentRow&, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
           if (!c.battle_active || !aimed_at_owner(c) || HEAVENS_REVIVAL.spent(c)) return;
           out.push_back(RuleAdjustment::resurrect(false).with_progress(HEAVENS_REVIVAL.key.id(),
                                                                        HEAVENS_REVIVAL.now(c)));
         }},
    // T315: HP maximum on every pick by the knowledge count; HP on every refresh
    {.id = "T315",
     .quality = Quality::SSR,
     .tags = {tag::KNOWLEDGE},
     .icon = "book",
     .n = {.a = tag::KNOWLEDGE * 80.0, .b = stat::HP_MAX * 0.02},
     .facts = {fact::TALENT_SELECTED, fact::DRAW_REFRESHED},
     .react = [](const TalentRow& row, const GameFact& fact, const RuleContext& c) -> EffectList {
       if (fact.kind == GameFact::TALENT_SELECTED) return {RuleEffect::grow(stat::HP_MAX.id(), row.n.a(c))};
       return {recover(c, resource::HP, row.n.b(c))};
     }},
};

constexpr TalentRow STANDING_TERM_ROWS[] = {
    // T58: both flat penetrations; the growths by the knowledge, magic and echo counts
    {.id = "T58",
     .quality = Quality::SSR,
     .tags = {tag::KNOWLEDGE, tag::MAGIC},
     .icon = "book",
     .terms = term_list(
         List<TermRow, 2>{flat(stat::PHYSICAL_PENETRATION_FLAT, 20),
                          flat(stat::MAGICAL_PENETRATION_FLAT, 20)},
         on_each(stat::PRIMARY_GROWTH, 
             increase(stat::STRENGTH_GROWTH,
                      pct(20) + tag::KNOWLEDGE * 0.05 + tag::MAGIC * 0.05 + tag::ECHO * 0.05, pool::GROWTH),
             "growth"))},
    // T118: less physical and magical damage for more growth
    {.id = "T118",
     .tags = {tag::KNOWLEDGE, tag::MAGIC},
     .icon = "book",
     .terms = term_list(on_physical_and_magical(-0.2, "loss"),
                        on_each(stat::PRIMARY_GROWTH, flat(stat::STRENGTH_GROWTH, 2), "growth_flat"),
                        on_each(stat::PRIMARY_GROWTH, increase(stat::STRENGTH_GROWTH, 0.3, pool::GROWTH), "growth_rate"))},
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
     .terms = term_list(on_each(stat::PRIMARY_GROWTH, increase(stat::STRENGTH_GROWTH, 0.25, pool::GROWTH), "growth"),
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
         on_each(stat::PRIMARY_GROWTH, increase(stat::STRENGTH_GROWTH, 0.2, pool::GROWTH), "growth_rate"),
         on_each(stat::PRIMARY_GROWTH, flat(stat::STRENGTH_GROWTH, quantity::DISTINCT_TAGS * 1.0), "growth_flat"))},
};

// recipe.T259: T244 into T259, only once reserved and at the knowledge count.
constexpr RecipeRow RECIPES[] = {
    {.id = HEAVENS_READ_RECIPE,
     .materials = {STARGAZING},
     .product = HEAVENS_READ,
     .tag_counts = {{tag::KNOWLEDGE, HEAVENS_KNOWLEDGE}},
     .reservation_required = true},
};

}  // namespace

void add_draws(DefinitionTable& table) {
  add_rows<DRAW_ROWS>(table);
  add_rows<STANDING_TERM_ROWS>(table);
  add_rows<RECIPES>(table);
}

}  // namespace wf::content::talents_knowledge
