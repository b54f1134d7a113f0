// A number of a definition, written once: hooks evaluate it and descriptions
// render it from the same value. A formula is a constant plus up to four parts,
// each a coefficient of a stat of the owner or of its opponent, a parameter of
// the instance's progress, a build tag count, a derived quantity (missing
// HP, what the action paid, the owner's level) or what an earlier step of the
// action moved:
//
//   stat::ATK * 1.4 + stat::STRENGTH * 0.8   ->  "140%ATK+80%力量"
//   pct(20)                                   ->  "20%"
//   num(10) + stat::MP_MAX * 0.01             ->  "10+1%MP上限", with a context "12(10+1%MP上限)"
//   target(stat::HP_MAX) * 0.03               ->  "3%目标HP上限"
//   pct(40) + tag::ARTIFACT * 0.03            ->  "40%+3%×器物天赋数"
//
// Evaluation goes through the numeric helpers, so 0 × ∞ is 0 and ∞ − ∞ is 0,
// never NaN.
#pragma once

#include <cstdint>
#include <iterator>
#include <span>
#include <string>
#include <string_view>

#include "content/kit/list.h"
#include "content/kit/vocabulary.h"
#include "platform/value.h"

namespace wf {
class ActionContext;
class ModifierContext;
class RuleContext;
}  // namespace wf

