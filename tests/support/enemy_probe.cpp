/*
 * Helpers that prepare a battle for an enemy test and then read the enemy through the running
 * engine. The readers find the definition in the registry and the owned instance in the state;
 * when either is missing they fail the calling test and give back something empty.
 */
#include "support/enemy_probe.h"

#include <gtest/gtest.h>

#include "model/definitions/action_definition.h"
#include "model/definitions/enemy_definition.h"
#include "support/content_harness.h"

namespace wf::fixtures {

void sturdy_player(ContentHarness& h) {
  h.player_stats.set("hp_max", 1e15);
}

AttackRequest true_attack(double amount) {
  AttackRequest request = sure_attack(amount);
  request.damage_type = AttackRequest::DamageType::TRUE_DAMAGE;
  return request;
}

std::vector<std::string> mechanism_lines(ContentHarness& h) {
  GameEngine& engine = h.engine();
  const Id id = engine.state.actor(ENEMY).definition_id;
  const auto* enemy = engine.registry.find_as<EnemyDefinition>(id);
  const InstanceRef instance = engine.state.find_owned(ENEMY, id);
  EXPECT_TRUE(enemy && instance) << id.str();
  // EXPECT records the failure and carries on, so this return keeps the null pointers from being
  // used below.
  if (!enemy || !instance) return {};
  return enemy->mechanism_state(engine.context(*instance));
}

std::string enemy_counter(ContentHarness& h, Id action) {
  const auto* definition = h.engine().registry.find_as<ActionDefinition>(action);
  EXPECT_TRUE(definition && definition->counter.has_value()) << action.str();
  if (!definition || !definition->counter) return "";
  // A counter that names no source is kept on the action's own instance.
  const Id source = definition->counter->source_id.empty() ? action : definition->counter->source_id;
  const InstanceRef instance = h.engine().state.find_owned(ENEMY, source);
  EXPECT_NE(instance, nullptr) << source.str();
  return instance ? definition->counter->read(*instance) : "";
}

std::vector<std::string> enemy_intents(ContentHarness& h, int spins) {
  std::vector<std::string> started;
  for (int i = 0; i < spins; ++i) {
    h.spin();
    const std::vector<FactRef> facts = h.facts(GameFact::ENEMY_ACTION_STARTED);
    // Only the first fact counts, so entry i belongs to spin i even when nothing started.
    started.push_back(facts.empty() ? "-" : facts.front()->subject.action_id().str());
  }
  return started;
}

}  // namespace wf::fixtures
