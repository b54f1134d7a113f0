#include "battle/action_projection.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "battle/action_execution.h"
#include "battle/action_executor.h"
#include "battle/status_rules.h"
#include "engine/actor_state.h"
#include "engine/game_engine.h"
#include "engine/state_copier.h"
#include "model/definitions/action_definition.h"
#include "model/records/resource_request.h"
#include "platform/check.h"
#include "stats/resource_rules.h"

namespace wf {

namespace {

using StepKind = ActionStep::Kind;
using ExecutionRef = std::shared_ptr<ActionExecution>;

bool projects(const ActionSteps& steps) {
  return std::any_of(steps.begin(), steps.end(), [](const ActionStepPtr& step) {
    return step->kind == StepKind::RESOURCE || step->kind == StepKind::STATUS ||
           (step->kind == StepKind::ATTACK && !step->result_key.empty());
  });
}

// The context a keyed attack's description lines render against: the copy as
// it stands before the attack, with the resource results projected so far.
void store_attack_frame(GameEngine& copy, const ExecutionRef& execution, const ActionDefinition& definition,
                        const ActionContext& preview, const ActionStep& step) {
  auto frame = ActionExecutor::capture(copy, *execution, definition);
  frame->initial_hp = preview.initial_hp;
  frame->initial_mp = preview.initial_mp;
  frame->paid = execution->paid;
  frame->results = std::make_shared<ActionResults>();
  frame->results->preview = true;
  frame->results->projected_resources = preview.results->projected_resources;
  preview.results->frames[step.result_key] = std::move(frame);
}

// What a projection's effects changed on the copy.
enum class Played : uint8_t { NOTHING, BALANCES, MORE };

// A change of a stored balance that answers no loss of hit points: it writes
// the target's balance (and a battle's overflow mana) and nothing else.
bool balance_only(const ResourceRequest& request) {
  using Operation = ResourceRequest::Operation;
  return request.operation == Operation::RECOVER ||
         (request.operation == Operation::LOSE && request.resource != Id("hp"));
}

// Takes the balances of the run back into the copy, whose actors are the run's in its order.
bool restore_balances(const GameEngine& engine, GameEngine& copy) {
  const auto& actors = engine.state.actors;
  auto& copied = copy.state.actors;
  if (actors.size() != copied.size()) return false;
  for (size_t i = 0; i < actors.size(); ++i) {
    if (actors[i]->id != copied[i]->id) return false;
    copied[i]->hp = actors[i]->hp;
    copied[i]->mp = actors[i]->mp;
    copied[i]->gold = actors[i]->gold;
  }
  copy.state.battle.overflow_mp = engine.state.battle.overflow_mp;
  copy.state.battle.rival_overflow_mp = engine.state.battle.rival_overflow_mp;
  return true;
}

Played project_effects(GameEngine& copy, const ExecutionRef& execution, ActionContext& context,
                     const ActionStep& step) {
  const std::string source = "projection:" + execution->action_id.str();
  Played played = Played::NOTHING;
  for (const EffectRef& effect :
       step.build_effects(context, ActionExecutor::snapshot_without(copy, *execution))) {
    effect->execution = execution;
    if (effect->kind == RuleEffect::Kind::APPLY_STATUS) {
      GameEngine::assign_origin({effect}, source, execution->actor_id, {});
      StatusRules::apply(copy, effect);  // at once, so that later steps see its modifiers
      played = Played::MORE;
      continue;
    }
    WF_CHECK(effect->kind == RuleEffect::Kind::RESOURCE && effect->resource_request,
             "A resource or status step of %s made another effect", execution->action_id.str());
    ResourceRequest request = *effect->resource_request;
    request.default_caster(execution->actor_id);
    played = std::max(played, balance_only(request) ? Played::BALANCES : Played::MORE);
    const ResourceResult result = ResourceRules::project(copy, request, execution);
    if (!request.effect_key.empty()) context.results->record_projected(request.effect_key, result);
  }
  return played;
}

}  // namespace

void ActionProjection::resources(GameEngine& engine, Id action, const ExecutionRef& execution,
                                 Workspace* workspace) {
  const auto* definition = engine.registry.find_as<ActionDefinition>(action);
  WF_CHECK(definition != nullptr, "Unknown action: %s", action.str());
  const std::shared_ptr<ActionContext> preview = execution->input;
  if (!projects(definition->steps(*preview))) return;

  // The copy starts where the run is, the priced costs already taken. What a
  // reused engine holds besides the state (queued tasks it never runs, the
  // fingerprints of builds on objects now gone) is replaced or never read.
  Workspace own;
  Workspace& held = workspace ? *workspace : own;
  if (!held.engine || held.engine->is_failed()) {
    held.engine = std::make_unique<GameEngine>(engine.registry, 1, engine.shared_rules());
    held.engine->projection_copy = true;
    held.balances_only = Id();
  }
  GameEngine& copy = *held.engine;
  if (held.balances_only != execution->actor_id) copy.state = StateCopier::copy(engine.state);
  held.balances_only = Id();  // until the steps below are known to leave the copy as it is
  copy.rng = engine.rng;
  copy.combat_rules = engine.combat_rules;
  // One rebuild serves: it clamps the previewed balances as a second would.
  ActorState& actor = copy.state.actor(execution->actor_id);
  actor.hp = preview->current_hp;
  actor.mp = preview->current_mp;
  copy.rebuild();

  // The copy differs from the run only by the priced costs, so the preview's
  // context, read again from the copy, is what a capture there would give; it
  // keeps the preview's paid amounts, exact gold and results object, so that
  // the preview sees everything recorded below.
  auto projected = std::make_shared<ActionContext>(*preview);
  execution->input = projected;  // the steps read the copy through the frame
  ActionExecutor::refresh(copy, *execution);
  projected->initial_hp = actor.hp;
  projected->initial_mp = actor.mp;
  // The context is read again only before a step that reads it, and only once
  // an earlier step may have changed the copy.
  bool fresh = true;
  Played played = Played::NOTHING;
  for (const ActionStepPtr& step : definition->steps(*projected)) {
    const bool reads = step->kind == StepKind::RESOURCE || step->kind == StepKind::STATUS ||
                       (step->kind == StepKind::ATTACK && !step->result_key.empty());
    if (reads && !fresh) ActionExecutor::refresh(copy, *execution);
    fresh = fresh && !reads;
    switch (step->kind) {
      case StepKind::ATTACK:
        if (!step->result_key.empty()) store_attack_frame(copy, execution, *definition, *preview, *step);
        break;
      case StepKind::RESOURCE:
      case StepKind::STATUS:
        played = std::max(played, project_effects(copy, execution, *projected, *step));
        break;
      case StepKind::EFFECTS:
      case StepKind::LUCKY:
      case StepKind::CHANCE:
        break;
    }
  }
  execution->input = preview;
  if (played == Played::NOTHING || (played == Played::BALANCES && restore_balances(engine, copy)))
    held.balances_only = execution->actor_id;
}

}  // namespace wf