namespace wf::content {

namespace detail {
void not_a_quantity();
struct QuantityEntry {
  std::string_view id;
  std::string_view label;
  bool count = false;  // written "100×等级", not as a percent
};
// Values that are not stats but that formulas read: their labels are the game's
// terms. What an action paid reads the execution's payment (0 while it is priced).
inline constexpr QuantityEntry QUANTITIES[] = {{"missing_hp", "已损失HP"},
                                               {"hp", "当前HP"},
                                               {"mp", "当前MP"},
                                               {"missing_mp", "已损失MP"},
                                               {"paid_hp", "消耗的HP"},
                                               {"paid_mp", "消耗的MP"},
                                               {"level", "等级", true},
                                               {"missing_mp_at_start", "行动前已损失MP"},
                                               {"level_share", "等级占比", true},
                                               {"level_gap", "等级差", true},
                                               {"trigger_multiplier", "连发倍数", true},
                                               {"threshold_bonus", "迷失天赋数", true},
                                               {"target_missing_hp", "目标已损失HP"},
                                               {"pending_damage", "自身待结算伤害"},
                                               {"equipment_strength", "装备力量"},
                                               {"equipment_agility", "装备敏捷"},
                                               {"equipment_intelligence", "装备智力"},
                                               {"equipment_atk", "装备ATK"},
                                               {"equipment_armor", "装备护甲"},
                                               {"equipment_hp_max", "装备HP上限"},
                                               {"equipment_mp_max", "装备MP上限"},
                                               {"free_inventory_slots", "背包空格数", true},
                                               {"equipped_items", "已装备件数", true},
                                               {"negative_luck", "负幸运", true},
                                               {"free_capacity", "空闲容量", true},
                                               {"wheel_weight", "行动权重", true},
                                               {"slotted_categories", "行动类别数", true},
                                               {"initial_mp", "行动前MP"},
                                               {"target_hp", "目标当前HP"},
                                               {"completed_steps", "已走步数", true},
                                               {"gold", "金币", true},
                                               {"exact_gold", "行动前金币", true},
                                               {"paid_gold", "消耗的金币", true},
                                               {"target_missing_mp", "目标已损失MP"},
                                               {"experienced_kinds", "本区域见闻种类数", true},
                                               {"distinct_tags", "天赋系别数", true}};
constexpr const QuantityEntry* find_quantity(std::string_view id) {
  for (const QuantityEntry& entry : QUANTITIES)
    if (entry.id == id) return &entry;
  return nullptr;
}
}  // namespace detail

namespace detail {
constexpr bool is_quantity(std::string_view name) {
  for (const QuantityEntry& entry : QUANTITIES)
    if (entry.id == name) return true;
  return false;
}
}  // namespace detail
using Quantity = CheckedName<detail::is_quantity, detail::not_a_quantity>;
namespace quantity {
inline constexpr Quantity MISSING_HP{"missing_hp"};
inline constexpr Quantity HP{"hp"};
inline constexpr Quantity MP{"mp"};
inline constexpr Quantity MISSING_MP{"missing_mp"};
inline constexpr Quantity PAID_HP{"paid_hp"};
inline constexpr Quantity PAID_MP{"paid_mp"};
inline constexpr Quantity LEVEL{"level"};
// What an action's actor missed of its MP when the execution started, before paying.
inline constexpr Quantity MISSING_MP_AT_START{"missing_mp_at_start"};
// The owner's level over the sum of both levels (an action's actor and
// target): one half when both are 0, never NaN.
inline constexpr Quantity LEVEL_SHARE{"level_share"};
// How far apart the two levels are, either way.
inline constexpr Quantity LEVEL_GAP{"level_gap"};
// The factor a triggered execution was given (1 for one of the wheel's own).
inline constexpr Quantity TRIGGER_MULTIPLIER{"trigger_multiplier"};
// The actor's action_threshold_bonus, the points its lost talents add to thresholds.
inline constexpr Quantity THRESHOLD_BONUS{"threshold_bonus"};
// What the action's target misses of its HP maximum, read before each step.
inline constexpr Quantity TARGET_MISSING_HP{"target_missing_hp"};
// The damage debts against the actor when the execution began, not read again.
inline constexpr Quantity PENDING_DAMAGE{"pending_damage"};
// What the owner's equipment adds to a stat: its unconditional flat terms,
// amplified and enhanced (a hook reads the owner's equipment family of the stat).
inline constexpr Quantity EQUIPMENT_STRENGTH{"equipment_strength"};
inline constexpr Quantity EQUIPMENT_AGILITY{"equipment_agility"};
inline constexpr Quantity EQUIPMENT_INTELLIGENCE{"equipment_intelligence"};
inline constexpr Quantity EQUIPMENT_ATK{"equipment_atk"};
inline constexpr Quantity EQUIPMENT_ARMOR{"equipment_armor"};
inline constexpr Quantity EQUIPMENT_HP_MAX{"equipment_hp_max"};
inline constexpr Quantity EQUIPMENT_MP_MAX{"equipment_mp_max"};
// The player's free inventory slots.
inline constexpr Quantity FREE_INVENTORY_SLOTS{"free_inventory_slots"};
// Items the actor has equipped, of every category.
inline constexpr Quantity EQUIPPED_ITEMS{"equipped_items"};
// How far the actor's luck is below 0; 0 at 0 or above.
inline constexpr Quantity NEGATIVE_LUCK{"negative_luck"};
// The player's wheel capacity the loadout leaves unused, as the execution
// started (0 for any other actor).
inline constexpr Quantity FREE_CAPACITY{"free_capacity"};
// The executing action's wheel weight, clamped as the wheel reads it.
inline constexpr Quantity WHEEL_WEIGHT{"wheel_weight"};
// How many distinct categories the actor's loadout holds, as the step starts.
inline constexpr Quantity SLOTTED_CATEGORIES{"slotted_categories"};
// The actor's MP when the execution started, before its costs were paid.
inline constexpr Quantity INITIAL_MP{"initial_mp"};
// The target's HP when the execution started, before any reaction to the payment.
inline constexpr Quantity TARGET_HP{"target_hp"};
// The run's count of journey steps taken, never reset between regions.
inline constexpr Quantity COMPLETED_STEPS{"completed_steps"};
// The gold held, down to a whole number (a hook's reading is exact).
inline constexpr Quantity GOLD{"gold"};
// The gold held exactly when the execution started, before it paid.
inline constexpr Quantity EXACT_GOLD{"exact_gold"};
inline constexpr Quantity PAID_GOLD{"paid_gold"};
// What an action's target misses of its MP (its MP maximum less its MP, at least 0).
inline constexpr Quantity TARGET_MISSING_MP{"target_missing_mp"};
// The kinds of journey experience met in the current region so far.
inline constexpr Quantity EXPERIENCED_KINDS{"experienced_kinds"};
// How many distinct tags the owner's talents bear themselves, before any
// contribution adds to the counts.
inline constexpr Quantity DISTINCT_TAGS{"distinct_tags"};
}  // namespace quantity

namespace detail {
void not_a_result_label();
// The words a text shows for what a step moved: a term of the game, like
// the quantities' labels, and kept as its place in this table.
inline constexpr std::string_view RESULT_LABELS[] = {"失去的MP", "本次恢复的MP"};
constexpr bool is_result_label(std::string_view name) {
  return listed(RESULT_LABELS, name);
}
}  // namespace detail
using ResultLabel = CheckedName<detail::is_result_label, detail::not_a_result_label>;

// What a keyed resource step of the same execution moved (its projection in
// a preview), written with the label the text shows for it; 0 before it ran.
struct StepResult {
  Name key;
  ResultLabel label;
};
constexpr StepResult moved(Name key, ResultLabel label) {
  return StepResult{key, label};
}

// A stat of the owner's opponent (the action's target, a hook's opponent).
struct TargetStat {
  Stat stat;
};
constexpr TargetStat target(Stat stat) {
  return TargetStat{stat};
}

// What a formula reads; every read defaults to 0 (a stat to its target's default).
class FormulaInputs {
 public:
  virtual ~FormulaInputs() = default;
  virtual double stat(Id target) const;
  virtual double target_stat(Id target) const;
  virtual double param(Id key) const;
  virtual double tag(Id tag) const;
  virtual double quantity(std::string_view name) const;
  virtual double result(Id key) const;
  // Parameters are known (an instance is being described); otherwise a
  // description writes them as a word.
  virtual bool knows_params() const { return false; }
  // Stats, tags and quantities are the owner's (not defaults): a description
  // may show the figure beside its formula.
  virtual bool knows_stats() const { return false; }
};

// The instance's progress alone.
class ProgressInputs : public FormulaInputs {
 public:
  explicit ProgressInputs(const Dict& progress) : progress_(progress) {}
  double param(Id key) const override;
  bool knows_params() const override { return true; }

