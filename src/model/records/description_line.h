// One line of an action's structured description: a Chinese text whose
// placeholders ("{key}") are bound to a formula text and to a callback that
// computes the number from an action context. Without a context a line shows
// its formula texts; against a context it shows the computed numbers with
// their formulas, so the number shown is the number the steps use.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/id.h"

namespace wf {

class ActionContext;

class DescriptionLine {
 public:
  using Evaluator = std::function<double(const ActionContext&)>;

  explicit DescriptionLine(std::string line_text);

  DescriptionLine& value(Id key, std::string formula, Evaluator callback);
  // Formula text: base with one decimal, a trailing ".0" dropped; against a
  // context the line shows the computed number alone.
  DescriptionLine& number(Id key, double base, Evaluator callback);
  // Against a context whose action power is not 1 the formula shows the power.
  DescriptionLine& scaled_value(Id key, std::string formula, Evaluator callback);
  // Renders against the context a preview recorded for the keyed attack step.
  DescriptionLine& for_result(Id key);

  // context: null outside a battle. A line bound to a step result whose
  // context holds no recorded sub-context renders against the context itself.
  std::string render(const ActionContext* context = nullptr) const;

  // A real with one decimal and a trailing ".0" dropped: 2 -> "2", 1.5 -> "1.5".
  static std::string one_decimal(double value);
  // A real with no decimals, halves away from zero.
  static std::string no_decimals(double value);

  Id frame_key;
  std::string text;
  std::vector<std::pair<Id, std::string>> formulas;  // in binding order
  std::vector<std::pair<Id, Evaluator>> evaluators;
  std::vector<Id> number_keys;
  std::vector<Id> scaled_keys;

 private:
  void bind(Id key, std::string formula, Evaluator callback);
};

}  // namespace wf
