#include "stats/attribute_transfer.h"

#include <memory>

#include "engine/game_engine.h"
#include "model/records/game_fact.h"
#include "model/values/calculation_rules.h"

namespace wf {

StatMap AttributeTransfer::drop_baseline(const GameEngine& engine, const ActorState& actor) {
  if (!engine.rule_index.has_listener(GameFact::ATTRIBUTES_REDUCED, actor.id)) return {};
  return actor.stats.snapshot();
}

void AttributeTransfer::announce_drop(GameEngine& engine, Id actor_id, const StatMap& previous,
                                      const EffectRef& cause) {
  if (previous.empty()) return;
  const ActorState& actor = engine.state.actor(actor_id);
  for (Id stat : AttributeGroup::numerical()) {
    if (actor.stats.value(stat) < previous.get(stat)) {
      engine.publish(std::make_shared<GameFact>(GameFact::ATTRIBUTES_REDUCED, Dict{{"actor_id", actor_id}}),
                     cause);
      return;
    }
  }
}

}  // namespace wf
