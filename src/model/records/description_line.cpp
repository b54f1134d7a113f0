/*
 * Binds placeholder keys to a formula text and an evaluator, then renders the line's text with
 * them. Without a context the formulas themselves are shown; with one, each evaluator is run and
 * its amount formatted according to how the key was bound. All binding methods go through bind,
 * which keeps the formulas and evaluators in step for render.
 */
#include "model/records/description_line.h"

#include <algorithm>
#include <cmath>

#include "model/contexts/action_context.h"
#include "model/definitions/action_definition.h"
#include "model/values/numeric.h"
#include "platform/contains.h"
#include "platform/printf_format.h"

namespace wf {

namespace {

constexpr std::string_view OPEN_PAREN = "（";
constexpr std::string_view CLOSE_PAREN = "）";

std::string strip_full_width_parentheses(std::string formula) {
  // Sizes are counted in bytes, since each full-width parenthesis takes several in UTF-8.
  if (formula.starts_with(OPEN_PAREN)) formula.erase(0, OPEN_PAREN.size());
  if (formula.ends_with(CLOSE_PAREN)) formula.erase(formula.size() - CLOSE_PAREN.size());
  return formula;
}

}  // namespace

DescriptionLine::DescriptionLine(std::string line_text) : text(std::move(line_text)) {}

// Both lists gain a key together and a rebound key is replaced in place, so an index means the
// same key in each; render pairs them by index.
void DescriptionLine::bind(Id key, std::string formula, Evaluator callback) {
  auto same = [key](const auto& entry) { return entry.first == key; };
  auto formula_entry = std::find_if(formulas.begin(), formulas.end(), same);
  if (formula_entry == formulas.end())
    formulas.emplace_back(key, std::move(formula));
  else
    formula_entry->second = std::move(formula);
  auto evaluator_entry = std::find_if(evaluators.begin(), evaluators.end(), same);
  if (evaluator_entry == evaluators.end())
    evaluators.emplace_back(key, std::move(callback));
  else
    evaluator_entry->second = std::move(callback);
}

DescriptionLine& DescriptionLine::value(Id key, std::string formula, Evaluator callback) {
  bind(key, std::move(formula), std::move(callback));
  return *this;
}

DescriptionLine& DescriptionLine::number(Id key, double base, Evaluator callback) {
  // The base is the text shown without a context; with one, the evaluated amount is written alone,
  // without decimals or formula.
  bind(key, one_decimal(base), std::move(callback));
  if (!contains(number_keys, key)) number_keys.push_back(key);
  return *this;
}

DescriptionLine& DescriptionLine::scaled_value(Id key, std::string formula, Evaluator callback) {
  bind(key, std::move(formula), std::move(callback));
  if (!contains(scaled_keys, key)) scaled_keys.push_back(key);
  return *this;
}

DescriptionLine& DescriptionLine::for_result(Id key) {
  frame_key = key;
  return *this;
}

std::string DescriptionLine::render(const ActionContext* context) const {
  // A line tied to a result key is evaluated in the context recorded for that result; when none is
  // recorded, the caller's context serves.
  if (context != nullptr && !frame_key.empty() && context->results != nullptr) {
    auto frame = context->results->frames.find(frame_key);
    if (frame != context->results->frames.end() && frame->second != nullptr) context = frame->second.get();
  }
  std::vector<std::pair<Id, std::string>> shown;
  shown.reserve(formulas.size());
  for (size_t i = 0; i < formulas.size(); ++i) {
    const auto& [key, formula] = formulas[i];
    if (context == nullptr) {
      shown.emplace_back(key, formula);
      continue;
    }
    const Evaluator& evaluate = evaluators[i].second;
    // A key bound with an empty evaluator counts as 0, as calling an empty function would throw.
    double amount = evaluate ? evaluate(*context) : 0.0;
    if (contains(number_keys, key)) {
      shown.emplace_back(key, no_decimals(amount));
      continue;
    }
    std::string written = formula;
    // A missing action_power reads as 1, which adds no factor. At 1.5 a scaled formula "A" is
    // written "(A)×1.5".
    double power = context->actor_stats.get("action_power", 1.0);
    if (contains(scaled_keys, key) && !Numeric::approximately_equal(power, 1.0))
      written = wf::printf_format("(%s)×%s", written, one_decimal(power));
    shown.emplace_back(key, ActionDefinition::format_amount(amount, strip_full_width_parentheses(written)));
  }

  // One pass over the text, so that a value containing braces is never read as
  // a placeholder; unbound placeholders stay as they are.
  std::string result;
  result.reserve(text.size());
  size_t at = 0;
  while (at < text.size()) {
    size_t open = text.find('{', at);
    if (open == std::string::npos) break;
    size_t close = text.find('}', open + 1);
    if (close == std::string::npos) break;
    size_t inner = text.find('{', open + 1);
    result.append(text, at, open - at);
    // Without a further brace inner is npos, which is greater than close, so the test fails. For
    // "{a{b}" inner is 2 and close 4: one brace is copied, the scan resumes at 1, and "{b}" is
    // looked up next.
    if (inner < close) {  // "{a{b}": only "{b}" can be a placeholder
      result += '{';
      at = open + 1;
      continue;
    }
    Id key(std::string_view(text).substr(open + 1, close - open - 1));
    auto bound =
        std::find_if(shown.begin(), shown.end(), [key](const auto& entry) { return entry.first == key; });
    if (bound == shown.end())
      result.append(text, open, close - open + 1);
    else
      result += bound->second;
    at = close + 1;
  }
  // Copies what follows the last placeholder, including an opening brace that is never closed.
  result.append(text, at, std::string::npos);
  return result;
}

std::string DescriptionLine::one_decimal(double value) {
  // Halves round away from zero, so 1.25 gives 1.3. Adding 0.0 turns a negative zero into a plain
  // one: -0.04 rounds to -0.0 and would otherwise be written with a minus sign.
  double rounded = std::round(Numeric::normalized(value) * 10) / 10 + 0.0;
  std::string written = wf::printf_format("%.1f", rounded);
  // Whole numbers lose their decimal: 2.96 rounds to "3.0" and is returned as "3".
  if (written.ends_with(".0")) written.resize(written.size() - 2);
  return written;
}

std::string DescriptionLine::no_decimals(double value) {
  // Rounded before formatting so that halves go away from zero: 2.5 gives "3". As in one_decimal,
  // the added 0.0 makes -0.4 come out as "0".
  double rounded = std::round(Numeric::normalized(value)) + 0.0;
  return wf::printf_format("%.0f", rounded);
}

}  // namespace wf
