#include "battle/wheel_system.h"

#include <memory>

namespace wf {

namespace {

using Kind = RuleEffect::Kind;

Id swapped(Id id, Id actor, Id opponent) {
  if (id == actor) return opponent;
  if (id == opponent) return actor;
  return id;
}

}  // namespace

void WheelSystem::invert_effect(const EffectRef& effect, Id actor, Id opponent) {
  if (effect->completed) {
    effect->completed = [inner = effect->completed, actor, opponent](RuleContext& context,
                                                                     const ContinuationResult& result) {
      EffectList effects = inner(context, result);
      for (const EffectRef& child : effects) invert_effect(child, actor, opponent);
      return effects;
    };
  }
  switch (effect->kind) {
    case Kind::RESOURCE:
    case Kind::RESOURCE_THEN:
      if (effect->resource_request) {
        // The request may be shared with the effect it was copied from.
        auto request = std::make_shared<ResourceRequest>(*effect->resource_request);
        request->target_id = swapped(request->target_id, actor, opponent);
        if (request->operation == ResourceRequest::Operation::DRAIN) request->drain_recipient_id = opponent;
        effect->resource_request = std::move(request);
      }
      break;
    case Kind::APPLY_STATUS:
    case Kind::GROW_STAT:
    case Kind::GROW_MODIFIER:
    case Kind::RESTORE_HP:
    case Kind::CLEANSE:
      effect->actor_id = swapped(effect->actor_id.empty() ? actor : effect->actor_id, actor, opponent);
      break;
    case Kind::DAMAGE:
    case Kind::SETTLED_DAMAGE:
    case Kind::EXECUTE_LIFE:
    case Kind::ACTOR_DEPARTURE:
    case Kind::LOWER_ENEMY_LEVEL:
      effect->target_actor_id = swapped(effect->target_actor_id, actor, opponent);
      break;
    case Kind::TRANSFER_ATTRIBUTES:
      effect->actor_id = swapped(effect->actor_id, actor, opponent);
      effect->target_actor_id = swapped(effect->target_actor_id, actor, opponent);
      break;
    case Kind::EXECUTE_ACTION:
      effect->parameters.set("invert_recipients", true);
      break;
    default:
      break;
  }
  for (const EffectRef& child : effect->children) invert_effect(child, actor, opponent);
  for (const EffectRef& child : effect->failure_children) invert_effect(child, actor, opponent);
}

}  // namespace wf
