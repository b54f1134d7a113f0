/*
 * Matches a status's scope against queries and merges a fresh application of a status into one
 * already present. stacks_onto() tells whether the two may merge, and restack() then rewrites the
 * existing instance from the fresh one. Old values survive only in progress under ACCUMULATE and
 * in the count under CHARGES.
 */
#include "model/definitions/status_definition.h"

#include <algorithm>
#include <array>
#include <utility>

#include "model/records/effect_instance.h"
#include "model/records/progress_accumulation.h"
#include "model/values/numeric.h"

namespace wf {

namespace {

// Keys that describe one attack rather than the execution around it.
const std::array<Id, 5>& attack_keys() {
  static const std::array<Id, 5> keys = {Id("damage_type"), Id("delivery"), Id("is_attack"), Id("critical"),
                                         Id("attack_index")};
  return keys;
}

// Every key of the scope must be present and equal, so an empty scope matches any query. With a
// scope on damage_type alone, a query lacking that key fails applies() but passes
// applies_to_execution(), which skips the attack keys.
bool scope_matches(const Query& scope, const Query& query, bool skip_attack_keys) {
  for (const auto& [key, required] : scope) {
    if (skip_attack_keys && std::find(attack_keys().begin(), attack_keys().end(), key) != attack_keys().end())
      continue;
    const Value* found = query.find(key);
    if (found == nullptr || !(*found == required)) return false;
  }
  return true;
}

// Old plus new progress; a missing or non-numeric side counts as 0. Two
// integers stay an integer (saturating), anything else is a real.
Value summed(const Value* old_value, const Value* new_value) {
  auto number = [](const Value* v) { return v != nullptr && v->is_number() ? v : nullptr; };
  const Value* a = number(old_value);
  const Value* b = number(new_value);
  bool integral = (a == nullptr || a->is_int()) && (b == nullptr || b->is_int());
  if (integral) {
    int64_t x = a ? a->as_int() : 0;
    int64_t y = b ? b->as_int() : 0;
    int64_t total = 0;
    // An addition overflows only when both sides have the same sign, so the sign of y tells which
    // limit to use: INT64_MAX plus 1 stays INT64_MAX.
    if (__builtin_add_overflow(x, y, &total)) total = y > 0 ? INT64_MAX : INT64_MIN;
    return total;
  }
  return Numeric::sum(a ? a->as_real() : 0.0, b ? b->as_real() : 0.0);
}

}  // namespace

StatusDefinition::StatusDefinition() {
  kind = Kind::STATUS;
}

std::vector<std::string> StatusDefinition::suspended_uids(const Dict&) const {
  return {};
}

bool StatusDefinition::applies(const Query& query) const {
  return scope_matches(scope, query, false);
}

EffectList StatusDefinition::on_tick(const RuleContext&) const {
  return {};
}

bool StatusDefinition::applies_to_execution(const Query& query) const {
  return scope_matches(scope, query, true);
}

std::vector<std::string> StatusDefinition::describe_progress(const Dict&) const {
  return describe_content();
}

bool StatusDefinition::stacks_onto(const EffectInstance& existing, const std::string& bound_source_uid,
                                   Id effect_key) const {
  // INDEPENDENT statuses never merge. Under DEFINITION scope the same definition is enough;
  // otherwise the bound source and the effect key must match too.
  if (stacking == Stacking::INDEPENDENT || existing.definition_id != id) return false;
  if (stack_scope == StackScope::DEFINITION) return true;
  return existing.bound_source_uid == bound_source_uid && existing.effect_key == effect_key;
}

void StatusDefinition::restack(EffectInstance& existing, EffectInstance&& fresh) const {
  existing.caster_id = fresh.caster_id;
  existing.caster_values = std::move(fresh.caster_values);
  existing.snapshot_caster = fresh.snapshot_caster;

  Dict progress = std::move(fresh.progress);
  if (stacking == Stacking::ACCUMULATE) {
    // The sums must be made before the existing progress is replaced below. An old 3 and a fresh 2
    // give 5; a key not listed here takes the fresh value, or disappears if the fresh progress
    // lacks it.
    for (Id key : accumulated_keys)
      progress.set(key, summed(existing.progress.find(key), progress.find(key)));
  }
  existing.edit_progress() = std::move(progress);

  existing.accumulated = std::move(fresh.accumulated);
  existing.clock = fresh.clock;
  existing.applied_tick = fresh.applied_tick;
  // The expiry is taken over from the fresh instance; time left on the old one is not added.
  existing.expires_at = fresh.expires_at;

  if (stacking == Stacking::CHARGES) {
    // Charges of 2 and 3 give 5 here, up to MAX_COUNT, while under the other stackings the fresh 3
    // simply replaces the 2.
    int64_t total = 0;
    if (__builtin_add_overflow(existing.charges, fresh.charges, &total))
      total = ProgressAccumulation::MAX_COUNT;
    existing.charges = std::min(total, ProgressAccumulation::MAX_COUNT);
  } else {
    existing.charges = fresh.charges;
  }
}

}  // namespace wf
