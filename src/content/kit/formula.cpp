/*
 * Evaluates formulas and writes them as text from the same parts. The call operators wrap a
 * context or a progress in the matching FormulaInputs adapter, and evaluate asks that adapter for
 * a reading per part, then sums the readings times their coefficients. An adapter answers a
 * quantity it does not serve with 0, so a formula naming one adds nothing there instead of
 * failing. For descriptions, text decides between a figure, a formula or both, and written spells
 * out the parts. The adapters keep references to their context, so they must not outlive it.
 */
#include "content/kit/formula.h"

#include <algorithm>
#include <cmath>

#include "engine/game_state.h"
#include "model/contexts/action_context.h"
#include "model/contexts/modifier_context.h"
#include "model/contexts/rule_context.h"
#include "model/records/action_results.h"
#include "model/values/calculation_rules.h"
#include "model/values/numeric.h"
#include "model/values/stat_map.h"
#include "platform/check.h"
#include "platform/value.h"
#include "presentation/number_format.h"

namespace wf::content {

namespace detail {
// Must not return: Formula::push stores into parts_[count_] right after calling it, which would be
// past the array's end.
void list_overflow(size_t capacity) {
  WF_CHECK(false, "A row list holds at most %d entries", capacity);
  __builtin_unreachable();
}
// Reached only by a formula made outside a constant row; a constant row fails to compile instead.
void not_a_quantity() {
  WF_CHECK(false, "A formula part is multiplied by a second quantity");
}
// FormulaPart keeps its name's size in 16 bits. Were this to return, the cast in short_size would
// cut 65536 down to 0 and the name would read as empty.
void text_too_long(size_t size) {
  WF_CHECK(false, "A row text holds at most 65535 bytes, not %d", size);
  __builtin_unreachable();
}
}  // namespace detail

namespace {

// Levels are at least 0; two levels of 0 share evenly rather than give 0/0.
double level_share(int64_t own, int64_t other) {
  // A negative level counts as 0, so the share stays between 0 and 1: levels 3 and 1 give 0.75,
  // levels -2 and 5 give 0.
  const double mine = std::fmax(0.0, static_cast<double>(own));
  const double sum = mine + std::fmax(0.0, static_cast<double>(other));
  return sum > 0 ? mine / sum : 0.5;
}

// Counts distinct categories, not entries: two entries of one category and one of another give 2.
// An entry whose category is missing or is not a string is passed over.
double slotted_categories(const std::vector<Dict>& loadout) {
  std::vector<Id> seen;
  for (const Dict& entry : loadout) {
    const Value* category = entry.find(Id("category"));
    if (category == nullptr || !category->is_string()) continue;
    if (std::find(seen.begin(), seen.end(), category->as_id()) == seen.end())
      seen.push_back(category->as_id());
  }
  return static_cast<double>(seen.size());
}

// A target the calculation table does not know reads as 0.
double default_of(Id target) {
  const CalculationTarget* entry = find_calculation_target(target.view());
  return entry ? entry->default_value : 0.0;
}

// The map's value, else the target's default: that default is searched for by
// its text through the whole table, so only for a stat the map lacks. A map
// made of a sheet holds every target in the standard rules' order, so the
// target's place there is looked at before the map is searched.
double value_or_default(const StatMap& values, Id target) {
  const auto& entries = values.entries();
  const int at = CalculationRules::standard().index_of(target);
  const double* found = nullptr;
  // The place is a guess that has to be confirmed. A shorter map, or one in another order, fails
  // the bounds or the key comparison and falls through to the search below.
  if (at >= 0 && static_cast<size_t>(at) < entries.size() && entries[static_cast<size_t>(at)].first == target)
    found = &entries[static_cast<size_t>(at)].second;
  // Compares addresses, not values, so it also catches a map that holds the stat twice with equal
  // numbers. The extra search runs only while verify_holdings is on and the quick look found
  // something.
  WF_CHECK(!GameState::verify_holdings || found == nullptr || found == values.find(target),
           "The stat %s found at its place is not the map's entry of it", target.str());
  if (found == nullptr) found = values.find(target);
  return found != nullptr ? *found : default_of(target);
}

// ModifierInputs binds its base's progress reference to this, so it must be an object that lives
// on, not a temporary.
const Dict NO_PROGRESS;

// A missing key and a value that is not a number both read as 0.
double real_of(const Value* value) {
  return value != nullptr && value->is_number() ? Numeric::normalized(value->as_real()) : 0.0;
}

// The stat an equipment quantity reads ("equipment_atk" reads "atk"); none for the others.
Id equipment_stat(std::string_view name) {
  constexpr std::string_view PREFIX = "equipment_";
  // Callers take the empty id to mean "not an equipment quantity" and go on to the other names.
  // The rest of the name is not checked against any table here.
  return name.starts_with(PREFIX) ? Id(name.substr(PREFIX.size())) : Id();
}

double negative_luck(double luck) {
  // Luck of -3 gives 3; luck of 5 gives 0, so good luck never turns into a negative amount.
  return luck < 0 ? Numeric::normalized(-luck) : 0.0;
}

// A stat without an entry, or whose entry has an empty label, is shown by its raw name.
std::string stat_label(std::string_view name) {
  const CalculationTarget* entry = find_calculation_target(name);
  return std::string(entry && !entry->label.empty() ? entry->label : name);
}

// A part written as "2×label" rather than as a percent of it. A ratio stat is
// a percent already: "200×购买折扣", not "20000%购买折扣".
bool counted(const FormulaPart& part) {
  if (part.source() == FormulaPart::Source::TAG || part.source() == FormulaPart::Source::RESULT) return true;
  if (part.source() == FormulaPart::Source::STAT || part.source() == FormulaPart::Source::TARGET_STAT) {
    const CalculationTarget* target = find_calculation_target(part.name());
    return target != nullptr && target->ratio;
  }
  // QUANTITY and PARAM are what is left here. A PARAM has no table entry and so answers false.
  const detail::QuantityEntry* entry =
      part.source() == FormulaPart::Source::QUANTITY ? detail::find_quantity(part.name()) : nullptr;
  return entry && entry->count;
}

double distinct_tags(const ContentContext& context) {
  // Needs the context's build to be set; there is no fallback for a null one.
  return static_cast<double>(context.build->base_tag_counts().size());
}

double paid(const Dict& payment, Id resource) {
  // A resource the action did not pay is absent from the payment and reads as 0.
  const Value* value = payment.find(resource);
  return value != nullptr && value->is_number() ? Numeric::normalized(value->as_real()) : 0.0;
}

std::string label_of(const FormulaPart& part) {
  // There is no default case, so a compiler that warns about unhandled enumerators can point here
  // when a source is added.
  switch (part.source()) {
    case FormulaPart::Source::STAT:
      return stat_label(part.name());
    case FormulaPart::Source::TARGET_STAT:
      return "目标" + stat_label(part.name());
    case FormulaPart::Source::TAG:
      for (const BuildTagEntry& entry : BUILD_TAG_TABLE)
        if (entry.id == part.name()) return std::string(entry.label);
      return std::string(part.name());
    case FormulaPart::Source::QUANTITY: {
      const detail::QuantityEntry* entry = detail::find_quantity(part.name());
      return std::string(entry ? entry->label : part.name());
    }
    case FormulaPart::Source::RESULT:
      return std::string(part.label());
    case FormulaPart::Source::PARAM:
      break;
  }
  // A parameter ends up here and shows its raw key.
  return std::string(part.name());
}

// A factor shows two decimals; a finer one (0.015×金币) is written as a percent.
bool shows_in_hundredths(double coefficient) {
  // The tolerance absorbs binary rounding: 0.07 * 100 comes out slightly above 7 and still passes,
  // while 0.015 gives 1.5 and does not.
  const double hundredths = coefficient * 100.0;
  return std::fabs(hundredths - std::round(hundredths)) < 1e-9;
}


// A percent is stored as a fraction, so 0.2 is written "20%".
std::string constant_text(double value, Formula::Show show) {
  if (show == Formula::Show::PERCENT) return NumberFormat::factor(Numeric::product(value, 100.0)) + "%";
  return NumberFormat::factor(value);
}

}  // namespace

double FormulaInputs::stat(Id target) const {
  return default_of(target);
}
double FormulaInputs::target_stat(Id target) const {
  return default_of(target);
}
double FormulaInputs::param(Id) const {
  return 0.0;
}
double FormulaInputs::tag(Id) const {
  return 0.0;
}
double FormulaInputs::quantity(std::string_view) const {
  return 0.0;
}
double FormulaInputs::result(Id) const {
  return 0.0;
}

double ProgressInputs::param(Id key) const {
  return real_of(progress_.find(key));
}

RuleInputs::RuleInputs(const RuleContext& context) : ProgressInputs(context.progress()), context_(context) {}

double RuleInputs::stat(Id target) const {
  // The owner's stats must be present here, unlike the tag counts, whose absence reads as 0.
  return value_or_default(*context_.stats, target);
}
double RuleInputs::target_stat(Id target) const {
  // A formula with a target(...) part can be evaluated only in a context that has the opponent's
  // stats, since the pointer is followed unchecked.
  return value_or_default(*context_.opponent_stats, target);
}
double RuleInputs::tag(Id tag) const {
  return context_.tag_counts ? static_cast<double>(context_.tag_counts->get(tag)) : 0.0;
}
double RuleInputs::quantity(std::string_view name) const {
  if (const Id stat = equipment_stat(name); !stat.empty())
    return context_.family_value(stat, Id("equipment"));
  // In calls like this one the first "stat" is the method and the one before "::" is the namespace
  // of stat names.
  if (name == "negative_luck") return negative_luck(stat(stat::LUCK.id()));
  if (name == "free_inventory_slots") return static_cast<double>(context_.free_inventory_slots);
  if (name == "hp") return context_.hp;
  if (name == "mp") return context_.mp;
  // HP above the maximum counts as nothing missing: a maximum of 60 with 75 HP gives 0, not -15.
  if (name == "missing_hp") return std::fmax(0.0, Numeric::difference(stat(stat::HP_MAX.id()), context_.hp));
  if (name == "missing_mp") return std::fmax(0.0, Numeric::difference(stat(stat::MP_MAX.id()), context_.mp));
  if (name == "level") return static_cast<double>(context_.level);
  if (name == "completed_steps") return static_cast<double>(context_.completed_steps);
  // Both names read the same field here, while ActionInputs has a separate field for each.
  if (name == "gold" || name == "exact_gold") return Numeric::normalized(context_.gold);
  if (name == "experienced_kinds") {
    // The journey itself must be present; a missing or non-array "experienced" entry counts as 0
    // kinds.
    const Value* kinds = context_.journey->find(Id("experienced"));
    return kinds && kinds->is_array() ? static_cast<double>(kinds->as_array().size()) : 0.0;
  }
  if (name == "distinct_tags") return distinct_tags(context_);
  // What belongs to an executing action, such as paid_hp or level_share, is not served here and
  // reads as 0.
  return 0.0;
}

// The progress is read only when a formula names it: a term that reads no
// progress leaves its talent's progress writes free of rebuilds.
ModifierInputs::ModifierInputs(const ModifierContext& context) : ProgressInputs(NO_PROGRESS), context_(context) {}

// Replaces the inherited lookup, which would search the empty NO_PROGRESS and find nothing.
double ModifierInputs::param(Id key) const {
  return real_of(context_.progress_at(key));
}

// target_stat is not overridden in this class, so an opponent's stat reads as its default in a
// stat hook.
double ModifierInputs::stat(Id target) const {
  return value_or_default(context_.original_values(), target);
}
double ModifierInputs::tag(Id tag) const {
  return context_.tag_counts ? static_cast<double>(context_.tag_counts->get(tag)) : 0.0;
}
double ModifierInputs::quantity(std::string_view name) const {
  // hp() and mp() are called inside the branches that need them, so a formula over the level asks
  // for neither. Keep it so when adding a name.
  if (name == "hp") return context_.hp();
  if (name == "mp") return context_.mp();
  if (name == "missing_hp") return std::fmax(0.0, Numeric::difference(stat(stat::HP_MAX.id()), context_.hp()));
  if (name == "missing_mp") return std::fmax(0.0, Numeric::difference(stat(stat::MP_MAX.id()), context_.mp()));
  if (name == "distinct_tags") return distinct_tags(context_);
  if (name == "level") return static_cast<double>(context_.level);
  return 0.0;
}

// Parameters come from source_progress through the inherited param. Tags are not overridden, so a
// tag part reads as 0 in an action.
ActionInputs::ActionInputs(const ActionContext& context)
    : ProgressInputs(context.source_progress), context_(context) {}

double ActionInputs::stat(Id target) const {
  return value_or_default(context_.actor_stats, target);
}
double ActionInputs::target_stat(Id target) const {
  return value_or_default(context_.target_stats, target);
}
double ActionInputs::quantity(std::string_view name) const {
  // An equipment stat without an entry reads as 0, not as the stat's calculation default.
  if (const Id stat = equipment_stat(name); !stat.empty()) return context_.equipment.get(stat, 0.0);
  if (name == "negative_luck") return negative_luck(stat(stat::LUCK.id()));
  if (name == "free_inventory_slots") return static_cast<double>(context_.free_inventory_slots);
  if (name == "equipped_items") return static_cast<double>(context_.equipped_total());
  if (name == "hp") return context_.current_hp;
  if (name == "mp") return context_.current_mp;
  if (name == "missing_hp")
    return std::fmax(0.0, Numeric::difference(stat(stat::HP_MAX.id()), context_.current_hp));
  if (name == "missing_mp")
    return std::fmax(0.0, Numeric::difference(stat(stat::MP_MAX.id()), context_.current_mp));
  if (name == "paid_hp") return paid(context_.paid, names::HP);
  if (name == "paid_mp") return paid(context_.paid, names::MP);
  if (name == "level") return static_cast<double>(context_.actor_level);
  // Uses the MP from before the payment. With a maximum of 100, 80 MP at the start and 30 paid,
  // this gives 20 while missing_mp gives 50.
  if (name == "missing_mp_at_start")
    return std::fmax(0.0, Numeric::difference(stat(stat::MP_MAX.id()), context_.initial_mp));
  if (name == "level_share") return level_share(context_.actor_level, context_.target_level);
  // The levels are subtracted as doubles and the sign is dropped: 3 against 8 and 8 against 3 both
  // give 5.
  if (name == "level_gap")
    return std::fabs(static_cast<double>(context_.actor_level) - static_cast<double>(context_.target_level));
  if (name == "trigger_multiplier") return Numeric::normalized(context_.trigger_multiplier);
  if (name == "threshold_bonus") return stat(stat::ACTION_THRESHOLD_BONUS.id());
  // Reads the target's current HP, a different field from the one target_hp returns below.
  if (name == "target_missing_hp")
    return std::fmax(0.0, Numeric::difference(target_stat(stat::HP_MAX.id()), context_.target_current_hp));
  if (name == "pending_damage") return Numeric::normalized(context_.pending_damage);
  if (name == "free_capacity") return Numeric::normalized(context_.free_capacity);
  if (name == "wheel_weight") return Numeric::normalized(context_.action_weight);
  if (name == "slotted_categories") return slotted_categories(context_.loadout);
  if (name == "initial_mp") return Numeric::normalized(context_.initial_mp);
  if (name == "target_hp") return Numeric::normalized(context_.target_hp);
  if (name == "completed_steps") return static_cast<double>(context_.completed_steps);
  if (name == "gold") return Numeric::normalized(context_.gold);
  if (name == "exact_gold") return Numeric::normalized(context_.exact_gold);
  if (name == "paid_gold") return paid(context_.paid, names::GOLD);
  if (name == "target_missing_mp")
    return std::fmax(0.0, Numeric::difference(target_stat(stat::MP_MAX.id()), context_.target_current_mp));
  return 0.0;
}

double ActionInputs::result(Id key) const {
  const ActionResults& results = *context_.results;
  // A preview has moved nothing yet, so it looks among the projected amounts instead of the
  // recorded ones.
  const auto& recorded = results.preview ? results.projected_resources : results.resource_results;
  // Presence is tested before the amount is fetched, so a key with no entry reads as 0.
  return recorded.contains(key) ? Numeric::normalized(results.resource(key).actual) : 0.0;
}

double Formula::evaluate(const FormulaInputs& inputs) const {
  // For num(10) + stat::MP_MAX * 0.01 and a maximum of 200, the total starts at 10, the part adds
  // 2 and the result is 12.
  double total = Numeric::normalized(constant_);
  for (const FormulaPart& part : parts()) {
    double read = 0.0;
    switch (part.source()) {
      case FormulaPart::Source::STAT:
        read = inputs.stat(part.id());
        break;
      case FormulaPart::Source::TARGET_STAT:
        read = inputs.target_stat(part.id());
        break;
      case FormulaPart::Source::PARAM:
        read = inputs.param(part.id());
        break;
      case FormulaPart::Source::TAG:
        read = inputs.tag(part.id());
        break;
      case FormulaPart::Source::QUANTITY:
        read = inputs.quantity(part.name());
        break;
      case FormulaPart::Source::RESULT:
        read = inputs.result(part.id());
        break;
    }
    // The second quantity scales the reading before the coefficient does. For (stat::AGILITY *
    // 0.1).per(quantity::FREE_CAPACITY) with agility 30 and capacity 4, the reading becomes 120
    // and the part 12.
    if (!part.per().empty()) read = Numeric::product(Numeric::normalized(read), inputs.quantity(part.per()));
    // Every part is added as a difference (NaN reading as +∞), so ∞ − ∞ is
    // 0 as everywhere else, whichever of the two came first.
    const double signed_part = Numeric::product(part.coefficient(), Numeric::normalized(read));
    total = Numeric::difference(total, -signed_part);
  }
  return total;
}

double Formula::operator()(const RuleContext& context) const {
  // A context that tracks no reads is asked nothing for a constant.
  if (constant_only() && context.progress_reads() == nullptr) {
    const double constant = Numeric::normalized(constant_);
    // Confirms, while verify_holdings is on, that the shortcut gives the very number the full
    // evaluation would.
    WF_CHECK(!GameState::verify_holdings || same_bits(constant, evaluate(RuleInputs(context))),
             "A constant formula read from a reaction's context differs from its evaluation");
    return constant;
  }
  // Building RuleInputs calls context.progress() even for a constant, so a context that tracks
  // reads goes through the full path.
  return evaluate(RuleInputs(context));
}
double Formula::operator()(const ModifierContext& context) const {
  return evaluate(ModifierInputs(context));
}
double Formula::operator()(const ActionContext& context) const {
  return evaluate(ActionInputs(context));
}
// With nothing but a progress to read, stats take their defaults, while tags, quantities and step
// results read as 0.
double Formula::operator()(const Dict& progress) const {
  return evaluate(ProgressInputs(progress));
}

// The raw constant, a fraction for a percent: pct(20) gives 0.2. A formula with parts fails the
// check instead of losing them silently.
double Formula::value() const {
  WF_CHECK(constant_only(), "A formula with parts needs its inputs");
  return constant_;
}

// The inputs matter only to PARAM parts; the other parts are written by label and coefficient
// whether or not inputs are given.
std::string Formula::written(const FormulaInputs* inputs) const {
  std::string out;
  auto join = [&out](std::string piece) {
    // A negative piece brings its own minus sign, so 10 followed by -1% reads "10-1%", not
    // "10+-1%".
    if (!out.empty() && !piece.starts_with('-')) out += '+';
    out += piece;
  };
  auto per = [](const FormulaPart& part) {
    if (part.per().empty()) return std::string();
    const detail::QuantityEntry* entry = detail::find_quantity(part.per());
    return "×" + std::string(entry ? entry->label : part.per());
  };
  // A zero constant is left out when parts follow, but a formula that is nothing else still has to
  // show its 0.
  if (constant_ != 0 || constant_only()) join(constant_text(constant_, show_));
  for (const FormulaPart& part : parts()) {
    if (part.source() == FormulaPart::Source::PARAM) {
      if (inputs == nullptr || !inputs->knows_params()) {
        join(std::string(UNKNOWN_AMOUNT));
      } else {
        // Shows the amount already multiplied: a parameter of 5 with coefficient 2 is written
        // "10".
        join(constant_text(Numeric::product(part.coefficient(), inputs->param(part.id())), show_));
      }
    } else if (part.source() == FormulaPart::Source::TAG) {
      // A count of talents, each worth the coefficient in the formula's own unit.
      const std::string count = label_of(part) + "天赋数" + per(part);
      // A coefficient of 1 or -1 is dropped in a plain formula, leaving the count with at most a
      // minus sign. A percent formula keeps it, because there 1 means 100% per talent.
      if (show_ == Show::NUMBER && std::fabs(part.coefficient()) == 1.0)
        join(part.coefficient() < 0 ? "-" + count : count);
      else
        join(constant_text(part.coefficient(), show_) + "×" + count);
    } else if (counted(part) && shows_in_hundredths(part.coefficient())) {
      // A count in a percent formula is worth a percent per unit ("4%×已装备件数").
      const std::string each = show_ == Show::PERCENT && part.source() == FormulaPart::Source::QUANTITY
                                   ? constant_text(part.coefficient(), show_)
                                   : NumberFormat::factor(part.coefficient());
      join(each + "×" + label_of(part) + per(part));
    } else {
      // The remaining parts are a percent of what they name: 1.4 of ATK is "140%ATK". Counts with
      // a coefficient finer than hundredths also come here, so 0.015 of the gold is "1.5%金币".
      join(NumberFormat::factor(Numeric::product(part.coefficient(), 100.0)) + "%" + label_of(part) +
           per(part));
    }
  }
  return out;
}

std::string Formula::text() const {
  return written(nullptr);
}

std::string Formula::text(const FormulaInputs& inputs) const {
  // Stays true for a formula without parts, so a bare constant takes the same short way out as one
  // made of parameters.
  bool only_params = true;
  for (const FormulaPart& part : parts())
    only_params = only_params && part.source() == FormulaPart::Source::PARAM;
  if (only_params) {
    // One unknown parameter hides the whole amount, constant included: num(10) plus a parameter
    // gives "若干" here, where text() without inputs gives "10+若干".
    if (!constant_only() && !inputs.knows_params()) return std::string(UNKNOWN_AMOUNT);
    return constant_text(evaluate(inputs), show_);
  }
  // Without the owner's stats the evaluation would rest on defaults, and its figure would mislead,
  // so the formula stands alone with its known parameters filled in.
  if (!inputs.knows_stats()) return written(&inputs);
  const double value = evaluate(inputs);
  // A percent formula keeps its percent sign in the figure; a plain one goes through
  // NumberFormat::number, not the factor format used inside the parentheses.
  const std::string figure =
      show_ == Show::PERCENT ? constant_text(value, show_) : NumberFormat::number(value);
  return figure + "(" + written(&inputs) + ")";
}

}  // namespace wf::content
