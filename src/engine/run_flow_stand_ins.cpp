#include "engine/run_flow_stand_ins.h"

#include "engine/game_engine.h"
#include "model/item_definition.h"
#include "platform/check.h"

namespace wf {

void RunFlowStandIns::offer_reward(GameEngine& engine, const EffectRef& effect) {
  WF_CHECK(engine.registry.find_as<ItemDefinition>(effect->definition_id) != nullptr && effect->count >= 1,
           "A reward offer needs an item and a count of at least 1: %s", effect->definition_id.str());
  GameState& state = engine.state;
  const std::string uid = state.next_uid();
  Dict reward;
  reward.reserve(9);
  reward.append("instance_data", effect->instance_data);
  reward.append("uid", uid);
  reward.append("item_id", effect->definition_id);
  reward.append("quantity", effect->count);
  reward.append("source_uid", effect->source_uid);
  reward.append("ancestry", Array(effect->ancestry.begin(), effect->ancestry.end()));
  reward.append("parameters", effect->parameters);
  reward.append("reason", effect->reason);
  reward.append("claimed_uid", "");
  if (!state.rewards.is_array()) state.rewards = Array{};
  state.rewards.as_array().push_back(std::move(reward));
  engine.publish(std::make_shared<GameFact>(GameFact::REWARD_OFFERED, Dict{{"actor_id", effect->actor_id},
                                                                           {"id", effect->definition_id},
                                                                           {"quantity", effect->count},
                                                                           {"uid", uid}}),
                 effect);
}

void RunFlowStandIns::attach_item_use(const std::shared_ptr<ItemUse>& use, const EffectList& effects) {
  for (const EffectRef& effect : effects) {
    effect->item_use = use;
    attach_item_use(use, effect->children);
    attach_item_use(use, effect->failure_children);
  }
}

}  // namespace wf
