/*
 * Turns stat evaluations into bounded numbers for an action. Capacity, weight and cooldown share
 * one path: make the action query, let a stat sheet evaluate the action's own base value under it,
 * then clamp the result, rounding where a whole number is due. The player's build is asked first
 * for capacity and weight, because its body actions and its unbodied action leave that path.
 * Nothing is stored here, and only a cooldown given a frame goes back to the engine for extra
 * terms.
 */
#include "battle/action_metrics.h"

#include <algorithm>
#include <cmath>

#include "content/kit/names.h"
#include "engine/game_engine.h"
#include "model/definitions/action_definition.h"
#include "model/values/numeric.h"
#include "platform/contains.h"
#include "stats/stat_sheet.h"

namespace wf {

namespace {
using names::PLAYER;
}  // namespace

Query ActionMetrics::query(const ActionDefinition& action) {
  return query(action, PLAYER);
}

Query ActionMetrics::query(const ActionDefinition& action, Id actor_id) {
  // Interned once: this query is made for every action at every rebuild and spin.
  static const Id ACTOR_ID("actor_id"), ACTION_ID("action_id"), ACTION_CATEGORY("action_category"),
      NORMAL_ATTACK("normal_attack"), BASE_COOLDOWN("base_cooldown");
  // Appended, not listed: the keys are distinct, and a list copies every value once more.
  Query query;
  query.reserve(6);  // room for the target an execution adds
  query.append(ACTOR_ID, actor_id);
  query.append(ACTION_ID, action.id);
  query.append(ACTION_CATEGORY, ActionDefinition::category_name(action.category));
  query.append(NORMAL_ATTACK, action.normal_attack);
  query.append(BASE_COOLDOWN, action.cooldown_turns);
  return query;
}

int64_t ActionMetrics::stat_capacity(const StatSheet& stats, const ActionDefinition& action) {
  static const Id ACTION_CAPACITY("action_capacity");
  const double value = stats.evaluate_value(ACTION_CAPACITY, static_cast<double>(action.base_capacity),
                                            [&action] { return query(action); });
  // Rounding up comes before the minimum: 2.1 becomes 3, while 0 or a negative value becomes 1. A
  // 0 from capacity therefore can only mean a body action.
  return std::max<int64_t>(1, Numeric::whole(std::ceil(value)));
}

double ActionMetrics::stat_weight(const StatSheet& stats, const ActionDefinition& action, Id actor_id) {
  static const Id ACTION_WEIGHT("action_weight");
  return clamp_weight(stats.evaluate_value(ACTION_WEIGHT, action.weight,
                                           [&action, actor_id] { return query(action, actor_id); }));
}

int64_t ActionMetrics::capacity(const GameEngine& engine, const ActionDefinition& action) {
  const auto build = engine.build(PLAYER);
  if (build && contains(build->body_actions, action.id)) return 0;
  return stat_capacity(engine.state.player().stats, action);
}

double ActionMetrics::weight(const GameEngine& engine, const ActionDefinition& action) {
  return weight(engine.find_build(PLAYER), engine.state.player().stats, action);
}

double ActionMetrics::weight(const BuildSnapshot* build, const StatSheet& player,
                             const ActionDefinition& action) {
  // A null build or an empty unbodied_action falls through to the stat path. The matching action
  // skips the sheet but not the clamp.
  if (build && !build->unbodied_action.empty() && build->unbodied_action == action.id)
    return clamp_weight(action.weight);
  return stat_weight(player, action);
}

int64_t ActionMetrics::cooldown(GameEngine& engine, Id actor_id, const ActionDefinition& action,
                                const std::shared_ptr<ActionExecution>& execution) {
  static const Id COOLDOWN("action_cooldown"), FLOOR("action_cooldown_floor"),
      REDUCTION("cooldown_reduction");
  const Query action_query = query(action, actor_id);
  std::vector<ValueModifier> extra;
  // Without a frame the COOLDOWN phase is not raised, and the result rests on the sheet alone.
  if (execution)
    extra = RuleAdjustment::terms_for(engine.before(actor_id, RuleAdjustment::Phase::COOLDOWN, action_query,
                                                    static_cast<double>(action.cooldown_turns), execution),
                                      COOLDOWN);
  const StatSheet& stats = engine.state.actor(actor_id).stats;
  const double turns = static_cast<double>(action.cooldown_turns);
  // Without proposed terms the sheet's kept evaluation serves.
  const double base = extra.empty()
                          ? stats.evaluate_value(COOLDOWN, turns, [&action_query] { return action_query; })
                          : stats.evaluate(COOLDOWN, turns, action_query, extra, false).result;
  const double floor_value = std::ceil(Numeric::normalized(stats.value(FLOOR, action_query)));
  // The reduction scales the base before rounding up: a base of 5 with a reduction of 0.25 gives
  // 3.75, hence 4 turns. The floor is rounded on its own and compared afterwards, so a floor of 5
  // would make that 5.
  const double reduced =
      std::ceil(Numeric::product(base, 1.0 - Numeric::normalized(stats.value(REDUCTION, action_query))));
  // Cooldowns are counts of turns; beyond any battle's length they are all alike.
  constexpr int64_t LONGEST = 1'000'000'000'000'000;
  return std::clamp<int64_t>(Numeric::whole(std::max(floor_value, reduced)), 0, LONGEST);
}

int64_t ActionMetrics::action_count(double value) {
  // 2.9 gives 2, 0.4 is lifted to 1 and 500 is cut to 128.
  return std::clamp<int64_t>(Numeric::whole(std::floor(value)), 1, MAX_ACTIONS);
}

double ActionMetrics::clamp_weight(double value) {
  // Zero stands apart from the range: 0.3 is raised to 1, but 0 and -2 both give 0. NaN fails this
  // comparison and goes on to normalized.
  if (value <= 0) return 0.0;
  return std::clamp(Numeric::normalized(value), 1.0, MAX_WEIGHT);
}

}  // namespace wf
