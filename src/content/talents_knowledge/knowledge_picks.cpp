// Knowledge talents that answer a pick from a draw: the trade-offs, which on a
// pick of an R, SR or SSR talent may trade one growth for another, and three
// that grow with every pick.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "content/kit/hook_helpers.h"
#include "content/kit/recipe_rows.h"
#include "content/kit/talent_rows.h"
#include "content/talents_knowledge/talents_knowledge.h"
#include "model/contexts/stat_reader.h"
#include "model/values/attribute_conversion.h"
#include "model/values/calculation_rules.h"
#include "model/values/numeric.h"

namespace wf::content::talents_knowledge {

namespace {

using Quality = TalentRow::Quality;

constexpr Name QUALITY = "quality";
constexpr Name PICKED = "id";
constexpr Name SELECTIONS = "selections";      // T56: the picks it has counted
constexpr Name FIRST_NORMAL = "first_normal";  // T56: this battle's first normal-attack damage answered

// A pick of an R, SR or SSR talent; a fact without a numeric quality is none.
bool common_pick(const GameFact& fact) {
  const Value* quality = fact.data.find(QUALITY.id());
  if (!quality || !quality->is_number()) return false;
  const double ordinal = quality->as_real();
  return ordinal >= static_cast<double>(Quality::R) && ordinal <= static_cast<double>(Quality::SSR);
}

bool picks_itself(const GameFact& fact, const TalentRow& row) {
  const Value* id = fact.data.find(PICKED.id());
  return id && id->is_string() && id->as_id() == row.id.id();
}

bool is_pick(const GameFact& fact) {
  return fact.kind == GameFact::TALENT_SELECTED;
}

// The trade-offs: a common pick takes the roll, a won roll gives the row's growth.
EffectList trade_off(const TalentRow& row, const GameFact& fact, const RuleContext& c) {
  if (!common_pick(fact) || !c.roll(row.n.a(c))) return {};
  return grow_effects(row, c);
}

// The roll of every common pick gives or takes the attributes by their growths.
EffectList growth_gamble(const TalentRow& row, const GameFact& fact, const RuleContext& c) {
  if (!common_pick(fact)) return {};
  const double sign = c.roll(row.n.a(c)) ? 1.0 : -1.0;
  const std::vector<Id>& attributes = AttributeGroup::primary();
  const std::vector<Id>& growths = AttributeGroup::primary_growth();
  EffectList effects;
  for (size_t i = 0; i < attributes.size(); ++i) {
    const double growth = c.stats->get(growths[i], 0.0);
    effects.push_back(RuleEffect::grow(attributes[i], Numeric::product(sign * row.n.b(c), growth)));
  }
  return effects;
}

// T196's grows: the sign-drawn pair of its own picks, then the lowest and the
// highest damage increase of its acquisition, physical before magical.
constexpr size_t SIGNED_GROWS = 2;
constexpr size_t DAMAGE_LOW = 2;
constexpr size_t DAMAGE_HIGH = 4;

EffectList heavy_draw_acquired(const TalentRow& row, const RuleContext& c) {
  const TermRow* grows = row.grows.begin();
  // Drawn at every acquisition, so a later one takes as many draws as the first.
  const double loss = c.random_real(0.0, row.n.b(c));
  const double hp = c.random_real(row.n.c(c), row.n.d(c));
  const double mp = c.random_real(row.n.e(c), row.n.f(c));
  const double damage = c.random_real(grows[DAMAGE_LOW].amount.value(), grows[DAMAGE_HIGH].amount.value());
  EffectList granted = AttributeGroup::grow(AttributeGroup::primary(), -loss);
  granted.push_back(RuleEffect::grow(stat::HP_MAX_GROWTH.id(), hp));
  granted.push_back(RuleEffect::grow(stat::MP_MAX_GROWTH.id(), mp));
  for (size_t i = DAMAGE_LOW; i < DAMAGE_HIGH; ++i) {
    ValueModifier term = grows[i].make(FormulaInputs());
    term.amount = damage;
    granted.push_back(RuleEffect::grow_modifier(term));
  }
  return {RuleEffect::once(Id("T196.initial"), std::move(granted))};
}

// The one-shot gift of a first acquisition in the run.
template <EffectRef (*GIFT)(const TalentRow&, const RuleContext&)>
EffectList once_initial(const TalentRow& row, const RuleContext& c) {
  return {RuleEffect::once(Id(std::string(row.id.text) + ".initial"), {GIFT(row, c)})};
}
EffectRef experience_gift(const TalentRow& row, const RuleContext& c) {
  return RuleEffect::experience(row.n.b(c));
}
EffectRef gold_gift(const TalentRow& row, const RuleContext& c) {
  return RuleEffect::gold(row.n.b(c));
}

// The product of the owner's tag counts above 0; 1 without any.
double tag_product(const ContentContext& c) {
  double product = 1.0;
  if (c.tag_counts)
    for (const auto& [tag, count] : *c.tag_counts)
      if (count > 0) product = Numeric::product(product, static_cast<double>(count));
  return product;
}

constexpr Formula COMMON_ROLL = pct(50);
constexpr TalentId HEAVY_DRAW = "T196";

constexpr TermRow T186_GROWS[] = {
    increase(stat::EXPERIENCE, -0.2, pool::ATTRIBUTE).shown_as("experience_loss"),
    flat(stat::PHYSICAL_PENETRATION_RATIO, 0.08).shown_as("penetration"),
    flat(stat::MAGICAL_PENETRATION_RATIO, 0.08).shown_as("penetration")};
constexpr auto T187_GROWS = term_list(
    on_each(stat::PRIMARY_GROWTH, flat(stat::STRENGTH_GROWTH, -1.0), "growth_loss"),
    on_each(stat::PRIMARY_GROWTH, increase(stat::STRENGTH_GROWTH, 0.3, pool::GROWTH), "growth_bonus"));
constexpr TermRow T188_GROWS[] = {flat(stat::ARMOR, -15), flat(stat::ARMOR_GROWTH, 0.75)};
constexpr TermRow T189_GROWS[] = {flat(stat::COOLDOWN_REDUCTION, 0.05),
                                  increase(stat::GOLD_INCOME, -0.05, pool::ATTRIBUTE)};
constexpr TermRow T190_GROWS[] = {flat(stat::ATK, -60), flat(stat::ATK_GROWTH, 5)};
constexpr TermRow T191_GROWS[] = {flat(stat::MAGICAL_BLOCK_FLAT, -30), flat(stat::EVADE_CHANCE, 0.08)};
constexpr TermRow T192_GROWS[] = {flat(stat::AGILITY, -10)};
constexpr TermRow T194_GROWS[] = {flat(stat::PHYSICAL_LIFESTEAL, -0.03).shown_as("lifesteal"),
                                  flat(stat::MAGICAL_LIFESTEAL, -0.03).shown_as("lifesteal"),
                                  flat(stat::PHYSICAL_PENETRATION_FLAT, 10).shown_as("penetration"),
                                  flat(stat::MAGICAL_PENETRATION_FLAT, 10).shown_as("penetration")};
constexpr auto T195_GROWS = term_list(
    on_each(stat::PRIMARY_GROWTH, increase(stat::STRENGTH_GROWTH, -0.15, pool::GROWTH), "growth_loss"),
    on_each(stat::PRIMARY_GROWTH, flat(stat::STRENGTH_GROWTH, 1.5), "growth_gain"));
constexpr TermRow T196_GROWS[] = {
    flat(stat::HP_MAX_GROWTH, 60),
    flat(stat::MP_MAX_GROWTH, 25),
    increase(stat::DAMAGE, 0.3, pool::DAMAGE_TYPE).when(scope::PHYSICAL).shown_as("damage_low"),
    increase(stat::DAMAGE, 0.3, pool::DAMAGE_TYPE).when(scope::MAGICAL).shown_as("damage_low"),
    increase(stat::DAMAGE, 0.5, pool::DAMAGE_TYPE).when(scope::PHYSICAL).shown_as("damage_high"),
    increase(stat::DAMAGE, 0.5, pool::DAMAGE_TYPE).when(scope::MAGICAL).shown_as("damage_high")};
constexpr auto T56_GROWS = term_list(
    on_each(stat::PRIMARY_GROWTH, increase(stat::STRENGTH_GROWTH, 0.02, pool::GROWTH), "growth_bonus"));
constexpr TermRow T60_GROWS[] = {
    increase(stat::DAMAGE, 0.02, pool::DAMAGE_TYPE).when(scope::PHYSICAL).shown_as("damage"),
    increase(stat::DAMAGE, 0.02, pool::DAMAGE_TYPE).when(scope::MAGICAL).shown_as("damage")};

constexpr TalentRow ROWS[] = {
    // T186: experience now; experience for penetration on a won roll
    {.id = "T186",
     .quality = Quality::SR,
     .tags = {tag::KNOWLEDGE, tag::CRITICAL},
     .icon = "book",
     .terms = {increase(stat::EXPERIENCE, 0.2, pool::ATTRIBUTE)},
     .grows = T186_GROWS,
     .n = {.a = COMMON_ROLL},
     .facts = {fact::TALENT_SELECTED},
     .react = trade_off},
    // T187: experience once; growth points for growth increases
    {.id = "T187",
     .quality = Quality::SR,
     .tags = {tag::KNOWLEDGE},
     .icon = "book",
     .grows = T187_GROWS,
     .n = {.a = COMMON_ROLL, .b = num(1500)},
     .facts = {fact::TALENT_SELECTED},
     .acquired = once_initial<experience_gift>,
     .react = trade_off},
    // T188: gold once; armor for armor growth
    {.id = "T188",
     .quality = Quality::SR,
     .tags = {tag::KNOWLEDGE, tag::GUARD},
     .icon = "book",
     .grows = T188_GROWS,
     .n = {.a = COMMON_ROLL, .b = num(1500)},
     .facts = {fact::TALENT_SELECTED},
     .acquired = once_initial<gold_gift>,
     .react = trade_off},
    // T189: gold income for cooldown reduction
    {.id = "T189",
     .quality = Quality::SR,
     .tags = {tag::KNOWLEDGE, tag::ROTATION},
     .icon = "book",
     .grows = T189_GROWS,
     .n = {.a = COMMON_ROLL},
     .facts = {fact::TALENT_SELECTED},
     .react = trade_off},
    // T190: the primaries now; ATK for ATK growth
    {.id = "T190",
     .quality = Quality::SR,
     .tags = {tag::KNOWLEDGE, tag::MARTIAL},
     .icon = "book",
     .terms = term_list(on_each(stat::PRIMARY, flat(stat::STRENGTH, 30), "attributes")),
     .grows = T190_GROWS,
     .n = {.a = COMMON_ROLL},
     .facts = {fact::TALENT_SELECTED},
     .react = trade_off},
    // T191: armor now; magical block for evasion
    {.id = "T191",
     .quality = Quality::SR,
     .tags = {tag::KNOWLEDGE, tag::EVASION, tag::GUARD},
     .icon = "book",
     .terms = {flat(stat::ARMOR, 15)},
     .grows = T191_GROWS,
     .n = {.a = COMMON_ROLL},
     .facts = {fact::TALENT_SELECTED},
     .react = trade_off},
    // T192: agility for draw chances, at the first won roll of the run only
    {.id = "T192",
     .quality = Quality::SR,
     .tags = {tag::KNOWLEDGE},
     .icon = "book",
     .grows = T192_GROWS,
     .n = {.a = COMMON_ROLL, .b = num(5)},
     .facts = {fact::TALENT_SELECTED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       EffectList won = trade_off(row, f, c);
       if (won.empty()) return {};
       won.push_back(RuleEffect::draw_chances(count_of(row.n.b(c), 0, std::numeric_limits<int32_t>::max())));
       return {RuleEffect::once(Id("T192.proc"), std::move(won))};
     }},
    // T193: HP and MP growth now; the primaries up or down by their growths
    {.id = "T193",
     .quality = Quality::SR,
     .tags = {tag::KNOWLEDGE},
     .icon = "book",
     .terms = {flat(stat::HP_MAX_GROWTH, 40), flat(stat::MP_MAX_GROWTH, 20)},
     .n = {.a = COMMON_ROLL, .b = num(5)},
     .facts = {fact::TALENT_SELECTED},
     .react = growth_gamble},
    // T194: critical chance now; lifesteal for flat penetration
    {.id = "T194",
     .quality = Quality::SR,
     .tags = {tag::KNOWLEDGE, tag::CRITICAL},
     .icon = "book",
     .terms = {flat(stat::CRIT_CHANCE, 0.08)},
     .grows = T194_GROWS,
     .n = {.a = COMMON_ROLL},
     .facts = {fact::TALENT_SELECTED},
     .react = trade_off},
    // T195: experience now; growth increases for growth points
    {.id = "T195",
     .quality = Quality::SR,
     .tags = {tag::KNOWLEDGE},
     .icon = "book",
     .terms = {increase(stat::EXPERIENCE, 0.2, pool::ATTRIBUTE)},
     .grows = T195_GROWS,
     .n = {.a = COMMON_ROLL},
     .facts = {fact::TALENT_SELECTED},
     .react = trade_off},
    // T196: drawn attributes for drawn growth and damage once; at each of its
    // own picks HP and MP growth up or down
    {.id = HEAVY_DRAW,
     .quality = Quality::SSR,
     .tags = {tag::KNOWLEDGE},
     .icon = "book",
     .grows = T196_GROWS,
     .n = {.a = pct(52), .b = num(50), .c = num(60), .d = num(120), .e = num(25), .f = num(50)},
     .facts = {fact::TALENT_SELECTED},
     .acquired = heavy_draw_acquired,
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!picks_itself(f, row)) return {};
       const double sign = c.roll(row.n.a(c)) ? 1.0 : -1.0;
       return grow_effects({row.grows.begin(), SIGNED_GROWS}, c, sign);
     }},
    // T56: growth now and growth increases past ten picks; true damage at the
    // first normal-attack damage of each battle
    {.id = "T56",
     .quality = Quality::SSR,
     .tags = {tag::KNOWLEDGE},
     .icon = "book",
     .terms = term_list(on_each(stat::PRIMARY_GROWTH, flat(stat::STRENGTH_GROWTH, 3), "growth")),
     .grows = T56_GROWS,
     .n = {.a = num(10),
           .b = target(stat::HP_MAX) * 0.05 + stat::STRENGTH * 1.0 + stat::AGILITY * 1.0 +
                stat::INTELLIGENCE * 1.0},
     .facts = {fact::TALENT_SELECTED, fact::BATTLE_STARTED, fact::DAMAGE_DEALT},
     .shown = {SELECTIONS},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (is_pick(f)) {
         const int64_t counted = progress_count(c, SELECTIONS);
         EffectList effects{count_up(c, SELECTIONS)};
         if (counted >= count_of(row.n.a(c), 0, std::numeric_limits<int64_t>::max()))
           for (EffectRef& growth : grow_effects(row, c)) effects.push_back(std::move(growth));
         return effects;
       }
       if (f.kind == GameFact::BATTLE_STARTED)
         return {RuleEffect::progress(c.source_uid, FIRST_NORMAL.id(), false)};
       if (!f.subject.is_from(c.actor_id) || !f.has_normal_attack_effects() || progress_flag(c, FIRST_NORMAL))
         return {};
       return {
           RuleEffect::progress(c.source_uid, FIRST_NORMAL.id(), true),
           additional_damage(c, f.subject.target_id(), row.n.b(c), DamageType::TRUE_DAMAGE, "unwoken_seed")};
     }},
    // T60: critical damage now; damage with every pick; attack weight by intelligence
    {.id = "T60",
     .quality = Quality::SSR,
     .tags = {tag::KNOWLEDGE},
     .icon = "book",
     .terms = {flat(stat::CRIT_MULTIPLIER, 0.44)},
     .grows = T60_GROWS,
     .n = {.a = pct(0.3), .b = num(10)},
     .facts = {fact::TALENT_SELECTED},
     .react = [](const TalentRow& row, const GameFact&, const RuleContext& c) -> EffectList {
       return grow_effects(row, c);
     },
     .conversions = [](const TalentRow& row, const ModifierContext&) -> std::vector<AttributeConversion> {
       const ValueModifier weight = increase(stat::ACTION_WEIGHT, 0.0, pool::ATTRIBUTE)
                                        .when(scope::ATTACK_ACTIONS)
                                        .make(FormulaInputs());
       const TalentRow* r = &row;
       return {AttributeConversion(weight, {stat::INTELLIGENCE.id()}, [r](const StatReader& reader) {
         const double steps =
             std::floor(Numeric::normalized(reader.value(stat::INTELLIGENCE.id())) / r->n.b.value());
         return Numeric::product(steps, r->n.a.value());
       })};
     }},
};

