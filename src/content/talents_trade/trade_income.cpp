// Trade talents of the journey's gold: the family's search entry, which
// searches on transactions; interest at stage clears; gold income; refunds;
// and the talents that turn gold into strength in battle or battle into gold.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "content/kit/hook_helpers.h"
#include "content/kit/progress_records.h"
#include "content/kit/recipe_rows.h"
#include "content/kit/talent_rows.h"
#include "content/talents_trade/talents_trade.h"
#include "content/talents_trade/trade_family.h"
#include "model/records/cost_plan.h"
#include "model/records/payment_record.h"
#include "model/values/attribute_conversion.h"
#include "model/values/calculation_rules.h"
#include "model/values/item_category.h"
#include "model/values/numeric.h"

namespace wf::content::talents_trade {

namespace income {
namespace {

using Quality = TalentRow::Quality;

constexpr Name TRADE_SEARCH = "trade";
constexpr Threshold TRANSACTIONS{"transactions"};
constexpr Threshold CONSUMED_ITEMS{"items"};
constexpr Threshold HP_DAMAGE{"hp_damage"};
constexpr Threshold GOLD_SPENT{"spent"};
constexpr Name GOLD_GUARD = "gold_guard";
constexpr Name TRIBUTE = "tribute";
constexpr Name FIRST_CRITICAL = "critical";
constexpr Name FIRST_TAKEN = "T125.initial";
constexpr Name GOLD = "gold";
constexpr Name REASON = "reason";
constexpr Name INTEREST = "interest";

constexpr ScopeEntry WEAPONS = scope::equals("item_category", static_cast<int64_t>(ItemCategory::WEAPON));

bool holds(const Dict& data, Name key, bool wanted) {
  const Value* value = data.find(key.id());
  return value && value->is_bool() && value->as_bool() == wanted;
}

// A gain of rate times the gold the fact's delivery froze, without gold income.
EffectRef interest(double rate, const RuleContext& c) {
  return RuleEffect::gold(Numeric::product(rate, c.gold), false, INTEREST.id());
}

EffectList grow_primary(double amount) {
  return AttributeGroup::grow(AttributeGroup::primary(), amount);
}

// T232's gated terms, in the row's order, each with the number that holds its tier.
enum TributeTerm : size_t { TRIBUTE_HP, TRIBUTE_ATK, TRIBUTE_WEIGHT, TRIBUTE_PRIMARY };
constexpr size_t PRIMARY_COUNT = 3;

// The tribute after a payment, and one merchant summoned for each of the
// three thresholds it carried the total across, lowest first.
EffectList after_tribute(const TalentRow& row, RuleContext& c, const PaymentRecord& payment) {
  const double before = progress_real(c, TRIBUTE);
  const double total = Numeric::sum(before, paid_amount(payment, GOLD));
  EffectList effects{RuleEffect::progress(c.source_uid, TRIBUTE.id(), total)};
  for (const Formula& threshold : {row.n.b, row.n.d, row.n.f})
    if (before < threshold(c) && total >= threshold(c))
      effects.push_back(RuleEffect::summon_random_merchant());
  return effects;
}

// The interest of a row whose rate is its first number, at every stage clear.
EffectList interest_at_clear(const TalentRow& row, const GameFact& f, const RuleContext& c) {
  return f.kind == GameFact::STAGE_CLEARED ? EffectList{interest(row.n.a(c), c)} : EffectList();
}

constexpr TermRow T232_GATED[] = {
    flat(stat::HP_MAX, 1000),
    increase(stat::ATK, 1.0, pool::ATTRIBUTE),
    increase(stat::ACTION_WEIGHT, 0.2, pool::ATTRIBUTE).when(scope::ATTACK_ACTIONS),
    increase(stat::STRENGTH, 0.7, pool::ATTRIBUTE).shown_as("primary"),
    increase(stat::AGILITY, 0.7, pool::ATTRIBUTE).shown_as("primary"),
    increase(stat::INTELLIGENCE, 0.7, pool::ATTRIBUTE).shown_as("primary")};

constexpr TalentRow ROWS[] = {
    // T61: the family's search entry; more gold income, and a search on
    // every so many transaction points
    {.id = "T61",
     .tags = {tag::TRADE},
     .icon = "star",
     .terms = {increase(stat::GOLD_INCOME, pct(10) + tag::TRADE * 0.01, pool::ATTRIBUTE)},
     .n = {.a = num(1) + tag::TRADE * 1.0, .b = num(18), .c = pct(1) + tag::TRADE * 0.005},
     .search_source = true,
     .facts = {fact::COST_PAID, fact::ITEM_SOLD},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (f.kind == GameFact::COST_PAID) {
         const Id reason = id_in(f.data, REASON);
         if (!(paid_gold(f) > 0) || (reason != Id("purchase") && reason != Id("merchant_refresh"))) return {};
       } else if (f.kind != GameFact::ITEM_SOLD) {
         return {};
       }
       Crossings crossings = TRANSACTIONS.add(c, row.n.a(c), row.n.b(c));
       EffectList searches;
       for (int64_t i = 0; i < crossings.count; ++i)
         for (EffectRef& search : row.search(row, c)) searches.push_back(std::move(search));
       return after(std::move(crossings), std::move(searches));
     },
     .search = [](const TalentRow& row, const RuleContext& c) -> EffectList {
       return {RuleEffect::search(tag::TRADE.id(), row.n.c(c), TRADE_SEARCH.id())};
     }},
    // T124: a purchase discount and interest at stage clears
    {.id = "T124",
     .tags = {tag::TRADE},
     .icon = "star",
     .terms = {flat(stat::PURCHASE_DISCOUNT, 0.05)},
     .n = {.a = pct(3)},
     .facts = {fact::STAGE_CLEARED},
     .react = interest_at_clear},
    // T125: a discount by the trade count and gold income; the primary
    // attributes at stage clears from a trade count of 6; gold at the first
    // acquisition of the run
    {.id = "T125",
     .quality = Quality::SR,
     .tags = {tag::TRADE, tag::TRAVEL},
     .icon = "star",
     .terms = {flat(stat::PURCHASE_DISCOUNT, pct(7) + tag::TRADE * 0.01),
               increase(stat::GOLD_INCOME, 0.2, pool::ATTRIBUTE)},
     .n = {.a = num(6), .b = tag::TRAVEL * 10.0, .c = num(3000)},
     .facts = {fact::STAGE_CLEARED},
     .acquired = [](const TalentRow& row, const RuleContext& c) -> EffectList {
       return {RuleEffect::once(FIRST_TAKEN.id(), {RuleEffect::gold(row.n.c(c))})};
     },
     .react = [](const TalentRow& row, const GameFact&, const RuleContext& c) -> EffectList {
       return tag_count(c, tag::TRADE) >= row.n.a(c) ? grow_primary(row.n.b(c)) : EffectList();
     }},
    // T129: interest; the primary attributes on every fifth consumed item
    // from a trade count of 4
    {.id = "T129",
     .quality = Quality::SR,
     .tags = {tag::TRADE, tag::ARTIFACT},
     .icon = "star",
     .n = {.a = pct(8), .b = num(5), .c = num(4), .d = tag::ARTIFACT * 5.0},
     .facts = {fact::STAGE_CLEARED, fact::ITEM_CONSUMED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (f.kind != GameFact::ITEM_CONSUMED) return interest_at_clear(row, f, c);
       if (!f.subject.is_from(c.actor_id)) return {};
       Crossings crossings = CONSUMED_ITEMS.add(c, real_in(f.data, "quantity"), row.n.b(c));
       if (crossings.count < 1 || tag_count(c, tag::TRADE) < row.n.c(c)) return std::move(crossings.effects);
       const double growth = Numeric::product(row.n.d(c), times(crossings));
       return after(std::move(crossings), grow_primary(growth));
     }},
    // T203: a larger discount, interest, and a gift at the first paid purchase
    // at each merchant
    {.id = "T203",
     .quality = Quality::SSR,
     .tags = {tag::TRADE},
     .icon = "star",
     .terms = {flat(stat::PURCHASE_DISCOUNT, 0.15)},
     .n = {.a = pct(12)},
     .facts = {fact::STAGE_CLEARED, fact::ITEM_PURCHASED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (f.kind != GameFact::ITEM_PURCHASED) return interest_at_clear(row, f, c);
       const double spent = real_in(f.data, "spent");
       const Value* index = f.data.find(Id("purchase_index"));
       const Value* merchant = f.data.find(Id("merchant_uid"));
       if (!index || !index->is_number() || index->as_real() != 1 || !(spent > 0) || !merchant ||
           !merchant->is_string())
         return {};
       return {RuleEffect::trade_gift(merchant->as_string(), spent)};
     }},
    // T204: selling anywhere, gold income, interest, and gold-hoard damage
    // after each direct hit
    {.id = "T204",
     .quality = Quality::SSR,
     .tags = {tag::TRADE},
     .icon = "star",
     .terms = {flat(stat::SELL_ANYWHERE, 1), increase(stat::GOLD_INCOME, 0.25, pool::ATTRIBUTE)},
     .n = {.a = pct(12), .b = pct(10)},
     .facts = {fact::STAGE_CLEARED, fact::DAMAGE_DEALT},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (f.kind != GameFact::DAMAGE_DEALT) return interest_at_clear(row, f, c);
       if (!f.subject.is_from(c.actor_id) || !f.subject.is_direct() || c.opponent_id.empty()) return {};
       return {additional_damage(c, c.opponent_id, Numeric::product(row.n.b(c), c.gold), DamageType::PHYSICAL,
                                 "dragon_hoard")};
     }},
    // T232: a share of the gold paid as tribute at every stage clear; a
    // merchant at each tribute threshold, and terms that grow by tiers
    {.id = "T232",
     .quality = Quality::SSR,
     .tags = {tag::TRADE},
     .icon = "star",
     .gated = T232_GATED,
     .n = {.a = pct(25),
           .b = num(1000),
           .c = num(3000),
           .d = num(6000),
           .e = num(10000),
           .f = num(30000),
           .g = num(50000),
           .h = num(2)},
     .facts = {fact::STAGE_CLEARED},
     .react = [](const TalentRow& row, const GameFact&, const RuleContext& c) -> EffectList {
       auto plan = std::make_shared<CostPlan>();
       plan->add_fraction(GOLD.id(), c.gold, row.n.a(c));
       const TalentRow* tribute = &row;
       return {RuleEffect::pay_then(plan, [tribute](RuleContext& paid, const PaymentRecord& payment) {
         return after_tribute(*tribute, paid, payment);
       })};
     },
     .modifiers = [](const TalentRow& row, const ModifierContext& c) -> std::vector<ValueModifier> {
       const double total = progress_real(c, TRIBUTE);
       const double m = total >= row.n.g(c) ? row.n.h(c) : 1.0;
       const auto tier = [&](const Formula& threshold) { return total >= threshold(c) ? m : 0.0; };
       std::vector<ValueModifier> terms{gated_term(row, TRIBUTE_HP, c, tier(row.n.b)),
                                        gated_term(row, TRIBUTE_ATK, c, tier(row.n.f)),
                                        gated_term(row, TRIBUTE_WEIGHT, c, tier(row.n.c))};
       for (size_t i = 0; i < PRIMARY_COUNT; ++i)
         terms.push_back(gated_term(row, TRIBUTE_PRIMARY + i, c, tier(row.n.e)));
       return terms;
     }},
    // T235: gold income, more HP, interest; HP maximum by every interest paid
    {.id = "T235",
     .quality = Quality::SSR,
     .tags = {tag::TRADE, tag::GUARD},
     .icon = "star",
     .terms = {increase(stat::GOLD_INCOME, 0.25, pool::ATTRIBUTE),
               increase(stat::HP_MAX, 0.35, pool::ATTRIBUTE)},
     .n = {.a = pct(6)},
     .facts = {fact::STAGE_CLEARED, fact::GOLD_GAINED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (f.kind != GameFact::GOLD_GAINED) return interest_at_clear(row, f, c);
       if (id_in(f.data, REASON) != INTEREST.id()) return {};
       const double amount = real_in(f.data, "amount");
       return amount > 0 ? EffectList{RuleEffect::grow(stat::HP_MAX.id(), amount)} : EffectList();
     }},
    // T322: more HP, gold income; both flat blocks by the gold while below half HP
    {.id = "T322",
     .quality = Quality::SR,
     .tags = {tag::TRADE, tag::GUARD},
     .icon = "star",
     .terms = {increase(stat::HP_MAX, 0.2, pool::ATTRIBUTE),
               increase(stat::GOLD_INCOME, 0.2, pool::ATTRIBUTE)},
     .n = {.a = pct(2), .b = pct(50)},
     .conversions = [](const TalentRow& row, const ModifierContext& c) -> std::vector<AttributeConversion> {
       const double block = Numeric::product(row.n.a(c), c.gold());
       return {c.below_hp_ratio(ValueModifier::flat(stat::PHYSICAL_BLOCK_FLAT.id(), block), row.n.b(c)),
               c.below_hp_ratio(ValueModifier::flat(stat::MAGICAL_BLOCK_FLAT.id(), block), row.n.b(c))};
     }},
    // T323: gold income, more experience; a refund of the gold paid at events
    // outside battle
    {.id = "T323",
     .quality = Quality::SR,
     .tags = {tag::TRADE, tag::TRAVEL},
     .icon = "star",
     .terms = {increase(stat::GOLD_INCOME, 0.2, pool::ATTRIBUTE),
               increase(stat::EXPERIENCE, 0.25, pool::ATTRIBUTE)},
     .n = {.a = pct(35)},
     .facts = {fact::COST_PAID},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       const double paid = paid_gold(f);
       if (id_in(f.data, REASON) != Id("event") || !holds(f.data, "noncombat", true) || !(paid > 0))
         return {};
       return {RuleEffect::gold(Numeric::product(row.n.a(c), paid), false, Id("refund"))};
     }},
    // T324: gold income, more HP; gold guards direct damage during each enemy action
    {.id = "T324",
     .quality = Quality::SSR,
     .tags = {tag::TRADE, tag::GUARD},
     .icon = "star",
     .terms = {increase(stat::GOLD_INCOME, 0.25, pool::ATTRIBUTE),
               increase(stat::HP_MAX, 0.3, pool::ATTRIBUTE)},
     .n = {.a = pct(5) + tag::TRADE * 0.02, .b = num(1)},
     .facts = {fact::ENEMY_ACTION_STARTED},
     .phases = {phase::DAMAGE},
     .react = [](const TalentRow& row, const GameFact&, const RuleContext& c) -> EffectList {
       return {RuleEffect::progress(c.source_uid, GOLD_GUARD.id(), Numeric::product(c.gold, row.n.a(c)))};
     },
     .before =
         [](const TalentRow& row, AdjustmentPhase, const AdjustmentContext& c, RuleAdjustments& out) {
           if (aimed_at_owner(c) && c.subject().is_direct() && progress_real(c, GOLD_GUARD) > 0)
             out.push_back(RuleAdjustment::budget_guard(GOLD.id(), row.n.b(c), GOLD_GUARD.id()));
         }},
    // T326: a discount on weapons; gold at the first critical of each battle
    {.id = "T326",
     .tags = {tag::TRADE, tag::CRITICAL},
     .icon = "star",
     .terms = {flat(stat::PURCHASE_DISCOUNT, 0.1).when(WEAPONS)},
     .n = {.a = tag::CRITICAL * 30.0},
     .facts = {fact::BATTLE_STARTED, fact::CRITICAL_RESOLVED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (f.kind == GameFact::BATTLE_STARTED)
         return {RuleEffect::progress(c.source_uid, FIRST_CRITICAL.id(), false)};
       if (!f.subject.is_from(c.actor_id) || !holds(f.data, "critical", true) ||
           progress_flag(c, FIRST_CRITICAL))
         return {};
       return {RuleEffect::progress(c.source_uid, FIRST_CRITICAL.id(), true), RuleEffect::gold(row.n.a(c))};
     }},
    // T356: both ratio penetrations, gold income; gold for every so much
    // direct damage its attacks deal
    {.id = "T356",
     .quality = Quality::SR,
     .tags = {tag::TRADE, tag::MARTIAL},
     .icon = "coin",
     .terms = {flat(stat::PHYSICAL_PENETRATION_RATIO, 0.1), flat(stat::MAGICAL_PENETRATION_RATIO, 0.1),
               increase(stat::GOLD_INCOME, 0.2, pool::ATTRIBUTE)},
     .n = {.a = num(1000), .b = num(1) + tag::TRADE * 1.0},
     .facts = {fact::ACTION_FINISHED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!own_action_of(f, c, action_category::ATTACK)) return {};
       Crossings crossings = HP_DAMAGE.add(c, real_in(f.data, "direct_enemy_damage"), row.n.a(c));
       if (crossings.count < 1) return std::move(crossings.effects);
       const double gold = Numeric::product(row.n.b(c), times(crossings));
       return after(std::move(crossings), {RuleEffect::gold(gold)});
     }},
    // T357: armor, both ratio blocks, a discount; atk for every so much gold lost
    {.id = "T357",
     .quality = Quality::SSR,
     .tags = {tag::TRADE},
     .icon = "coin",
     .terms = {increase(stat::ARMOR, 0.35, pool::ATTRIBUTE), flat(stat::PHYSICAL_BLOCK_RATIO, 0.15),
               flat(stat::MAGICAL_BLOCK_RATIO, 0.15), flat(stat::PURCHASE_DISCOUNT, 0.15)},
     .n = {.a = num(100), .b = num(30) + tag::TRADE * 10.0},
     .facts = {fact::COST_PAID, fact::RESOURCE_LOST},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       const double lost = f.resource_spent(c.actor_id, GOLD.id());
       if (!(lost > 0)) return {};
       Crossings crossings = GOLD_SPENT.add(c, lost, row.n.a(c));
       if (crossings.count < 1) return std::move(crossings.effects);
       const double atk = Numeric::product(row.n.b(c), times(crossings));
       return after(std::move(crossings), {RuleEffect::grow(stat::ATK.id(), atk)});
     }},
};

// The chain of the gold hoard: each step once the purse holds more than its
// sum, which stays in the purse.
constexpr RecipeRow RECIPES[] = {
    {.id = "recipe.T129", .materials = {"T124"}, .product = "T129", .gold = {{10000, true}}},
    {.id = "recipe.T203", .materials = {"T129"}, .product = "T203", .gold = {{100000, true}}},
    {.id = "recipe.T204", .materials = {"T203"}, .product = "T204", .gold = {{500000, true}}},
};

}  // namespace
}  // namespace income

void add_income(DefinitionTable& table) {
  add_rows<income::ROWS>(table);
  add_rows<income::RECIPES>(table);
}

}  // namespace wf::content::talents_trade
