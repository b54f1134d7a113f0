/*
 * Keeps the cooldowns of both sides in the live battle state, each side with a table of remaining
 * ticks and one of revisions. Starting a cooldown writes both tables, while adjusting an existing
 * one writes only the ticks. A tick compares revisions taken earlier with the live ones to leave
 * out whatever was started in between, then lowers the rest through the same adjustment that
 * effects use, so the end of a cooldown is announced in one place.
 */
#include "battle/action_cooldowns.h"

#include <algorithm>

#include "battle/action_metrics.h"
#include "content/kit/names.h"
#include "engine/engine_rules.h"
#include "engine/game_engine.h"
#include "model/definitions/action_definition.h"
#include "platform/check.h"

namespace wf {

namespace {
using names::PLAYER;
}  // namespace

CountMap& ActionCooldowns::cooldowns_for(GameEngine& engine, Id actor_id) {
  BattleState& battle = engine.state.battle;
  return actor_id == PLAYER ? battle.cooldowns : battle.enemy_cooldowns;
}

CountMap& ActionCooldowns::revisions_for(GameEngine& engine, Id actor_id) {
  BattleState& battle = engine.state.battle;
  return actor_id == PLAYER ? battle.cooldown_revisions : battle.enemy_cooldown_revisions;
}

void ActionCooldowns::start_cooldown(GameEngine& engine, Id id, int64_t spins, Id actor_id) {
  cooldowns_for(engine, actor_id).set(id, spins);
  // The revision rises even when the new length equals the old one, since the ticks alone could
  // not show a restart.
  CountMap& revisions = revisions_for(engine, actor_id);
  revisions.set(id, revisions.get(id) + 1);
}

void ActionCooldowns::change_cooldown(GameEngine& engine, Id id, int64_t delta, const EffectRef& cause,
                                      Id actor_id, Id reason) {
  CountMap& table = cooldowns_for(engine, actor_id);
  int64_t* entry = table.find(id);
  // With no entry yet, the change counts as a start: it raises the revision and publishes nothing.
  // A delta of -2 stores 0.
  if (!entry) return start_cooldown(engine, id, std::max<int64_t>(0, delta), actor_id);
  const int64_t previous = *entry;
  const int64_t current = std::max<int64_t>(0, previous + delta);
  *entry = current;
  // Only the step from positive to 0 is announced: 2 changed by -5 is held at 0 and publishes,
  // while 0 changed by -1 stays 0 silently. The entry remains in the table at 0.
  if (previous > 0 && current == 0) {
    const auto* action = engine.registry.find_as<ActionDefinition>(id);
    engine.publish(
        std::make_shared<GameFact>(
            GameFact::COOLDOWN_ENDED,
            Dict{{"actor_id", actor_id.str()},
                 {"action_id", id.str()},
                 {"action_category", action ? ActionDefinition::category_name(action->category).str() : ""},
                 {"base_cooldown", action ? action->cooldown_turns : 0},
                 {"previous", previous},
                 {"reason", reason.str()}}),
        cause);
  }
}

void ActionCooldowns::tick_cooldowns(GameEngine& engine, Id actor_id, const CountMap& cooldowns_before,
                                     const CountMap& revisions_before, const EffectRef& cause,
                                     bool per_round) {
  // A copy: the caller may hand in the live table itself.
  const CountMap walked = cooldowns_before;
  for (const auto& [id, before] : walked) {
    // If the snapshot holds 3 ticks at revision 1 and the action starts again at revision 2, it is
    // skipped and keeps its full new length. Mere adjustments leave the revision alone, so those
    // cooldowns still tick.
    if (before <= 0 || revisions_for(engine, actor_id).get(id) != revisions_before.get(id)) continue;
    const auto* action = engine.registry.find_as<ActionDefinition>(id);
    // A call handles either the cooldowns counted in rounds or the others, so each kind needs its
    // own call.
    if (!action || action->cooldown_per_round != per_round) continue;
    change_cooldown(engine, id, -1, cause, actor_id, Id("elapsed"));
    engine.publish(
        std::make_shared<GameFact>(GameFact::COOLDOWN_TICKED,
                                   Dict{{"actor_id", actor_id.str()}, {"action_id", id.str()}, {"ticks", 1}}),
        cause);
  }
}

void ActionCooldowns::reduce_cooldown(GameEngine& engine, Id id, int64_t spins) {
  WF_CHECK(spins >= 0, "A cooldown cannot be reduced by %d", spins);
  // Without this test, reducing an absent cooldown would create an entry at 0 and raise its
  // revision.
  if (engine.state.battle.cooldowns.find(id))
    change_cooldown(engine, id, -spins, std::make_shared<RuleEffect>(), PLAYER);
}

void register_cooldown_rules(EngineRules& rules) {
  using Kind = RuleEffect::Kind;
  rules.dispatch.set(Kind::REDUCE_COOLDOWN, [](GameEngine& engine, const EffectRef& effect) {
    // Caught here because reduce_cooldown treats a negative amount as a failed check.
    if (effect->count < 0)
      return engine.pass_over(wf::printf_format("A cooldown reduced by %d", effect->count));
    ActionCooldowns::reduce_cooldown(engine, effect->action_id, effect->count);
  });
  rules.dispatch.set(Kind::START_ACTION_COOLDOWN, [](GameEngine& engine, const EffectRef& effect) {
    // An id the registry lacks is passed over, but one that belongs to another kind of definition
    // fails the check below.
    if (!engine.registry.find(effect->action_id))
      return engine.pass_over("A cooldown of an unknown action: " + effect->action_id.str());
    const auto* action = engine.registry.find_as<ActionDefinition>(effect->action_id);
    WF_CHECK(action != nullptr, "Unknown action: %s", effect->action_id.str());
    ActionCooldowns::start_cooldown(engine, effect->action_id,
                                    ActionMetrics::cooldown(engine, effect->actor_id, *action),
                                    effect->actor_id);
  });
}

}  // namespace wf
