// One offer template of a merchant: an item at a base price with a stock, and
// the stage and purchase spending from which it unlocks.
#pragma once

#include <cstdint>
#include <string>

#include "platform/id.h"

namespace wf {

struct MerchantOffer {
  MerchantOffer(Id offer_id, Id item, double price, int64_t stock)
      : id(offer_id), item_id(item), base_price(price), quantity(stock) {}

  bool unlocked(int64_t stage, double spent) const {
    return stage >= minimum_stage && spent >= minimum_spent;
  }

  Id id;
  Id item_id;
  double base_price = 0.0;
  int64_t quantity = 0;
  int64_t minimum_stage = 1;
  double minimum_spent = 0.0;
  bool obeys_item_shop_rules = true;
};

}  // namespace wf
