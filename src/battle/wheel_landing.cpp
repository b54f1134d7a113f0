#include "battle/wheel_landing.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "battle/action_cooldowns.h"
#include "battle/action_executor.h"
#include "battle/player_chain.h"
#include "battle/status_rules.h"
#include "content/kit/names.h"
#include "engine/game_engine.h"
#include "model/definitions/action_definition.h"
#include "platform/check.h"
#include "platform/record.h"

namespace wf {
namespace {

using Unit = GameClock::Unit;
using Kind = RuleAdjustment::Kind;

using names::ENEMY;
using names::PLAYER;
const Id COMBAT_FINISHED("combat_finished");
using names::EMPTY_WHEEL;
const Id DUPLICATE("duplicate");
// Keys of every landing's query and facts, interned once.
const Id AUXILIARY("auxiliary");
using names::ACTOR_ID, names::REASON, names::LANDING, names::UNPAID_RESOURCES, names::PLAYER_ALIVE,
    names::EXECUTION_ID, names::ACTION_ID, names::OVERFLOW_MP, names::SPIN, names::INDEX, names::ID,
    names::INVERT_RECIPIENTS, names::COOLDOWN, names::REJECTED, names::INVERTED;

bool alive(const GameEngine& engine, Id actor_id) {
  const ActorState* actor = engine.state.find_actor(actor_id);
  return actor && actor->alive;
}

// A missing actor counts as dead: nothing is left to fight.
bool combat_finished(const GameEngine& engine) {
  const BattleState& battle = engine.state.battle;
  return !alive(engine, PLAYER) || !alive(engine, ENEMY) || !battle.subdued_actor.empty() ||
         !battle.departing_actor.empty();
}

bool duel(const GameEngine& engine) {
  return engine.state.battle.rival_history.has_value();
}

// Why a landing cannot run before it is tried, or empty when it may.
Id reason_before_execution(const GameEngine& engine, const Dict& draw, Id id,
                           const CountMap& cooldowns_before) {
  if (combat_finished(engine)) return COMBAT_FINISHED;
  if (id.empty()) return EMPTY_WHEEL;
  if (flag_set(draw, REJECTED)) return DUPLICATE;
  const auto* action = engine.registry.find_as<ActionDefinition>(id);
  WF_CHECK(action != nullptr, "Unknown action on the wheel: %s", id.str());
  if (action->category == ActionDefinition::Category::AUXILIARY) return AUXILIARY;
  if (cooldowns_before.get(id) > 0) return COOLDOWN;
  return Id();
}

bool ran(const ActionExecutor::ExecutionRef& execution) {
  return execution->executed;
}

void execute_landing(GameEngine& engine, const Dict& draw, const CountMap& cooldowns_before,
                     const EffectRef& cause) {
  const Id id = draw.at(ID).as_id();
  Id reason = reason_before_execution(engine, draw, id, cooldowns_before);
  std::vector<Id> unpaid;
  if (reason.empty()) {
    cause->source_uid = engine.owned_action(PLAYER, id)->uid;
    auto execution = ActionExecutor::start(engine, id, PLAYER, ENEMY, cause);
    // A wind-up that absorbs the landing counts as run.
    if (ran(execution)) return ActionExecutor::rest_after_starts(engine);
    reason = execution->failure_reason;
    unpaid = execution->unpaid_resources;
  }
  if (reason != DUPLICATE && reason != COMBAT_FINISHED && reason != EMPTY_WHEEL) {
    Query query;
    query.set(ACTOR_ID, PLAYER).set(REASON, reason).set(LANDING, id);
    const RuleAdjustments proposals = engine.before(PLAYER, RuleAdjustment::Phase::SPIN_RESULT, query, 0.0);
    const bool cancelled = std::any_of(proposals.begin(), proposals.end(),
                                       [](const RuleAdjustment& p) { return p.kind == Kind::CANCEL_ACTION; });
    if (!cancelled)
      for (const RuleAdjustment& proposal : proposals) {
        if (proposal.kind != Kind::SUBSTITUTE_ACTION) continue;
        if (ran(ActionExecutor::start(engine, proposal.details().action_id, PLAYER, ENEMY, cause))) return;
      }
  }
  engine.state.battle.spin_idle = true;
  Dict data{{ACTOR_ID, PLAYER},
            {REASON, reason},
            {LANDING, id},
            {UNPAID_RESOURCES, Array(unpaid.begin(), unpaid.end())}};
  engine.publish(std::make_shared<GameFact>(GameFact::IDLED, std::move(data)), cause);
}

void after_spin(GameEngine& engine, const CountMap& cooldowns_before, const CountMap& revisions_before,
                const EffectRef& cause, const WheelLanding::Completed& completed) {
  BattleState& battle = engine.state.battle;
  battle.last_spin_idle = battle.spin_idle;
  ActionCooldowns::tick_cooldowns(engine, PLAYER, cooldowns_before, revisions_before, cause);
  engine.push_task([cause, completed] { completed(cause); });
  engine.push_task([&engine, cause] { StatusRules::tick(engine, Unit::SPIN, cause); });
  PlayerChain::regenerate_after_spin(engine, PLAYER);
  // Appended, not listed: the keys are distinct, and a list copies every value once more.
  if (duel(engine)) {
    Dict ended;
    ended.reserve(4);
    ended.append(ACTOR_ID, PLAYER);
    ended.append(PLAYER_ALIVE, alive(engine, ENEMY));
    ended.append(EXECUTION_ID, int64_t{0});
    ended.append(ACTION_ID, battle.last_landing);
    engine.publish(std::make_shared<GameFact>(GameFact::ENEMY_ACTION_ENDED, std::move(ended)), cause);
  }
  Dict spin_ended;
  spin_ended.reserve(3);
  spin_ended.append(ACTOR_ID, PLAYER);
  spin_ended.append(OVERFLOW_MP, battle.overflow_mp);
  spin_ended.append(SPIN, engine.state.clock.current(Unit::SPIN));
  engine.publish(std::make_shared<GameFact>(GameFact::SPIN_ENDED, std::move(spin_ended)), cause);
  // Of the run it wrote only the cooldowns and the idle flag, which no
  // rebuild reads (the recoveries are tasks of their own): a rest noted
  // before it holds for the reactions to the spin's end.
  engine.keep_rest();
}

}  // namespace

void WheelLanding::resolve(GameEngine& engine, const Dict& draw, Completed completed) {
  BattleState& battle = engine.state.battle;
  WF_CHECK(battle.phase == BattleState::Phase::RESOLVING, "A landing outside a resolving battle");
  const Id id = draw.at(ID).as_id();
  battle.player_spinning = true;
  battle.previous_spin_idle = battle.last_spin_idle;
  battle.spin_idle = false;
  battle.overflow_mp = 0;
  battle.chain_spins += 1;
  const int64_t spin = engine.state.clock.begin(Unit::SPIN);
  // Copies: the landing may start cooldowns, which must not tick at its end.
  CountMap cooldowns_before = ActionCooldowns::cooldowns_for(engine, PLAYER);
  CountMap revisions_before = ActionCooldowns::revisions_for(engine, PLAYER);
  battle.last_landing = id;
  auto cause = std::make_shared<RuleEffect>();
  cause->actor_id = PLAYER;
  cause->parameters.set(INVERT_RECIPIENTS, flag_set(draw, INVERTED));
  cause->invocation = ActionInvocation::wheel();
  // The first task copies the tables the second then takes over.
  engine.push_task([&engine, cooldowns_before, revisions_before = std::move(revisions_before), cause,
                    completed = std::move(completed)] {
    after_spin(engine, cooldowns_before, revisions_before, cause, completed);
  });
  // A plain copy of the reference would be a const member, copied again when
  // the task is moved into the queue.
  engine.push_task([&engine, draw = Dict(draw), cooldowns_before = std::move(cooldowns_before), cause] {
    execute_landing(engine, draw, cooldowns_before, cause);
  });
  if (duel(engine)) {
    battle.first_player_direct = true;
    engine.publish(std::make_shared<GameFact>(GameFact::ENEMY_ACTION_STARTED,
                                              Dict{{ACTOR_ID, PLAYER}, {ACTION_ID, id}, {INDEX, spin}}),
                   cause);
  }
  // Copied with room for the actor, which set() then adds without growing it.
  Dict selected;
  selected.reserve(draw.size() + 1);
  for (const auto& [key, value] : draw) selected.append(key, value);  // a dictionary's keys are distinct
  selected.set(ACTOR_ID, PLAYER);
  engine.publish(std::make_shared<GameFact>(GameFact::WHEEL_SELECTED, std::move(selected)), cause);
}

}  // namespace wf
