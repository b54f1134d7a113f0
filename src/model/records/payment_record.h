// The receipt of one payment of costs: who paid, how much of each resource, what
// progress was spent and the balances after. It becomes the "cost_paid" fact,
// whose "actor_id" and "target_id" are both the payer.
#pragma once

#include <memory>
#include <vector>

#include "model/records/game_fact.h"
#include "platform/id.h"
#include "platform/value.h"

namespace wf {

class PaymentRecord {
 public:
  PaymentRecord(Id payer, Dict paid_amounts, Dict payment_details)
      : actor_id(payer), amounts(std::move(paid_amounts)), details(std::move(payment_details)) {}

  // A new "cost_paid" fact: the details, then the payment's own keys over them;
  // "reason" falls back to "payment". Paying never publishes: the payer does,
  // once it has pushed what must follow the fact's reactions.
  FactRef fact() const&;
  // The same fact, taking the details and the other records instead of copying them.
  FactRef fact() &&;

  Id actor_id;
  Dict amounts;  // resource to amount, zero costs included
  Dict details;  // keys for the fact, "reason" among them
  Dict balances_after;
  Dict resource_maxima;             // "hp" and "mp" only
  std::vector<Dict> progress_paid;  // {"source_uid", "key", "amount", "balance_after"}
  std::vector<Dict> conversions;
};

}  // namespace wf
