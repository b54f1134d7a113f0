// The tables that make an engine's behaviour: the effect dispatch, the settle
// chain and the seams to subsystems not built yet. A default-made set holds
// what the engine does itself; standard() adds every subsystem built so far and
// is the one place where a new subsystem registers its handlers and steps.
// Engines share one set; tests make their own to put fakes in.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/effect_dispatch.h"
#include "engine/engine_seams.h"
#include "engine/settle_chain.h"

namespace wf {

struct EngineRules {
  // The tasks one command cycle may run. The largest command of the tests runs
  // 62 (luck checks and level-ups); a thousand times that is far above real
  // content, so a cycle past it is a reaction loop (two sources answering each
  // other's facts) and fails instead of keeping the run busy frame after frame.
  static constexpr int64_t MAX_CYCLE_TASKS = 62'000;

  EngineRules();

  EffectDispatch dispatch;
  SettleChain settle_chain;
  EngineSeams seams;
  int64_t max_cycle_tasks = MAX_CYCLE_TASKS;  // lowered by tests that run into it

  static const std::shared_ptr<const EngineRules>& standard();
};

}  // namespace wf
