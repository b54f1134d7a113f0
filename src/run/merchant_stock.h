// One entry of a merchant's shelf: an item, its price before discounts, what
// is left of it and what a restock puts back.
#pragma once

#include <cstdint>
#include <string>

#include "model/records/merchant_offer.h"
#include "platform/err.h"
#include "platform/id.h"
#include "platform/value.h"

namespace wf {

struct MerchantStock {
  static MerchantStock from_offer(const MerchantOffer& offer);
  Value to_record() const;
  static Err from_record(const Value& record, MerchantStock& out);

  Id offer_id;
  Id item_id;
  double base_price = 0.0;
  int64_t remaining = 0;  // 0: sold out
  int64_t restock_quantity = 0;
  int64_t restock_price_doublings = 0;
  std::string source_uid;  // the rule source that demands the entry; empty for ordinary stock
  double discount = 0.0;
  int64_t minimum_stage = 1;
  double minimum_spent = 0.0;
  bool obeys_item_shop_rules = true;
};

}  // namespace wf
