// The results of the keyed steps of one action execution, real or projected,
// shared by the execution and its action context so that later steps and
// description lines read them back. Each key is recorded once per table; a
// preview and the real execution keep tables of their own.
#pragma once

#include <map>
#include <memory>

#include "model/records/attack_result.h"
#include "model/records/resource_result.h"
#include "platform/id.h"

namespace wf {

class ActionContext;

class ActionResults {
 public:
  // A real resource result; the key must be new.
  void record(Id key, const ResourceResult& result);
  // A projected one (previews); the key must be new.
  void record_projected(Id key, const ResourceResult& result);
  // The projected result in a preview, the real one otherwise; the key must be present.
  const ResourceResult& resource(Id key) const;
  // Stored before the attack resolves, so the resolution fills it in place; the
  // key must be non-empty and new.
  void record_attack(Id key, std::shared_ptr<AttackResult> result);
  // Not available in a preview: formulas that also run there test `preview` first.
  const AttackResult& attack(Id key) const;

  // Step key to the context the keyed attack would be computed with (previews).
  // A frame holds results of its own: one that shared these would keep them
  // alive through itself.
  std::map<Id, std::shared_ptr<const ActionContext>> frames;
  bool preview = false;
  std::map<Id, std::shared_ptr<AttackResult>> attacks;
  std::map<Id, ResourceResult> resource_results;
  std::map<Id, ResourceResult> projected_resources;
};

}  // namespace wf
