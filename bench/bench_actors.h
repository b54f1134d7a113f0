// Actors of the rule benchmarks: a standing actor with given stats, and the
// numbered sources ("tuner.00", ...) it owns.
#pragma once

#include "engine/game_engine.h"
#include "platform/printf_format.h"

namespace wf::bench {

inline void add_actor(GameEngine& engine, Id id, StatMap base, double hp, double mp) {
  ActorState actor(id);
  actor.stats.base = std::move(base);
  actor.hp = hp;
  actor.mp = mp;
  actor.initialized = true;
  engine.state.set_actor(std::move(actor));
}

// The sources "tuner.<first>" to "tuner.<first + count - 1>", owned by `owner`.
inline void own_tuners(GameEngine& engine, Id owner, int first, int count) {
  for (int i = first; i < first + count; ++i)
    engine.state.instances.push_back(
        engine.state.make_numbered(Id(wf::printf_format("tuner.%02d", i)), owner));
}

}  // namespace wf::bench
