// Luck talents of fluctuations: terms whose amounts the run's fortune rolls
// anew at every step, two talents that bend every such roll of the player, and
// the recipes that make those two.
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "content/kit/hook_helpers.h"
#include "content/kit/progress_records.h"
#include "content/kit/recipe_rows.h"
#include "content/kit/talent_rows.h"
#include "content/talents_luck/talents_luck.h"
#include "model/records/rule_adjustment.h"
#include "model/values/attribute_conversion.h"
#include "model/values/calculation_rules.h"

namespace wf::content::talents_luck {

// Its own namespace: the family's other files share the one above in a unity batch.
namespace fluctuations {
namespace {

using Quality = TalentRow::Quality;

constexpr TalentId FATE = "T184";
constexpr TalentId THREE_STARS = "T185";
constexpr TalentId GAMBLERS_FOCUS = "T342";
constexpr TalentId GOOD_OMEN = "T340";
constexpr TalentId INVERSION = "T348";
constexpr TalentId FORTUNES_FAVOURITE = "T349";
constexpr RecipeId FATE_BY_SELECTION_RECIPE = "recipe.T184.selected";

constexpr Name EVENT_REWARD_READY = "event_reward_ready";
constexpr Threshold SPENT_GOLD{"spent_gold"};

// A chance in hand never outgrows what a check can try.
constexpr int64_t MOST_CHOICES = 1000;

Id id_in(const Dict& data, Name key) {
  const Value* value = data.find(key.id());
  return value && value->is_string() ? value->as_id() : Id();
}

// The owner's own fortune roll, by its outcome.
bool own_fortune(const GameFact& fact, const RuleContext& c, Name outcome) {
  return fact.kind == GameFact::FORTUNE_ROLLED && fact.subject.is_from(c.actor_id) &&
         id_in(fact.data, "outcome") == outcome.id();
}

constexpr TermRow MAGIC_COST = increase(stat::MP_COST, 0.0, pool::COST).when(scope::MAGIC_ACTIONS);

// T185's own selection may reserve its way into T184.
EffectList reserve_on_own_selection(const TalentRow& row, const GameFact& f, const RuleContext& c) {
  if (f.kind != GameFact::TALENT_SELECTED || !f.subject.is_from(c.actor_id) ||
      id_in(f.data, "id") != row.id.id() || !c.roll(row.n.a(c)))
    return {};
  return {RuleEffect::reserve_recipe(row.references.front().id())};
}

// T349: a great fortune or a passed event check grows the primaries by the
// luck it was rolled with; a great fortune also readies a doubled event reward.
EffectList favourite_reacts(const TalentRow& row, const GameFact& f, const RuleContext& c) {
  const bool great = own_fortune(f, c, "great_success");
  if (!great && !own_event_check_passed(f, c)) return {};
  const double luck = std::fabs(real_in(f.data, "luck"));
  EffectList effects =
      AttributeGroup::grow(AttributeGroup::primary(), Numeric::product(row.n.c(c), row.n.d(c) + luck));
  if (great) effects.push_back(RuleEffect::progress(c.source_uid, EVENT_REWARD_READY.id(), true));
  return effects;
}

void favourite_adjusts(const TalentRow& row, Phase phase, const AdjustmentContext& c, RuleAdjustments& out) {
  const Query& query = c.query();
  if (phase == phase::LUCK_CHECK) {
    out.push_back(RuleAdjustment::extra_luck_choices(count_of(row.n.a(c), 0, MOST_CHOICES)));
    const Value& purpose = query.get(Id("purpose"));
    if (purpose.is_string() && purpose.as_id() == Id("event"))
      out.push_back(RuleAdjustment::guarantee_luck_success());
    return;
  }
  if (phase != phase::EVENT_REWARD) return;
  const Value& luck_success = query.get(Id("luck_success"));
  if (luck_success.is_bool() && luck_success.as_bool())
    out.push_back(RuleAdjustment::reward_factor(row.n.b(c)));
  const Value& multiplier = query.get(Id("event_multiplier"));
  if (multiplier.is_number() && multiplier.as_real() == 1.0 && progress_flag(c, EVENT_REWARD_READY))
    out.push_back(RuleAdjustment::reward_factor(row.n.b(c), EVENT_REWARD_READY.id()));
}

// T355: gold spent or lost adds up; a great fortune turns its thousands into
// luck, up after a great success, down after a great failure.
EffectList spent_gold_reacts(const TalentRow& row, const GameFact& f, const RuleContext& c) {
  if (f.kind == GameFact::COST_PAID || f.kind == GameFact::RESOURCE_LOST) {
    const double paid = f.resource_spent(c.actor_id, names::GOLD);
    // A threshold of 0 crosses nothing: the sum is only stored.
    return paid > 0 ? SPENT_GOLD.add(c, paid, 0).effects : EffectList();
  }
  const bool success = own_fortune(f, c, "great_success");
  if (!success && !own_fortune(f, c, "great_failure")) return {};
  Crossings crossed = SPENT_GOLD.add(c, 0, row.n.a(c));
  if (crossed.count > 0) {
    const double luck = Numeric::product(static_cast<double>(crossed.count), row.n.b(c));
    crossed.effects.push_back(RuleEffect::grow(stat::LUCK.id(), success ? luck : -luck));
  }
  return std::move(crossed.effects);
}

constexpr auto T185_FLUCTUATIONS =
    on_each(stat::PRIMARY,
            {.key = "three_attributes", .low = num(-20), .high = num(30), .term = flat(stat::STRENGTH, 0.0)});
constexpr FluctuationRow T252_FLUCTUATIONS[] = {{.key = "discount",
                                                 .low = pct(-3),
                                                 .high = pct(7),
                                                 .step = 0.01,
                                                 .term = flat(stat::PURCHASE_DISCOUNT, 0.0)}};
constexpr FluctuationRow T338_FLUCTUATIONS[] = {{.key = "first_action_reduction",
                                                 .low = pct(-15),
                                                 .high = pct(45),
                                                 .step = 0.01,
                                                 .term = increase(stat::DAMAGE_TAKEN, 0.0, pool::DAMAGE_TAKEN)
                                                             .when(scope::DIRECT)
                                                             .when(scope::equals("enemy_action_index", 1)),
                                                 .scale = -1}};
constexpr FluctuationRow T340_FLUCTUATIONS[] = {{.key = "equipment",
                                                 .low = pct(-10),
                                                 .high = pct(40),
                                                 .step = 0.01,
                                                 .term = flat(stat::EQUIPMENT_AMPLIFICATION, 0.0)}};
constexpr FluctuationRow T342_FLUCTUATIONS[] = {
    {.key = "magic_cost", .low = pct(-20), .high = pct(40), .step = 0.01, .term = MAGIC_COST, .scale = -1}};
constexpr FluctuationRow T348_FLUCTUATIONS[] = {
    {.key = "magic_cost", .low = pct(-50), .high = pct(75), .step = 0.01, .term = MAGIC_COST, .scale = -1}};
constexpr auto T349_FLUCTUATIONS =
    on_each(stat::PRIMARY, {.key = "primary_amplification",
                            .low = pct(99),
                            .high = pct(999),
                            .step = 0.01,
                            .term = increase(stat::STRENGTH, 0.0, pool::ATTRIBUTE)});
constexpr FluctuationRow T355_FLUCTUATIONS[] = {{.key = "gold_income",
                                                 .low = pct(-20),
                                                 .high = pct(60),
                                                 .step = 0.01,
                                                 .term = increase(stat::GOLD_INCOME, 0.0, pool::ATTRIBUTE)}};

constexpr FluctuationRow T341_FLUCTUATIONS[] = {
    {.key = "growth", .low = num(-1), .high = num(4), .term = flat(stat::INTELLIGENCE_GROWTH, 0.0)}};

constexpr TalentRow ROWS[] = {
    // T185: one rolled bonus on all three primaries; its own selection may
    // turn it into T184
    {.id = THREE_STARS,
     .tags = {tag::LUCK},
     .icon = "star",
     .fluctuations = T185_FLUCTUATIONS,
     .n = {.a = pct(50)},
     .facts = {fact::TALENT_SELECTED},
     .references = {FATE_BY_SELECTION_RECIPE},
     .react = reserve_on_own_selection},
    // T252: luck and a rolled purchase discount
    {.id = "T252",
     .tags = {tag::LUCK, tag::TRADE},
     .icon = "star",
     .terms = {flat(stat::LUCK, 1)},
     .fluctuations = T252_FLUCTUATIONS},
    // T338: luck, HP maximum, and a rolled cut of direct damage during the
    // enemy's first action of each battle
    {.id = "T338",
     .quality = Quality::SR,
     .tags = {tag::LUCK, tag::GUARD},
     .icon = "star",
     .terms = {flat(stat::LUCK, 1), increase(stat::HP_MAX, pct(25), pool::ATTRIBUTE)},
     .fluctuations = T338_FLUCTUATIONS},
    // T340: luck and a rolled equipment amplification
    {.id = GOOD_OMEN,
     .quality = Quality::SR,
     .tags = {tag::LUCK, tag::ARTIFACT},
     .icon = "star",
     .terms = {flat(stat::LUCK, 2)},
     .fluctuations = T340_FLUCTUATIONS},
    // T341: experience and a rolled intelligence growth
    {.id = "T341",
     .quality = Quality::SR,
     .tags = {tag::LUCK, tag::KNOWLEDGE},
     .icon = "star",
     .terms = {increase(stat::EXPERIENCE, pct(25), pool::ATTRIBUTE)},
     .fluctuations = T341_FLUCTUATIONS},
    // T342: less luck for MP maximum growth and a rolled cut of magic MP costs
    {.id = GAMBLERS_FOCUS,
     .quality = Quality::SR,
     .tags = {tag::LUCK, tag::MAGIC},
     .icon = "star",
     .terms = {flat(stat::LUCK, -2), flat(stat::MP_MAX_GROWTH, 20)},
     .fluctuations = T342_FLUCTUATIONS},
    // T348: much less luck for MP maximum growth; every negative fluctuation
    // of the player turns positive, negative luck raises both flat blocks by a
    // factor fixed at the build, and its own rolled cut of magic MP costs
    {.id = INVERSION,
     .quality = Quality::UR,
     .tags = {tag::LUCK, tag::GUARD, tag::MAGIC},
     .icon = "star",
     .terms = {flat(stat::LUCK, -5), flat(stat::MP_MAX_GROWTH, num(80) + tag::LUCK * 8.0),
               switch_on(stat::LUCK_INVERT_FAILURE)},
     .fluctuations = T348_FLUCTUATIONS,
     .n = {.a = num(25) + tag::LUCK * 4.0},
     .conversions = [](const TalentRow& row, const ModifierContext& c) -> std::vector<AttributeConversion> {
       const double per_point = row.n.a(c);
       return {per_negative_luck(stat::PHYSICAL_BLOCK_FLAT, per_point),
               per_negative_luck(stat::MAGICAL_BLOCK_FLAT, per_point)};
     }},
    // T349: luck, growth and the amplification of every positive fluctuation
    // of the player; a rolled increase of the primaries; more tries at every
    // luck check and sure event checks; great fortunes and passed event checks
    // grow the primaries, and event rewards come doubled
    {.id = FORTUNES_FAVOURITE,
     .quality = Quality::UR_PLUS,
     .tags = {tag::LUCK},
     .icon = "star",
     .terms =
         term_list(List<TermRow, 2>{flat(stat::LUCK, num(12) + tag::LUCK * 1.0),
                                    flat(stat::LUCK_POSITIVE_AMPLIFICATION, pct(100) + tag::LUCK * 0.25)},
                   on_each(stat::PRIMARY_GROWTH, flat(stat::STRENGTH_GROWTH, num(12) + tag::LUCK * 2.0),
                           "primary_growth")),
     .fluctuations = T349_FLUCTUATIONS,
     .n = {.a = num(2), .b = num(2), .c = num(50) + tag::LUCK * 10.0, .d = num(1)},
     .facts = {fact::FORTUNE_ROLLED, fact::LUCK_CHECKED},
     .phases = {phase::LUCK_CHECK, phase::EVENT_REWARD},
     .react = favourite_reacts,
     .before = favourite_adjusts},
    // T355: luck and a rolled gold income; the gold it sees spent becomes luck
    // at great fortunes
    {.id = "T355",
     .quality = Quality::SR,
     .tags = {tag::LUCK},
     .icon = "star",
     .terms = {flat(stat::LUCK, 2)},
     .fluctuations = T355_FLUCTUATIONS,
     .n = {.a = num(1000), .b = num(1)},
     .facts = {fact::COST_PAID, fact::RESOURCE_LOST, fact::FORTUNE_ROLLED},
     .react = spent_gold_reacts},
};

constexpr RecipeRow RECIPES[] = {
    // Combined only while T185's own roll has reserved it.
    {.id = FATE_BY_SELECTION_RECIPE,
     .materials = {THREE_STARS},
     .product = FATE,
     .reservation_required = true},
    {.id = "recipe.T348",
     .materials = {"T336", GAMBLERS_FOCUS, "T346"},
     .product = INVERSION,
     .tag_counts = {{tag::LUCK, 6}}},
    {.id = "recipe.T349",
     .materials = {"T347", "T345", GOOD_OMEN},
     .product = FORTUNES_FAVOURITE,
     .tag_counts = {{tag::LUCK, 10}}},
};

}  // namespace
}  // namespace fluctuations

void add_fluctuations(DefinitionTable& table) {
  add_rows<fluctuations::ROWS>(table);
  add_rows<fluctuations::RECIPES>(table);
}

}  // namespace wf::content::talents_luck
