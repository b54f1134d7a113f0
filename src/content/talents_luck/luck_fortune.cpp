// Luck talents of the fortune roll: the family's search entry, the chain of
// talents that reserve their own stronger form, its end that may survive a
// lethal hit, and the talents that turn a great success into steps.
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "content/kit/hook_helpers.h"
#include "content/kit/names.h"
#include "content/kit/recipe_rows.h"
#include "content/kit/talent_rows.h"
#include "content/talents_luck/talents_luck.h"
#include "model/records/resource_request.h"
#include "model/values/calculation_rules.h"

namespace wf::content::talents_luck {

// Its own namespace: the family's other files share the one above in a unity batch.
namespace fortune {
namespace {

using Quality = TalentRow::Quality;

constexpr Name FORTUNE_SEARCH = "fortune";
constexpr Name FORTUNE_EXTRA_SEARCH = "fortune_extra";
constexpr StatusId FATE_COUNTERCRIT = "status.talent.fate_countercrit";

constexpr TalentId LUCK_SEARCH = "T332";
constexpr TalentId FIRST_STAR = "T248";
constexpr TalentId SECOND_STAR = "T249";
constexpr TalentId THIRD_STAR = "T243";
constexpr TalentId LUCKY_BREAK = "T250";
constexpr TalentId FATE = "T184";
constexpr TalentId STEP_OF_LUCK = "T343";
constexpr TalentId LEAPS_OF_LUCK = "T347";
constexpr RecipeId SECOND_STAR_RECIPE = "recipe.T249";
constexpr RecipeId THIRD_STAR_RECIPE = "recipe.T243";
constexpr RecipeId FATE_BY_LEVEL_RECIPE = "recipe.T184.level";
constexpr RecipeId FATE_BY_FORTUNE_RECIPE = "recipe.T184.fortune";
constexpr RecipeId LEAPS_OF_LUCK_RECIPE = "recipe.T347";

// A chance in hand never outgrows what a draw can spend.
constexpr int64_t MOST_CHANCES = 1000;

Id id_in(const Dict& data, Name key) {
  const Value* value = data.find(key.id());
  return value && value->is_string() ? value->as_id() : Id();
}

bool great_success(const GameFact& fact) {
  return fact.kind == GameFact::FORTUNE_ROLLED && id_in(fact.data, "outcome") == Id("great_success");
}

bool great_outcome(const GameFact& fact) {
  const Id outcome = id_in(fact.data, "outcome");
  return fact.kind == GameFact::FORTUNE_ROLLED && (outcome == Id("great_success") || outcome == Id("great_failure"));
}

// The draw chances of the row's first acquisition in the run. Only the
// player draws: an enemy holding the talent must not claim the key first.
EffectList chances_once(const TalentRow& row, const RuleContext& c) {
  if (c.actor_id != names::PLAYER) return {};
  const Id key(std::string(row.id.text) + ".initial");
  return {RuleEffect::once(key, {RuleEffect::draw_chances(count_of(row.n.b(c), 0, MOST_CHANCES))})};
}

// The chain's recipe, which each link names first.
EffectList reserve_own_recipe(const TalentRow& row) {
  return {RuleEffect::reserve_recipe(row.references.front().id())};
}

// A link of the chain: on each of its owner's level-ups it rolls for its recipe.
EffectList roll_on_level_up(const TalentRow& row, const GameFact& f, const RuleContext& c) {
  if (f.kind != GameFact::LEVELED || !f.subject.is_from(c.actor_id) || !c.roll(row.n.a(c))) return {};
  return reserve_own_recipe(row);
}

// Steps on a great success of the fortune roll.
EffectList steps_on_great_success(const TalentRow& row, const GameFact& f, const RuleContext& c) {
  if (!great_success(f)) return {};
  return {RuleEffect::add_steps(count_of(row.n.a(c), 0, MOST_CHANCES))};
}

// A lethal hit prevented by this instance: recovery, growth and a sure critical.
EffectList fate_answers(const TalentRow& row, const GameFact& f, const RuleContext& c) {
  if (f.kind != GameFact::DAMAGE_PREVENTED || id_in(f.data, "target_id") != c.actor_id) return {};
  const Value* source = f.data.find(Id("protection_source"));
  if (!source || !source->is_string() || source->as_string() != c.source_uid) return {};
  EffectList effects = {
      RuleEffect::resource_change(ResourceRequest::fraction_of_max(row.n.c(c), names::HP, c.actor_id))};
  for (EffectRef& growth : AttributeGroup::grow(AttributeGroup::primary(), row.n.d(c)))
    effects.push_back(std::move(growth));
  effects.push_back(RuleEffect::status(FATE_COUNTERCRIT.id(), c.actor_id, Id("fate_countercrit")));
  return effects;
}

constexpr TalentRow ROWS[] = {
    // T332: the family's search entry, on great outcomes of the fortune roll
    // and on passed luck checks of event choices
    {.id = LUCK_SEARCH,
     .tags = {tag::LUCK},
     .icon = "star",
     .terms = {flat(stat::LUCK, 1)},
     .n = {.a = pct(100), .b = num(6)},
     .search_source = true,
     .facts = {fact::FORTUNE_ROLLED, fact::LUCK_CHECKED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       return great_outcome(f) || own_event_check_passed(f, c) ? row.search(row, c) : EffectList();
     },
     .search = [](const TalentRow& row, const RuleContext& c) -> EffectList {
       EffectList effects = {RuleEffect::search(tag::LUCK.id(), row.n.a(c), FORTUNE_SEARCH.id())};
       if (tag_count(c, tag::LUCK) >= row.n.b(c))
         effects.push_back(RuleEffect::search(tag::LUCK.id(), row.n.a(c), FORTUNE_EXTRA_SEARCH.id()));
       return effects;
     }},
    // T248: the chain's first link
    {.id = FIRST_STAR,
     .tags = {tag::LUCK},
     .icon = "star",
     .terms = {flat(stat::LUCK, 1)},
     .n = {.a = pct(1) + stat::LUCK * 0.01, .b = num(1)},
     .facts = {fact::LEVELED},
     .references = {SECOND_STAR_RECIPE},
     .acquired = [](const TalentRow& row, const RuleContext& c) { return chances_once(row, c); },
     .react = roll_on_level_up},
    // T249: the second link
    {.id = SECOND_STAR,
     .quality = Quality::SR,
     .tags = {tag::LUCK},
     .icon = "star",
     .terms = {flat(stat::LUCK, 3)},
     .n = {.a = pct(1) + stat::LUCK * 0.005, .b = num(2)},
     .facts = {fact::LEVELED},
     .references = {THIRD_STAR_RECIPE},
     .acquired = [](const TalentRow& row, const RuleContext& c) { return chances_once(row, c); },
     .react = roll_on_level_up},
    // T243: the third link
    {.id = THIRD_STAR,
     .quality = Quality::SSR,
     .tags = {tag::LUCK},
     .icon = "star",
     .terms = {flat(stat::LUCK, 6)},
     .n = {.a = pct(3) + stat::LUCK * 0.005, .b = num(4)},
     .facts = {fact::LEVELED},
     .references = {FATE_BY_LEVEL_RECIPE},
     .acquired = [](const TalentRow& row, const RuleContext& c) { return chances_once(row, c); },
     .react = roll_on_level_up},
    // T250: a way into T184 by the first great success
    {.id = LUCKY_BREAK,
     .tags = {tag::LUCK},
     .icon = "star",
     .terms = {flat(stat::LUCK, 1)},
     .facts = {fact::FORTUNE_ROLLED},
     .references = {FATE_BY_FORTUNE_RECIPE},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext&) -> EffectList {
       return great_success(f) ? reserve_own_recipe(row) : EffectList();
     }},
    // T184, the chain's end: a chance to shrug off a lethal hit, and what
    // follows when it does
    {.id = FATE,
     .quality = Quality::UR,
     .tags = {tag::LUCK, tag::CRITICAL},
     .icon = "star",
     .terms = {flat(stat::LUCK, num(10) + tag::LUCK * 0.5)},
     .n = {.a = pct(10) + stat::LUCK * 0.01 + tag::LUCK * 0.01,
           .b = num(8),
           .c = pct(25) + tag::LUCK * 0.02,
           .d = num(30) + tag::LUCK * 5.0,
           .e = pct(50)},
     .facts = {fact::DAMAGE_PREVENTED},
     .phases = {phase::LETHAL},
     .references = {FATE_COUNTERCRIT},
     .acquired = [](const TalentRow& row, const RuleContext& c) { return chances_once(row, c); },
     .react = fate_answers,
     .before =
         [](const TalentRow& row, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
           out.push_back(RuleAdjustment::immunity(std::min(row.n.e(c), std::max(0.0, row.n.a(c)))));
         }},
    // T343: luck and experience; a step more on a great success
    {.id = STEP_OF_LUCK,
     .quality = Quality::SSR,
     .tags = {tag::LUCK, tag::TRAVEL},
     .icon = "star",
     .terms = {flat(stat::LUCK, 3), increase(stat::EXPERIENCE, pct(35) + tag::LUCK * 0.03, pool::ATTRIBUTE)},
     .n = {.a = num(1)},
     .facts = {fact::FORTUNE_ROLLED},
     .react = steps_on_great_success},
    // T347, a recipe's product: luck and the amplification of positive
    // fluctuations; two steps more on a great success
    {.id = LEAPS_OF_LUCK,
     .quality = Quality::UR,
     .tags = {tag::LUCK, tag::TRAVEL},
     .icon = "star",
     .terms = {flat(stat::LUCK, 8), flat(stat::LUCK_POSITIVE_AMPLIFICATION, pct(80) + tag::LUCK * 0.2)},
     .n = {.a = num(2)},
     .facts = {fact::FORTUNE_ROLLED},
     .react = steps_on_great_success},
};

// The chain's combinations, each only once its link has reserved it, and T347's.
constexpr RecipeRow RECIPES[] = {
    {.id = SECOND_STAR_RECIPE, .materials = {FIRST_STAR}, .product = SECOND_STAR, .reservation_required = true},
    {.id = THIRD_STAR_RECIPE, .materials = {SECOND_STAR}, .product = THIRD_STAR, .reservation_required = true},
    {.id = FATE_BY_LEVEL_RECIPE, .materials = {THIRD_STAR}, .product = FATE, .reservation_required = true},
    {.id = FATE_BY_FORTUNE_RECIPE, .materials = {LUCKY_BREAK}, .product = FATE, .reservation_required = true},
    {.id = LEAPS_OF_LUCK_RECIPE,
     .materials = {"T335", "T338", STEP_OF_LUCK},
     .product = LEAPS_OF_LUCK,
     .tag_counts = {{tag::LUCK, 6}}},
};

}  // namespace
}  // namespace fortune

void add_fortune(DefinitionTable& table) {
  add_rows<fortune::ROWS>(table);
  add_rows<fortune::RECIPES>(table);
}

}  // namespace wf::content::talents_luck
