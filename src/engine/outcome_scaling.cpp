/*
 * Judges whether an effect does its caster good or harm, and strengthens the matching ones by a
 * check's factor. attach marks a tree with factor and success, effective_factor weighs a factor
 * against benefit_sign and gives 1.0 where they do not match, and apply multiplies the numbers of
 * one effect. apply does not ask for the sign itself, so a caller that wants bad effects left
 * alone after a success has to pass it the effective factor. benefit_sign and apply switch over
 * the same kinds: a kind added to one needs its case in the other.
 */
#include "engine/outcome_scaling.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/engine_rules.h"
#include "engine/game_engine.h"
#include "model/definitions/item_definition.h"
#include "model/definitions/status_definition.h"
#include "model/values/numeric.h"
#include "platform/check.h"
#include "stats/resource_rules.h"

namespace wf {
namespace {

using Kind = RuleEffect::Kind;
using Operation = ValueModifier::Operation;

int sign(double value) {
  return (value > 0) - (value < 0);
}

int sign(int64_t value) {
  return (value > 0) - (value < 0);
}

// Rounded half away from zero, held within the integers.
int64_t scaled_count(int64_t count, double factor) {
  // A count of 3 at factor 1.5 gives 4.5 and so 5, and -3 gives -5: gains and losses round alike.
  const double scaled = std::round(Numeric::product(static_cast<double>(count), factor));
  // Just below the largest 64-bit integer, about 9.223e18: casting a real beyond that range is
  // undefined, so the clamp comes before the cast.
  constexpr double LIMIT = 9.2e18;
  return static_cast<int64_t>(std::clamp(scaled, -LIMIT, LIMIT));
}

bool is_item(const GameEngine& engine, Id id) {
  return engine.registry.find_as<ItemDefinition>(id) != nullptr;
}

bool has(const std::vector<Id>& ids, Id id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The debuff category is asked first, so a status in both counts as a debuff. A debuff gives -1 on
// the caster and 1 on another actor; an unknown definition or a status in neither category gives
// 0.
int status_sign(const GameEngine& engine, const RuleEffect& effect) {
  const auto* status = engine.registry.find_as<StatusDefinition>(effect.definition_id);
  int good = 0;
  if (status && has(status->categories, Id("debuff")))
    good = -1;
  else if (status && has(status->categories, Id("buff")))
    good = 1;
  return effect.actor_id == effect.caster_id ? good : -good;
}

// Recovery is good when it reaches the caster; any other operation counts as a loss and is good
// when it hits someone else. Without a request the 0 keeps the factor at 1.0.
int resource_sign(const RuleEffect& effect) {
  const ResourceRequest* request = effect.resource_request.get();
  if (!request) return 0;
  const bool own = request->target_id == effect.caster_id;
  if (request->operation == ResourceRequest::Operation::RECOVER) return own ? 1 : -1;
  return own ? -1 : 1;
}

}  // namespace

int OutcomeScaling::benefit_sign(const GameEngine& engine, const RuleEffect& effect) {
  switch (effect.kind) {
    case Kind::GOLD_GAIN:
    case Kind::RANDOM_ITEM:
      return 1;
    case Kind::EXPERIENCE:
    case Kind::GROW_STAT:
    case Kind::ENHANCE_ITEM:
    case Kind::GROW_ITEM_STAT:
      return sign(effect.amount);
    case Kind::GROW_MODIFIER:
      if (!effect.modifier || effect.modifier->operation == Operation::OVERRIDE) return 0;
      // A factor term is neutral at 1.0, not at 0: 0.8 gives -1 and 1.2 gives 1.
      if (effect.modifier->operation == Operation::FACTOR) return sign(effect.modifier->amount - 1.0);
      return sign(effect.modifier->amount);
    case Kind::ACQUIRE:
    case Kind::RECEIVE_ITEM:
      return is_item(engine, effect.definition_id) ? 1 : 0;
    case Kind::CHANGE_LEVEL:
    case Kind::ADD_STEPS:
    case Kind::GRANT_GROWTH:
    case Kind::DRAW_CHANCES:
    case Kind::DRAW_REQUEST:
    case Kind::GUARANTEE_SPINS:
    case Kind::NEXT_CHAIN_SPINS:
      return sign(effect.count);
    case Kind::SHIFT_ROUTE:
      // Here the lower count is the good one: -2 gives 1.
      return -sign(effect.count);
    case Kind::RESOURCE:
    case Kind::RESOURCE_THEN:
      return resource_sign(effect);
    case Kind::APPLY_STATUS:
      return status_sign(engine, effect);
    case Kind::REMOVE_RANDOM:
      return -1;
    default:
      return 0;
  }
}

double OutcomeScaling::effective_factor(const GameEngine& engine, const RuleEffect& effect, double factor,
                                        bool success) {
  if (factor == 1.0) return 1.0;
  const int benefit = benefit_sign(engine, effect);
  return (success && benefit > 0) || (!success && benefit < 0) ? factor : 1.0;
}

void OutcomeScaling::attach(const EffectList& effects, double factor, bool success) {
  for (const EffectRef& effect : effects) {
    // A larger factor already on the effect stays, with its own success flag; an equal one is
    // overwritten, so of two equal factors the one attached later decides.
    if (factor >= effect->outcome_multiplier) {
      effect->outcome_multiplier = factor;
      effect->outcome_success = success;
    }
    attach(effect->children, factor, success);
    attach(effect->failure_children, factor, success);
  }
}

void OutcomeScaling::apply(GameEngine& engine, RuleEffect& effect, double factor) {
  if (factor == 1.0) return;
  switch (effect.kind) {
    case Kind::GOLD_GAIN:
      if (effect.parameters.contains("random_range")) {
        effect.amount = ResourceRules::roll_gold(engine, effect);
        effect.parameters.erase("random_range");
      }
      effect.amount = Numeric::product(effect.amount, factor);
      break;
    case Kind::EXPERIENCE:
    case Kind::GROW_STAT:
    case Kind::ENHANCE_ITEM:
    case Kind::GROW_ITEM_STAT:
      effect.amount = Numeric::product(effect.amount, factor);
      break;
    case Kind::GROW_MODIFIER:
      if (effect.modifier) {
        ValueModifier term = effect.modifier->copy();
        // For a factor term the distance from 1.0 is scaled: 1.2 at factor 2 becomes 1.4, and 0.8
        // becomes 0.6. An override keeps its amount, as benefit_sign gives it 0.
        if (term.operation == Operation::FACTOR)
          term.amount = Numeric::sum(1.0, Numeric::product(term.amount - 1.0, factor));
        else if (term.operation != Operation::OVERRIDE)
          term.amount = Numeric::product(term.amount, factor);
        effect.modifier = std::move(term);
      }
      break;
    case Kind::ACQUIRE:
    case Kind::RECEIVE_ITEM:
      // Other content keeps its count, in line with the 0 that benefit_sign gives it.
      if (is_item(engine, effect.definition_id)) effect.count = scaled_count(effect.count, factor);
      break;
    case Kind::RANDOM_ITEM:
    case Kind::CHANGE_LEVEL:
    case Kind::ADD_STEPS:
    case Kind::GRANT_GROWTH:
    case Kind::DRAW_CHANCES:
    case Kind::DRAW_REQUEST:
    case Kind::GUARANTEE_SPINS:
    case Kind::NEXT_CHAIN_SPINS:
    case Kind::SHIFT_ROUTE:
      effect.count = scaled_count(effect.count, factor);
      break;
    case Kind::RESOURCE:
    case Kind::RESOURCE_THEN:
      if (effect.resource_request) {
        // A copy, so that a request shared with other records is scaled once.
        auto request = std::make_shared<ResourceRequest>(*effect.resource_request);
        // Amount, fractions and ratio are scaled together, so the request grows by the factor
        // whichever of them it uses.
        request->amount = Numeric::product(request->amount, factor);
        request->max_fraction = Numeric::product(request->max_fraction, factor);
        request->missing_fraction = Numeric::product(request->missing_fraction, factor);
        request->source_ratio = Numeric::product(request->source_ratio, factor);
        effect.resource_request = std::move(request);
      }
      break;
    case Kind::APPLY_STATUS:
      effect.duration_scale = Numeric::product(effect.duration_scale, factor);
      break;
    case Kind::REMOVE_RANDOM: {
      const Value* removals = effect.parameters.find("removals");
      // Removals that are absent or not a number count as 1: at factor 2 the effect ends with 2
      // stored.
      const int64_t count = removals && removals->is_number() ? std::llround(removals->as_real()) : 1;
      effect.parameters.set("removals", scaled_count(count, factor));
      break;
    }
    default:
      break;
  }
}

}  // namespace wf
