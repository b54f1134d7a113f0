/*
 * Builds a rule context around a query that is either shared frozen or borrowed from the asker,
 * and lets hooks make luck checks whose facts wait in the context until collected.
 */
#include "model/contexts/adjustment_context.h"

#include "platform/check.h"

namespace wf {

AdjustmentContext::AdjustmentContext(const ContentInstance& instance,
                                     std::shared_ptr<const BuildSnapshot> snapshot, Frozen<StatMap> values,
                                     Rng& generator, Frozen<Query> properties, double amount)
    : RuleContext(instance, std::move(snapshot), std::move(values), generator),
      requested(amount),
      query_(std::move(properties)) {}

AdjustmentContext::AdjustmentContext(BorrowQuery, const Query& properties, const ContentInstance& instance,
                                     std::shared_ptr<const BuildSnapshot> snapshot, Frozen<StatMap> values,
                                     Rng& generator, double amount)
    : RuleContext(instance, std::move(snapshot), std::move(values), generator),
      requested(amount),
      query_(properties) {}

bool AdjustmentContext::luck_check(double percent, Id key) const {
  // Tested before the hook is required, so a preview works without one.
  if (preview) return false;
  WF_CHECK(static_cast<bool>(luck_check_hook), "Luck check without a luck evaluation: %s / %s",
           definition_id.str(), key.str());
  LuckResult result = luck_check_hook(percent, key);
  // The fact is queued for a failed check as well as a successful one. The list is mutable because
  // hooks call this on a const context.
  pending_facts_.push_back(
      std::make_shared<GameFact>(GameFact::LUCK_CHECKED, result.to_fact_data(actor_id, key)));
  return result.success;
}

}  // namespace wf
