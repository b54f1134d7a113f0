/*
 * Builds shelf entries from offers and converts them to and from records; to_record and
 * from_record must agree on every key, and one key is optional on both sides.
 */
#include "run/merchant_stock.h"

#include "model/values/numeric.h"
#include "platform/record.h"

namespace wf {

MerchantStock MerchantStock::from_offer(const MerchantOffer& offer) {
  // Fields not copied below keep their defaults: no source uid, no discount and no price
  // doublings.
  MerchantStock stock;
  stock.offer_id = offer.id;
  stock.item_id = offer.item_id;
  stock.base_price = offer.base_price;
  stock.remaining = offer.quantity;
  // The offer's quantity is both the opening count and what a restock puts back: an offer of 3
  // that sells out returns to 3.
  stock.restock_quantity = offer.quantity;
  stock.minimum_stage = offer.minimum_stage;
  stock.minimum_spent = offer.minimum_spent;
  stock.obeys_item_shop_rules = offer.obeys_item_shop_rules;
  return stock;
}

Value MerchantStock::to_record() const {
  Dict record;
  record.reserve(11);
  record.append("offer_id", offer_id);
  record.append("item_id", item_id);
  record.append("base_price", base_price);
  record.append("remaining", remaining);
  record.append("discount", discount);
  record.append("restock_quantity", restock_quantity);
  record.append("source_uid", source_uid);
  record.append("minimum_stage", minimum_stage);
  record.append("minimum_spent", minimum_spent);
  record.append("obeys_item_shop_rules", obeys_item_shop_rules);
  // Left out at zero; from_record reads the missing key as 0, so both forms mean the same.
  if (restock_price_doublings > 0) record.append("restock_price_doublings", restock_price_doublings);
  return record;
}

Err MerchantStock::from_record(const Value& record, MerchantStock& out) {
  RecordReader r(record);
  MerchantStock stock;
  stock.offer_id = r.id("offer_id");
  stock.item_id = r.id("item_id");
  stock.base_price = Numeric::normalized(r.real("base_price"));
  stock.remaining = r.integer("remaining");
  stock.discount = Numeric::normalized(r.real("discount"));
  stock.restock_quantity = r.integer("restock_quantity");
  stock.source_uid = r.string("source_uid");
  stock.minimum_stage = r.integer("minimum_stage");
  stock.minimum_spent = Numeric::normalized(r.real("minimum_spent"));
  stock.obeys_item_shop_rules = r.boolean("obeys_item_shop_rules");
  stock.restock_price_doublings = r.integer("restock_price_doublings", 0);
  if (!r.ok()) return Err::INVALID_DATA;
  // The entry is filled in a local first, so out is untouched when INVALID_DATA is returned.
  out = std::move(stock);
  return Err::OK;
}

}  // namespace wf
