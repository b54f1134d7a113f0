// The projection copy of a run: what previews, projections and the automatic
// player try things on. It deep-copies the actors, instances, counters,
// history, luck, loadout, clock, battle, journey and level, and leaves the
// queued battle, courtyard, events, merchants, rewards, reservations, rival
// bookkeeping and the draw (but its chances) at their initial values. The copy
// shares nothing with the source but the stat sheets' calculation rules.
//
// Cost: one clone per actor and status and one copy per instance; no stat is
// computed.
#pragma once

#include "engine/game_state.h"

namespace wf {

class StateCopier {
 public:
  static GameState copy(const GameState& source);
  // The same projection, but over the source's very instances: the actors
  // and values are copies, the instances shared, the list of them and the
  // item order read from the source's own storage until the projection
  // first writes them (it then takes copies), and the holdings named by the
  // source's number, so what the run's holdings give (its carried items)
  // serves it. For a projection that reads the instances and lives within
  // one call while the source stands unchanged: it must not change an
  // instance nor the holdings. An assembly on it writes only the sheets of its own actors
  // (and stamps accumulated terms with the family their definition gives,
  // which is no part of any record).
  static GameState borrow(const GameState& source);
};

}  // namespace wf
