// What the syncs of a rebuild read of a run whose every actor the grant sync
// left alone: each actor's statuses (by serial, and by revision those whose
// progress the status sync reads), holdings number,
// character, body and action lists, the loadout and whether a battle is on.
// The status sync, a grant sync that asks no hook and the rule index read
// nothing else, so while a run reads as a stamp taken after syncs that
// changed nothing, they would change nothing again and need not be asked.
// Serials and revisions are never reused, so equal ones are the same
// statuses, unchanged as far as the syncs read them: a status renewed, ticked
// or applied again keeps its definition, owner and place, and of what moved
// only a read one's progress is asked. Statuses appended since that neither
// sync reads (they stay, suspend nothing and touch no grant) keep the syncs'
// answer, though not the rule index's.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/status_list.h"
#include "platform/id.h"

namespace wf {

class ActorState;
class ContentRegistry;
class EffectInstance;
class GameState;

class SyncStamp {
 public:
  enum class Hold : uint8_t {
    NONE,
    // But for appended statuses the syncs do not read: the syncs may be passed
    // over, not the rule index, which may hear them; take_appended() follows them.
    SYNCS,
    ALL,
  };
  Hold hold(const GameState& state, const ContentRegistry& registry) const;
  // Whether the run reads as it did when the stamp was taken; never for one not taken.
  bool holds(const GameState& state, const ContentRegistry& registry) const {
    return hold(state, registry) == Hold::ALL;
  }
  void take(const GameState& state, const ContentRegistry& registry);
  // After hold() found SYNCS: the stamp of the run as it is, made of the appended statuses alone.
  void take_appended(const GameState& state, const ContentRegistry& registry);
  // After the statuses of the given serials were taken off their lists, none
  // of which either sync reads (they grant nothing, suspend nothing and no
  // status is bound to them): whether the run reads as the stamp but for
  // them, and then the stamp follows the lists as they are. False leaves it as it was.
  bool follow_removed(const GameState& state, const ContentRegistry& registry,
                      const std::vector<uint64_t>& removed);
  void forget() { taken_ = false; }
  bool taken() const { return taken_; }

 private:
  struct Actor {
    Id id, definition, body;
    uint64_t holdings = 0;
    std::vector<Id> actions, passive_actions;
    std::vector<std::pair<uint64_t, uint64_t>> statuses;  // serial, revision (0 for one not read)
    StatusList::Mark list;  // the list as statuses was taken from it
  };
  // Whether the actor's statuses are, in order, the ones seen, at the
  // revisions seen; those before from are known to be.
  static bool statuses_stand(const Actor& seen, const ActorState& actor, size_t from = 0);
  // Whether the run's parts but the actors' statuses read as when the stamp was taken.
  bool run_stands(const GameState& state, const ContentRegistry& registry) const;
  static bool actor_stands(const GameState& state, const Actor& seen, const ActorState& actor);
  // Whether the actor's statuses are the ones seen less some of removed, of which it counts those.
  static bool stand_but_removed(const Actor& seen, const ActorState& actor,
                                const std::vector<uint64_t>& removed, size_t& dropped);
  static std::pair<uint64_t, uint64_t> status_seen(const ContentRegistry& registry,
                                                   const EffectInstance& status);

  bool taken_ = false;
  uint64_t registry_ = 0;  // the serial of the definitions it was taken over
  bool battle_ = false;
  std::vector<Id> loadout_;
  std::vector<Actor> actors_;
};

}  // namespace wf
