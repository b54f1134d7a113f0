/*
 * Answers questions about an action by building a preview frame for it, checking permissions on
 * that frame and pricing its costs. The batch keeps each such entry under action, actor and
 * target, so in battle availability and preview work from the same one. A preview takes the frame
 * out of the entry, while the verdict and the cost plan stay for later questions. In battle the
 * frame then goes through the projection, which fills its results. The static functions each run a
 * batch of their own for a single question.
 */
#include "battle/action_preview.h"

#include "battle/action_execution.h"
#include "battle/action_executor.h"
#include "battle/action_projection.h"
#include "battle/status_rules.h"
#include "content/kit/names.h"
#include "engine/engine_resource_host.h"
#include "engine/game_engine.h"
#include "model/definitions/action_definition.h"
#include "model/records/cost_plan.h"
#include "platform/check.h"
#include "stats/resource_resolver.h"

namespace wf {

namespace {

using ExecutionRef = std::shared_ptr<ActionExecution>;

using names::ENEMY;
using names::PLAYER;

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

// The ids are set before the capture because capture receives the frame itself. Both the frame and
// its results object carry the preview mark. The one target serves as opponent too.
ExecutionRef make_frame(GameEngine& engine, const ActionDefinition& definition, Id actor_id, Id target_id,
                        const ActionContext* same_run = nullptr) {
  auto frame = std::make_shared<ActionExecution>();
  frame->preview = true;
  frame->action_id = definition.id;
  frame->actor_id = actor_id;
  frame->target_id = target_id;
  frame->opponent_id = target_id;
  frame->input = ActionExecutor::capture(engine, *frame, definition, same_run);
  frame->input->results->preview = true;
  return frame;
}

CostPlan price_costs(GameEngine& engine, const ActionDefinition& definition, const ActionExecution& frame) {
  EngineResourceHost host(engine);
  return ResourceResolver::price(host, definition.costs(*frame.input), frame);
}

// A resource missing from the plan, or one whose amount is not a number, costs 0.
double amount_of(const Dict& amounts, const char* resource) {
  const Value* amount = amounts.find(resource);
  return amount && amount->is_number() ? amount->as_real() : 0.0;
}

}  // namespace

// What availability and preview share of one action: its frame until a
// preview takes it, whether the permission phase let it through, its priced costs.
struct ActionPreview::Batch::Priced {
  Id action;
  Id actor_id;
  Id target_id;
  ExecutionRef frame;
  bool permitted = false;
  // Outlives the frame: once a preview has taken that, later questions still read this plan
  // without pricing again.
  CostPlan plan;
};

ActionPreview::Batch::Batch(GameEngine& engine) : engine_(engine), hold_(engine) {}

// Defined here, where Priced is complete, since destroying the vector of entries needs the whole
// type.
ActionPreview::Batch::~Batch() = default;

const ActionContext* ActionPreview::Batch::shared_parts(Id actor_id) {
  for (const auto& parts : shared_parts_)
    if (parts->actor_id == actor_id) return parts.get();
  return nullptr;
}

// The first capture of an actor is kept and later ones are ignored. Only fields that are the same
// for every action of the actor may be copied here, as the next frame takes them over unchanged.
void ActionPreview::Batch::keep_shared_parts(const ActionContext& captured) {
  if (shared_parts(captured.actor_id)) return;
  ActionContext& parts = *shared_parts_.emplace_back(std::make_unique<ActionContext>());
  parts.actor_id = captured.actor_id;
  parts.loadout = captured.loadout;
  parts.equipped_counts = captured.equipped_counts;
  parts.equipment = captured.equipment;
  parts.loadout_build = captured.loadout_build;
  parts.free_capacity = captured.free_capacity;
}

// The entries are held by pointer, so a returned reference stays valid when priced_ grows.
ActionPreview::Batch::Priced& ActionPreview::Batch::priced(Id action, Id actor_id, Id target_id) {
  for (const auto& held : priced_)
    if (held->action == action && held->actor_id == actor_id && held->target_id == target_id) return *held;
  const ActionDefinition& definition = definition_of(engine_, action);
  auto made = std::make_unique<Priced>();
  made->action = action;
  made->actor_id = actor_id;
  made->target_id = target_id;
  made->frame = make_frame(engine_, definition, actor_id, target_id, shared_parts(actor_id));
  keep_shared_parts(*made->frame->input);
  // The frame is marked; a refusal does not stop a preview.
  made->permitted = ActionExecutor::check_permissions(engine_, *made->frame);
  // Pricing comes last because it reads both the frame and its context, after the permission check
  // and the reservation have worked on them.
  StatusRules::reserve(engine_, *made->frame);
  made->plan = price_costs(engine_, definition, *made->frame);
  priced_.push_back(std::move(made));
  return *priced_.back();
}

Dict ActionPreview::Batch::availability(Id action, Id actor_id) {
  Dict record{{"available", true}, {"reason", Id()}, {"unpaid_resources", Array{}}};
  auto refuse = [&](const char* reason) {
    record.set("available", false);
    record.set("reason", Id(reason));
    return record;
  };
  const ActionDefinition& definition = definition_of(engine_, action);
  if (definition.category == ActionDefinition::Category::AUXILIARY) return record;
  const BattleState& battle = engine_.state.battle;
  // Tested before any frame is made, so an action on cooldown costs no capture. Every actor other
  // than the player reads the enemy's cooldowns.
  if ((actor_id == PLAYER ? battle.cooldowns : battle.enemy_cooldowns).get(action) > 0)
    return refuse("cooldown");
  // Only the verdict and the plan are read from the entry, so this also works after a preview has
  // taken its frame.
  const Priced& entry = priced(action, actor_id, opponent_of(engine_, actor_id));
  if (!entry.permitted) return refuse("prevented");
  EngineResourceHost host(engine_);
  const std::vector<Id> unpaid = ResourceResolver::unpaid_resources(host, actor_id, entry.plan);
  if (unpaid.empty()) return record;
  // The returned copy is dropped on purpose: refuse has already changed record, which still gets
  // the list of unpaid resources.
  refuse("insufficient_resources");
  record.set("unpaid_resources", Array(unpaid.begin(), unpaid.end()));
  return record;
}

std::shared_ptr<ActionExecution> ActionPreview::Batch::preview(Id action, Id actor_id) {
  return preview(action, actor_id, nullptr);
}

std::shared_ptr<ActionExecution> ActionPreview::Batch::preview(
    Id action, Id actor_id, const std::function<bool(const ActionContext&)>& projects) {
  const ActionDefinition& definition = definition_of(engine_, action);
  const bool in_battle = engine_.state.battle.is_active();
  // Outside battle the target is empty; in battle it is the same opponent that availability uses,
  // so the entry is found again.
  Priced& entry = priced(action, actor_id, in_battle ? opponent_of(engine_, actor_id) : Id());
  // Each preview gets a frame of its own: a second one of the action is made afresh.
  ExecutionRef frame = std::move(entry.frame);
  // The move left the entry's frame null, which is how a second preview of the same action ends up
  // here. The permission check is repeated for its work on the new frame, and its answer is not
  // needed.
  if (!frame) {
    frame = make_frame(engine_, definition, actor_id, entry.target_id, shared_parts(actor_id));
    ActionExecutor::check_permissions(engine_, *frame);
    StatusRules::reserve(engine_, *frame);
  }
  frame->paid = entry.plan.amounts;
  ActionContext& context = *frame->input;
  context.paid = entry.plan.amounts;
  // The costs come off before projects is asked and before the projection, which copies these
  // balances into its engine. Nothing is clamped here: 40 hit points with a cost of 15 leave 25,
  // and 10 would leave -5.
  context.current_hp -= amount_of(entry.plan.amounts, "hp");
  context.current_mp -= amount_of(entry.plan.amounts, "mp");
  // An empty projects means the projection is wanted. The workspace is passed along so that the
  // batch's projections share one copied engine.
  if (in_battle && (!projects || projects(context)))
    ActionProjection::resources(engine_, action, frame, &workspace_);
  return frame;
}

std::vector<std::string> ActionPreview::Batch::effects(Id action, Id actor_id) {
  const ActionDefinition& definition = definition_of(engine_, action);
  if (!engine_.state.battle.is_active()) return definition.render_description();
  // The temporary frame lives until the end of the full expression, so its context remains valid
  // while the lines are rendered.
  return definition.render_description(preview(action, actor_id)->input.get());
}

Dict ActionPreview::availability(GameEngine& engine, Id action, Id actor_id) {
  return Batch(engine).availability(action, actor_id);
}

std::shared_ptr<ActionExecution> ActionPreview::preview(GameEngine& engine, Id action, Id actor_id) {
  // The batch ends with this statement, but the frame is shared and lives on with the caller.
  return Batch(engine).preview(action, actor_id);
}

std::vector<std::string> ActionPreview::effects(GameEngine& engine, Id action, Id actor_id) {
  return Batch(engine).effects(action, actor_id);
}

}  // namespace wf
