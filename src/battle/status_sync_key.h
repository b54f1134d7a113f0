// What the last status sync that dropped nothing looked at: every actor's
// statuses by serial and revision, its holdings number and the actions that
// make its auxiliary actions sources (the loadout, the passive actions), and
// whether a battle was on. While all of it holds, every depleting status
// keeps its count and every bound status's source is as active as it was, so
// a sync would drop nothing again: revisions renew with every write of a
// status's progress, holdings numbers with every change of an actor's owned
// instances, and serials are never reused.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/id.h"

namespace wf {

class ActorState;
class GameState;

class StatusSyncKey {
 public:
  // Whether the run reads as it did when the key was taken.
  bool holds(const GameState& state) const;
  void take(const GameState& state);

 private:
  struct Actor {
    Id id;
    uint64_t holdings = 0;
    std::vector<Id> passive_actions;
    std::vector<std::pair<uint64_t, uint64_t>> statuses;  // serial, revision
  };
  static bool actor_holds(const GameState& state, const ActorState& actor, const Actor& seen);

  bool taken_ = false;
  bool battle_ = false;
  std::vector<Id> loadout_;
  std::vector<Actor> actors_;
};

}  // namespace wf
