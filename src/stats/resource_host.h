// What the resource rules need of the engine: each actor's stat sheet and its
// stored hp, mp and gold, the run's content instances (whose progress pays
// progress costs), the adjustment query and the rebuild. The engine implements
// it over its run state; tests use a small fake.
#pragma once

#include <string>

#include "model/records/query.h"
#include "model/records/rule_adjustment.h"
#include "platform/id.h"

namespace wf {

class ActionExecution;
class ContentInstance;
class StatSheet;

class ResourceHost {
 public:
  virtual ~ResourceHost() = default;

  virtual const StatSheet& stats(Id actor) const = 0;
  // The actor's stored field for "hp", "mp" or "gold" (the resolver checks the id).
  virtual double stored_balance(Id actor, Id resource) const = 0;
  virtual void store_balance(Id actor, Id resource, double value) = 0;
  // The run's instance with that uid in any location, else a status of any
  // actor with it; null when there is none.
  virtual ContentInstance* find_instance(const std::string& uid) = 0;
  virtual const ContentInstance* find_instance(const std::string& uid) const = 0;
  // The engine's `before`: the stamped proposals of the actor's sources for one
  // phase, in instance order (with the execution's prepared statuses; a
  // preview execution draws from a copy of the generator).
  virtual RuleAdjustments before(Id actor, RuleAdjustment::Phase phase, const Query& query, double amount,
                                 const ActionExecution* execution) = 0;
  virtual void rebuild() = 0;
};

}  // namespace wf
