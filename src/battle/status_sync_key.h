// What the last status sync that dropped nothing looked at: every actor's
// statuses by serial, and by revision those whose progress a sync reads (a
// depleting status's count, a suspending status's suspensions); and, while
// some status is bound to its source, what settles the activity of sources:
// each actor's holdings number and passive actions, the loadout, and whether
// a battle is on. While all of it holds, a sync would drop nothing again:
// revisions renew with every write of a status's progress, holdings numbers
// with every change of an actor's owned instances, and serials are never
// reused. Statuses that only came since (appended to their holders' lists,
// suspending nothing) can drop only themselves: a sync judges those alone and
// takes them into the key.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/status_list.h"
#include "platform/id.h"

namespace wf {

class ActorState;
class ContentRegistry;
class EffectInstance;
class GameState;
class StatusDefinition;

class StatusSyncKey {
 public:
  // Whether the run reads as it did when the key was taken.
  bool holds(const GameState& state) const;
  // Of the statuses seen before, those at the head their list vouches for
  // are kept as seen: only those after them are looked up.
  void take(const GameState& state, const ContentRegistry& registry);
  // Whether the run reads as it did but for statuses appended since to their
  // holders' lists, none of which suspends anything; those go into added, in
  // run order. False when some actor gained none and the key holds as well.
  bool gained(const GameState& state, const ContentRegistry& registry,
              std::vector<const EffectInstance*>& added) const;
  // After gained() found statuses that drop nothing: the key as take() would
  // make it now, made of the key and those alone.
  void take_gained(const GameState& state, const ContentRegistry& registry);
  bool operator==(const StatusSyncKey&) const = default;
  // Whether a sync reads the status's progress: a depleting status's count, a
  // suspending status's suspensions. The others' revisions move nothing it reads.
  static bool progress_read(const ContentRegistry& registry, const EffectInstance& status);
  static bool progress_read(const StatusDefinition* definition);

  // What a sync's first look sees of one status: whether it is bound to its
  // source, and whether it is used up (or lacks its budget).
  struct FirstLook {
    bool bound = false, spent = false;
  };
  static FirstLook first_look(const StatusDefinition& definition, const EffectInstance& status);
  static bool source_active(const GameState& state, const ContentRegistry& registry, const std::string& uid);
  // Whether a sync would keep the status, appended to its holder's list, and
  // every other status with it: it is not spent, its source (if bound to it)
  // is active, and it suspends nothing that might end another's binding.
  static bool stays_appended(const GameState& state, const ContentRegistry& registry,
                             const EffectInstance& status);

 private:
  struct Status {
    uint64_t serial = 0;
    bool read = false;  // whether a sync reads its progress
    uint64_t revision = 0;  // of a read one only
    bool bound = false;     // to its source
    bool operator==(const Status&) const = default;
  };
  struct Actor {
    Id id;
    uint64_t holdings = 0;
    std::vector<Id> passive_actions;
    std::vector<Status> statuses;
    // The list as statuses was taken from it: while it holds, they stand unwalked.
    // How the key was taken, not what it holds: two keys alike compare equal.
    StatusList::Mark list;
    bool operator==(const Actor& other) const {
      return id == other.id && holdings == other.holdings && passive_actions == other.passive_actions &&
             statuses == other.statuses;
    }
  };
  // Whether the actor reads as seen for the statuses seen, which its list begins with.
  bool prefix_holds(const GameState& state, const ActorState& actor, const Actor& seen) const;
  static Status status_entry(const ContentRegistry& registry, const EffectInstance& status);
  bool actor_holds(const GameState& state, const ActorState& actor, const Actor& seen) const;

  bool taken_ = false;
  uint64_t registry_ = 0;  // the serial of the definitions it was taken over
  bool any_bound_ = false;
  bool battle_ = false;
  std::vector<Id> loadout_;
  std::vector<Actor> actors_;
};

}  // namespace wf