 private:
  const Dict& progress_;
};

// A reaction context: the owner's stats, HP and MP, the progress and the tag counts.
class RuleInputs : public ProgressInputs {
 public:
  bool knows_stats() const override { return true; }
  explicit RuleInputs(const RuleContext& context);
  double stat(Id target) const override;
  double target_stat(Id target) const override;
  double tag(Id tag) const override;
  double quantity(std::string_view name) const override;

 private:
  const RuleContext& context_;
};

// A stat hook's context: the owner's original values, and HP or MP only when read.
class ModifierInputs : public ProgressInputs {
 public:
  bool knows_stats() const override { return true; }
  explicit ModifierInputs(const ModifierContext& context);
  double param(Id key) const override;
  double stat(Id target) const override;
  double tag(Id tag) const override;
  double quantity(std::string_view name) const override;

 private:
  const ModifierContext& context_;
};

// An action context: the actor's stats and the action instance's progress.
class ActionInputs : public ProgressInputs {
 public:
  bool knows_stats() const override { return true; }
  explicit ActionInputs(const ActionContext& context);
  double stat(Id target) const override;
  double target_stat(Id target) const override;
  double quantity(std::string_view name) const override;
  double result(Id key) const override;

 private:
  const ActionContext& context_;
};

namespace detail {
[[noreturn]] void text_too_long(size_t size);
constexpr uint16_t short_size(std::string_view text) {
  if (text.size() > UINT16_MAX) text_too_long(text.size());
  return static_cast<uint16_t>(text.size());
}
constexpr std::string_view short_text(const char* data, uint16_t size) {
  return size == 0 ? std::string_view() : std::string_view(data, size);
}
// 1 + the quantity's place in QUANTITIES; 0 for none (an unset quantity: a
// set one was checked against the table when it was written).
constexpr uint8_t quantity_index(std::string_view id) {
  for (size_t i = 0; i < std::size(QUANTITIES); ++i)
    if (QUANTITIES[i].id == id) return static_cast<uint8_t>(i + 1);
  return 0;
}
constexpr uint8_t result_label_index(std::string_view label) {
  for (size_t i = 0; i < std::size(RESULT_LABELS); ++i)
    if (RESULT_LABELS[i] == label) return static_cast<uint8_t>(i + 1);
  return 0;
}
}  // namespace detail

// Its name is kept as its start and size, its factor and label as places in
// their tables: rows hold many formulas of four parts each, most never set.
class FormulaPart {
 public:
  enum class Source : uint8_t { STAT, PARAM, TAG, QUANTITY, TARGET_STAT, RESULT };

