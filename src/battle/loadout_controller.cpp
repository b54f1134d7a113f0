/*
 * Turns requests to change equipment or the wheel into engine work, answering an error code or
 * texts when one is refused. Equipment goes to the engine as an effect, while a proposed wheel is
 * first checked by LoadoutPlanner. The player's command, the starting loadout and the removal
 * during battle all end in assign_loadout, so a changed wheel is followed by a rebuild. The
 * removal runs as a step of the settle chain, where register_loadout_rules places it.
 */
#include "battle/loadout_controller.h"

#include <memory>

#include "battle/action_metrics.h"
#include "battle/loadout_planner.h"
#include "content/kit/names.h"
#include "engine/engine_rules.h"
#include "engine/game_engine.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/equipment_definition.h"
#include "model/records/game_fact.h"
#include "platform/contains.h"
#include "run/inventory_rules.h"

namespace wf {
namespace {

using names::PLAYER;

}  // namespace

Err LoadoutController::set_equipped(GameEngine& engine, const std::string& uid, bool equipped) {
  if (engine.is_busy()) return Err::BUSY;
  if (engine.state.battle.is_active()) return Err::UNAVAILABLE;
  const InstanceRef item = engine.state.find_instance(uid);
  if (!item || !item->owned_by(PLAYER) ||
      !engine.registry.find_as<EquipmentDefinition>(item->definition_id))
    return Err::INVALID_PARAMETER;
  // Room is asked for only when putting an item on; taking one off skips this test.
  if (equipped && !InventoryRules::can_equip(engine, *item)) return Err::NO_ROOM;
  return engine.begin({RuleEffect::equip(uid, equipped)}, Id("set_equipped"));
}

std::vector<std::string> LoadoutController::set_loadout(GameEngine& engine, const std::vector<Id>& ids) {
  if (engine.is_busy()) return {"Resolution in progress"};
  LoadoutCheck check = LoadoutPlanner::preview(engine, ids);
  // A check with errors can still pass here, when it merely shrinks an overflow; apply_loadout has
  // no such allowance.
  if (!check.acceptable_after(LoadoutPlanner::current(engine))) return check.errors;
  // The command must start before the wheel is written, so that a refusal leaves the loadout as it
  // was.
  if (Err code = engine.start_command(Id("set_loadout")); code != Err::OK)
    return {std::string(err_text(code))};
  assign_loadout(engine, ids);
  return {};
}

std::vector<std::string> LoadoutController::apply_loadout(GameEngine& engine, const std::vector<Id>& ids) {
  LoadoutCheck check = LoadoutPlanner::preview(engine, ids);
  if (!check.errors.empty()) return check.errors;
  assign_loadout(engine, ids);
  return {};
}

bool LoadoutController::drop_weightless_actions(GameEngine& engine) {
  GameState& state = engine.state;
  if (!state.battle.is_active()) return false;
  // Every settle asks this, and mostly nothing is weightless: the kept list is
  // made only once something drops.
  static const std::vector<Id> NO_ACTIONS;
  static const Id ACTOR_ID("actor_id"), ACTION_ID("action_id");
  const BuildSnapshot* build = engine.find_build(PLAYER);
  const std::vector<Id>& body = build ? build->body_actions : NO_ACTIONS;
  const StatSheet& stats = state.player().stats;
  // The build is looked up once for the loop; an auxiliary action is never
  // weightless, so its weight is not evaluated.
  const auto weightless = [&](const ActionDefinition& action) {
    return action.category != ActionDefinition::Category::AUXILIARY &&
           LoadoutPlanner::is_weightless(action, ActionMetrics::weight(build, stats, action));
  };
  std::vector<Id> kept;
  std::vector<FactRef> facts;
  // All weights are judged on the sheet as it stood before any removal. An action that loses its
  // weight through the rebuild below is not caught in this pass.
  for (size_t i = 0; i < state.loadout.size(); ++i) {
    const Id id = state.loadout[i];
    const auto* action = engine.registry.find_as<ActionDefinition>(id);
    if (action && !contains(body, id) && weightless(*action)) {
      // The first drop copies the actions before it, and later ones are appended as they pass.
      // From [A, B, C, D] with B weightless, kept starts as [A] and ends as [A, C, D].
      if (facts.empty())
        kept.assign(state.loadout.begin(), state.loadout.begin() + static_cast<ptrdiff_t>(i));
      facts.push_back(
          std::make_shared<GameFact>(GameFact::ACTION_UNLOADED, Dict{{ACTOR_ID, PLAYER}, {ACTION_ID, id}}));
      continue;
    }
    if (!facts.empty()) kept.push_back(id);
  }
  if (facts.empty()) return false;
  // Assign before publishing, so that whatever reacts to the facts finds the shortened wheel and
  // the rebuilt stats.
  assign_loadout(engine, kept);
  engine.publish_all(facts, std::make_shared<RuleEffect>());
  return true;
}

void LoadoutController::assign_loadout(GameEngine& engine, const std::vector<Id>& ids) {
  // The comparison includes order: the same actions in other slots count as a change and cause a
  // rebuild.
  if (engine.state.loadout == ids) return;
  engine.state.loadout = ids;
  engine.rebuild();
}

int64_t LoadoutController::talent_count(const GameEngine& engine) {
  int64_t count = 0;
  auto occupies = [&](Id id) {
    const ContentDefinition* definition = engine.registry.find(id);
    return definition && definition->kind == ContentDefinition::Kind::TALENT && definition->occupies_talent_slot;
  };
  std::vector<GameState::OwnedGroup> groups;
  // When the state can answer in groups, a group of 3 copies adds 3 at once. Otherwise the
  // instances are walked one by one, adding 1 for each match.
  if (engine.state.owned_groups(PLAYER, groups)) {
    for (const GameState::OwnedGroup& group : groups)
      if (occupies(group.definition)) count += group.count;
    return count;
  }
  for (const InstanceRef& instance : engine.state.instances) {
    if (instance->owned_by(PLAYER) &&
        occupies(instance->definition_id))
      ++count;
  }
  return count;
}

void register_loadout_rules(EngineRules& rules) {
  rules.settle_chain.set(SettleChain::Step::DROP_WEIGHTLESS_ACTIONS,
                         LoadoutController::drop_weightless_actions);
}

}  // namespace wf
