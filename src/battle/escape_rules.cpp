/*
 * Runs a flight attempt as two queued tasks. request() refuses or starts the command, attempt()
 * rolls, and resolve_attempt() makes the player depart or ends the chain. chances() feeds both
 * describe() and the roll, so what is displayed and what is rolled come from the same formula.
 * Each task first lets BattleEnd finish the battle and does nothing more if it did.
 */
#include "battle/escape_rules.h"

#include <memory>

#include "battle/battle_controller.h"
#include "battle/battle_end.h"
#include "content/kit/names.h"
#include "engine/game_engine.h"
#include "engine/luck_rules.h"
#include "model/definitions/enemy_definition.h"
#include "run/reward_controller.h"

namespace wf {
namespace {

using names::ENEMY;
using names::PLAYER;
const Id ESCAPE("escape");

bool allowed(const BattleState& battle) {
  return battle.encounter.allow_escape && battle.encounter.allow_forced_player_escape &&
         !battle.is_stage_boss;
}

// The enemy's build decides if it has one, then its definition. With neither the level is 0, and
// the difference is the whole of engine.state.level.
int64_t enemy_level(const GameEngine& engine) {
  if (auto build = engine.build(ENEMY)) return build->level;
  const ActorState* enemy = engine.state.find_actor(ENEMY);
  const auto* definition = enemy ? engine.registry.find_as<EnemyDefinition>(enemy->definition_id) : nullptr;
  return definition ? definition->level : 0;
}

}  // namespace

// Everything of the description but the probability, which needs a preview.
Dict EscapeRules::chances(const GameEngine& engine) {
  const BattleState& battle = engine.state.battle;
  const StatSheet& stats = engine.state.player().stats;
  const int64_t level_difference = engine.state.level - enemy_level(engine);
  // The encounter's bonus is already in percent while the stat is a fraction: a bonus of 5 and a
  // stat of 0.1 give 15.
  const double extra = battle.encounter.escape_bonus_percent + 100.0 * stats.value("escape_chance_bonus");
  // With a base of 30, 2 per level, 5 levels ahead and 15 extra this is 55; 5 levels behind it is
  // 35. Nothing is bounded here: the minimum is applied by the luck check.
  const double base = engine.combat_rules.escape_base_percent +
                      static_cast<double>(level_difference) * engine.combat_rules.escape_percent_per_level +
                      extra;
  Dict out;
  // Six entries are added here, and the seventh place is for the probability that describe()
  // appends.
  out.reserve(7);
  out.append("allowed", allowed(battle));
  out.append("available", can_attempt(engine));
  out.append("level_difference", level_difference);
  out.append("luck", stats.value("luck"));
  out.append("extra_percent", extra);
  out.append("base_percent", base);
  return out;
}

// Only the READY phase passes, so an attempt already resolving blocks a second one.
bool EscapeRules::can_attempt(const GameEngine& engine) {
  const BattleState& battle = engine.state.battle;
  const ActorState* player = engine.state.find_actor(PLAYER);
  return battle.phase == BattleState::Phase::READY && allowed(battle) && player != nullptr && player->alive &&
         !RewardController::has_pending(engine);
}

Dict EscapeRules::describe(GameEngine& engine) {
  if (!engine.state.battle.is_active()) return {};
  Dict out = chances(engine);
  const bool may = allowed(engine.state.battle);
  const double base = out.at("base_percent").as_real();
  // This depends on "allowed", not "available": while a chain resolves, the chance is still
  // previewed.
  out.append("probability",
             may ? LuckRules::preview(base, ESCAPE, engine, PLAYER, ESCAPE, MIN_PERCENT).probability : 0.0);
  return out;
}

Err EscapeRules::request(GameEngine& engine) {
  if (!can_attempt(engine)) return Err::UNAVAILABLE;
  if (Err code = engine.start_command(ESCAPE); code != Err::OK) return code;
  // Set before the task is queued, so that can_attempt() refuses from this moment on.
  engine.state.battle.phase = BattleState::Phase::RESOLVING;
  engine.push_task([&engine] { attempt(engine); });
  return Err::OK;
}

void EscapeRules::attempt(GameEngine& engine) {
  if (BattleEnd::finish_if_needed(engine)) return;
  // Computed anew instead of being carried over from request(), so the roll uses the state as it
  // is when the task runs.
  const Dict description = chances(engine);
  const LuckResult result = LuckRules::evaluate(description.at("base_percent").as_real(), ESCAPE, engine,
                                                PLAYER, ESCAPE, MIN_PERCENT);
  auto cause = std::make_shared<RuleEffect>();
  cause->actor_id = PLAYER;
  const bool success = result.success;
  // The outcome is captured by value: the later task applies this roll and makes none of its own.
  engine.push_task([&engine, success] { resolve_attempt(engine, success); });
  LuckRules::publish_luck_check(engine, PLAYER, ESCAPE, result, cause,
                                Dict{{"purpose", ESCAPE},
                                     {"choice", "逃跑"},
                                     {"check_visible", true},
                                     {"level_difference", description.at("level_difference")},
                                     {"luck", description.at("luck")},
                                     {"extra_percent", description.at("extra_percent")}});
}

void EscapeRules::resolve_attempt(GameEngine& engine, bool success) {
  if (BattleEnd::finish_if_needed(engine)) return;
  if (success) {
    BattleController::depart(engine, PLAYER);
    return;
  }
  auto cause = std::make_shared<RuleEffect>();
  cause->actor_id = PLAYER;
  BattleController::end_player_chain(engine, cause);
}

}  // namespace wf
