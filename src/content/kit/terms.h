// Stat terms as row data: target, operation, a formula for the amount, pool,
// term key and scope. A term whose amount is a parameter takes it from the
// instance's progress; any other formula is evaluated against the owner. The
// pool of an increase is checked against its target at compile time.
//
//   flat(stat::ARMOR, param("amount")).keyed("corrosion")
//   multiply(stat::DAMAGE, param("ratio")).keyed("spell_weaken").when(scope::DIRECT)
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "content/kit/formula.h"
#include "content/kit/list.h"
#include "model/records/query.h"
#include "model/records/value_modifier.h"

namespace wf {
class AttributeConversion;
}  // namespace wf

namespace wf::content {

namespace detail {
void pool_not_of_target();
}  // namespace detail

// One entry of a scope: a query key and the value it must hold. Its texts
// are kept as starts and sizes, as a formula's are, and a whole number where
// a text would be: every term holds three.
class ScopeEntry {
 public:
  constexpr ScopeEntry() = default;
  // A text value, or a boolean when the text is empty.
  constexpr ScopeEntry(Name key, std::string_view text = {}, bool flag = false)  // NOLINT: rows write braces
      : key_(key.text.data()),
        text_(text.data()),
        key_size_(detail::short_size(key.text)),
        text_size_(detail::short_size(text)),
        flag_(flag) {}
  // A key that holds a whole number.
  static constexpr ScopeEntry whole_number(Name key, int64_t number) {
    ScopeEntry entry(key);
    entry.number_ = number;
    entry.text_size_ = 0;
    entry.whole_ = true;
    return entry;
  }

  constexpr std::string_view key() const { return detail::short_text(key_, key_size_); }
  constexpr std::string_view text() const {
    return whole_ ? std::string_view() : detail::short_text(text_, text_size_);
  }
  constexpr bool flag() const { return flag_; }
  constexpr bool whole() const { return whole_; }
  constexpr int64_t number() const { return whole_ ? number_ : 0; }
  Value value() const {
    if (whole_) return Value(number_);
    return text_size_ == 0 ? Value(flag_) : Value(text());
  }

 private:
  const char* key_ = nullptr;
  union {
    const char* text_ = nullptr;
    int64_t number_;  // when whole
  };
  uint16_t key_size_ = 0;
  uint16_t text_size_ = 0;
  bool flag_ = false;  // the value, when the text is empty and it is not whole
  bool whole_ = false;
};
using Scope = List<ScopeEntry, 3>;
Query query_of(const Scope& scope);

namespace scope {
// A key that holds a whole number: equals("base_cooldown", 0), an attack's index.
constexpr ScopeEntry equals(Name key, int64_t number) {
  return ScopeEntry::whole_number(key, number);
}
inline constexpr ScopeEntry DIRECT{"delivery", "direct"};
inline constexpr ScopeEntry PERIODIC{"delivery", "periodic"};
inline constexpr ScopeEntry ATTACK_ACTIONS{"action_category", "attack"};
inline constexpr ScopeEntry MAGIC_ACTIONS{"action_category", "magic"};
inline constexpr ScopeEntry NORMAL_ATTACK_EFFECTS{"normal_attack_effects", "", true};
inline constexpr ScopeEntry ATTACKS{"is_attack", "", true};
inline constexpr ScopeEntry CONSUMABLES{"reason", "consumable"};
inline constexpr ScopeEntry EVENT_LOSSES{"reason", "event"};
inline constexpr ScopeEntry EVENT_GAINS = EVENT_LOSSES;  // gold an event gives
inline constexpr ScopeEntry NONCOMBAT{"noncombat", {}, true};
inline constexpr ScopeEntry HP_RESOURCE{"resource", "hp"};
inline constexpr ScopeEntry DEFENSE_ACTIONS{"action_category", "defense"};
inline constexpr ScopeEntry TRICK_ACTIONS{"action_category", "trick"};
inline constexpr ScopeEntry NORMAL_ATTACK{"normal_attack", {}, true};
inline constexpr ScopeEntry NOT_NORMAL_ATTACK{"normal_attack", {}, false};
inline constexpr ScopeEntry HP_COSTING{"has_hp_cost", {}, true};
inline constexpr ScopeEntry FIRST_ATTACK = equals("attack_index", 0);
inline constexpr ScopeEntry PHYSICAL{"damage_type", "physical"};
inline constexpr ScopeEntry MAGICAL{"damage_type", "magical"};
}  // namespace scope

struct TermRow {
  using Operation = ValueModifier::Operation;
  Stat target{};
  Operation operation = Operation::ADD;
  Formula amount{};
  Pool pool{};
  Name key{};
  Scope scope{};
  Name slot{};               // the name the text shows it by, when not its target's
  bool switch_only = false;  // a switch (flat 1): the text says what it does, with no number

