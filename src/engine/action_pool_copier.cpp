/*
 * Turns one actor's owned actions into another's fighting list, and picks an action to use, by
 * ranking ids on a number computed from a previewed execution. copy_pool fills the receiver's
 * lists at once, then leaves a select task and the acquisitions with the engine;
 * append_best_actions ranks first and extends the list only afterwards. Both rankings go through
 * score_in_tasks, whose tasks share one result vector that a closing task sorts and hands on.
 * best_action scores in place instead and returns its choice directly.
 */
#include "engine/action_pool_copier.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "battle/action_execution.h"
#include "battle/action_preview.h"
#include "content/kit/names.h"
#include "engine/engine_rules.h"
#include "engine/game_engine.h"
#include "model/contexts/action_context.h"
#include "model/definitions/action_definition.h"
#include "platform/check.h"
#include "platform/contains.h"
#include "stats/resource_host.h"
#include "stats/resource_resolver.h"
#include "stats/resource_rules.h"

namespace wf {
namespace {

using Category = ActionDefinition::Category;

using names::HP;

// The engine's balances as the payable check reads them; the check changes
// nothing, so the writing operations are never reached.
class BalanceView : public ResourceHost {
 public:
  explicit BalanceView(GameEngine& engine) : engine_(engine) {}

  const StatSheet& stats(Id actor) const override { return engine_.state.actor(actor).stats; }
  // Any resource other than hit points and mp reads as gold, so a further kind of balance needs
  // its own branch here.
  double stored_balance(Id actor, Id resource) const override {
    const ActorState& state = engine_.state.actor(actor);
    if (resource == HP) return state.hp;
    if (resource == Id("mp")) return state.mp;
    return state.gold;
  }
  void store_balance(Id, Id, double) override { WF_CHECK(false, "A payable check changes no balance"); }
  ContentInstance* find_instance(const std::string& uid) override {
    return engine_.state.find_instance(uid).get();
  }
  const ContentInstance* find_instance(const std::string& uid) const override {
    return engine_.state.find_instance(uid).get();
  }
  RuleAdjustments before(Id, RuleAdjustment::Phase, const Query&, double, const ActionExecution*) override {
    WF_CHECK(false, "A payable check asks no adjustments");
    return {};
  }
  void rebuild() override { WF_CHECK(false, "A payable check changes no balance"); }

