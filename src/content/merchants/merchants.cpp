#include "content/merchants/merchants.h"

#include <cmath>

#include "content/kit/merchant_rows.h"
#include "model/definitions/item_definition.h"
#include "platform/check.h"
#include "platform/rng.h"
#include "run/merchant_context.h"

namespace wf::content {

namespace merchants {

using Grade = ItemQuality;

// The same for the three ordinary merchants: the first title of each stage is
// the default location title of that stage's region.
constexpr IntroductionRow INTRODUCTIONS[] = {
    {1, "雾隐旧王道", "s1_a"}, {1, "荧光暗河", "s1_b"}, {2, "永昼沙海", "s2_a"}, {2, "冻结的暴风海", "s2_b"},
    {3, "翡翠龙骨林", "s3_a"}, {3, "幽暗深渊", "s3_b"}, {3, "腐化菌毯", "s3_b"}, {4, "灰烬叹息滩", "s4_a"},
    {4, "诸神锻炉", "s4_a"},   {4, "群星阶梯", "s4_b"},
};

// Four S items, each priced {a} plus a share of the gold held between {b} and
// {c}; a refresh draws and prices them again.
std::vector<MerchantOffer> mysterious_goods(const MerchantRow& row, const MerchantContext& context) {
  WF_CHECK(context.rng != nullptr, "A merchant inventory needs the run's generator");
  std::vector<const ItemDefinition*> candidates;
  for (const ItemDefinition* item : context.items)
    if (item->item_quality == Grade::S && item->purchase_available(context)) candidates.push_back(item);
  const auto count = static_cast<size_t>(row.n.d.value());
  WF_CHECK(candidates.size() >= count, "Mysterious merchant requires four eligible S items");
  std::vector<MerchantOffer> offers;
  for (size_t i = 0; i < count; ++i) {
    const size_t index = context.rng->random_index(candidates.size());
    const Id item = candidates[index]->id;
    candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(index));
    const double share = context.rng->random_real(row.n.b.value(), row.n.c.value());
    MerchantOffer offer(item, item, std::ceil(row.n.a.value() + context.gold * share), 1);
    offer.obeys_item_shop_rules = false;
    offers.push_back(offer);
  }
  return offers;
}

// The three ordinary merchants share their refresh price, the size of their
// one pool and the stage quality table; their events, the chance to be met
// after a step and the introductions.
constexpr MerchantRow ordinary(Name id, Name portrait, StockKind kind, Name group = {}) {
  StockPoolRow pool{.kind = kind, .slots = 6};
  if (!group.empty()) pool.groups = {group};
  return {.id = id, .portrait = portrait, .refresh_cost = 100, .pools = {pool}, .stage_weights = true};
}

constexpr MerchantEventRow ordinary_event(Name id, Name merchant, Name icon, Name manuscript) {
  return {.id = id,
          .merchant = merchant,
          .icon = icon,
          .manuscript = manuscript,
          .advance_probability = 0.06,
          .introductions = INTRODUCTIONS};
}

// The apothecary also keeps one HP and one MP potion of the stage.
constexpr MerchantRow APOTHECARY = [] {
  MerchantRow row = ordinary("merchant.apothecary", "apothecary", StockKind::CONSUMABLE, "supplies");
  row.stage_items = {{1, {"P001", "P006"}}, {2, {"P002", "P007"}}, {3, {"P003", "P008"}}};
  return row;
}();

constexpr MerchantRow MERCHANTS[] = {
    ordinary("merchant.roadside", "roadside", StockKind::EQUIPMENT),
    APOTHECARY,
    ordinary("merchant.scrollwright", "scrollwright", StockKind::CONSUMABLE, "scroll"),
    // merchant.mysterious: its own four offers, no pools, a free refresh
    {.id = "merchant.mysterious",
     .portrait = "roadside",
     .n = {.a = num(1000), .b = pct(40), .c = pct(60), .d = num(4)},
     .inventory = mysterious_goods},
};

constexpr MerchantEventRow EVENTS[] = {
    ordinary_event("event.roadside_merchant", "merchant.roadside", "wagon", "roadside_merchant"),
    ordinary_event("event.apothecary", "merchant.apothecary", "vial", "apothecary"),
    ordinary_event("event.scrollwright", "merchant.scrollwright", "scrolls", "scrollwright"),
    // Rare, and at most twice a run; no introductions: its one page is the shop.
    {.id = "event.mysterious_merchant",
     .merchant = "merchant.mysterious",
     .icon = "coin",
     .advance_probability = 0.001,
     .offer_limit = 2},
};

}  // namespace merchants

void register_merchants(DefinitionTable& table) {
  add_rows<merchants::MERCHANTS>(table);
  add_rows<merchants::EVENTS>(table);
}

}  // namespace wf::content
