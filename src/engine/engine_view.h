// The one plain dictionary through which the interface sees a run: the
// player's stats and content, every actor, the battle, the journey and the
// controllers' own views, built fresh on every call from copies, so changing
// it never reaches the run. Keys keep the order the interface reads them in.
#pragma once

#include "platform/value.h"

namespace wf {

class GameEngine;

struct EngineView {
  // Callable in every engine state, busy or idle; reads only (caches aside).
  static Value of(GameEngine& engine);
};

}  // namespace wf
