/*
 * Resolves what a merchant stocks at a given stage and checks the content that describes it. Items
 * and quality weights by stage both go through staged, which picks a single threshold entry. Lists
 * of different thresholds are therefore not added up; only the fixed items come on top. validate
 * and declared_references look at the definition as a whole, independent of any stage.
 */
#include "model/definitions/merchant_definition.h"

#include "platform/printf_format.h"
#include "run/merchant_context.h"

namespace wf {

namespace {

// The entry under the highest threshold that is at least 1 and at most the stage.
template <class Map>
const typename Map::mapped_type* staged(const Map& by_stage, int64_t stage) {
  if (stage < 1) return nullptr;
  // upper_bound finds the first threshold beyond the stage, and the entry before it is the one
  // reached. With thresholds 1, 3 and 7, stage 5 finds 7 and steps back to 3. If the first
  // threshold is already beyond the stage, there is nothing to step back to.
  auto above = by_stage.upper_bound(stage);
  if (above == by_stage.begin()) return nullptr;
  auto reached = std::prev(above);
  // A threshold of 0 or less never applies, even when it is the nearest one below the stage.
  return reached->first >= 1 ? &reached->second : nullptr;
}

}  // namespace

MerchantDefinition::MerchantDefinition() {
  kind = Kind::MERCHANT;
}

std::vector<Id> MerchantDefinition::stock_items_for(int64_t stage) const {
  std::vector<Id> items = fixed_items;
  // An item in both lists appears twice; duplicates are not removed.
  if (const std::vector<Id>* extra = staged(stock_items_by_stage, stage))
    items.insert(items.end(), extra->begin(), extra->end());
  return items;
}

MerchantDefinition::QualityWeights MerchantDefinition::quality_weights(int64_t stage) const {
  const QualityWeights* weights = staged(quality_weights_by_stage, stage);
  return weights != nullptr ? *weights : QualityWeights();
}

const std::map<int64_t, MerchantDefinition::QualityWeights>& StageQualityWeights::quality_weights() {
  using Q = ItemQuality;
  // Each row sums to 100. Looked up through staged, the last row also serves every stage after 4.
  static const std::map<int64_t, MerchantDefinition::QualityWeights> table = {
      {1, {{Q::D, 100.0}}},
      {2, {{Q::D, 70.0}, {Q::C, 30.0}}},
      {3, {{Q::D, 60.0}, {Q::C, 30.0}, {Q::B, 10.0}}},
      {4, {{Q::D, 40.0}, {Q::C, 40.0}, {Q::B, 20.0}}},
  };
  return table;
}

std::vector<MerchantOffer> MerchantDefinition::inventory(const MerchantContext&) const {
  return offers;
}

std::vector<std::string> MerchantDefinition::validate() const {
  std::vector<std::string> errors = ContentDefinition::validate();
  if (portrait_path.empty()) errors.push_back(wf::printf_format("Missing merchant portrait: %s", id.str()));
  for (size_t i = 0; i < offers.size(); ++i) {
    const MerchantOffer& offer = offers[i];
    bool repeated = false;
    // Only earlier offers are compared, so the first use of an id passes and each repeat is
    // reported.
    for (size_t j = 0; j < i && !repeated; ++j) repeated = offers[j].id == offer.id;
    // The negated comparison also rejects a NaN price, which base_price < 1 would let through.
    if (offer.id.empty() || repeated || !(offer.base_price >= 1) || offer.quantity < 1)
      errors.push_back(wf::printf_format("Invalid merchant offer: %s / %s", id.str(), offer.id.str()));
  }
  for (const StockPool& pool : stock_pools) {
    if ((pool.kind != Kind::EQUIPMENT && pool.kind != Kind::CONSUMABLE) || pool.slots < 1)
      errors.push_back(wf::printf_format("Invalid merchant stock pool: %s", id.str()));
  }
  return errors;
}

std::vector<TypedReference> MerchantDefinition::declared_references() const {
  using Kind = TypedReference::Kind;
  constexpr auto STOCK = TypedReference::How::STOCK;
  std::vector<TypedReference> out = ContentDefinition::declared_references();
  for (Id item : fixed_items) out.push_back({item, Kind::ITEM, STOCK});
  // Every threshold is declared, not just the one a stage would reach, so references in late
  // stages are known from the start.
  for (const auto& [threshold, items] : stock_items_by_stage)
    for (Id item : items) out.push_back({item, Kind::ITEM, STOCK});
  for (const MerchantOffer& offer : offers) out.push_back({offer.item_id, Kind::ITEM, STOCK});
  return out;
}

}  // namespace wf
