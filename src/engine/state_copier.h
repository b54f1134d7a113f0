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
};

}  // namespace wf
