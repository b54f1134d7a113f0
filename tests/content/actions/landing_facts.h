// What a landing of the player's wheel did, read from the last command's facts.
#pragma once

#include <vector>

#include "support/content_harness.h"

namespace wf::landing {

// Each attack's base amount, before any defence.
inline std::vector<double> landed_attack_bases(const fixtures::ContentHarness& h) {
  std::vector<double> bases;
  for (const FactRef& fact : h.facts(GameFact::ATTACK_RESOLVED)) bases.push_back(fact->attack().base());
  return bases;
}

// The reason of the first idle landing, none when nothing idled.
inline Id idle_reason(const fixtures::ContentHarness& h) {
  const std::vector<FactRef> idled = h.facts(GameFact::IDLED);
  if (idled.empty()) return Id();
  const Value* reason = idled.front()->data.find("reason");
  return reason && reason->is_string() ? reason->as_id() : Id();
}

// What the actor's payments took of the resource, payment by payment.
inline std::vector<double> paid(const fixtures::ContentHarness& h, Id actor, Id resource) {
  std::vector<double> amounts;
  for (const FactRef& fact : h.facts(GameFact::COST_PAID)) {
    if (fact->subject.actor_id() != actor) continue;
    const Value* paid = fact->data.find("paid");
    const Value* amount = paid && paid->is_dict() ? paid->as_dict().find(resource) : nullptr;
    amounts.push_back(amount && amount->is_number() ? amount->as_real() : 0.0);
  }
  return amounts;
}

// All the actor's payments took of the resource.
inline double paid_total(const fixtures::ContentHarness& h, Id actor, Id resource) {
  double total = 0;
  for (double amount : paid(h, actor, resource)) total += amount;
  return total;
}

// A number of an instance's progress, 0 when absent.
inline double progress_of(const EffectInstance* instance, Id key) {
  const Value* value = instance ? instance->progress.find(key) : nullptr;
  return value && value->is_number() ? value->as_real() : 0.0;
}

}  // namespace wf::landing
