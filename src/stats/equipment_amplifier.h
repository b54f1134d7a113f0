// The multiplication behind equipment scaling: an item's beneficial terms grow
// by (1 + amplification + enhancement) x factor. Harmful terms, zero terms and
// FACTOR terms keep their amounts, so amplifying never makes a drawback worse.
#pragma once

#include <vector>

#include "model/records/value_modifier.h"

namespace wf {

class CalculationRules;

struct EquipmentAmplifier {
  // New copies of the terms. Beneficial means amount x the target's polarity
  // is above 0: positive where higher is better, negative where lower is.
  static std::vector<ValueModifier> amplify(const std::vector<ValueModifier>& terms,
                                            const CalculationRules& rules, double amplification,
                                            double enhancement, double factor = 1.0);
  // The same for one term, in place.
  static void amplify(ValueModifier& term, const CalculationRules& rules, double amplification,
                      double enhancement, double factor = 1.0);
};

}  // namespace wf
