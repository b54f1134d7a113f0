/*
 * Turns a merchant into a keyed record and back, converting the shelf entry by entry through
 * MerchantStock, so one bad entry rejects the whole merchant.
 */
#include "run/merchant_instance.h"

#include "platform/record.h"

namespace wf {

Value MerchantInstance::to_record() const {
  // Entries are written in stock order and from_record appends them in the same order, so a round
  // trip keeps the shelf's order.
  Array shelf;
  shelf.reserve(stock.size());
  for (const MerchantStock& entry : stock) shelf.push_back(entry.to_record());
  Dict record;
  record.reserve(9);
  record.append("uid", uid);
  record.append("event_uid", event_uid);
  record.append("event_node", event_node);
  record.append("definition_id", definition_id);
  record.append("purchases", purchases);
  record.append("refreshes", refreshes);
  record.append("refresh_allowance_used", refresh_allowance_used);
  record.append("refresh_credits", refresh_credits);
  record.append("stock", std::move(shelf));
  return record;
}

Err MerchantInstance::from_record(const Value& record, MerchantInstance& out) {
  RecordReader r(record);
  MerchantInstance merchant;
  merchant.uid = r.string("uid");
  merchant.event_uid = r.string("event_uid");
  merchant.event_node = r.id("event_node");
  merchant.definition_id = r.id("definition_id");
  merchant.purchases = r.integer("purchases");
  merchant.refreshes = r.integer("refreshes");
  merchant.refresh_allowance_used = r.integer("refresh_allowance_used");
  merchant.refresh_credits = r.integer("refresh_credits");
  const Array& shelf = r.array("stock");
  // One test covers all the reads above, before the shelf is walked.
  if (!r.ok()) return Err::INVALID_DATA;
  for (const Value& entry : shelf) {
    MerchantStock stock;
    if (MerchantStock::from_record(entry, stock) != Err::OK) return Err::INVALID_DATA;
    merchant.stock.push_back(std::move(stock));
  }
  // Reached only when every entry was read, so a failed read leaves out as it was.
  out = std::move(merchant);
  return Err::OK;
}

}  // namespace wf
