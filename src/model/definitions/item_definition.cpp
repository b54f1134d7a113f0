/*
 * Holds the shop rules items share: the stages that stock them, the checks on their listing and
 * the offer built from it.
 */
#include "model/definitions/item_definition.h"

#include <cmath>

#include "model/records/merchant_offer.h"
#include "platform/check.h"
#include "platform/printf_format.h"

namespace wf {

bool ItemDefinition::purchase_available(const WorldContext&) const {
  return true;
}

// Both ends count: an item with shop_stage 2 is stocked in stages 2 and 3, but not in 1 or 4.
bool ItemDefinition::shop_stage_available(int64_t stage) const {
  return shop_stage <= stage && stage <= shop_stage + 1;
}

std::vector<std::string> ItemDefinition::validate() const {
  std::vector<std::string> errors = ContentDefinition::validate();
  bool priced = shop_price.has_value() && *shop_price >= 1;
  // Price and unlock conditions matter only with stock, so an unstocked item may go without a
  // price.
  if (shop_stock > 0 && (!priced || shop_stage < 1 || shop_minimum_spent < 0))
    errors.push_back(
        wf::printf_format("Shop item requires a positive price and valid unlock conditions: %s", id.str()));
  return errors;
}

MerchantOffer ItemDefinition::shop_offer() const {
  WF_CHECK(shop_price.has_value() && shop_stock > 0, "Item has no shop listing: %s", id.str());
  // The fraction is dropped, so 12.9 is offered at 12. A price below 1 would become 0, which
  // validate rules out for stocked items.
  MerchantOffer offer(id, id, std::trunc(*shop_price), shop_stock);
  offer.minimum_stage = shop_stage;
  offer.minimum_spent = shop_minimum_spent;
  return offer;
}

const char* item_quality_name(ItemDefinition::ItemQuality quality) {
  static constexpr const char* NAMES[] = {"D", "C", "B", "A", "S"};
  // The grade is the array index, so the letters must follow the enum's order.
  return NAMES[static_cast<size_t>(quality)];
}

}  // namespace wf