  constexpr FormulaPart() = default;
  constexpr FormulaPart(Source source, std::string_view name, double coefficient, ResultLabel label = {})
      : name_(name.data()),
        coefficient_(coefficient),
        name_size_(detail::short_size(name)),
        source_(source),
        label_(detail::result_label_index(label.text)) {}

  constexpr Source source() const { return source_; }
  constexpr double coefficient() const { return coefficient_; }
  constexpr std::string_view name() const { return detail::short_text(name_, name_size_); }
  // The name's id, made once (a quantity's name is read as text).
  Id id() const { return name_size_ == 0 ? Id() : kept_.of(name()); }
  // A step result's.
  constexpr std::string_view label() const {
    return label_ == 0 ? std::string_view() : detail::RESULT_LABELS[label_ - 1];
  }
  // A quantity the part is multiplied by ("per point of free capacity"), or empty.
  constexpr std::string_view per() const {
    return per_ == 0 ? std::string_view() : detail::QUANTITIES[per_ - 1].id;
  }

  constexpr FormulaPart negated() const {
    FormulaPart copy = *this;
    copy.coefficient_ = -coefficient_;
    return copy;
  }
  constexpr FormulaPart times(Quantity factor) const {
    FormulaPart copy = *this;
    copy.per_ = detail::quantity_index(factor.text);
    return copy;
  }

  friend constexpr bool operator==(const FormulaPart& a, const FormulaPart& b) {
    return a.coefficient_ == b.coefficient_ && a.source_ == b.source_ && a.per_ == b.per_ &&
           a.label_ == b.label_ && a.name() == b.name();
  }

 private:
  const char* name_ = nullptr;
  double coefficient_ = 0.0;
  KeptId kept_;
  uint16_t name_size_ = 0;
  Source source_ = Source::STAT;
  uint8_t per_ = 0;    // 1 + the quantity's place in QUANTITIES, 0 for none
  uint8_t label_ = 0;  // 1 + the label's place in RESULT_LABELS, 0 for none
};

class Formula {
 public:
  // How the constant is written: 10, or 20%.
  enum class Show : uint8_t { NUMBER, PERCENT };

  constexpr Formula() = default;  // unset: a row slot nobody filled
  constexpr Formula(double constant, Show show) : constant_(constant), show_(show), set_(true) {}
  static constexpr Formula of(FormulaPart part) {
    Formula made(0.0, Show::NUMBER);
    made.push(part);
    return made;
  }

  constexpr bool set() const { return set_; }
  constexpr bool constant_only() const { return count_ == 0; }
  constexpr double constant() const { return constant_; }
  constexpr Show show() const { return show_; }
  constexpr std::span<const FormulaPart> parts() const { return {parts_, count_}; }
  // The only part is a parameter: what the applier passed, as it stands.
  constexpr bool is_param() const {
    return constant_ == 0 && count_ == 1 && parts_[0].source() == FormulaPart::Source::PARAM;
  }
  // Nothing in it adds: a description shows the magnitude of a formula that only takes away.
  constexpr bool never_positive() const {
    bool negative = constant_ < 0;
    if (constant_ > 0) return false;
    for (const FormulaPart& part : parts()) {
      if (part.coefficient() > 0) return false;
      negative = negative || part.coefficient() < 0;
    }
    return negative;
  }

