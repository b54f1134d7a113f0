/*
 * Scales equipment terms by one shared multiplier, either in place or on copies that leave the
 * input list as it was.
 */
#include "stats/equipment_amplifier.h"

#include "model/values/calculation_rules.h"
#include "model/values/numeric.h"

namespace wf {

std::vector<ValueModifier> EquipmentAmplifier::amplify(const std::vector<ValueModifier>& terms,
                                                       const CalculationRules& rules, double amplification,
                                                       double enhancement, double factor) {
  std::vector<ValueModifier> amplified;
  amplified.reserve(terms.size());
  for (const ValueModifier& term : terms) {
    ValueModifier& copy = amplified.emplace_back(term.copy());
    amplify(copy, rules, amplification, enhancement, factor);
  }
  return amplified;
}

void EquipmentAmplifier::amplify(ValueModifier& term, const CalculationRules& rules, double amplification,
                                 double enhancement, double factor) {
  // An amplification of 0.2 and an enhancement of 0.1 add up before the factor applies: with
  // factor 1.5 the multiplier is 1.95, not 1.2 x 1.1 x 1.5.
  const double multiplier = Numeric::normalized((1.0 + amplification + enhancement) * factor);
  // An amount of -5 on a target with polarity -1 gives 5 and counts as beneficial; a zero amount
  // never does.
  const bool beneficial = term.amount * rules.profile(term.target).polarity > 0;
  if (beneficial && term.operation != ValueModifier::Operation::FACTOR)
    term.amount = Numeric::product(term.amount, multiplier);
}

}  // namespace wf
