/*
 * Assembles the handler and step tables that engines run on. The constructor puts in the engine's
 * own entries, and standard() lets the subsystems add theirs to one such set, which is built once
 * and then shared.
 */
#include "engine/engine_rules.h"

#include "battle/action_cooldowns.h"
#include "battle/action_executor.h"
#include "battle/attack_resolver.h"
#include "battle/battle_end.h"
#include "battle/battle_start.h"
#include "battle/item_loans.h"
#include "battle/loadout_controller.h"
#include "battle/possession_controller.h"
#include "battle/status_rules.h"
#include "battle/wheel_system.h"
#include "engine/content_operations.h"
#include "engine/engine_cycle_host.h"
#include "engine/game_engine.h"
#include "engine/inline_effects.h"
#include "engine/luck_and_levels.h"
#include "rival/rival_rules.h"
#include "rival/rival_simulator.h"
#include "run/courtyard_controller.h"
#include "run/draw_controller.h"
#include "run/event_controller.h"
#include "run/inventory_controller.h"
#include "run/journey_controller.h"
#include "run/merchant_controller.h"
#include "run/recipe_combiner.h"
#include "run/retrace_controller.h"
#include "run/run_controller.h"
#include "stats/attribute_transfer.h"
#include "stats/resource_rules.h"

namespace wf {

// A set made directly, as in a test, has just these entries until more are added.
EngineRules::EngineRules() {
  inline_effects::install(dispatch);
  settle_chain.set(SettleChain::Step::PUBLISH_BUILD_CHANGES,
                   [](GameEngine& engine) { return engine.publish_build_changes(); });
}

// The factory is looked up on each call; while it is empty, a plain RivalSimulator is made.
std::shared_ptr<RivalSimulator> EngineRules::new_rival_simulator() const {
  return rival_simulator_factory ? rival_simulator_factory() : std::make_shared<RivalSimulator>();
}

const std::shared_ptr<const EngineRules>& EngineRules::standard() {
  // A function-local static is initialized on the first call, and only once even if threads race
  // for it. Later calls return the same set without registering anything again.
  static const std::shared_ptr<const EngineRules> rules = [] {
    auto made = std::make_shared<EngineRules>();
    // Each subsystem registers its handlers, steps and seams here as it lands.
    made->dispatch.set(RuleEffect::Kind::JOURNEY_CYCLES, EngineCycleHost::advance);
    made->settle_chain.set(SettleChain::Step::GRANT_RIVAL_TALENT, RunController::grant_rival_talent);
    // The dispatch overwrites without complaint, so if two registrations set the same effect kind,
    // the later one stands. Check for that before reordering these calls or adding one.
    register_content_operations(*made);
    register_luck_and_levels(*made);
    register_status_rules(*made);
    register_loadout_rules(*made);
    register_inventory_rules(*made);
    register_merchant_rules(*made);
    register_retrace_rules(*made);
    register_resource_rules(*made);
    register_attack_rules(*made);
    register_execution_rules(*made);
    register_cooldown_rules(*made);
    register_wheel_rules(*made);
    register_draw_rules(*made);
    register_event_rules(*made);
    register_recipe_rules(*made);
    register_courtyard_rules(*made);
    register_battle_start_rules(*made);
    register_battle_end_rules(*made);
    register_item_loan_rules(*made);
    register_attribute_transfer_rules(*made);
    register_possession_rules(*made);
    register_journey_rules(*made);
    register_rival_simulator_rules(*made);
    register_rival_rules(*made);
    // From here on the set is handed out only as const, so an engine sharing it cannot change the
    // tables for the others.
    return std::shared_ptr<const EngineRules>(std::move(made));
  }();
  return rules;
}

}  // namespace wf