  constexpr TermRow keyed(Name term_key) const {
    TermRow copy = *this;
    copy.key = term_key;
    return copy;
  }
  constexpr TermRow when(ScopeEntry entry) const {
    TermRow copy = *this;
    copy.scope.push_back(entry);
    return copy;
  }
  // Shown as {name}: terms of several targets that read alike share one name.
  constexpr TermRow shown_as(Name name) const {
    TermRow copy = *this;
    copy.slot = name;
    return copy;
  }

  // The term for an owner; inputs give the parameters and stats.
  ValueModifier make(const FormulaInputs& inputs) const;
  // "护甲+10", "HP上限+20%", "ATK×1.5": the line an item or a details panel shows.
  std::string line(const FormulaInputs* inputs = nullptr) const;
  // The amount alone, as a description names it: a magnitude (the text says
  // the direction), in percent for ratio targets, increases and factors; a
  // formula that only takes away is shown negated.
  std::string amount_text(const FormulaInputs* inputs = nullptr) const;
};

constexpr TermRow flat(Stat target, Formula amount) {
  return TermRow{target, TermRow::Operation::ADD, amount};
}
constexpr TermRow flat(Stat target, double amount) {
  return flat(target, num(amount));
}
constexpr TermRow increase(Stat target, Formula amount, Pool pool) {
  if (!calculation_target_has_pool(target.text, pool.text)) detail::pool_not_of_target();
  return TermRow{target, TermRow::Operation::INCREASE, amount, pool};
}
constexpr TermRow increase(Stat target, double amount, Pool pool) {
  return increase(target, Formula(amount, Formula::Show::PERCENT), pool);
}
constexpr TermRow multiply(Stat target, Formula ratio) {
  return TermRow{target, TermRow::Operation::FACTOR, ratio};
}
constexpr TermRow multiply(Stat target, double ratio) {
  return multiply(target, Formula(ratio, Formula::Show::PERCENT));
}
constexpr TermRow final_add(Stat target, double amount) {
  return TermRow{target, TermRow::Operation::FINAL_ADD, num(amount)};
}
constexpr TermRow minimum(Stat target, double amount) {
  return TermRow{target, TermRow::Operation::MINIMUM, num(amount)};
}
constexpr TermRow override_to(Stat target, double amount) {
  return TermRow{target, TermRow::Operation::OVERRIDE, num(amount)};
}
// Turns on a target that rules read as on or off (healing_disabled): flat 1,
// which a description need not show as a number.
constexpr TermRow switch_on(Stat target) {
  TermRow term = flat(target, 1.0);
  term.switch_only = true;
  return term;
}

// One term per numeric entry of progress whose key names a stat, in entry
// order: flat, unless a shape of that target gives its operation, pool and
// scope (and its key, when it has one), with the entry as the amount.
std::vector<ValueModifier> entry_terms(const Dict& progress, Name term_key = Name(),
                                       std::span<const TermRow> shapes = {});
// "物理固定格挡+20": a made term as a details line shows it.
std::string term_line(const ValueModifier& term);
// The part after the label: "+20", "-15%", "×1.5", "=0", "≥1".
std::string term_amount(const ValueModifier& term);
// The words a line puts before a scoped term's label: "普通攻击", "魔法",
// "攻击行动的"; empty for no scope. A key without words shows as key=value.
std::string scope_words(const Scope& scope);

// Derived terms as conversions: each amount computed by the stat assembly
// from the stats its formula names. The rows must outlive the conversions.
std::vector<AttributeConversion> derived_conversions(std::span<const TermRow> derived);

// Every term of a list (a List, a ListRef), made for the owner.
template <class Terms>
std::vector<ValueModifier> make_terms(const Terms& rows, const FormulaInputs& inputs) {
  std::vector<ValueModifier> out;
  out.reserve(rows.size());
  for (const TermRow& row : rows) out.push_back(row.make(inputs));
  return out;
}

// A row's terms, each one of a constant amount made once: a talent's terms
// are made again for every assembly of its owner's sheet, and most of them
// read nothing of the owner. The rows must outlive it.
class MadeTerms {
 public:
  MadeTerms() = default;
  explicit MadeTerms(std::span<const TermRow> rows);
  // What make_terms(rows, inputs) gives.
  std::vector<ValueModifier> make(const FormulaInputs& inputs) const;

 private:
  std::span<const TermRow> rows_;
  std::vector<ValueModifier> made_;  // each row's term as made once, read for the constant ones
  bool all_constant_ = true;
};

// The term once on each of the stats in turn (the three primaries, their
// growths), all shown under one name.
template <size_t N>
constexpr List<TermRow, N> on_each(const Stat (&stats)[N], TermRow term, Name shown) {
  List<TermRow, N> out;
  for (const Stat& target : stats) {
    term.target = target;
    out.push_back(term.shown_as(shown));
  }
  return out;
}

// Lists of terms one after another, as one row's terms.
template <size_t... N>
constexpr List<TermRow, 8> term_list(const List<TermRow, N>&... parts) {
  List<TermRow, 8> out;
  (
      [&] {
        for (const TermRow& term : parts) out.push_back(term);
      }(),
      ...);
  return out;
}

}  // namespace wf::content
