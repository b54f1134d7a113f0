#include "battle/action_windup.h"

#include <algorithm>
#include <cmath>

#include "model/definitions/action_definition.h"
#include "model/values/numeric.h"
#include "platform/check.h"
#include "platform/printf_format.h"

namespace wf {

namespace {

double real_at(const Dict& record, const char* key) {
  const Value* value = record.find(key);
  return value != nullptr && value->is_number() ? value->as_real() : 0.0;
}

// Readers take whole numbers from ints or reals alike: a record read back
// with reals still works.
int64_t whole_at(const Dict& record, const char* key) {
  double value = real_at(record, key);
  return std::isfinite(value) ? static_cast<int64_t>(value) : 0;
}

}  // namespace

ActionWindup::ActionWindup(GameClock::Unit clock_unit, int64_t tick_count, double ratio,
                           InterruptEffects effects)
    : unit(clock_unit), ticks(tick_count), interrupt_ratio(ratio), interrupt_effects(std::move(effects)) {
  WF_CHECK(ticks > 0 && interrupt_ratio > 0, "Invalid wind-up: %d ticks, ratio %g", ticks, interrupt_ratio);
}

std::string ActionWindup::progress_text(const Dict& pending) {
  if (pending.empty()) return "";
  int64_t required = whole_at(pending, "required_hits");
  if (required > 0) return wf::printf_format("%d/%d", whole_at(pending, "hits"), required);
  double share = Numeric::ratio(real_at(pending, "lost_hp"), real_at(pending, "threshold")) * 100;
  double shown = std::min(99.0, std::round(Numeric::normalized(share)));
  return wf::printf_format("%d/100", static_cast<int64_t>(std::max(0.0, shown)));
}

EffectList ActionWindup::reactions(const ActionDefinition& action, const GameFact&,
                                   const RuleContext&) const {
  // The charge bookkeeping belongs to the battle flow, which is not part of
  // this build yet: fail loudly rather than let a charge go uncounted.
  WF_CHECK(false, "Wind-up reactions are not available: %s", action.id.str());
  return {};
}

}  // namespace wf
