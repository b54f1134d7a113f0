// The idle work of a command: when the task stack runs empty, the chain asks
// its sixteen steps in this fixed order and the first that has work does it
// and ends the pump call; only when none has work does the command settle.
// Each step is registered by the subsystem that owns it; a step nobody has
// registered yet answers that nothing is pending.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

namespace wf {

class GameEngine;

class SettleChain {
 public:
  enum class Step : uint8_t {
    DROP_WEIGHTLESS_ACTIONS,  // LoadoutController::drop_weightless_actions
    PUBLISH_BUILD_CHANGES,    // GameEngine::publish_build_changes
    GRANT_RIVAL_TALENT,       // RunController::grant_rival_talent
    FINISH_BATTLE,            // BattleController::finish_if_needed, asked only in battle
    POSSESSION,               // PossessionController::settle
    EVENT,                    // EventController::settle
    COURTYARD,                // CourtyardController::settle
    RECIPES,                  // RecipeCombiner::settle
    MERCHANTS,                // MerchantController::settle
    FIXED_ENCOUNTERS,         // EventController::sync_fixed_encounters
    JOURNEY,                  // JourneyController::settle
    BEGIN_BATTLE,             // BattleController::try_begin
    DRAW,                     // DrawController::settle
    PREPARE_RIVAL,            // RivalSimulator::prepare: never reports work
    ADVANCE_RIVAL,            // RivalSimulator::settle, asked only when the engine is not live
    RIVAL_RULES,              // RivalRules::settle
  };
  static constexpr int STEP_COUNT = 16;
  // True when the step did a pending piece of work.
  using Operation = std::function<bool(GameEngine&)>;

  void set(Step step, Operation operation);
  bool has(Step step) const;
  // Performs at most one pending step; true when one had work.
  bool settle(GameEngine& engine) const;

 private:
  std::array<Operation, STEP_COUNT> steps_;
};

}  // namespace wf
