/*
 * Builds value modifiers from term rows and words them for display. TermRow::make is the centre:
 * it evaluates the amount, applies the operation and attaches key and scope, and the batch makers,
 * the conversions and the line text all go through it. Text takes two routes: term_line and
 * term_amount read a made modifier and keep its sign or operator, while amount_text reads the row
 * itself and gives a bare magnitude. scope_words stands apart and looks scope entries up in a
 * fixed table. Conversions and MadeTerms refer to the caller's rows instead of copying them.
 */
#include "content/kit/terms.h"

#include <cmath>

#include "model/contexts/stat_reader.h"
#include "model/definitions/content_definition.h"
#include "model/values/attribute_conversion.h"
#include "model/values/numeric.h"
#include "platform/check.h"
#include "presentation/number_format.h"

namespace wf::content {

namespace detail {
// Reached only by a term made outside a constant row; a constant row fails to compile instead.
void pool_not_of_target() {
  // Not being constexpr is what stops a constant row: increase() calls this only on a mismatch,
  // and the call cannot be part of a constant expression.
  WF_CHECK(false, "An increase names a pool its target does not have");
}
}  // namespace detail

namespace {

// Takes a ratio, not a percentage: 0.2 reads as "20%". The sign stays in, so callers that write
// their own sign pass the absolute value.
std::string percent(double ratio) {
  return NumberFormat::factor(Numeric::product(ratio, 100.0)) + "%";
}

// A derived term's formula reads the owner's computed stats.
class ReaderInputs : public FormulaInputs {
 public:
  explicit ReaderInputs(const StatReader& reader) : reader_(reader) {}
  double stat(Id target) const override { return reader_.value(target); }
  bool knows_stats() const override { return true; }

 private:
  const StatReader& reader_;
};

}  // namespace

// The term made here with plain FormulaInputs carries the target, operation, pool, key and scope;
// the callback works out the amount later from the reader it is given.
std::vector<AttributeConversion> derived_conversions(std::span<const TermRow> derived) {
  std::vector<AttributeConversion> out;
  for (const TermRow& term : derived) {
    std::vector<Id> inputs;
    for (const FormulaPart& part : term.amount.parts()) inputs.emplace_back(part.name());
    // The address of the row in the caller's storage, not of a copy, so the callback stays usable
    // after the loop for as long as those rows exist.
    const TermRow* t = &term;
    out.emplace_back(term.make(FormulaInputs()), std::move(inputs),
                     [t](const StatReader& reader) { return t->amount.evaluate(ReaderInputs(reader)); });
  }
  return out;
}

// Values keep their type: scope::NORMAL_ATTACK sets a boolean, scope::FIRST_ATTACK the whole
// number 0.
Query query_of(const Scope& scope) {
  Query query;
  for (const ScopeEntry& entry : scope) query.set(Id(entry.key()), entry.value());
  return query;
}

// The pool is read for INCREASE alone; other operations ignore it.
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
      // The factory call for this operation is given no key, so the key is set on the finished
      // term, as for MINIMUM below.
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

MadeTerms::MadeTerms(std::span<const TermRow> rows) : rows_(rows) {
  made_.reserve(rows.size());
  for (const TermRow& row : rows) {
    const bool constant = row.amount.constant_only();
    // A row that depends on its inputs still gets an empty modifier here, which keeps made_ and
    // rows_ on the same indexes for make().
    made_.push_back(constant ? row.make(FormulaInputs()) : ValueModifier());
    all_constant_ = all_constant_ && constant;
  }
}

std::vector<ValueModifier> MadeTerms::make(const FormulaInputs& inputs) const {
  // Also covers an empty row list: all_constant_ stays true and made_ is empty.
  if (all_constant_) return made_;
  std::vector<ValueModifier> out;
  out.reserve(rows_.size());
  for (size_t i = 0; i < rows_.size(); ++i)
    out.push_back(rows_[i].amount.constant_only() ? made_[i] : rows_[i].make(inputs));
  return out;
}

std::string TermRow::amount_text(const FormulaInputs* inputs) const {
  if (amount.is_param() && (inputs == nullptr || !inputs->knows_params())) return std::string(UNKNOWN_AMOUNT);
  if (!amount.constant_only() && !amount.is_param()) {
    // A formula that only takes away is negated as a whole, so the text carries no minus and the
    // sentence around it gives the direction.
    const Formula shown = amount.never_positive() ? -amount : amount;
    return inputs ? shown.text(*inputs) : shown.text();
  }
  // Only a constant, or a parameter whose inputs know it, gets this far; with null inputs the
  // amount is therefore constant. An increase of -0.15 gives "15%", and a factor of 1.5 gives
  // "150%" here though term_amount writes "×1.5".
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
    // The search runs through all shapes, so when two share a target the last one wins.
    const TermRow* shape = nullptr;
    for (const TermRow& candidate : shapes)
      if (candidate.target.text == key.as_string()) shape = &candidate;
    if (shape == nullptr) {
      out.push_back(ValueModifier::flat(key.as_id(), value.as_real(), term_key.id()));
      continue;
    }
    // A copy, since the shape is shared: the entry's number replaces its formula, which is why
    // plain FormulaInputs are enough to make it.
    TermRow shaped = *shape;
    shaped.amount = num(value.as_real());
    if (shaped.key.empty()) shaped.key = term_key;
    out.push_back(shaped.make(FormulaInputs()));
  }
  return out;
}

