/*
 * Answers the resource rules from the engine's live state. Reads and writes of a balance go
 * through one mapping to the actor's field, so they cannot disagree, and adjustment queries turn a
 * plain execution pointer into a shared one where they can.
 */
#include "engine/engine_resource_host.h"

#include "battle/action_execution.h"
#include "engine/game_engine.h"
#include "platform/check.h"

namespace wf {
namespace {

double& balance_field(ActorState& actor, Id resource) {
  static const Id HP("hp"), MP("mp"), GOLD("gold");
  if (resource == HP) return actor.hp;
  if (resource == MP) return actor.mp;
  WF_CHECK(resource == GOLD, "Unknown resource: %s", resource.str());
  return actor.gold;
}

}  // namespace

const StatSheet& EngineResourceHost::stats(Id actor) const {
  return engine_.state.actor(actor).stats;
}

double EngineResourceHost::stored_balance(Id actor, Id resource) const {
  return balance_field(engine_.state.actor(actor), resource);
}

// Writes the value as given, with no clamping and no rebuild.
void EngineResourceHost::store_balance(Id actor, Id resource, double value) {
  balance_field(engine_.state.actor(actor), resource) = value;
}

ContentInstance* EngineResourceHost::find_instance(const std::string& uid) {
  return engine_.state.find_instance(uid).get();
}

const ContentInstance* EngineResourceHost::find_instance(const std::string& uid) const {
  return engine_.state.find_instance(uid).get();
}

RuleAdjustments EngineResourceHost::before(Id actor, RuleAdjustment::Phase phase, const Query& query,
                                           double amount, const ActionExecution* execution) {
  if (execution == nullptr) return engine_.before(actor, phase, query, amount, nullptr);
  // Held from its first question on, the execution keeps its address while
  // this host lives: the further questions of one pricing skip the lock.
  if (held_.get() != execution) {
    auto* frame = const_cast<ActionExecution*>(execution);
    // The lock gives null when no shared pointer owns the execution.
    held_ = frame->weak_from_this().lock();
    // Sharing the empty held_ makes a reference that points at the frame but owns nothing. As
    // held_ stays empty, the next question tries the lock again.
    if (!held_) return engine_.before(actor, phase, query, amount, GameEngine::ExecutionRef(held_, frame));
  }
  return engine_.before(actor, phase, query, amount, held_);
}

void EngineResourceHost::rebuild() {
  engine_.rebuild();
}

}  // namespace wf
