#include "content/kit/terms.h"

#include <cmath>

#include "model/values/numeric.h"
#include "platform/check.h"
#include "presentation/number_format.h"

namespace wf::content {

namespace detail {
// Reached only by a term made outside a constant row; a constant row fails to compile instead.
void pool_not_of_target() {
  WF_CHECK(false, "An increase names a pool its target does not have");
}
}  // namespace detail

namespace {

std::string percent(double ratio) {
  return NumberFormat::factor(Numeric::product(ratio, 100.0)) + "%";
}

}  // namespace

Query query_of(const Scope& scope) {
  Query query;
  for (const ScopeEntry& entry : scope) query.set(entry.key.id(), entry.value());
  return query;
}

ValueModifier TermRow::make(const FormulaInputs& inputs) const {
  const double value = amount.evaluate(inputs);
  ValueModifier term;
  switch (operation) {
    case Operation::ADD:
      term = ValueModifier::flat(target.id(), value, key.id());
      break;
    case Operation::INCREASE:
      term = ValueModifier::pool_increase(target.id(), value, pool.id(), key.id());
      break;
    case Operation::FACTOR:
      term = ValueModifier::multiply(target.id(), value, key.id());
      break;
    case Operation::OVERRIDE:
      term = ValueModifier::override(target.id(), value, key.id());
      break;
    case Operation::FINAL_ADD:
      term = ValueModifier::final_add(target.id(), value);
      term.key = key.id();
      break;
    case Operation::MINIMUM:
      term = ValueModifier::minimum(target.id(), value);
      term.key = key.id();
      break;
  }
  if (!scope.empty()) term.scope = query_of(scope);
  return term;
}

std::string TermRow::amount_text(const FormulaInputs* inputs) const {
  if (amount.is_param() && (inputs == nullptr || !inputs->knows_params())) return std::string(UNKNOWN_AMOUNT);
  if (!amount.constant_only() && !amount.is_param()) {
    const Formula shown = amount.never_positive() ? -amount : amount;
    return inputs ? shown.text(*inputs) : shown.text();
  }
  const double value = inputs ? amount.evaluate(*inputs) : amount.constant();
  switch (operation) {
    case Operation::INCREASE:
    case Operation::FACTOR:
      return percent(std::fabs(value));
    default:
      return target_of(target).ratio ? percent(std::fabs(value)) : NumberFormat::factor(std::fabs(value));
  }
}

std::string TermRow::line(const FormulaInputs* inputs) const {
  return term_line(make(inputs ? *inputs : FormulaInputs()));
}

std::vector<ValueModifier> entry_terms(const Dict& progress, Name term_key, std::span<const TermRow> shapes) {
  std::vector<ValueModifier> out;
  for (const auto& [key, value] : progress) {
    if (!key.is_string() || !value.is_number()) continue;
    // An entry that names no stat is someone else's bookkeeping, not a term.
    if (find_calculation_target(key.as_string()) == nullptr) continue;
    const TermRow* shape = nullptr;
    for (const TermRow& candidate : shapes)
      if (candidate.target.text == key.as_string()) shape = &candidate;
    if (shape == nullptr) {
      out.push_back(ValueModifier::flat(key.as_id(), value.as_real(), term_key.id()));
      continue;
    }
    TermRow shaped = *shape;
    shaped.amount = num(value.as_real());
    if (shaped.key.empty()) shaped.key = term_key;
    out.push_back(shaped.make(FormulaInputs()));
  }
  return out;
}

std::string term_line(const ValueModifier& term) {
  using Operation = ValueModifier::Operation;
  const CalculationTarget* entry = find_calculation_target(term.target.view());
  const std::string label(entry && !entry->label.empty() ? entry->label : term.target.view());
  if (term.operation == Operation::FACTOR) return label + "×" + NumberFormat::factor(term.amount);
  const bool ratio = (entry && entry->ratio) || term.operation == Operation::INCREASE;
  auto shown = [ratio](double value) { return ratio ? percent(value) : NumberFormat::factor(value); };
  if (term.operation == Operation::OVERRIDE) return label + "=" + shown(term.amount);
  if (term.operation == Operation::MINIMUM) return label + "≥" + shown(term.amount);
  return label + (term.amount < 0 ? "-" : "+") + shown(std::fabs(term.amount));
}

}  // namespace wf::content
