// The tables that make an engine's behaviour: the effect dispatch, the settle
// chain and the seams to subsystems not built yet. A default-made set holds
// what the engine does itself; standard() adds every subsystem built so far and
// is the one place where a new subsystem registers its handlers and steps.
// Engines share one set; tests make their own to put fakes in.
#pragma once

#include <memory>

#include "engine/effect_dispatch.h"
#include "engine/engine_seams.h"
#include "engine/settle_chain.h"

namespace wf {

struct EngineRules {
  EngineRules();

  EffectDispatch dispatch;
  SettleChain settle_chain;
  EngineSeams seams;

  static const std::shared_ptr<const EngineRules>& standard();
};

}  // namespace wf
