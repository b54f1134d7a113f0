// A term whose amount is computed from other stats: a template, the stats its
// formula may read, and optionally a condition (with its own inputs) that decides
// whether it applies in a build. Formulas see a StatReader, never the sheet.
#pragma once

#include <functional>
#include <vector>

#include "model/records/value_modifier.h"
#include "platform/id.h"

namespace wf {

class StatReader;

class AttributeConversion {
 public:
  using Formula = std::function<double(const StatReader&)>;
  using Condition = std::function<bool(const StatReader&)>;

  AttributeConversion(ValueModifier modifier, std::vector<Id> inputs, Formula formula);

  AttributeConversion& when_inputs(std::vector<Id> inputs, Condition condition) &;
  AttributeConversion&& when_inputs(std::vector<Id> inputs, Condition condition) &&;

  // A copy of the template with the formula's amount (taken as it comes).
  ValueModifier evaluate(const StatReader& reader) const;

  ValueModifier modifier;  // its amount is ignored
  std::vector<Id> inputs;
  Formula formula;
  std::vector<Id> condition_inputs;
  Condition condition;  // unset: always applies
  // Said by its maker: the formula never falls while one of its inputs rises.
  bool rises = false;
};

}  // namespace wf
