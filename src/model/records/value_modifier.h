// One stat term: a contribution to one calculation target of one actor, such as
// ATK +200, hit points maximum +35% in the attribute pool, or armor set to 0.
// Content returns terms from hooks; stat sheets and instances keep copies.
#pragma once

#include <cstdint>
#include <string>

#include "model/records/query.h"
#include "model/values/numeric.h"
#include "platform/err.h"
#include "platform/id.h"
#include "platform/value.h"

namespace wf {

class CalculationProfile;

class ValueModifier {
 public:
  // Stored as ordinals: never reorder.
  enum class Operation : uint8_t { ADD, INCREASE, FACTOR, OVERRIDE, FINAL_ADD, MINIMUM };
  static constexpr int OPERATION_COUNT = 6;

  Id target;
  Operation operation = Operation::ADD;
  double amount = 0;
  Id pool;  // INCREASE only
  Id key;
  Id source_uid;     // stamped by whoever stores the term; not in the record
  Id source_family;  // likewise
  Query scope;

  ValueModifier() = default;
  ValueModifier(const ValueModifier&) = default;
  ValueModifier& operator=(const ValueModifier&) = default;
  ValueModifier& operator=(ValueModifier&&) = default;
  ValueModifier(ValueModifier&&) noexcept = default;

  // Inline: content makes a term for nearly every answer it gives.
  static ValueModifier flat(Id stat, double value, Id term_key = Id()) {
    return made(stat, Operation::ADD, value, Id(), term_key);
  }
  static ValueModifier pool_increase(Id stat, double value, Id pool, Id term_key = Id()) {
    return made(stat, Operation::INCREASE, value, pool, term_key);
  }
  static ValueModifier multiply(Id stat, double ratio, Id term_key) {
    return made(stat, Operation::FACTOR, ratio, Id(), term_key);
  }
  static ValueModifier final_add(Id stat, double value) {
    return made(stat, Operation::FINAL_ADD, value, Id(), Id());
  }
  static ValueModifier minimum(Id stat, double value) {
    return made(stat, Operation::MINIMUM, value, Id(), Id());
  }
  static ValueModifier override(Id stat, double value, Id term_key = Id()) {
    return made(stat, Operation::OVERRIDE, value, Id(), term_key);
  }

  // Replaces the scope: factory call and conditions form one expression.
  ValueModifier&& when(Query properties) && {
    scope = std::move(properties);
    return std::move(*this);
  }
  ValueModifier& when(Query properties) & {
    scope = std::move(properties);
    return *this;
  }

  // Every scope entry is satisfied by the query. "damage_type" is checked
  // against the query's "damage_types" list when the query has one.
  bool matches(const Query& query) const;
  ValueModifier copy() const { return *this; }
  // Merges the amount of a like term under the target's profile.
  void accumulate(double value, const CalculationProfile& profile);

  Value to_record() const;
  // The record straight into a ValueWriter or a ValueBuilder.
  template <class Out>
  void write(Out& out) const {
    out.dict(6);
    out.field("target", target);
    out.field("operation", static_cast<int64_t>(operation));
    out.field("amount", amount);
    out.field("pool", pool);
    out.field("key", key);
    out.key("scope");
    scope.write(out);
    out.end();
  }
  static Err from_record(const Value& record, ValueModifier& out);

  friend bool operator==(const ValueModifier&, const ValueModifier&) = default;

 private:
  static ValueModifier made(Id stat, Operation op, double value, Id pool, Id key) {
    ValueModifier term;
    term.target = stat;
    term.operation = op;
    term.amount = Numeric::stored(value);
    term.pool = op == Operation::INCREASE ? pool : Id();
    term.key = key;
    return term;
  }
};

}  // namespace wf
