// The tables that make an engine's behaviour: the effect dispatch and the
// settle chain. A default-made set holds
// what the engine does itself; standard() adds every subsystem built so far and
// is the one place where a new subsystem registers its handlers and steps.
// Engines share one set; tests make their own to put fakes in.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/effect_dispatch.h"
#include "engine/settle_chain.h"

namespace wf {

class RivalSimulator;

struct EngineRules {
  // The tasks one command cycle may run. The largest turn content can make is
  // a boss's: 128 actions of 128 hits each, a few tasks a hit (the witch's
  // worst turn runs about 70,000); room for 64 a hit is far above that, so a
  // cycle past it is a reaction loop (two sources answering each other's
  // facts) and fails instead of keeping the run busy frame after frame.
  static constexpr int64_t MAX_CYCLE_TASKS = 128 * 128 * 64;
  // Every fact of a loop carries the ancestry of the one before it, so a loop
  // costs the square of its length in memory long before it reaches the task
  // limit (15 GB at 62,000 tasks); its chain is bounded on its own. The
  // longest chain of the tests passes through 3 sources; a chain through a
  // thousand times that is a loop too.
  static constexpr size_t MAX_CHAIN_LENGTH = 3'000;

  EngineRules();

  EffectDispatch dispatch;
  SettleChain settle_chain;
  int64_t max_cycle_tasks = MAX_CYCLE_TASKS;  // lowered by tests that run into it
  size_t max_chain_length = MAX_CHAIN_LENGTH;

  // The simulator of a rival run, made for every new engine and every load:
  // the standard one unless a test puts a scripted rival here.
  std::function<std::shared_ptr<RivalSimulator>()> rival_simulator_factory;
  std::shared_ptr<RivalSimulator> new_rival_simulator() const;

  static const std::shared_ptr<const EngineRules>& standard();
};

}  // namespace wf
