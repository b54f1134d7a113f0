// The shared base of equipment, consumables and scrolls: prices, grade,
// category, shop stocking and whether random grants and random stock may pick
// the item. It sets no kind of its own; its subclasses do.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "model/definitions/content_definition.h"
#include "model/values/item_category.h"
#include "model/values/item_quality.h"

namespace wf {

struct WorldContext;
struct MerchantOffer;

class ItemDefinition : public ContentDefinition {
 public:
  // Both live in their own small headers so that code needing only the grade or
  // the category does not pull in the definitions.
  using ItemQuality = wf::ItemQuality;
  static constexpr int ITEM_QUALITY_COUNT = wf::ITEM_QUALITY_COUNT;
  using Category = ItemCategory;
  static constexpr int CATEGORY_COUNT = ITEM_CATEGORY_COUNT;

  std::optional<double> sale_price;  // none: cannot be sold
  std::optional<double> shop_price;  // none: no shop sells it
  bool stackable = false;
  ItemQuality item_quality = ItemQuality::D;
  Category category = Category::CONSUMABLE;
  int64_t shop_stock = 0;  // 0 keeps it out of random stock pools
  int64_t shop_stage = 1;
  double shop_minimum_spent = 0.0;
  std::vector<Id> item_groups;
  bool randomly_granted = true;
  bool randomly_sold = true;

  // Whether a merchant may offer the item now.
  virtual bool purchase_available(const WorldContext& context) const;
  // Shop rules stock an item in its first stage and the one after.
  bool shop_stage_available(int64_t stage) const;
  std::vector<std::string> validate() const override;
  // The item's own shelf offer; only for items with a price and stock.
  MerchantOffer shop_offer() const;
};

// The grade's letter: "D" to "S".
const char* item_quality_name(ItemDefinition::ItemQuality quality);

}  // namespace wf
