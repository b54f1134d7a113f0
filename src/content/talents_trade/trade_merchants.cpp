// Trade talents of the merchants: recoveries and growth on purchases and
// sales, the merchants' terms, and the discounts turned into other stats.
#include <cstdint>
#include <vector>

#include "content/kit/hook_helpers.h"
#include "content/kit/progress_records.h"
#include "content/kit/recipe_rows.h"
#include "content/kit/talent_rows.h"
#include "content/kit/terms.h"
#include "content/talents_trade/talents_trade.h"
#include "content/talents_trade/trade_family.h"
#include "model/contexts/stat_reader.h"
#include "model/records/build_snapshot.h"
#include "model/records/rule_adjustment.h"
#include "model/values/attribute_conversion.h"
#include "model/values/game_clock.h"
#include "model/values/numeric.h"

namespace wf::content::talents_trade {

namespace merchants {
namespace {

using Quality = TalentRow::Quality;
using Kind = ContentDefinition::Kind;

constexpr Threshold SPENT{"spent"};
constexpr Threshold PURCHASES{"purchases"};
constexpr StatusId PAID_MAGIC_FREE = "status.talent.paid_magic_free";
constexpr Name MERCHANT_STAGE = "merchant_stage";  // T260: the stage it last summoned in
constexpr Name FIRST_TAKEN = "T260.initial";

constexpr ScopeEntry EQUIPMENT = scope::equals("item_kind", static_cast<int64_t>(Kind::EQUIPMENT));
constexpr ScopeEntry CONSUMABLES = scope::equals("item_kind", static_cast<int64_t>(Kind::CONSUMABLE));
constexpr ScopeEntry FIRST_REFRESH{"first_refresh", {}, true};

bool purchase_of(const GameFact& f, Kind kind) {
  return f.kind == GameFact::ITEM_PURCHASED && real_in(f.data, "item_kind") == static_cast<double>(kind);
}

// A purchase that cost gold or a sale that brought some.
bool paid_trade(const GameFact& f) {
  if (f.kind == GameFact::ITEM_PURCHASED) return real_in(f.data, "spent") > 0;
  return f.kind == GameFact::ITEM_SOLD && real_in(f.data, "received") > 0;
}

// A payment of gold for a purchase or a refresh.
bool paid_at_merchant(const GameFact& f) {
  if (f.kind != GameFact::COST_PAID || !(paid_gold(f) > 0)) return false;
  const Id reason = id_in(f.data, "reason");
  return reason == Id("purchase") || reason == Id("merchant_refresh");
}

bool own(const GameFact& f, const RuleContext& c) {
  return id_in(f.data, "actor_id") == c.actor_id;
}

// The purchase's gold toward the row's threshold (its first number), and the
// row's growth for each crossing.
EffectList grow_by_spending(const TalentRow& row, const GameFact& f, const RuleContext& c) {
  Crossings crossings = SPENT.add(c, real_in(f.data, "spent"), row.n.a(c));
  if (crossings.count < 1) return std::move(crossings.effects);
  EffectList growth = grow_effects(row, c, times(crossings));
  return after(std::move(crossings), std::move(growth));
}

int64_t owned_of(const ModifierContext& c, Quality quality) {
  return c.build->quality_counts[static_cast<size_t>(quality)];
}

bool asks(const AdjustmentContext& c, Name key, Name wanted) {
  const Value* value = c.query().find(key.id());
  return value && value->is_string() && value->as_id() == wanted.id();
}

// T260's merchant of the stage, once per stage: a summon that finds no
// merchant to offer still spends the stage.
EffectList stage_merchant(const RuleContext& c) {
  const int64_t stage = c.ticks(GameClock::Unit::STAGE);
  if (progress_count(c, MERCHANT_STAGE, -1) == stage) return {};
  return {RuleEffect::summon_random_merchant(), RuleEffect::progress(c.source_uid, MERCHANT_STAGE.id(), stage)};
}

bool on_journey(const RuleContext& c) {
  return !c.battle_active && !id_in(c.journey.get(), "region_id").empty();
}

// T127's gated terms, in the row's order.
enum LedgerTerm : size_t { PER_SSR, PER_UR };

// A flat term of the target whose amount the formula computes from the purchase discount.
AttributeConversion from_discount(Stat target, AttributeConversion::Formula formula) {
  return AttributeConversion(ValueModifier::flat(target.id(), 0.0), {stat::PURCHASE_DISCOUNT.id()},
                             std::move(formula));
}

constexpr TermRow T127_GATED[] = {increase(stat::EXPERIENCE, 0.2, pool::ATTRIBUTE),
                                  flat(stat::MERCHANT_EXTRA_OFFERS, 1)};

constexpr TermRow T234_GROWS[] = {flat(stat::HP_MAX, 40), flat(stat::MP_MAX, 15),
                                  flat(stat::PURCHASE_DISCOUNT, tag::TRADE * 0.003)};
constexpr TermRow T319_GROWS[] = {flat(stat::HP_MAX, tag::TRADE * 10.0)};

constexpr TalentRow ROWS[] = {
    // T126: better sale prices; mana at every paid purchase and every sale for gold
    {.id = "T126",
     .tags = {tag::TRADE, tag::MAGIC},
     .icon = "star",
     .terms = {increase(stat::SALE_PRICE, 0.2, pool::ATTRIBUTE)},
     .n = {.a = num(5) + tag::MAGIC * 2.0},
     .facts = {fact::ITEM_PURCHASED, fact::ITEM_SOLD},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       return paid_trade(f) ? EffectList{recover(c, resource::MP, row.n.a(c))} : EffectList();
     }},
    // T127: experience by the SSR talents owned, extra goods by the UR ones;
    // HP and mana at every payment to a merchant and every sale
    {.id = "T127",
     .quality = Quality::SR,
     .tags = {tag::TRADE, tag::KNOWLEDGE},
     .icon = "star",
     .gated = T127_GATED,
     .n = {.a = num(30) + tag::TRADE * 5.0, .b = num(10) + tag::TRADE * 2.0},
     .facts = {fact::COST_PAID, fact::ITEM_SOLD},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (f.kind != GameFact::ITEM_SOLD && !paid_at_merchant(f)) return {};
       return {recover(c, resource::HP, row.n.a(c)), recover(c, resource::MP, row.n.b(c))};
     },
     .modifiers = [](const TalentRow& row, const ModifierContext& c) -> std::vector<ValueModifier> {
       return {gated_term(row, PER_SSR, c, static_cast<double>(owned_of(c, Quality::SSR))),
               gated_term(row, PER_UR, c, static_cast<double>(owned_of(c, Quality::UR)))};
     }},
    // T128: one more refresh at every merchant, the first one free; cheaper equipment
    {.id = "T128",
     .quality = Quality::SR,
     .tags = {tag::TRADE, tag::ARTIFACT},
     .icon = "star",
     .terms = {flat(stat::MERCHANT_REFRESH_LIMIT, 1), flat(stat::PURCHASE_DISCOUNT, 0.15).when(EQUIPMENT),
               multiply(stat::MERCHANT_REFRESH_COST, 0.0).when(FIRST_REFRESH)}},
    // T233: intelligence growth, gold income, magical damage; a merchant every
    // fourth purchase, and the next spell free after each
    {.id = "T233",
     .quality = Quality::SSR,
     .tags = {tag::TRADE, tag::MAGIC},
     .icon = "star",
     .terms = {flat(stat::INTELLIGENCE_GROWTH, 3), increase(stat::GOLD_INCOME, 0.25, pool::ATTRIBUTE),
               increase(stat::DAMAGE, 0.35, pool::DAMAGE_TYPE).when(scope::MAGICAL)},
     .n = {.a = num(4)},
     .facts = {fact::ITEM_PURCHASED},
     .references = {PAID_MAGIC_FREE},
     .react = [](const TalentRow& row, const GameFact&, const RuleContext& c) -> EffectList {
       Crossings crossings = PURCHASES.add(c, 1, row.n.a(c));
       EffectList more;
       for (int64_t i = 0; i < crossings.count; ++i) more.push_back(RuleEffect::summon_random_merchant());
       for (EffectRef& status : status_on_owner(PAID_MAGIC_FREE.id(), c, "paid_magic_free"))
         more.push_back(std::move(status));
       return after(std::move(crossings), std::move(more));
     }},
    // T234: HP maximum, mana maximum and discount for every so much gold spent
    {.id = "T234",
     .quality = Quality::SSR,
     .tags = {tag::TRADE},
     .icon = "star",
     .grows = T234_GROWS,
     .n = {.a = num(100)},
     .facts = {fact::ITEM_PURCHASED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       return grow_by_spending(row, f, c);
     }},
    // T319: a discount; HP maximum for every so much gold spent
    {.id = "T319",
     .tags = {tag::TRADE},
     .icon = "star",
     .terms = {flat(stat::PURCHASE_DISCOUNT, 0.05)},
     .grows = T319_GROWS,
     .n = {.a = num(100)},
     .facts = {fact::ITEM_PURCHASED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       return grow_by_spending(row, f, c);
     }},
    // T320: cheaper consumables, and mana at every consumable bought
    {.id = "T320",
     .tags = {tag::TRADE, tag::ARTIFACT},
     .icon = "star",
     .terms = {flat(stat::PURCHASE_DISCOUNT, 0.1).when(CONSUMABLES)},
     .n = {.a = num(5) + tag::TRADE * 2.0},
     .facts = {fact::ITEM_PURCHASED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       return purchase_of(f, Kind::CONSUMABLE) ? EffectList{recover(c, resource::MP, row.n.a(c))} : EffectList();
     }},
    // T321: a discount; experience by the base price of every item sold
    {.id = "T321",
     .quality = Quality::SR,
     .tags = {tag::TRADE, tag::ARTIFACT},
     .icon = "star",
     .terms = {flat(stat::PURCHASE_DISCOUNT, 0.1)},
     .n = {.a = pct(5) + tag::ARTIFACT * 0.02},
     .facts = {fact::ITEM_SOLD},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       return {RuleEffect::experience(Numeric::product(real_in(f.data, "base_price"), row.n.a(c)))};
     }},
    // T325: gold income, mana maximum; equipment amplification from the general discount
    {.id = "T325",
     .quality = Quality::SSR,
     .tags = {tag::TRADE, tag::ARTIFACT},
     .icon = "star",
     .terms = {increase(stat::GOLD_INCOME, 0.25, pool::ATTRIBUTE),
               increase(stat::MP_MAX, 0.3, pool::ATTRIBUTE)},
     .n = {.a = num(2)},
     .conversions = [](const TalentRow& row, const ModifierContext& c) -> std::vector<AttributeConversion> {
       const double rate = row.n.a(c);
       return {from_discount(stat::EQUIPMENT_AMPLIFICATION, [rate](const StatReader& reader) {
         return Numeric::product(rate, reader.value(stat::PURCHASE_DISCOUNT.id()));
       })};
     }},
    // T327: experience, cheaper equipment; intelligence growth from the equipment discount
    {.id = "T327",
     .quality = Quality::SSR,
     .tags = {tag::TRADE, tag::KNOWLEDGE},
     .icon = "star",
     .terms = {increase(stat::EXPERIENCE, 0.35, pool::ATTRIBUTE),
               flat(stat::PURCHASE_DISCOUNT, 0.22).when(EQUIPMENT)},
     .n = {.a = num(0.1) + tag::KNOWLEDGE * 0.01, .b = pct(1)},
     .conversions = [](const TalentRow& row, const ModifierContext& c) -> std::vector<AttributeConversion> {
       // so much growth for every point of the equipment discount
       const double rate = row.n.a(c) / row.n.b(c);
       return {from_discount(stat::INTELLIGENCE_GROWTH, [rate](const StatReader& reader) {
         return Numeric::product(rate, reader.value(stat::PURCHASE_DISCOUNT.id(), query_of({EQUIPMENT})));
       })};
     }},
    // T328: better healing, cheaper consumables; a healing consumable heals
    // more by its shop price
    {.id = "T328",
     .quality = Quality::SR,
     .tags = {tag::TRADE, tag::BLOOD},
     .icon = "star",
     .terms = {increase(stat::HEALING, 0.25, pool::RECOVERY),
               flat(stat::PURCHASE_DISCOUNT, 0.15).when(CONSUMABLES)},
     .n = {.a = pct(10) + tag::TRADE * 0.03},
     .phases = {phase::RECOVERY},
     .before =
         [](const TalentRow& row, AdjustmentPhase, const AdjustmentContext& c, RuleAdjustments& out) {
           const Value* price = c.query().find(Id("base_price"));
           if (!aimed_at_owner(c) || !price || !price->is_number() || !asks(c, "reason", "consumable") ||
               !asks(c, "resource", "hp"))
             return;
           out.push_back(RuleAdjustment::term(
               ValueModifier::flat(stat::HEALING.id(), Numeric::product(price->as_real(), row.n.a(c)))));
         }},
};

