// What the last status sync that dropped nothing looked at: every actor's
// statuses by serial, and by revision those whose progress a sync reads (a
// depleting status's count, a suspending status's suspensions); and, while
// some status is bound to its source, what settles the activity of sources:
// each actor's holdings number and passive actions, the loadout, and whether
// a battle is on. While all of it holds, a sync would drop nothing again:
// revisions renew with every write of a status's progress, holdings numbers
// with every change of an actor's owned instances, and serials are never
// reused.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/id.h"

namespace wf {

class ActorState;
class ContentRegistry;
class GameState;

class StatusSyncKey {
 public:
  // Whether the run reads as it did when the key was taken.
  bool holds(const GameState& state) const;
  void take(const GameState& state, const ContentRegistry& registry);

 private:
  struct Status {
    uint64_t serial = 0;
    bool read = false;  // whether a sync reads its progress
    uint64_t revision = 0;
  };
  struct Actor {
    Id id;
    uint64_t holdings = 0;
    std::vector<Id> passive_actions;
    std::vector<Status> statuses;
  };
  bool actor_holds(const GameState& state, const ActorState& actor, const Actor& seen) const;

  bool taken_ = false;
  bool any_bound_ = false;
  bool battle_ = false;
  std::vector<Id> loadout_;
  std::vector<Actor> actors_;
};

}  // namespace wf
