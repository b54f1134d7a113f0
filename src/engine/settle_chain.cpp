/*
 * Keeps one operation per step and tries them in enum order, so reordering Step changes which
 * pending work goes first.
 */
#include "engine/settle_chain.h"

#include "engine/game_engine.h"

namespace wf {

void SettleChain::set(Step step, Operation operation) {
  // Setting a step again replaces its operation; an empty one unregisters it.
  steps_[static_cast<size_t>(step)] = std::move(operation);
}

bool SettleChain::has(Step step) const {
  return static_cast<bool>(steps_[static_cast<size_t>(step)]);
}

bool SettleChain::settle(GameEngine& engine) const {
  for (size_t i = 0; i < steps_.size(); ++i) {
    const auto step = static_cast<Step>(i);
    if (!steps_[i]) continue;
    if (step == Step::FINISH_BATTLE && !engine.state.battle.is_active()) continue;
    if (step == Step::ADVANCE_RIVAL && engine.live) continue;
    const bool worked = steps_[i](engine);
    // Its answer is dropped, so ADVANCE_RIVAL still gets its turn.
    if (step == Step::PREPARE_RIVAL) continue;
    if (worked) return true;
    if (!engine.is_busy()) return false;  // the step failed the engine
  }
  return false;
}

}  // namespace wf
