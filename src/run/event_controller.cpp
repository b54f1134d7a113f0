#include "run/event_controller.h"

#include <algorithm>
#include <memory>

#include "engine/game_engine.h"
#include "model/records/resource_request.h"
#include "run/event_reward_context.h"
#include "run/merchant_controller.h"
#include "run/reward_controller.h"
#include "run/run_controller.h"

namespace wf {
namespace {

void mark(const EffectList& effects, const EventInstance& instance) {
  static const Id EVENT("event");
  for (const EffectRef& effect : effects) {
    if (effect->resource_request) {
      effect->resource_request->reason = EVENT;
      effect->resource_request->details.set("event_id", instance.definition_id);
      effect->resource_request->details.set("noncombat", !instance.combat);
    }
    if (effect->kind == RuleEffect::Kind::GOLD_GAIN) {
      effect->reason = EVENT;
      effect->parameters.set("noncombat", !instance.combat);
    }
    mark(effect->children, instance);
    mark(effect->failure_children, instance);
  }
}

}  // namespace

void EventController::tag_event_effects(const EffectList& effects,
                                        const std::shared_ptr<EventInstance>& instance) {
  EventRewardContext::attach(effects, std::make_shared<EventRewardContext>(instance));
  mark(effects, *instance);
}

void EventController::discard_instance(GameEngine& engine, const std::string& uid) {
  GameState& state = engine.state;
  EventState& events = state.events;
  for (std::string& slot : events.slots)
    if (slot == uid) slot.clear();
  std::erase(events.waiting, uid);
  MerchantController::drop_event_merchants(engine, uid);
  std::erase_if(events.instances,
                [&](const std::shared_ptr<EventInstance>& instance) { return instance->uid == uid; });
}

bool EventController::can_interact(const GameEngine& engine) {
  const GameState& state = engine.state;
  return !RunController::is_finished(engine) && !state.courtyard.previewing && state.pending_battle.empty() &&
         !state.battle.is_active() && !state.draw.blocks_play() && !RewardController::has_pending(engine);
}

}  // namespace wf
