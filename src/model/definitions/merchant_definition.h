// What a merchant sells: fixed offers, random stock pools, items always stocked
// or stocked from a stage on, the quality weights of random stock by stage, and
// the base price of refreshing the stock.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "model/definitions/content_definition.h"
#include "model/records/merchant_offer.h"
#include "model/records/stock_pool.h"
#include "model/values/item_quality.h"

namespace wf {

struct MerchantContext;

class MerchantDefinition : public ContentDefinition {
 public:
  using QualityWeights = std::map<ItemQuality, double>;

  MerchantDefinition();

  int64_t refresh_cost = 0;
  std::string portrait_path;  // required
  std::vector<MerchantOffer> offers;
  std::vector<StockPool> stock_pools;
  std::vector<Id> fixed_items;
  std::map<int64_t, std::vector<Id>> stock_items_by_stage;     // from a stage on
  std::map<int64_t, QualityWeights> quality_weights_by_stage;  // from a stage on

  // The fixed items, then the staged list of the highest threshold (from 1) reached.
  std::vector<Id> stock_items_for(int64_t stage) const;
  // The weights of the highest threshold (from 1) reached; empty: uniform.
  QualityWeights quality_weights(int64_t stage) const;
  // The offer templates; a copy the caller may extend.
  virtual std::vector<MerchantOffer> inventory(const MerchantContext& context) const;
  std::vector<std::string> validate() const override;
  std::vector<TypedReference> declared_references() const override;
};

// The quality weights by stage that merchant content shares: from stage 1
// only D; then more of C and B as the stages go on.
struct StageQualityWeights {
  static const std::map<int64_t, MerchantDefinition::QualityWeights>& quality_weights();
};

}  // namespace wf
