/*
 * Queues the work of a step in the reverse of the order in which it is to run, since the task
 * pushed last runs first; moving a call therefore changes what happens first in the game.
 */
#include "run/run_step.h"

#include <memory>

#include "battle/status_rules.h"
#include "engine/engine_cycle_host.h"
#include "engine/game_engine.h"
#include "engine/luck_rules.h"
#include "model/records/game_fact.h"

namespace wf {

void RunStep::advance(GameEngine& engine, const EffectRef& cause) {
  GameState& state = engine.state;
  state.clock.begin(GameClock::Unit::ADVANCE);
  // Raised before the fact is built, so the total includes this step: after 4 completed steps it
  // says 5.
  state.completed_steps += 1;
  engine.push_task([&engine, cause] { StatusRules::tick(engine, GameClock::Unit::ADVANCE, cause); });
  LuckRules::advance(engine, cause);

  EffectRef cycles = RuleEffect::advance_journey_cycles(1, false);
  GameEngine::assign_origin({cycles}, cause->source_uid, Id("player"), cause->ancestry);
  engine.push_task([&engine, cycles] { EngineCycleHost::advance(engine, cycles); });

  engine.publish(
      std::make_shared<GameFact>(GameFact::ADVANCED, Dict{{"total", state.completed_steps},
                                                          {"region_id", state.journey.region_id},
                                                          {"location_id", state.journey.location_id}}),
      cause);
}

}  // namespace wf
