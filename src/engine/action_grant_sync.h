// Keeps each actor's action instances in step with what its active sources
// grant: a granted action gets an instance that lists its granting sources, an
// action whose last source went is removed unless it was acquired outright,
// and the player's loadout keeps the character's fixed and body actions.
// An actor whose sources did not change since its last sync is skipped.
// Each sync also leaves, per actor it synced, the fresh inputs it took and the
// build it made, which the stat step of the same rebuild uses when no later
// pass ran.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "engine/build_inputs.h"
#include "platform/id.h"

namespace wf {

class ContentRegistry;
class GameEngine;
class GameState;

class ActionGrantSync {
 public:
  // True when it created or removed an instance or changed the loadout.
  bool sync(GameEngine& engine);
  // Forgets every actor, so the next sync handles them all.
  void invalidate() {
    captured_.clear();
    forget_pass();
  }

  // What the last sync took of an actor it synced, valid while the run has not
  // changed since: its fresh inputs with empty read containers and its build.
  struct Pass {
    Pass(const GameState& state, Id actor, const ContentRegistry& registry)
        : actor_id(actor), inputs(state, actor, &registry) {}
    Id actor_id;
    BuildInputs inputs;
    std::optional<PreparedBuild> build;
  };
  Pass* pass(Id actor_id);
  // The kept inputs of an actor the last sync skipped: their sources held
  // then, and hold while the run has not changed since. Null for any other.
  const BuildInputs* checked(Id actor_id) const;
  void forget_pass() {
    pass_.clear();
    checked_.clear();
  }

 private:
  bool sync_actor(GameEngine& engine, Id actor_id, BuildInputs& fresh, Pass& pass);

  std::vector<std::pair<Id, BuildInputs>> captured_;  // per actor, with the grant hooks' progress reads
  std::vector<Pass> pass_;
  std::vector<std::pair<Id, size_t>> checked_;  // actor -> its place in captured_
};

}  // namespace wf
