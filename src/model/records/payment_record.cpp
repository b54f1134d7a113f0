#include "model/records/payment_record.h"

#include "model/records/game_fact.h"

namespace wf {

namespace {

Array dict_list(const std::vector<Dict>& dicts) {
  return Array(dicts.begin(), dicts.end());
}

}  // namespace

FactRef PaymentRecord::fact() const {
  Dict data = details;
  data.set("actor_id", actor_id);
  data.set("target_id", actor_id);
  data.set("paid", amounts);
  data.set("balances_after", balances_after);
  data.set("resource_maxima", resource_maxima);
  data.set("progress_paid", dict_list(progress_paid));
  data.set("cost_conversions", dict_list(conversions));
  const Value* reason = details.find("reason");
  data.set("reason", reason != nullptr ? *reason : Value("payment"));
  return std::make_shared<GameFact>(GameFact::COST_PAID, std::move(data));
}

}  // namespace wf
