// Every recovery, loss and drain of hit points, mana or gold that is not attack
// damage, every gold gain, and the rebalancing, mana exchange and paid effects:
// the engine-facing half of the resource rules (ResourceResolver keeps the
// balances and payments). A change is computed (fractions, feeds, the RECOVERY
// or RESOURCE_LOSS phase, criticals, redirection), then applied against the
// balances of that moment, published, and followed by what it queues. The
// same computation runs as an estimate, which changes nothing and draws nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "model/records/game_fact.h"
#include "model/records/query.h"
#include "model/records/resource_request.h"
#include "model/records/resource_result.h"
#include "model/records/rule_effect.h"

namespace wf {

class ActionExecution;
class ContentInstance;
class GameEngine;
struct EngineRules;

class ResourceRules {
 public:
  using ExecutionRef = std::shared_ptr<ActionExecution>;
  using InstanceCopy = std::shared_ptr<const ContentInstance>;

  // Extra draws of an event's gold range that a stat may ask for: far above any
  // the content grants, so an enormous stat cannot stall a command.
  static constexpr int64_t MAX_GOLD_REDRAWS = 64;

  // RESOURCE and RESOURCE_THEN: computes now; applies now, or after the luck
  // facts its adjustments raised.
  static void resolve(GameEngine& engine, const ResourceRequest& request, const EffectRef& cause,
                                const ExecutionRef& execution);
  // Balances stay untouched. Not an estimate, it may draw and spend budgeted guarantees.
  static ResourceResult compute(GameEngine& engine, const ResourceRequest& request,
                                const ExecutionRef& execution, bool estimated = false);
  // Applies the computed change and answers the facts of a hit-point loss.
  static std::vector<FactRef> commit(GameEngine& engine, const ResourceRequest& request,
                                     ResourceResult& result);
  // Commits, records, publishes and queues the follow-ups. The source copy
  // stands in for a cause's source instance that is gone when its continuation is due.
  static void apply_change(GameEngine& engine, const ResourceRequest& request, ResourceResult result,
                           const EffectRef& cause, const ExecutionRef& execution,
                           const InstanceCopy& source_copy = nullptr);
  // On a projection copy with a preview execution: an estimated change (and a
  // drain's recovery) applied without facts or follow-ups.
  static ResourceResult project(GameEngine& engine, const ResourceRequest& request,
                                const ExecutionRef& preview);

  // GOLD_GAIN.
  static double roll_gold(GameEngine& engine, const RuleEffect& effect);
  static double gold_income(GameEngine& engine, double amount, const RuleEffect& effect);
  static void gain_gold(GameEngine& engine, const EffectRef& effect);

  // BALANCE_RESOURCES, EXCHANGE_RESOURCE and PAY_THEN.
  static void redistribute(GameEngine& engine, const EffectRef& effect);
  static void exchange(GameEngine& engine, const EffectRef& effect);
  static void pay_then(GameEngine& engine, const EffectRef& effect);

  // The effect's source instance as it is now (a plain copy; a blank one
  // owned by the effect's actor when there is none), for its continuation.
  static InstanceCopy source_copy(const GameEngine& engine, const RuleEffect& effect);
};

// Registers the handlers of the resource kinds, the gold gain and life.
void register_resource_rules(EngineRules& rules);

}  // namespace wf
