#include "rival/first_choice_planners.h"

#include <string>

#include "content/kit/names.h"
#include "engine/game_engine.h"
#include "model/definitions/content_definition.h"
#include "run/reward_controller.h"
#include "session/game_command.h"

namespace wf {

std::string FirstChoicePlanners::first_removable_talent(const GameEngine& engine) {
  for (const InstanceRef& held : engine.state.instances) {
    const ContentDefinition* definition = engine.registry.find(held->definition_id);
    if (held->owned_by(names::PLAYER) && definition && definition->kind == ContentDefinition::Kind::TALENT &&
        definition->occupies_talent_slot &&
        definition->removal_policy == ContentDefinition::RemovalPolicy::UNRESTRICTED)
      return held->uid;
  }
  return "";
}

Value FirstChoicePlanners::inventory(GameEngine& engine, const Value&) {
  if (RewardController::has_pending(engine)) return GameCommand::make("claim_all");
  return Dict();
}

}  // namespace wf
