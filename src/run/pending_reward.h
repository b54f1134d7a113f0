// One item the player has won and not yet claimed: what it is, how many units
// are still pending and where it came from. The run keeps them in the order
// they were offered; their records are part of every checkpoint and save.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/err.h"
#include "platform/id.h"
#include "platform/value.h"

namespace wf {

struct PendingReward {
  // Being used out of by a consumable used on claim.
  bool is_claimed() const { return !claimed_uid.empty(); }
  Value to_record() const;
  // Every key is required.
  static Err from_record(const Value& record, PendingReward& out);

  std::string uid;
  Id item_id;
  int64_t quantity = 1;
  std::string source_uid;
  std::vector<std::string> ancestry;
  Dict parameters;     // the delivered instance's progress
  Dict instance_data;  // a copied item's record; empty for new items
  Id reason = Id("reward");
  std::string claimed_uid;
};

}  // namespace wf
