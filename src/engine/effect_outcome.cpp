/*
 * Works out one factor for an effect and scales the effect by it. The factor starts from the
 * effect's own outcome and is raised, never multiplied, by the event's luck outcome and, outside
 * combat, by its reward factors. A gold range is rolled on the way, so that scaling meets a fixed
 * amount.
 */
#include "engine/effect_outcome.h"

#include <algorithm>

#include "engine/engine_rules.h"
#include "engine/game_engine.h"
#include "engine/outcome_scaling.h"
#include "model/definitions/item_definition.h"
#include "platform/check.h"
#include "run/event_reward_context.h"
#include "stats/resource_rules.h"

namespace wf {
namespace {

using Kind = RuleEffect::Kind;
using Operation = ValueModifier::Operation;

bool has_gold_range(const RuleEffect& effect) {
  return effect.kind == Kind::GOLD_GAIN && effect.parameters.contains("random_range");
}

// The event's reward factors: the event's own multiplier and every proposed
// factor; a prepared bonus is spent while the event has none yet. False when a
// gold range rolled 0, which then reaches its handler unscaled.
bool event_reward_factor(GameEngine& engine, RuleEffect& effect, const EventRewardContext& context,
                         double& factor) {
  if (has_gold_range(effect)) {
    effect.amount = ResourceRules::roll_gold(engine, effect);
    effect.parameters.erase("random_range");
    // Leaving here, before the proposals are asked for, keeps a prepared bonus from being spent on
    // a roll of nothing.
    if (effect.amount == 0) return false;
  }
  WF_CHECK(context.event != nullptr, "Event reward context without an event");
  EventInstance& event = *context.event;
  // The largest factor wins: 1.5 and 2 give 2, not 3.
  factor = std::max(factor, event.reward_multiplier);
  Query query;
  query.set("actor_id", effect.actor_id)
      .set("event_id", event.definition_id)
      .set("event_uid", event.uid)
      .set("luck_success", context.luck_success)
      .set("event_multiplier", event.reward_multiplier);
  const RuleAdjustments proposals =
      engine.before(effect.actor_id, RuleAdjustment::Phase::EVENT_REWARD, query, 0.0);
  const RuleAdjustment* prepared = nullptr;
  for (const RuleAdjustment& proposal : proposals) {
    if (proposal.kind != RuleAdjustment::Kind::REWARD_FACTOR) continue;
    factor = std::max(factor, proposal.efficiency);
    // Only a proposal with a budget key can be spent, and only while the event's multiplier is
    // still exactly 1. Of equal ones the first is kept.
    if (!proposal.budget_key.empty() && event.reward_multiplier == 1.0 &&
        (!prepared || proposal.efficiency > prepared->efficiency))
      prepared = &proposal;
  }
  if (prepared) {
    if (InstanceRef source = engine.state.find_instance(prepared->source_uid.str()))
      source->edit_progress().set(prepared->budget_key.str(), false);
    // Kept on the event, so its later rewards get the bonus through the maximum above. Once the
    // value differs from 1, no further bonus is spent.
    event.reward_multiplier = prepared->efficiency;
    engine.rebuild();
  }
  return true;
}

}  // namespace

bool EffectOutcome::is_event_reward(const GameEngine& engine, const RuleEffect& effect) {
  switch (effect.kind) {
    case Kind::GOLD_GAIN:
      // A range counts before it is rolled, when its amount may not yet be positive.
      return effect.amount > 0 || has_gold_range(effect);
    case Kind::EXPERIENCE:
    case Kind::GROW_STAT:
      return effect.amount > 0;
    case Kind::GROW_MODIFIER:
      if (!effect.modifier) return false;
      if (effect.modifier->operation == Operation::ADD || effect.modifier->operation == Operation::INCREASE)
        return effect.modifier->amount > 0;
      // A factor of 1 changes nothing, so a gain starts above it: 1.2 counts, 0.9 does not.
      return effect.modifier->operation == Operation::FACTOR && effect.modifier->amount > 1;
    case Kind::RANDOM_ITEM:
      return effect.count > 0;
    case Kind::ACQUIRE:
      return effect.count > 0 && engine.registry.find_as<ItemDefinition>(effect.definition_id) != nullptr;
    default:
      return false;
  }
}

void EffectOutcome::apply(GameEngine& engine, const EffectRef& effect) {
  RuleEffect& e = *effect;
  double factor = OutcomeScaling::effective_factor(engine, e, e.outcome_multiplier, e.outcome_success);
  if (const std::shared_ptr<EventRewardContext> context = e.event_context) {
    factor = std::max(factor, OutcomeScaling::effective_factor(engine, e, context->outcome_multiplier,
                                                               context->luck_success));
    // Only a gold gain can leave here, so the item kinds still reach the reset below.
    if (context->noncombat && is_event_reward(engine, e) && !event_reward_factor(engine, e, *context, factor))
      return;
  }
  OutcomeScaling::apply(engine, e, factor);
  // Item effects drop the context after scaling, so their handlers no longer find the event's luck
  // or reward factors on them.
  if (e.event_context &&
      (e.kind == Kind::ACQUIRE || e.kind == Kind::RANDOM_ITEM || e.kind == Kind::RECEIVE_ITEM))
    e.event_context.reset();
}

}  // namespace wf
