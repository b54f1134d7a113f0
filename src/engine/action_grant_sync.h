// Keeps each actor's action instances in step with what its active sources
// grant: a granted action gets an instance that lists its granting sources, an
// action whose last source went is removed unless it was acquired outright,
// and the player's loadout keeps the character's fixed and body actions.
// An actor whose sources did not change since its last sync is skipped, and
// so is one whose sources have no grant hook while what the sync reads of it
// (its granting sources, holdings, body and loadout) stands as then.
// Each sync also leaves, per actor it synced, the fresh inputs it took and the
// build it made, which the stat step of the same rebuild uses when no later
// pass ran.
#pragma once

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/build_inputs.h"
#include "engine/status_list.h"
#include "platform/id.h"

namespace wf {

class ActorState;
class ContentInstance;
class ContentRegistry;
class GameEngine;
class GameState;
struct OwnedSources;

class ActionGrantSync {
 public:
  // True when it created or removed an instance or changed the loadout.
  bool sync(GameEngine& engine);
  // Forgets every actor, so the next sync handles them all.
  void invalidate() {
    captured_.clear();
    settled_.clear();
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
  // Whether the instance's progress reads as the grant hooks asked of an
  // actor read it, as far as the inputs kept of them say (an actor left
  // alone asks none).
  bool progress_holds(const ContentInstance& instance) const;
  // The actors the last sync left alone, neither checking nor taking their
  // sources: what it reads of them stood as at their last sync.
  const std::vector<Id>& left_alone() const { return left_alone_; }
  // Whether a status appended to an actor the sync would leave alone leaves
  // it so: it has no grant hook, grants nothing and suspends nothing.
  static bool leaves_grants(const ContentRegistry& registry, const ContentInstance& status);

 private:
  bool sync_actor(GameEngine& engine, Id actor_id, BuildInputs& fresh, Pass& pass);

  // What the sync reads of an actor none of whose sources has a grant hook:
  // each source then grants its granted_actions field, and the player's
  // character its body's actions too, whatever the build holds.
  struct Settled {
    // A status of the actor as it was seen, and what it may do to grants.
    struct Status {
      uint64_t serial;
      bool grants;    // by its granted_actions field
      bool suspends;  // other sources
      bool operator==(const Status&) const = default;
    };
    Id actor_id;
    uint64_t holdings = 0;
    std::shared_ptr<const OwnedSources> owned;  // the owned sources and actions
    std::vector<bool> permanent;                // of each owned action
    bool owned_grants = false;                  // an owned source grants
    std::vector<Status> statuses;               // in order
    StatusList::Mark list;                      // the list as statuses was taken from it
    std::vector<Id> loadout;                    // the player's
    Id body_id;
    Id character_id;
  };
  using Status = Settled::Status;
  // What the status may do to grants; false for one with a grant hook, or
  // one that may suspend a source when an owned source grants.
  static bool status_of(const ContentRegistry& registry, const ContentInstance& status, bool owned_grants,
                        Status& out);
  static std::vector<bool> permanence(const OwnedSources& owned);  // of each owned action
  // The serials of the statuses that grant, compared in order.
  static bool same_granting(const std::vector<Status>& a, const std::vector<Status>& b);
  // False when a source has a grant hook or a status may suspend a granting
  // source: the sync must then ask them.
  static bool settle(const GameState& state, const ContentRegistry& registry, Id actor_id, Settled& out);
  // Whether the actor's statuses grant as the held ones did; with the held
  // list taken over, looking up only the statuses it did not hold.
  bool statuses_hold(const ContentRegistry& registry, const ActorState& actor, Settled& held);
  bool settled(const GameState& state, const ContentRegistry& registry, Id actor_id);
  // The actor is synced in full next time.
  void forget_settled(Id actor_id);
  void keep_settled(const GameState& state, const ContentRegistry& registry, Id actor_id);

  std::vector<std::pair<Id, BuildInputs>> captured_;  // per actor, with the grant hooks' progress reads
  std::vector<Settled> settled_;  // per actor whose last sync changed nothing and asked no hook
  std::vector<Settled::Status> scratch_;
  std::vector<Id> left_alone_;
  std::vector<Pass> pass_;
  std::vector<std::pair<Id, size_t>> checked_;  // actor -> its place in captured_
};

}  // namespace wf
