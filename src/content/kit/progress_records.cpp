#include "content/kit/progress_records.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "content/kit/hook_helpers.h"
#include "content/kit/names.h"
#include "model/contexts/content_context.h"
#include "platform/value.h"

namespace wf::content {

Crossings Threshold::add(const RuleContext& context, double amount, double threshold) const {
  // !(x > 0) holds for NaN too.
  const double added = amount > 0 ? amount : 0.0;
  // Read once: the write below compares against the same value.
  const Value* stored = context.progress_at(key.id());
  const double total = std::max(0.0, progress_number(stored) + added);
  Crossings out;
  double remainder = total;
  if (threshold > 0 && std::isfinite(threshold)) {
    const double whole = std::floor(total / threshold);
    if (whole >= static_cast<double>(MAX_PER_FACT)) {
      out.count = MAX_PER_FACT;
      remainder = std::max(0.0, total - static_cast<double>(MAX_PER_FACT) * threshold);
    } else {
      out.count = static_cast<int64_t>(whole);
      remainder = std::fmod(total, threshold);
    }
  }
  // What remains is written only when it differs: every write rebuilds the owner's stats.
  if (rewrites(stored, Value(remainder)))
    out.effects.push_back(RuleEffect::progress(context.source_uid, key.id(), remainder));
  return out;
}

Crossings Threshold::add_cycle(const RuleContext& context, double amount, double threshold) const {
  // Plain arithmetic on purpose: 0 × ∞ is NaN, which adds nothing.
  return add(context, amount * context.cycle_rate, threshold);
}

namespace {

// The count a timer record of the unit waits for; none for a record that is
// not a timer of this unit (an edited save), which reads as ready: the next
// start writes it anew, and the run goes on.
std::optional<double> awaited_count(const Value* timer, GameClock::Unit unit) {
  // Asked of every listener with a timer, for every fact it hears: the keys are made once.
  static const Key UNIT(names::UNIT), READY_AT("ready_at");
  const Value* stored_unit = timer && timer->is_dict() ? timer->as_dict().find(UNIT) : nullptr;
  const Value* ready_at = timer && timer->is_dict() ? timer->as_dict().find(READY_AT) : nullptr;
  const bool well_formed = stored_unit && stored_unit->is_int() &&
                           stored_unit->as_int() == static_cast<int64_t>(unit) && ready_at &&
                           ready_at->is_number() && std::isfinite(ready_at->as_real());
  return well_formed ? std::optional<double>(ready_at->as_real()) : std::nullopt;
}

}  // namespace

bool Timer::ready(const RuleContext& context) const {
  return !awaited_count(context.progress().find(key.id()), unit) || context.is_ready(key.id(), unit);
}

bool Timer::ready(const FactQuestion& question) const {
  const std::optional<double> at = awaited_count(question.progress.find(key.id()), unit);
  return !at || static_cast<double>(question.ticks(unit)) >= *at;
}

EffectRef Timer::start(const RuleContext& context, int64_t duration) const {
  return context.start_timer(key.id(), duration, unit);
}

bool OncePer::spent(const RuleContext& context) const {
  return progress_count(context, key, -1) == now(context);
}

EffectRef OncePer::spend(const RuleContext& context) const {
  return RuleEffect::progress(context.source_uid, key.id(), now(context));
}

}  // namespace wf::content
