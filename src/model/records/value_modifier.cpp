/*
 * Tests a stat term's scope against a query, merges a like term's amount into it, and converts the
 * term to and from its stored record. Merging follows the term's operation, and only additive
 * amounts consult the target's profile.
 */
#include "model/records/value_modifier.h"

#include "content/kit/names.h"
#include "model/values/calculation_rules.h"
#include "model/values/numeric.h"
#include "platform/check.h"
#include "platform/record.h"
#include "platform/value_builder.h"

namespace wf {

namespace {

using names::DAMAGE_TYPE;
using names::DAMAGE_TYPES;

}  // namespace

bool ValueModifier::matches(const Query& query) const {
  for (const auto& [required_key, required] : scope) {
    if (required_key == DAMAGE_TYPE) {
      // A list passes when one element equals the required type, so an empty list fails. Without a
      // list the entry falls through to the plain comparison below.
      if (const Value* types = query.find(DAMAGE_TYPES); types != nullptr && types->is_array()) {
        bool found = false;
        for (const Value& t : types->as_array()) found = found || t == required;
        if (!found) return false;
        continue;
      }
    }
    const Value* have = query.find(required_key);
    if (have == nullptr || !(*have == required)) return false;
  }
  return true;
}

// Only the amount changes; the caller must pair terms that belong together, since target, pool,
// key and scope are not compared.
void ValueModifier::accumulate(double value, const CalculationProfile& profile) {
  switch (operation) {
    case Operation::ADD:
    case Operation::FINAL_ADD:
      amount = profile.stack(amount, value);
      break;
    case Operation::MINIMUM:
      amount = std::fmax(amount, value);
      break;
    case Operation::FACTOR:
      amount = Numeric::product(amount, value);
      break;
    case Operation::INCREASE:
      amount = Numeric::sum(amount, value);
      break;
    // Two overrides cannot be blended, so they must agree and the stored amount stays.
    case Operation::OVERRIDE:
      WF_CHECK(Numeric::approximately_equal(amount, value), "Conflicting attribute constraints: %s",
               target.str());
      break;
  }
}

Value ValueModifier::to_record() const {
  ValueBuilder out;
  write(out);
  return out.take();
}

// Fills a local term first, so a failed read leaves out untouched.
Err ValueModifier::from_record(const Value& record, ValueModifier& out) {
  RecordReader r(record);
  ValueModifier term;
  term.target = r.id("target");
  term.operation = r.enumeration<Operation>("operation", OPERATION_COUNT);
  term.amount = Numeric::normalized(r.real("amount"));
  term.pool = r.id("pool");
  term.key = r.id("key");
  // Matches the factories, which keep a pool for INCREASE only; a leftover pool would make
  // otherwise equal terms differ.
  if (term.operation != Operation::INCREASE) term.pool = Id();
  if (!r.ok() || Query::from_record(r.value("scope"), term.scope) != Err::OK) return Err::INVALID_DATA;
  out = std::move(term);
  return Err::OK;
}

}  // namespace wf