  // Each part counted once per unit of the quantity: (stat::AGILITY * 0.1).per(quantity::FREE_CAPACITY)
  // is "10%敏捷×空闲容量". The constant stays as it is.
  constexpr Formula per(Quantity factor) const {
    Formula copy = *this;
    for (uint8_t i = 0; i < copy.count_; ++i) copy.parts_[i] = copy.parts_[i].times(factor);
    return copy;
  }
  constexpr Formula as_percent() const {
    Formula copy = *this;
    copy.show_ = Show::PERCENT;
    return copy;
  }
  // Every part and the constant multiplied by a quantity ("(10+5%ATK)×消耗的金币"
  // is written "10×消耗的金币+5%ATK×消耗的金币"); a part takes one such factor.
  constexpr Formula times(Quantity factor) const {
    Formula made(0.0, Show::NUMBER);
    made.set_ = set_;
    if (constant_ != 0) made.push({FormulaPart::Source::QUANTITY, factor.text, constant_});
    for (const FormulaPart& part : parts()) {
      if (!part.per().empty()) detail::not_a_quantity();
      made.push(part.times(factor));
    }
    return made;
  }
  friend constexpr Formula operator+(Formula a, const Formula& b) {
    if (a.constant_ == 0 && b.constant_ != 0) a.show_ = b.show_;
    a.constant_ += b.constant_;
    for (const FormulaPart& part : b.parts()) a.push(part);
    a.set_ = a.set_ || b.set_;
    return a;
  }
  friend constexpr Formula operator-(Formula a) {
    a.constant_ = -a.constant_;
    for (uint8_t i = 0; i < a.count_; ++i) a.parts_[i] = a.parts_[i].negated();
    return a;
  }
  friend constexpr Formula operator-(const Formula& a, const Formula& b) { return a + -b; }

  // The same number written the same way.
  friend constexpr bool operator==(const Formula& a, const Formula& b) {
    if (a.constant_ != b.constant_ || a.show_ != b.show_ || a.set_ != b.set_ || a.count_ != b.count_)
      return false;
    for (size_t i = 0; i < a.count_; ++i)
      if (!(a.parts_[i] == b.parts_[i])) return false;
    return true;
  }

  double evaluate(const FormulaInputs& inputs) const;
  double operator()(const RuleContext& context) const;
  double operator()(const ModifierContext& context) const;
  double operator()(const ActionContext& context) const;
  double operator()(const Dict& progress) const;
  // The constant alone, for a formula without parts.
  double value() const;

  // "140%ATK+80%力量", parameters as the word for an amount not known yet.
  std::string text() const;
  // With the inputs: the formula's value, then the formula in parentheses
  // ("120(400%智力)"); a formula of a constant or a parameter shows its value alone.
  std::string text(const FormulaInputs& inputs) const;

 private:
  std::string written(const FormulaInputs* inputs) const;
  constexpr void push(const FormulaPart& part) {
    if (count_ == MOST_PARTS) detail::list_overflow(MOST_PARTS);
    parts_[count_++] = part;
  }

  static constexpr uint8_t MOST_PARTS = 4;
  double constant_ = 0.0;
  FormulaPart parts_[MOST_PARTS]{};
  uint8_t count_ = 0;
  Show show_ = Show::NUMBER;
  bool set_ = false;
};

// Rendered where a description names a parameter with no instance to read it from.
inline constexpr std::string_view UNKNOWN_AMOUNT = "若干";

constexpr Formula num(double value) {
  return Formula(value, Formula::Show::NUMBER);
}
constexpr Formula pct(double percent) {
  return Formula(percent / 100.0, Formula::Show::PERCENT);
}
constexpr Formula param(Name key, double coefficient = 1.0) {
  return Formula::of({FormulaPart::Source::PARAM, key.text, coefficient});
}
constexpr Formula operator*(Stat stat, double coefficient) {
  return Formula::of({FormulaPart::Source::STAT, stat.text, coefficient});
}
constexpr Formula operator*(Tag tag, double coefficient) {
  return Formula::of({FormulaPart::Source::TAG, tag.text, coefficient});
}
constexpr Formula operator*(Quantity quantity, double coefficient) {
  return Formula::of({FormulaPart::Source::QUANTITY, quantity.text, coefficient});
}
constexpr Formula operator*(TargetStat stat, double coefficient) {
  return Formula::of({FormulaPart::Source::TARGET_STAT, stat.stat.text, coefficient});
}
constexpr Formula operator*(StepResult result, double coefficient) {
  return Formula::of({FormulaPart::Source::RESULT, result.key.text, coefficient, result.label});
}

// The named numbers of a row, which its hooks read and its text shows as {a} to {h}.
struct Numbers {
  Formula a{}, b{}, c{}, d{}, e{}, f{}, g{}, h{};
};

}  // namespace wf::content