std::string term_amount(const ValueModifier& term) {
  using Operation = ValueModifier::Operation;
  const CalculationTarget* entry = find_calculation_target(term.target.view());
  // An increase is a ratio whatever its target: -0.15 gives "-15%" even on a target counted in
  // points.
  const bool ratio = (entry && entry->ratio) || term.operation == Operation::INCREASE;
  std::string sign = term.amount < 0 ? "-" : "+";
  double shown = std::fabs(term.amount);
  if (term.operation == Operation::FACTOR) {
    sign = "×";
    shown = term.amount;
  } else if (term.operation == Operation::OVERRIDE || term.operation == Operation::MINIMUM) {
    sign = term.operation == Operation::OVERRIDE ? "=" : "≥";
    // The operator takes the place of the sign, so the amount is shown signed and not as a
    // magnitude. A minimum of 0.1 on a ratio target reads "≥10%".
    shown = term.amount;
  }
  const bool as_percent = ratio && term.operation != Operation::FACTOR;
  sign += as_percent ? percent(shown) : NumberFormat::factor(shown);
  return sign;
}

std::string term_line(const ValueModifier& term) {
  const CalculationTarget* entry = find_calculation_target(term.target.view());
  // A target with no entry, or with an empty label, is shown by its raw id.
  const std::string label(entry && !entry->label.empty() ? entry->label : term.target.view());
  return label + term_amount(term);
}

namespace {

// Where the words go: before the action category ("消耗HP的攻击行动"), as the
// category ("攻击行动的"), or right before the label ("魔法伤害").
enum class Place { BEFORE, CATEGORY, LABEL };
struct ScopeWord {
  std::string_view key;
  std::string_view value;  // empty: the flag, or the whole number
  bool flag;
  Place place;
  std::string_view words;
  // Negative marks a row matched by text or flag; word_of compares whole numbers only with rows of
  // zero or more.
  int64_t number = -1;
};
constexpr int64_t CONSUMABLE_KIND = static_cast<int64_t>(ContentDefinition::Kind::CONSUMABLE);
constexpr ScopeWord SCOPE_WORDS[] = {
    {"action_category", "attack", false, Place::CATEGORY, "攻击行动"},
    {"action_category", "magic", false, Place::CATEGORY, "魔法行动"},
    {"action_category", "defense", false, Place::CATEGORY, "防御行动"},
    {"action_category", "trick", false, Place::CATEGORY, "技巧行动"},
    {"action_category", "auxiliary", false, Place::CATEGORY, "辅助行动"},
    {"normal_attack", "", false, Place::BEFORE, "普通攻击以外的"},
    {"has_hp_cost", "", true, Place::BEFORE, "消耗HP的"},
    {"damage_type", "physical", false, Place::LABEL, "物理"},
    {"damage_type", "magical", false, Place::LABEL, "魔法"},
    {"delivery", "direct", false, Place::LABEL, "直接攻击"},
    {"normal_attack", "", true, Place::LABEL, "普通攻击"},
    {"normal_attack_effects", "", true, Place::LABEL, "普通攻击"},
    {"delivery", "periodic", false, Place::LABEL, "持续伤害的"},
    {"noncombat", "", true, Place::BEFORE, "战斗外"},
    {"reason", "event", false, Place::BEFORE, "事件中"},
    {"reason", "consumable", false, Place::BEFORE, "消耗品的"},
    {"resource", "hp", false, Place::LABEL, "HP"},
    {"item_kind", "", false, Place::BEFORE, "消耗品的", CONSUMABLE_KIND},
};

// Whole entries and text or flag entries match separate rows of the table. The flag counts only
// where the row's text is empty: that is how "normal_attack" gives "普通攻击" when true and "普通攻击以外的"
// when false.
const ScopeWord* word_of(const ScopeEntry& entry) {
  if (entry.whole()) {
    for (const ScopeWord& word : SCOPE_WORDS)
      if (word.key == entry.key() && word.number >= 0 && word.number == entry.number()) return &word;
    return nullptr;
  }
  for (const ScopeWord& word : SCOPE_WORDS)
    if (word.number < 0 && word.key == entry.key() && word.value == entry.text() &&
        (!word.value.empty() || word.flag == entry.flag()))
      return &word;
  return nullptr;
}

}  // namespace

// The order of the words comes from their places, not from the order of the scope: HP_COSTING and
// ATTACK_ACTIONS, either way round, give "消耗HP的攻击行动的". Words sharing a place follow scope order.
std::string scope_words(const Scope& scope) {
  std::string before, category, label, unknown;
  for (const ScopeEntry& entry : scope) {
    const ScopeWord* word = word_of(entry);
    if (word == nullptr) {
      unknown += std::string(entry.key()) + "=" + entry.value().debug_text() + " ";
      continue;
    }
    std::string& part = word->place == Place::BEFORE ? before : word->place == Place::CATEGORY ? category : label;
    part += word->words;
  }
  if (!category.empty()) category += "的";
  return unknown + before + category + label;
}

}  // namespace wf::content
