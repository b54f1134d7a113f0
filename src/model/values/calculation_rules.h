// The registry of every calculation target: how a target's value is computed from
// its base and terms (flat stacking, increase pools in order, default base), how it
// is named and shown, and whether lower is better for its holder.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/values/calculation_targets.h"
#include "model/values/numeric.h"
#include "platform/id.h"
#include "platform/value.h"

namespace wf {

class ValueModifier;
class AttributeConversion;
class StatReader;
class RuleEffect;

class CalculationProfile {
 public:
  using FlatStacking = wf::FlatStacking;

  CalculationProfile(Id target, std::string label, std::vector<Id> pools, Id unit = Id("points"));

  CalculationProfile& lower_is_better() {
    polarity = -1.0;
    return *this;
  }
  CalculationProfile& with_default(double value) {
    default_value = value;
    return *this;
  }
  CalculationProfile& stacking(FlatStacking rule) {
    flat_stacking = rule;
    return *this;
  }

  // Folds second onto first by the flat stacking rule. Inline for the plain
  // sum, which nearly every target uses for nearly every term.
  double stack(double first, double second) const {
    return flat_stacking == FlatStacking::SUM ? Numeric::sum(first, second) : stack_bounded(first, second);
  }
  Id pool_for(Id pool) const { return pool_aliases.empty() ? pool : aliased_pool(pool); }
  bool has_pool(Id pool) const;
  bool is_ratio() const { return unit == Id("ratio"); }

  Id target;
  std::string label;
  Id unit;
  std::vector<Id> pools;
  std::vector<std::pair<Id, Id>> pool_aliases;  // no standard target has one
  double polarity = 1.0;
  FlatStacking flat_stacking = FlatStacking::SUM;
  double default_value = 0.0;

  // The report entry {"pool", "increase": 0.0, "multiplier": 1.0} of the pool
  // at index, made once and shared, or null when pools was changed there
  // after construction. Explained calculations list it for every pool that no
  // term increases, and copies of a shared entry are counts.
  // A pool's report entry: {"pool", "increase", "multiplier"}.
  static Dict pool_entry(Id pool, double increase, double multiplier);
  const Value* unchanged_pool(size_t index) const {
    return index < unchanged_pools_.size() && unchanged_pools_[index].first == pools[index]
               ? &unchanged_pools_[index].second
               : nullptr;
  }

 private:
  double stack_bounded(double first, double second) const;
  Id aliased_pool(Id pool) const;

  std::vector<std::pair<Id, Value>> unchanged_pools_;
};

// Lower-case member name, as calculation reports show it.
const char* flat_stacking_name(CalculationProfile::FlatStacking rule);

class CalculationRules {
 public:
  // Increase pools.
  static const Id ATTRIBUTE, GROWTH, DAMAGE_TAKEN, COST, RECOVERY, DAMAGE_TYPE, DAMAGE_DELIVERY, FINAL_DAMAGE;
  // Targets that readers evaluate on a base of 1 to obtain a multiplier.
  static const std::vector<Id>& rate_targets();

  // The shared registry of all targets, built on first use.
  static const CalculationRules& standard();

  void register_profile(CalculationProfile profile);
  // Checked: an unregistered target is a programming error.
  const CalculationProfile& profile(Id target) const;
  const CalculationProfile* find(Id target) const;
  // The profile at a position of registration order (see index_of).
  const CalculationProfile& profile_at(size_t index) const { return profiles_[index]; }
  bool has(Id target) const { return find(target) != nullptr; }
  // Position in registration order, or -1. Inline: every stat read starts here.
  int index_of(Id target) const {
    const size_t key = target.hash();
    if (slots_.empty() || key == 0) return -1;
    for (size_t at = slot_of(key, mask_);; at = (at + 1) & mask_) {
      const Slot& slot = slots_[at];
      if (slot.key == key) return slot.index;
      if (slot.key == 0) return -1;
    }
  }
  const std::vector<Id>& targets() const { return targets_; }
  // Targets whose default is not 0, in registration order.
  const std::vector<std::pair<Id, double>>& default_values() const { return default_values_; }

 private:
  std::vector<CalculationProfile> profiles_;
  std::vector<Id> targets_;
  std::vector<std::pair<Id, double>> default_values_;
  // Open addressing on the interned identity (an id's hash is its text's
  // address, never 0 for a named id): every stat read looks a target up here.
  struct Slot {
    size_t key = 0;
    int index = -1;
  };
  std::vector<Slot> slots_;
  size_t mask_ = 0;
  static size_t slot_of(size_t key, size_t mask) {
    return static_cast<size_t>((static_cast<uint64_t>(key) * 0x9e3779b97f4a7c15ULL) >> 32) & mask;
  }
  void insert_slot(size_t key, int index);
};

// Fixed groups of targets, and builders of terms for a whole group.
struct AttributeGroup {
  static const std::vector<Id>& primary();
  static const std::vector<Id>& primary_growth();
  static const std::vector<Id>& numerical();
  // A copy of the template per target, with the target replaced.
  static std::vector<ValueModifier> terms(const std::vector<Id>& targets, const ValueModifier& term);
  // One conversion per target, from the copies of terms, all with the same inputs and formula.
  static std::vector<AttributeConversion> conversions(
      const std::vector<Id>& targets, const ValueModifier& term, const std::vector<Id>& inputs,
      const std::function<double(const StatReader&)>& formula);

  // One growth effect per target with the same amount.
  static std::vector<std::shared_ptr<RuleEffect>> grow(const std::vector<Id>& targets, double amount);
};

}  // namespace wf
