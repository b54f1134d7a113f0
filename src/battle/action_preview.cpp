#include "battle/action_preview.h"

#include "battle/action_execution.h"
#include "battle/action_executor.h"
#include "battle/action_projection.h"
#include "battle/status_rules.h"
#include "engine/engine_resource_host.h"
#include "engine/game_engine.h"
#include "model/definitions/action_definition.h"
#include "model/records/cost_plan.h"
#include "platform/check.h"
#include "stats/resource_resolver.h"

namespace wf {

namespace {

using ExecutionRef = std::shared_ptr<ActionExecution>;

const Id PLAYER("player");
const Id ENEMY("enemy");

const ActionDefinition& definition_of(const GameEngine& engine, Id id) {
  const auto* action = engine.registry.find_as<ActionDefinition>(id);
  WF_CHECK(action != nullptr, "Unknown action: %s", id.str());
  return *action;
}

// The other actor; none while it does not exist (no enemy outside battle).
Id opponent_of(const GameEngine& engine, Id actor_id) {
  const Id opponent = actor_id == PLAYER ? ENEMY : PLAYER;
  return engine.state.find_actor(opponent) ? opponent : Id();
}

ExecutionRef make_frame(GameEngine& engine, const ActionDefinition& definition, Id actor_id, Id target_id) {
  auto frame = std::make_shared<ActionExecution>();
  frame->preview = true;
  frame->action_id = definition.id;
  frame->actor_id = actor_id;
  frame->target_id = target_id;
  frame->opponent_id = target_id;
  frame->input = std::make_shared<ActionContext>(ActionExecutor::capture(engine, *frame, definition));
  frame->input->results->preview = true;
  return frame;
}

CostPlan priced(GameEngine& engine, const ActionDefinition& definition, const ActionExecution& frame) {
  EngineResourceHost host(engine);
  return ResourceResolver::price(host, definition.costs(*frame.input), frame);
}

double amount_of(const Dict& amounts, const char* resource) {
  const Value* amount = amounts.find(resource);
  return amount && amount->is_number() ? amount->as_real() : 0.0;
}

}  // namespace

Dict ActionPreview::availability(GameEngine& engine, Id action, Id actor_id) {
  Dict record{{"available", true}, {"reason", Id()}, {"unpaid_resources", Array{}}};
  auto refuse = [&](const char* reason) {
    record.set("available", false);
    record.set("reason", Id(reason));
    return record;
  };
  const ActionDefinition& definition = definition_of(engine, action);
  if (definition.category == ActionDefinition::Category::AUXILIARY) return record;
  const BattleState& battle = engine.state.battle;
  if ((actor_id == PLAYER ? battle.cooldowns : battle.enemy_cooldowns).get(action) > 0)
    return refuse("cooldown");
  GameEngine::SnapshotHold unchanging(engine);  // nothing below changes the run
  ExecutionRef frame = make_frame(engine, definition, actor_id, opponent_of(engine, actor_id));
  if (!ActionExecutor::check_permissions(engine, *frame)) return refuse("prevented");
  StatusRules::reserve(engine, *frame);
  EngineResourceHost host(engine);
  const std::vector<Id> unpaid =
      ResourceResolver::unpaid_resources(host, actor_id, priced(engine, definition, *frame));
  if (unpaid.empty()) return record;
  refuse("insufficient_resources");
  record.set("unpaid_resources", Array(unpaid.begin(), unpaid.end()));
  return record;
}

std::shared_ptr<ActionExecution> ActionPreview::preview(GameEngine& engine, Id action, Id actor_id) {
  const ActionDefinition& definition = definition_of(engine, action);
  GameEngine::SnapshotHold unchanging(engine);  // the projection changes only its copy
  const bool in_battle = engine.state.battle.is_active();
  ExecutionRef frame =
      make_frame(engine, definition, actor_id, in_battle ? opponent_of(engine, actor_id) : Id());
  ActionExecutor::check_permissions(engine, *frame);  // marks the frame; a refusal does not stop a preview
  StatusRules::reserve(engine, *frame);
  const CostPlan plan = priced(engine, definition, *frame);
  frame->paid = plan.amounts;
  ActionContext& context = *frame->input;
  context.paid = plan.amounts;
  context.current_hp -= amount_of(plan.amounts, "hp");
  context.current_mp -= amount_of(plan.amounts, "mp");
  if (in_battle) ActionProjection::resources(engine, action, frame);
  return frame;
}

std::vector<std::string> ActionPreview::effects(GameEngine& engine, Id action, Id actor_id) {
  const ActionDefinition& definition = definition_of(engine, action);
  if (!engine.state.battle.is_active()) return definition.render_description();
  return definition.render_description(preview(engine, action, actor_id)->input.get());
}

}  // namespace wf
