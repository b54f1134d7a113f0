// The resource rules' view of an engine: each actor's sheet and stored
// balances, the run's instances, the engine's adjustment query and its
// rebuild. Holds nothing but the engine and the last execution it asked
// about, so each caller makes its own:
//
//   EngineResourceHost host(engine);
//   PaymentRecord paid = ResourceResolver::pay(host, actor, plan, details);
//   engine.publish(paid.fact(), cause, execution);
#pragma once

#include <memory>
#include <string>

#include "stats/resource_host.h"

namespace wf {

class GameEngine;

class EngineResourceHost final : public ResourceHost {
 public:
  explicit EngineResourceHost(GameEngine& engine) : engine_(engine) {}

  const StatSheet& stats(Id actor) const override;
  double stored_balance(Id actor, Id resource) const override;
  void store_balance(Id actor, Id resource, double value) override;
  ContentInstance* find_instance(const std::string& uid) override;
  const ContentInstance* find_instance(const std::string& uid) const override;
  // An execution not held by a shared pointer is passed on without ownership:
  // luck facts its hooks raise must then be delivered while the caller holds it.
  // One that is, is held until this host is gone.
  RuleAdjustments before(Id actor, RuleAdjustment::Phase phase, const Query& query, double amount,
                         const ActionExecution* execution) override;
  void rebuild() override;

 private:
  GameEngine& engine_;
  std::shared_ptr<ActionExecution> held_;  // the last execution asked about, when shared
};

}  // namespace wf
