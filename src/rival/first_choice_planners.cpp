#include "rival/first_choice_planners.h"

#include <string>

#include "content/kit/names.h"
#include "engine/game_engine.h"
#include "model/definitions/content_definition.h"
#include "rival/record_parts.h"
#include "run/merchant_controller.h"
#include "run/reward_controller.h"
#include "session/game_command.h"

namespace wf {
namespace {

using record_parts::flag;
using record_parts::part;

}  // namespace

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

Value FirstChoicePlanners::event_choice(GameEngine& engine, const Value& event, int64_t) {
  if (MerchantController::current(engine)) return GameCommand::make("leave");
  const Value& choices = part(event, "choices");
  if (choices.is_array())
    for (const Value& choice : choices.as_array()) {
      const Value& id = part(choice, "id");
      if (flag(choice, "available") && id.is_string()) return GameCommand::make("choice", {id.as_string()});
    }
  return GameCommand::make("leave");
}

Value FirstChoicePlanners::event_entry(GameEngine&, const Value& entries, const Value&) {
  if (!entries.is_array()) return Dict();
  for (const Value& entry : entries.as_array()) {
    const Value& kind = part(entry, "kind");
    const Value& uid = part(entry, "uid");
    if (kind.is_string() && kind.as_string() == "event" && uid.is_string())
      return GameCommand::make("event", {uid.as_string()});
  }
  return Dict();
}

}  // namespace wf