 private:
  // Borrowed: the view reads the live balances at each call and must not outlive the engine.
  GameEngine& engine_;
};

const ActionDefinition* action_of(const GameEngine& engine, Id id) {
  return engine.registry.find_as<ActionDefinition>(id);
}

bool is_auxiliary(const GameEngine& engine, Id id) {
  const ActionDefinition* action = action_of(engine, id);
  return action && action->category == Category::AUXILIARY;
}

// The owner's owned action instances' ids, in instance order.
std::vector<Id> owned_actions(const GameEngine& engine, Id owner) {
  // A definition owned through two instances is listed twice; a caller that needs distinct ids
  // filters them.
  std::vector<Id> ids;
  for (const InstanceRef& instance : engine.state.instances)
    if (instance->owned_by(owner) && action_of(engine, instance->definition_id))
      ids.push_back(instance->definition_id);
  return ids;
}

using Scored = std::vector<std::pair<double, Id>>;

// Descending score; a stable sort keeps the earlier of equal scores first.
std::vector<Id> by_score(Scored scored) {
  // Scores 5, 8, 5 for A, B, C give B, A, C.
  std::stable_sort(scored.begin(), scored.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<Id> ordered;
  ordered.reserve(scored.size());
  for (const auto& entry : scored) ordered.push_back(entry.second);
  return ordered;
}

// Scores the ids one task each, in their order, and then hands them on by
// score: each dry run rebuilds a copy of the run, and a pool of the late game
// scored in one task would hold the frame for tens of milliseconds. The tasks
// run before anything queued earlier, and nothing between them changes the run.
void score_in_tasks(GameEngine& engine, Id scorer, const std::vector<Id>& ids,
                    std::function<void(std::vector<Id>)> then) {
  auto scored = std::make_shared<Scored>();
  scored->reserve(ids.size());
  // Pushed first so that it runs last: for ids A and B the pushes are closing task, B, A, and the
  // run order is A, B, closing task. With no ids it runs alone and hands on an empty list.
  engine.push_task([scored, then = std::move(then)] { then(by_score(std::move(*scored))); });
  // Each id is copied into its task, so the caller's list may change once this returns.
  for (auto id = ids.rbegin(); id != ids.rend(); ++id)
    engine.push_task([&engine, scorer, scored, id = *id] {
      scored->emplace_back(ActionPoolCopier::score(engine, scorer, id), id);
    });
}

// The first count of the ids; none for a count below one.
std::vector<Id> first(std::vector<Id> ids, int64_t count) {
  // Three ids with a count of 5 stay three; a count of -1 is raised to 0 and empties the list.
  if (count < static_cast<int64_t>(ids.size())) ids.resize(static_cast<size_t>(std::max<int64_t>(0, count)));
  return ids;
}

void enqueue_acquisitions(GameEngine& engine, const RuleEffect& request, const std::vector<Id>& ids) {
  EffectList acquisitions;
  for (Id id : ids) acquisitions.push_back(RuleEffect::acquire(id));
  GameEngine::assign_origin(acquisitions, request.source_uid, request.target_actor_id, request.ancestry);
  engine.enqueue(acquisitions);
}

double recovery(GameEngine& engine, Id actor_id, const std::shared_ptr<ActionExecution>& execution,
                const ActionStep& step) {
  EffectList effects = step.build_effects(*execution->input);
  // Only the first effect the step builds counts, and below only if it restores something to the
  // scoring actor itself.
  if (effects.empty() || !effects.front()->resource_request) return 0;
  ResourceRequest request = *effects.front()->resource_request;
  if (request.operation != ResourceRequest::Operation::RECOVER || request.target_id != actor_id) return 0;
  request.default_caster(actor_id);
  const double restored = ResourceRules::compute(engine, request, execution, true).actual;
  // Hit points weigh three times as much as any other resource: 20 restored adds 30, against 10
  // for mp.
  return restored * (request.resource == HP ? 1.5 : 0.5);
}

}  // namespace

double ActionPoolCopier::score(GameEngine& engine, Id actor_id, Id id) {
  const ActionDefinition* action = action_of(engine, id);
  if (!action || action->category == Category::AUXILIARY) return -1;
  const std::shared_ptr<ActionExecution> execution = ActionPreview::preview(engine, id, actor_id);
  // The costs come from the preview but are checked against the engine's live balances, so what
  // the actor holds at this moment decides.
  CostPlan priced;
  for (const auto& [resource, amount] : execution->paid) priced.add(Id(resource.text()), amount.as_real());
  if (!ResourceResolver::can_pay(BalanceView(engine), actor_id, priced)) return -1;

  double sum = 0;
  for (const ActionStepPtr& step : action->steps(*execution->input)) {
    if (step->kind == ActionStep::Kind::ATTACK) {
      const AttackRequest attack = step->attack_request(*execution->input);
      // Repeats come on top of the first hit: an amount of 10 with a repeat_count of 2 adds 30.
      sum += attack.amount * static_cast<double>(1 + attack.repeat_count);
    } else if (step->kind == ActionStep::Kind::RESOURCE) {
      sum += recovery(engine, actor_id, execution, *step);
    }
  }
  // Each cooldown turn adds a fifth to the divisor: a sum of 30 with 5 turns scores 15. An
  // affordable action without a counted step scores 0, still above the -1 of an unaffordable one.
  return sum / (1.0 + 0.2 * static_cast<double>(action->cooldown_turns));
}

Id ActionPoolCopier::best_action(GameEngine& engine, Id actor_id, const std::vector<Id>& pool) {
  double best = -1;
  Id chosen;
  const BattleState& battle = engine.state.battle;
  // Every actor but the player reads the same enemy_cooldowns map.
  const CountMap& cooldowns = actor_id == Id("player") ? battle.cooldowns : battle.enemy_cooldowns;
  for (Id id : pool) {
    if (cooldowns.get(id) > 0) continue;
    const double value = score(engine, actor_id, id);
    if (value > best) {
      best = value;
      chosen = id;
    }
  }
  return chosen;
}

void ActionPoolCopier::copy_pool(GameEngine& engine, const EffectRef& request) {
  const Value* append = request->parameters.find("append_active");
  // Only a boolean true switches to appending; a missing or non-boolean parameter means a full
  // copy.
  if (append && append->is_bool() && append->as_bool()) return append_best_actions(engine, request);
  ActorState& target = engine.state.actor(request->target_actor_id);
  const std::vector<Id> copied = owned_actions(engine, request->actor_id);
  std::vector<Id> active;
  // Auxiliary actions join the receiver's existing passive ones, while the others replace its
  // whole action list below.
  for (Id id : copied) (is_auxiliary(engine, id) ? target.passive_actions : active).push_back(id);
  target.actions = std::move(active);
  const Id receiver = target.id;
  const int64_t count = request->count;
  engine.push_task([&engine, receiver, count] { select(engine, receiver, count); });
  // The acquisitions run first and give the receiver its own instances.
  enqueue_acquisitions(engine, *request, copied);
}

void ActionPoolCopier::append_best_actions(GameEngine& engine, const EffectRef& request) {
  const ActorState& target = engine.state.actor(request->target_actor_id);
  std::vector<Id> candidates;
  for (Id id : owned_actions(engine, request->actor_id))
    if (!is_auxiliary(engine, id) && !contains(target.actions, id) && !contains(candidates, id))
      candidates.push_back(id);
  // The scores are those of the pool's owner, not of the receiver. The closing task holds the
  // request itself, as it runs after this call has returned.
  score_in_tasks(engine, request->actor_id, candidates, [&engine, request](std::vector<Id> ordered) {
    ordered = first(std::move(ordered), request->count);
    // Looked up again when the task runs, not kept from the reference above.
    std::vector<Id>& actions = engine.state.actor(request->target_actor_id).actions;
    actions.insert(actions.end(), ordered.begin(), ordered.end());
    enqueue_acquisitions(engine, *request, ordered);
  });
}

void ActionPoolCopier::select(GameEngine& engine, Id actor_id, int64_t number) {
  ActorState& actor = engine.state.actor(actor_id);
  // The refill must precede the scoring, whose payable check reads these balances: with mp at 0,
  // an action that costs mp would score -1 and sink to the end.
  actor.hp = actor.stats.value("hp_max");
  actor.mp = actor.stats.value("mp_max");
  engine.rebuild();
  score_in_tasks(engine, actor_id, engine.state.actor(actor_id).actions,
                 [&engine, actor_id, number](std::vector<Id> kept) {
                   // This cuts by rank alone: scores 12, -1, 4 keep 12 and 4 for a number of 2,
                   // but for 3 the unaffordable action stays too.
                   engine.state.actor(actor_id).actions = first(std::move(kept), number);
                   engine.rebuild();
                 });
}

}  // namespace wf
