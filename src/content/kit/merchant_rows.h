// Merchants and the events that meet them, as rows. A merchant row names its
// portrait, its refresh price, its random stock pools, the items it stocks
// from a stage on, whether the shared stage quality table weighs its draws,
// and optionally a hook that makes its own offers. An event row names the
// merchant and either an introduction manuscript (a merchant event: pages
// told once per stage and location, then the shop) or nothing (a plain event
// that is the shop alone).
//
//   constexpr MerchantRow MERCHANTS[] = {
//       {.id = "merchant.smith", .portrait = "roadside", .refresh_cost = 100,
//        .pools = {{.kind = StockKind::EQUIPMENT, .slots = 6}}, .stage_weights = true}};
//   constexpr MerchantEventRow EVENTS[] = {
//       {.id = "event.smith", .merchant = "merchant.smith", .icon = "wagon",
//        .manuscript = "smith", .advance_probability = 0.06, .introductions = INTRODUCTIONS}};
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "content/kit/formula.h"
#include "content/kit/kept_rows.h"
#include "content/kit/list.h"
#include "content/kit/text_bound.h"
#include "content/kit/vocabulary.h"
#include "model/definitions/definition_table.h"
#include "model/definitions/merchant_definition.h"
#include "model/definitions/merchant_event_definition.h"
#include "model/definitions/shared_row.h"

namespace wf::content {

using StockKind = ContentDefinition::Kind;  // EQUIPMENT or CONSUMABLE

struct StockPoolRow {
  StockKind kind = StockKind::EQUIPMENT;
  int64_t slots = 1;
  List<Name, 2> groups{};  // empty: any item of the kind
};

// Items stocked from a stage on, until a later row's stage is reached.
struct StageItemsRow {
  int64_t stage = 1;
  List<ItemId, 2> items{};
};

struct MerchantRow;
namespace merchant_hooks {
// The merchant's own offers, drawn when a shop is set up or refreshed.
using Inventory = std::vector<MerchantOffer> (*)(const MerchantRow& row, const MerchantContext& context);
}  // namespace merchant_hooks

struct MerchantRow {
  Name id{};
  Name portrait{};  // "assets/illustrations/merchants/<key>.webp"
  int64_t refresh_cost = 0;
  List<StockPoolRow, 2> pools{};
  List<StageItemsRow, 4> stage_items{};
  bool stage_weights = false;  // draws weighed by the shared stage quality table
  Numbers n{};                 // what the inventory hook reads
  merchant_hooks::Inventory inventory = nullptr;
};

class RowMerchant : public TextBound<MerchantDefinition> {
 public:
  RowMerchant(const MerchantRow& row, const ContentTexts* texts);
  RowMerchant(SharedRow<MerchantRow> row, const ContentTexts* texts);
  std::vector<MerchantOffer> inventory(const MerchantContext& context) const override;
  const MerchantRow& row() const { return row_; }

 private:
  SharedRow<MerchantRow> held_;
  const MerchantRow& row_;
};

// One introduction: in the stage, at the location title, the page it opens with.
struct IntroductionRow {
  int64_t stage = 1;
  Name title{};
  Name page{};
};

struct MerchantEventRow {
  Name id{};
  Name merchant{};
  Name icon{};
  Name manuscript{};  // "content/game/events/merchants/<key>.md"; empty: the shop alone
  double advance_probability = 0.0;
  int64_t offer_limit = 0;  // 0: unlimited
  std::span<const IntroductionRow> introductions{};
};

// A merchant event: the introduction pages of its manuscript, then the shop.
class RowMerchantEvent : public TextBound<MerchantEventDefinition> {
 public:
  RowMerchantEvent(const MerchantEventRow& row, const ContentTexts* texts);
  std::vector<std::string> validate() const override;
};

// A plain event whose one page is the merchant's shop.
class RowShopEvent : public TextBound<EventDefinition> {
 public:
  RowShopEvent(const MerchantEventRow& row, const ContentTexts* texts);
};

void add_rows(DefinitionTable& table, std::span<const MerchantRow> rows);
// An event row with a manuscript is a merchant event, one without a shop event.
void add_rows(DefinitionTable& table, std::span<const MerchantEventRow> rows);

}  // namespace wf::content