// A recipe's product: no draw offers a talent above SSR, and the catalog
// takes one only beside the recipe that makes it.
constexpr TermRow T329_GROWS[] = {
    flat(stat::STRENGTH, num(20) + tag::ARTIFACT * 5.0).shown_as("primary"),
    flat(stat::AGILITY, num(20) + tag::ARTIFACT * 5.0).shown_as("primary"),
    flat(stat::INTELLIGENCE, num(20) + tag::ARTIFACT * 5.0).shown_as("primary")};

constexpr TalentRow RECIPE_PRODUCTS[] = {
    // T260: cheaper equipment, much more experience, primary growth; merchants
    // restock and keep the star cup; a merchant each stage, and gold at every
    // great fortune
    {.id = "T260",
     .quality = Quality::UR,
     .tags = {tag::TRADE, tag::LUCK},
     .icon = "star",
     .terms = {flat(stat::PURCHASE_DISCOUNT, 0.45).when(EQUIPMENT),
               increase(stat::EXPERIENCE, 1.5, pool::ATTRIBUTE), flat(stat::MERCHANT_AUTO_RESTOCK, 1),
               flat(stat::STRENGTH_GROWTH, 6).shown_as("primary_growth"),
               flat(stat::AGILITY_GROWTH, 6).shown_as("primary_growth"),
               flat(stat::INTELLIGENCE_GROWTH, 6).shown_as("primary_growth")},
     .n = {.a = num(9000), .b = num(5)},
     .facts = {fact::OUTSIDE_ENTERED, fact::FORTUNE_ROLLED},
     .offers = {"item.special.star_cup"},
     .acquired = [](const TalentRow& row, const RuleContext& c) -> EffectList {
       EffectList effects{RuleEffect::once(FIRST_TAKEN.id(), {RuleEffect::draw_chances(static_cast<int64_t>(row.n.b(c)))})};
       if (on_journey(c))
         for (EffectRef& summon : stage_merchant(c)) effects.push_back(std::move(summon));
       return effects;
     },
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (f.kind == GameFact::OUTSIDE_ENTERED) return stage_merchant(c);
       if (id_in(f.data, "outcome") != Id("great_success")) return {};
       return {RuleEffect::gold(row.n.a(c))};
     }},
    // T329: a large discount, gold income, HP, primary growth; the primary
    // attributes for every so much gold spent, experience and gold at every sale
    {.id = "T329",
     .quality = Quality::UR,
     .tags = {tag::TRADE, tag::ARTIFACT},
     .icon = "star",
     .terms = {flat(stat::PURCHASE_DISCOUNT, pct(20) + tag::TRADE * 0.02),
               increase(stat::GOLD_INCOME, 0.99, pool::ATTRIBUTE),
               increase(stat::HP_MAX, 0.99, pool::ATTRIBUTE),
               flat(stat::STRENGTH_GROWTH, 6).shown_as("primary_growth"),
               flat(stat::AGILITY_GROWTH, 6).shown_as("primary_growth"),
               flat(stat::INTELLIGENCE_GROWTH, 6).shown_as("primary_growth")},
     .grows = T329_GROWS,
     .n = {.a = num(100), .b = pct(20) + tag::TRADE * 0.05, .c = tag::TRADE * 1.0},
     .facts = {fact::ITEM_PURCHASED, fact::ITEM_SOLD},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!own(f, c)) return {};
       if (f.kind == GameFact::ITEM_PURCHASED) return grow_by_spending(row, f, c);
       const double base = Numeric::product(real_in(f.data, "base_price"), real_in(f.data, "quantity"));
       return {RuleEffect::experience(Numeric::product(base, row.n.b(c))),
               RuleEffect::gold(Numeric::product(base, row.n.c(c)), true, Id("sale_bonus"))};
     }},
};

// The recipes of the two products above, which no draw offers.
constexpr RecipeRow RECIPES[] = {
    {.id = "recipe.T260", .materials = {"T232", "T203"}, .product = "T260", .tag_counts = {{tag::TRADE, 8}}},
    {.id = "recipe.T329",
     .materials = {"T319", "T321", "T324"},
     .product = "T329",
     .tag_counts = {{tag::TRADE, 6}}},
};

}  // namespace
}  // namespace merchants

void add_merchants(DefinitionTable& table) {
  add_rows<merchants::ROWS>(table);
  add_rows<merchants::RECIPE_PRODUCTS>(table);
  add_rows<merchants::RECIPES>(table);
}

}  // namespace wf::content::talents_trade
