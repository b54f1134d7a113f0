#include "model/records/payment_record.h"

#include "model/records/game_fact.h"

namespace wf {

namespace {

Array dict_list(const std::vector<Dict>& dicts) {
  return Array(dicts.begin(), dicts.end());
}

FactRef cost_paid(Dict data, const PaymentRecord& payment) {
  const Value* given = data.find("reason");
  Value reason = given != nullptr ? *given : Value("payment");
  data.set("actor_id", payment.actor_id);
  data.set("target_id", payment.actor_id);
  data.set("paid", payment.amounts);
  data.set("balances_after", payment.balances_after);
  data.set("resource_maxima", payment.resource_maxima);
  data.set("progress_paid", dict_list(payment.progress_paid));
  data.set("cost_conversions", dict_list(payment.conversions));
  data.set("reason", std::move(reason));
  return std::make_shared<GameFact>(GameFact::COST_PAID, std::move(data));
}

}  // namespace

FactRef PaymentRecord::fact() const& {
  return cost_paid(details, *this);
}

FactRef PaymentRecord::fact() && {
  return cost_paid(std::move(details), *this);
}

}  // namespace wf