// The picks' talent that only its recipe makes: no draw offers a talent above SSR.
constexpr TermRow T318_GROWS[] = {flat(stat::STRENGTH, stat::STRENGTH * 0.01),
                                  flat(stat::AGILITY, stat::AGILITY * 0.01),
                                  flat(stat::INTELLIGENCE, stat::INTELLIGENCE * 0.01)};

constexpr TalentRow RECIPE_PRODUCTS[] = {
    // T318: experience and growth, flat growth by the product of the tag
    // counts; the primaries with every own pick; an added normal attack after
    // each of the owner's
    {.id = "T318",
     .quality = Quality::UR,
     .tags = {tag::KNOWLEDGE, tag::MARTIAL},
     .icon = "book",
     .terms = term_list(
         List<TermRow, 1>{increase(stat::EXPERIENCE, 0.99, pool::ATTRIBUTE)},
         on_each(stat::PRIMARY_GROWTH, increase(stat::STRENGTH_GROWTH, 0.99, pool::GROWTH), "growth_bonus")),
     .grows = T318_GROWS,
     .n = {.a = num(6), .b = num(10)},
     .facts = {fact::TALENT_SELECTED, fact::ATTACK_RESOLVED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!f.subject.is_from(c.actor_id)) return {};
       if (is_pick(f)) return grow_effects(row, c);
       if (!f.has_normal_attack_effects() || c.is_own_effect(f, Id("emerald_tablet"))) return {};
       double attributes = 0.0;
       for (Id attribute : AttributeGroup::primary())
         attributes = Numeric::sum(attributes, c.stats->get(attribute, 0.0));
       AttackRequest strike(Numeric::product(attributes, tag_count(c, tag::KNOWLEDGE)), DamageType::PHYSICAL);
       strike.as_additional(Id("emerald_tablet"));
       strike.counts_as_normal_attack = true;
       strike.is_attack = true;
       return {RuleEffect::damage(strike, c.actor_id, f.subject.target_id())};
     },
     .modifiers = [](const TalentRow& row, const ModifierContext& c) -> std::vector<ValueModifier> {
       const double amount = Numeric::sum(row.n.a.value(), Numeric::product(row.n.b.value(), tag_product(c)));
       return AttributeGroup::terms(AttributeGroup::primary_growth(), ValueModifier::flat(Id(), amount));
     }},
};

}  // namespace

// recipe.T318: three knowledge talents into the emerald tablet.
constexpr RecipeRow RECIPES[] = {
    {.id = "recipe.T318",
     .materials = {"T311", "T313", "T315"},
     .product = "T318",
     .tag_counts = {{tag::KNOWLEDGE, 6}}},
};

void add_picks(DefinitionTable& table) {
  add_rows<ROWS>(table);
  add_rows<RECIPE_PRODUCTS>(table);
  add_rows<RECIPES>(table);
}

}  // namespace wf::content::talents_knowledge
