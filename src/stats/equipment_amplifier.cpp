#include "stats/equipment_amplifier.h"

#include "model/values/calculation_rules.h"
#include "model/values/numeric.h"

namespace wf {

std::vector<ValueModifier> EquipmentAmplifier::amplify(const std::vector<ValueModifier>& terms,
                                                       const CalculationRules& rules, double amplification,
                                                       double enhancement, double factor) {
  const double multiplier = Numeric::normalized((1.0 + amplification + enhancement) * factor);
  std::vector<ValueModifier> amplified;
  amplified.reserve(terms.size());
  for (const ValueModifier& term : terms) {
    ValueModifier copy = term.copy();
    bool beneficial = copy.amount * rules.profile(copy.target).polarity > 0;
    if (beneficial && copy.operation != ValueModifier::Operation::FACTOR)
      copy.amount = Numeric::product(copy.amount, multiplier);
    amplified.push_back(std::move(copy));
  }
  return amplified;
}

}  // namespace wf
