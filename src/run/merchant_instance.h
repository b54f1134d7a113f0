// One merchant at one event node, with its shelf. A merchant is made the first
// time the player stands at its node and keeps its shelf while the player comes
// and goes; its record is part of every checkpoint and save.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/err.h"
#include "platform/id.h"
#include "platform/value.h"
#include "run/merchant_stock.h"

namespace wf {

class MerchantInstance {
 public:
  Value to_record() const;
  // Every key is required.
  static Err from_record(const Value& record, MerchantInstance& out);

  std::string uid;  // the event uid, ":" and the node
  std::string event_uid;
  Id event_node;
  Id definition_id;
  int64_t purchases = 0;
  int64_t refreshes = 0;
  int64_t refresh_allowance_used = 0;
  int64_t refresh_credits = 0;
  std::vector<MerchantStock> stock;  // the shelf, in order
};

}  // namespace wf
