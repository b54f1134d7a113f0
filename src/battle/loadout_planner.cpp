/*
 * Decides whether a list of actions can be the player's wheel, and gives the reasons when it
 * cannot. A proposal first passes the locks and slot checks, which need no new stats. If these
 * find nothing, its stats are assembled on a projected state and feed the capacity plan and the
 * weight test. The wheel in use can be planned straight from the player's own sheet, a shortcut
 * that errors takes when a projection would give the same stats. The engine is read as const
 * throughout, and applying a loadout is left to the caller.
 */
#include "battle/loadout_planner.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "battle/action_metrics.h"
#include "content/kit/names.h"
#include "engine/active_source.h"
#include "engine/game_engine.h"
#include "engine/state_copier.h"
#include "model/contexts/content_context.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/character_definition.h"
#include "model/values/numeric.h"
#include "platform/check.h"
#include "platform/contains.h"
#include "platform/printf_format.h"
#include "platform/value.h"
#include "stats/stat_assembler.h"

namespace wf {
namespace {

using names::PLAYER;

std::string name_of(const ContentRegistry& registry, Id id) {
  // An id without a definition is shown as itself, so a message can still be built for it.
  const ContentDefinition* definition = registry.find(id);
  return definition ? definition->display_name : id.str();
}

std::vector<Id> body_actions_of(const GameEngine& engine) {
  const auto build = engine.build(PLAYER);
  return build ? build->body_actions : std::vector<Id>();
}

// What refuses a proposal before its stats: the locks, and each slot's kind,
// repetition and learning.
std::vector<std::string> slot_errors(const GameEngine& engine, const std::vector<Id>& ids) {
  std::vector<std::string> errors = LoadoutPlanner::lock_errors(engine, ids);
  for (size_t i = 0; i < ids.size(); ++i) {
    const Id id = ids[i];
    const bool action = engine.registry.find_as<ActionDefinition>(id) != nullptr;
    if (!action) errors.push_back(wf::printf_format("Only actions may be slotted: %s", id.str()));
    // Only the slots before this one are searched, so the first occurrence passes and each repeat
    // is reported: [A, A, A] gives two messages.
    if (std::find(ids.begin(), ids.begin() + static_cast<ptrdiff_t>(i), id) !=
        ids.begin() + static_cast<ptrdiff_t>(i))
      errors.push_back(wf::printf_format("Duplicate action: %s", id.str()));
    // An id that is no action is also reported as not learned, so it yields two messages.
    if (!action || !engine.state.find_owned(PLAYER, id))
      errors.push_back(wf::printf_format("Action has not been learned: %s", id.str()));
  }
  return errors;
}

// The plan of slots that passed their checks, with the stats it reads.
LoadoutCheck planned(const GameEngine& engine, const std::vector<Id>& ids) {
  const GameState& state = engine.state;
  const std::vector<Id> body = body_actions_of(engine);
  const StatSheet& stats = state.player().stats;
  // The sheet already belongs to this wheel in battle, so nothing is projected. It is cloned
  // because the check may outlive the state of the player's sheet it was planned with.
  if (state.battle.is_active() && ids == state.loadout) {
    LoadoutCheck check = LoadoutPlanner::capacity_plan(stats, ids, engine.registry, body);
    check.stats = std::make_shared<const StatSheet>(stats.clone());
    return check;
  }

  // The proposal's stats as a battle waiting for a spin would make them, on
  // a projection that borrows the run's instances: the assembly writes only
  // the projected player's sheet.
  GameState projected = StateCopier::borrow(state);
  projected.loadout = ids;
  projected.battle.phase = BattleState::Phase::READY;
  StatAssembler::rebuild(projected, engine.registry,
                         GameEngine::build_input(projected, engine.registry, PLAYER));
  // The sheet is moved out of the projection, which must not be read for the player's stats after
  // this.
  auto projected_stats = std::make_shared<const StatSheet>(std::move(projected.player().stats));
  LoadoutCheck check = LoadoutPlanner::capacity_plan(*projected_stats, ids, engine.registry, body);
  check.stats = projected_stats;
  for (Id id : ids) {
    // The pointer is used below without a null test: callers must have passed ids through
    // slot_errors, which refuses anything that is not an action.
    const auto* action = engine.registry.find_as<ActionDefinition>(id);
    if (contains(state.loadout, id) || contains(body, id)) continue;
    // A newly slotted action must have weight on both sheets, the present one and the projected
    // one. One that weighs 0 now is refused even if the new wheel would give it weight, and the
    // reverse holds too.
    if (LoadoutPlanner::is_weightless(*action, ActionMetrics::stat_weight(stats, *action)) ||
        LoadoutPlanner::is_weightless(*action, ActionMetrics::stat_weight(*projected_stats, *action))) {
      check.zero_weight_actions.push_back(id);
      check.errors.push_back(wf::printf_format("「%s」权重为0，无法装备", action->display_name));
      // Clearing this makes acceptable_after refuse the check even when its overflow shrinks.
      check.overflow_only = false;
    }
  }
  return check;
}

// Whether the proposal's stats are the player's sheet as it stands. In battle
// a proposal of the run's wheel plans with the sheet. Out of battle, the
// projection of a battle waiting for a spin differs only where the build reads
// a battle: through the sources that act only in battle (slotted auxiliary
// actions) and, in soul form, the encounter's evasion.
bool projects_current_sheet(const GameEngine& engine, const std::vector<Id>& ids) {
  const GameState& state = engine.state;
  // Answering false costs time, not correctness, since errors then runs the full projection. Order
  // counts: the same actions in other slots are a different proposal.
  if (ids != state.loadout) return false;
  if (state.battle.is_active()) return true;
  const BuildSnapshot* build = engine.find_build(PLAYER);
  if (!build) return false;
  // The bits are compared, so the slightest difference in evasion is enough to require a
  // projection.
  if (!build->unbodied_action.empty() &&
      !same_bits(state.battle.encounter.unbodied_evasion, build->encounter_evasion))
    return false;
  const std::shared_ptr<const OwnedSources> owned = ActiveSource::owned(state, engine.registry, PLAYER);
  const auto& candidates = owned->candidates;
  // One slotted action among the candidate sources is enough to rule out the shortcut.
  return std::none_of(candidates.begin(), candidates.end(), [&](const OwnedSources::Candidate& candidate) {
    return candidate.definition->kind == ContentDefinition::Kind::ACTION &&
           contains(ids, candidate.definition->id);
  });
}

}  // namespace

LoadoutCheck LoadoutPlanner::current(const GameEngine& engine) {
  return capacity_plan(engine.state.player().stats, engine.state.loadout, engine.registry,
                       body_actions_of(engine));
}

const std::vector<Id>& LoadoutPlanner::plan_stats() {
  // The wheel's capacity, and each action's (ActionMetrics::stat_capacity).
  static const std::vector<Id> STATS = {Id("roulette_capacity"), Id("action_capacity")};
  return STATS;
}

LoadoutCheck LoadoutPlanner::capacity_plan(const StatSheet& stats, const std::vector<Id>& ids,
                                           const ContentRegistry& registry,
                                           const std::vector<Id>& body_actions) {
  LoadoutCheck check;
  // A fractional capacity is rounded down, so 9.8 holds 9 points.
  check.capacity = Numeric::whole(std::floor(stats.value(plan_stats().front())));
  for (Id id : ids) {
    const auto* action = registry.find_as<ActionDefinition>(id);
    // Body actions take no capacity, and neither does an id that is not an action; both are still
    // listed among the costs with 0.
    const int64_t cost =
        !action || contains(body_actions, id) ? 0 : ActionMetrics::stat_capacity(stats, *action);
    check.costs.set(id, cost);
    // The sum stops at INT64_MAX instead of overflowing, so huge costs still read as exceeding the
    // capacity.
    check.used = check.used > INT64_MAX - cost ? INT64_MAX : check.used + cost;
  }
  // True here even without an overflow, as it matters only beside errors. The capacity error is
  // the only one this plan can add; planned clears the flag when it adds another kind.
  check.overflow_only = true;
  if (check.used > check.capacity)
    check.errors.push_back(
        wf::printf_format("Loadout exceeds capacity: %d / %d", check.used, check.capacity));
  return check;
}

std::vector<std::string> LoadoutPlanner::lock_errors(const GameEngine& engine, const std::vector<Id>& ids) {
  const GameState& state = engine.state;
  const auto build = engine.build(PLAYER);
  const std::vector<Id> body = build ? build->body_actions : std::vector<Id>();
  // In this form the wheel must equal the body actions exactly, order included. The early return
  // leaves this as the only message, since the other locks would add nothing useful.
  if (build && !build->unbodied_action.empty() && ids != body)
    return {wf::printf_format("灵魂形态只能使用「%s」", name_of(engine.registry, build->unbodied_action))};
  std::vector<std::string> errors;
  for (Id id : body)
    if (!contains(ids, id))
      errors.push_back(wf::printf_format("「%s」是躯体行动，无法卸下", name_of(engine.registry, id)));
  // A fixed action is held only if it is on the wheel now. With [A, B] slotted and A and C fixed,
  // proposing [B] reports A but not C.
  if (ids != state.loadout && !state.character_id.empty()) {
    const auto* character = engine.registry.find_as<CharacterDefinition>(state.character_id);
    const InstanceRef instance = state.find_owned(PLAYER, state.character_id);
    if (character && instance && build) {
      const ContentContext context(*instance, build);
      if (character->locks_fixed_actions(context))
        for (Id id : character->fixed_actions(context))
          if (contains(state.loadout, id) && !contains(ids, id))
            errors.push_back(wf::printf_format("「%s」无法卸下", name_of(engine.registry, id)));
    }
  }
  if (!state.battle.is_active()) return errors;
  // This applies to an unchanged wheel as well: outside READY, a battle refuses any proposal.
  if (state.battle.phase != BattleState::Phase::READY) errors.push_back("只能在转动前调整盘面");
  // Presence is compared, not position: a cooling action may move to another slot, but can neither
  // leave the wheel nor join it. Each one that does adds its own copy of the message.
  for (const auto& [id, turns] : state.battle.cooldowns)
    if (turns > 0 && contains(state.loadout, id) != contains(ids, id))
      errors.push_back("冷却中的行动不能替换");
  return errors;
}

bool LoadoutPlanner::is_weightless(const ActionDefinition& action, double weight) {
  // Auxiliary actions are exempt whatever their weight; for others, a negative weight counts like
  // 0.
  return action.category != ActionDefinition::Category::AUXILIARY && weight <= 0;
}

LoadoutCheck LoadoutPlanner::preview(const GameEngine& engine, const std::vector<Id>& ids) {
  LoadoutCheck check;
  check.errors = slot_errors(engine, ids);
  // Planning must wait for clean slots, because it looks up each id as an action without testing
  // the result.
  if (!check.errors.empty()) return check;
  return planned(engine, ids);
}

std::vector<std::string> LoadoutPlanner::errors(const GameEngine& engine, const std::vector<Id>& ids) {
  std::vector<std::string> errors = slot_errors(engine, ids);
  if (!errors.empty()) return errors;
  if (!projects_current_sheet(engine, ids)) return planned(engine, ids).errors;
  // The run's own wheel: each of its actions is slotted already, so none is
  // new to weigh, and only the capacity can refuse it.
  errors = current(engine).errors;
  // With verify_holdings set, the full projection is run as well and must give the same texts;
  // otherwise the left side is true and that work is skipped.
  WF_CHECK(!GameState::verify_holdings || errors == planned(engine, ids).errors,
           "The errors of the run's wheel differ from its preview's");
  return errors;
}

}  // namespace wf
