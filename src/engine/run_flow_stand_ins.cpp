#include "engine/run_flow_stand_ins.h"

#include <algorithm>
#include <cmath>

#include "engine/game_engine.h"
#include "model/consumable_definition.h"
#include "model/item_definition.h"
#include "platform/check.h"

namespace wf {
namespace {

using Kind = RuleAdjustment::Kind;

const Id PLAYER("player");

bool has_kind(const RuleAdjustments& adjustments, Kind kind) {
  return std::any_of(adjustments.begin(), adjustments.end(),
                     [&](const RuleAdjustmentPtr& adjustment) { return adjustment->kind == kind; });
}

}  // namespace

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

double RunFlowStandIns::used_space(const GameEngine& engine) {
  const GameState& state = engine.state;
  const StatSheet& sheet = state.player().stats;
  double used = 0;
  for (const std::string& uid : state.item_order) {
    InstanceRef instance = state.find_instance(uid);
    if (!instance || instance->owner_id != PLAYER || instance->location != ContentInstance::Location::OWNED)
      continue;
    const auto* item = engine.registry.find_as<ItemDefinition>(instance->definition_id);
    if (!item) continue;
    const auto* consumable = dynamic_cast<const ConsumableDefinition*>(item);
    if (consumable && consumable->use_on_claim) continue;
    Query query{{"item_kind", static_cast<int64_t>(item->kind)},
                {"item_category", static_cast<int64_t>(item->category)}};
    used += std::max(0.0, sheet.evaluate("inventory_space", 1.0, query, {}, false).result);
  }
  return used;
}

RuleAdjustments RunFlowStandIns::equip_adjustments(GameEngine& engine, const ContentInstance& item) {
  const auto* definition = engine.registry.find_as<ItemDefinition>(item.definition_id);
  WF_CHECK(definition != nullptr, "Not an item: %s", item.definition_id.str());
  Query query{{"actor_id", item.owner_id},
              {"item_id", item.definition_id},
              {"item_uid", item.uid},
              {"item_category", static_cast<int64_t>(definition->category)}};
  return engine.before(item.owner_id, AdjustmentPhase::EQUIPMENT, query, 0.0, nullptr, {}, true);
}

bool RunFlowStandIns::can_equip(GameEngine& engine, const ContentInstance& item) {
  const RuleAdjustments adjustments = equip_adjustments(engine, item);
  if (has_kind(adjustments, Kind::DENY_EQUIPMENT)) return false;
  if (has_kind(adjustments, Kind::CONSUME_ON_EQUIP) || item.equipped) return true;
  std::shared_ptr<const BuildSnapshot> build = engine.build(item.owner_id);
  const double worn = build ? static_cast<double>(build->equipment.size()) : 0.0;
  return worn < std::floor(engine.state.actor(item.owner_id).stats.value("equipment_slots"));
}

void RunFlowStandIns::attach_item_use(const std::shared_ptr<ItemUse>& use, const EffectList& effects) {
  for (const EffectRef& effect : effects) {
    effect->item_use = use;
    attach_item_use(use, effect->children);
    attach_item_use(use, effect->failure_children);
  }
}

}  // namespace wf
