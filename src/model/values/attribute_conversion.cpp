/*
 * Stores a term template with its formula and optional condition, and evaluates the formula into a
 * fresh term.
 */
#include "model/values/attribute_conversion.h"

namespace wf {

AttributeConversion::AttributeConversion(ValueModifier modifier_, std::vector<Id> inputs_, Formula formula_)
    : modifier(std::move(modifier_)), inputs(std::move(inputs_)), formula(std::move(formula_)) {}

AttributeConversion& AttributeConversion::when_inputs(std::vector<Id> inputs_, Condition condition_) & {
  condition_inputs = std::move(inputs_);
  condition = std::move(condition_);
  return *this;
}

AttributeConversion&& AttributeConversion::when_inputs(std::vector<Id> inputs_, Condition condition_) && {
  // The named parameters are lvalues, so this calls the & overload rather than itself.
  return std::move(when_inputs(std::move(inputs_), std::move(condition_)));
}

// Does not test condition; the caller decides whether the term applies.
ValueModifier AttributeConversion::evaluate(const StatReader& reader) const {
  ValueModifier term = modifier;
  term.amount = formula(reader);
  return term;
}

}  // namespace wf
