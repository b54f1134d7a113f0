// What a landing of the player's wheel did, read from the last command's facts.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "support/content_harness.h"

namespace wf::landing {

// The player's attacks: each one's base amount, before any defence (what its
// formula gave), in order.
inline std::vector<double> attack_bases(const fixtures::ContentHarness& h) {
  std::vector<double> bases;
  for (const FactRef& fact : h.facts(GameFact::ATTACK_RESOLVED))
    if (fact->subject.is_from(fixtures::PLAYER)) bases.push_back(fact->attack().base());
  return bases;
}

// What the last command restored of the resource to the actor, the spin's
// regeneration left out.
inline double restored(const fixtures::ContentHarness& h, Id actor, Id resource) {
  double total = 0;
  for (const FactRef& fact : h.facts(GameFact::RESOURCE_RECOVERED)) {
    const ResourceFactView& view = fact->resource_result();
    if (fact->subject.is_to(actor) && view.resource() == resource && view.reason() != Id("spin_regeneration"))
      total += view.actual();
  }
  return total;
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

// The player's stat in the battle as it stands.
inline double player_stat(const fixtures::ContentHarness& h, const char* name) {
  return h.stat(fixtures::PLAYER, Id(name));
}

// One spin with the action alone on the wheel of a harness the caller set up:
// the attack bases it made against those that bases computes from the stats
// the player has when the battle begins.
using StrikeBases = std::function<std::vector<double>(const fixtures::ContentHarness&)>;
inline void expect_strike_bases(fixtures::ContentHarness& h, Id action, const StrikeBases& bases) {
  h.loadout = {action};
  h.battle();
  const std::vector<double> expected = bases(h);
  h.spin();
  const std::vector<double> landed = attack_bases(h);
  ASSERT_EQ(landed.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(landed[i], expected[i], 1e-9) << i;
}

// All the actor's payments took of the resource.
inline double paid_in_all(const fixtures::ContentHarness& h, Id actor, Id resource) {
  double total = 0;
  for (double amount : paid(h, actor, resource)) total += amount;
  return total;
}

// All the player's payments took of the resource.
inline double player_paid(const fixtures::ContentHarness& h, Id resource) {
  return paid_in_all(h, fixtures::PLAYER, resource);
}

// A number of an instance's progress, 0 when absent.
inline double progress_of(const EffectInstance* instance, Id key) {
  const Value* value = instance ? instance->progress.find(key) : nullptr;
  return value && value->is_number() ? value->as_real() : 0.0;
}

}  // namespace wf::landing
