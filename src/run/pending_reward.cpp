/*
 * Turns a pending reward into a keyed record and back, using the same nine keys in both
 * directions. Reading fills a local reward and moves it to the caller only after every check has
 * passed, so a refused record leaves the caller's object as it was.
 */
#include "run/pending_reward.h"

#include "platform/record.h"

namespace wf {

Value PendingReward::to_record() const {
  Dict record;
  record.reserve(9);
  record.append("instance_data", instance_data);
  record.append("uid", uid);
  record.append("item_id", item_id);
  record.append("quantity", quantity);
  record.append("source_uid", source_uid);
  record.append("ancestry", Array(ancestry.begin(), ancestry.end()));
  record.append("parameters", parameters);
  record.append("reason", reason);
  record.append("claimed_uid", claimed_uid);
  return record;
}

Err PendingReward::from_record(const Value& record, PendingReward& out) {
  RecordReader r(record);
  PendingReward reward;
  reward.instance_data = r.dict("instance_data");
  reward.uid = r.string("uid");
  reward.item_id = r.id("item_id");
  reward.quantity = r.integer("quantity");
  reward.source_uid = r.string("source_uid");
  // Only fetched here: it is read as a list of strings in the check below, and only when the
  // reader is ok and the quantity is at least 1.
  const Value& ancestry = r.value("ancestry");
  reward.parameters = r.dict("parameters");
  reward.reason = r.id("reason");
  reward.claimed_uid = r.string("claimed_uid");
  // A reward exists only while a unit is pending; a delivery of none would stop the engine.
  if (!r.ok() || reward.quantity < 1 || !read_string_list(ancestry, reward.ancestry))
    return Err::INVALID_DATA;
  out = std::move(reward);
  return Err::OK;
}

}  // namespace wf
