/*
 * Answers hooks from the context's frozen values and draws rolls from the shared generator.
 * Nothing here writes progress: accumulations and timers come back as objects, so a second call on
 * the same context still starts from the old value. start_timer and is_ready must agree on the
 * timer's keys and on the unit's stored number.
 */
#include "model/contexts/rule_context.h"

#include "engine/chance.h"
#include "model/values/numeric.h"
#include "platform/check.h"

namespace wf {

RuleContext::RuleContext(const ContentInstance& instance, std::shared_ptr<const BuildSnapshot> snapshot,
                         Frozen<StatMap> values, Rng& generator_)
    : ContentContext(instance, std::move(snapshot)), stats(std::move(values)), generator(generator_) {
  // The default caster; the member is public and can be assigned afterwards.
  caster_id = actor_id;
}

bool RuleContext::roll(double chance) const {
  return Chance::roll(generator, chance);
}

double RuleContext::family_value(Id stat, Id family) const {
  const Value* values = source_values->find(family);
  if (!values || !values->is_dict()) return 0.0;
  const Value* value = values->as_dict().find(stat);
  return value && value->is_number() ? value->as_real() : 0.0;
}

ProgressAccumulation RuleContext::accumulate_progress(Id key, double amount, double threshold) const {
  const Value* previous = progress().find(key);
  WF_CHECK(!previous || previous->is_null() || previous->is_number(), "Progress is not a number: %s / %s",
           definition_id.str(), key.str());
  // An absent or null value counts as 0; other non-numbers have failed the check above.
  double from = previous && previous->is_number() ? previous->as_real() : 0.0;
  return ProgressAccumulation(source_uid, key, from, amount, threshold);
}

ProgressAccumulation RuleContext::accumulate_cycle(Id key, double amount, double threshold) const {
  // Only the amount is scaled, not the threshold: 2 at a cycle rate of 1.5 adds 3.
  return accumulate_progress(key, Numeric::product(amount, cycle_rate), threshold);
}

bool RuleContext::is_ready(Id key, GameClock::Unit unit) const {
  const Value* timer = progress().find(key);
  // An empty dictionary counts as never set; any other value without both fields fails the check
  // below.
  if (!timer || (timer->is_dict() && timer->as_dict().empty())) return true;
  const Value* stored_unit = timer->is_dict() ? timer->as_dict().find("unit") : nullptr;
  const Value* ready_at = timer->is_dict() ? timer->as_dict().find("ready_at") : nullptr;
  WF_CHECK(stored_unit && stored_unit->is_int() && ready_at && ready_at->is_number(),
           "Malformed timer: %s / %s", definition_id.str(), key.str());
  WF_CHECK(stored_unit->as_int() == static_cast<int64_t>(unit), "Timer read with another clock unit: %s / %s",
           definition_id.str(), key.str());
  return static_cast<double>(ticks(unit)) >= ready_at->as_real();
}

EffectRef RuleContext::start_timer(Id key, int64_t duration, GameClock::Unit unit) const {
  WF_CHECK(duration > 0, "Timer duration must be above 0: %s / %s", definition_id.str(), key.str());
  // Started at tick 7 with a duration of 3, the timer stores 10: not ready at 9, ready at 10.
  return RuleEffect::progress(
      source_uid, key, Dict{{"unit", static_cast<int64_t>(unit)}, {"ready_at", ticks(unit) + duration}});
}

}  // namespace wf
