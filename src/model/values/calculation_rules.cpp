/*
 * Decides how contributions to a calculation target combine, and finds those rules by target id.
 * build_standard turns each row of CALCULATION_TARGETS into a profile and registers it; standard()
 * does this once and hands out the result as const. The hash slots hold positions in profiles_,
 * and targets_ runs parallel to it, so registration must extend all three together. The
 * AttributeGroup functions spread one term, conversion or growth amount over a list of stat ids.
 */
#include "model/values/calculation_rules.h"

#include <algorithm>

#include "model/records/rule_effect.h"
#include "model/records/value_modifier.h"
#include "model/values/attribute_conversion.h"
#include "model/values/numeric.h"
#include "platform/check.h"

namespace wf {


// Prepares one neutral entry per pool, with increase 0 and multiplier 1. The loop reads the member
// pools because pool_ids has already been moved from.
CalculationProfile::CalculationProfile(Id target_id, std::string label_text, std::vector<Id> pool_ids,
                                       Id unit_id)
    : target(target_id), label(std::move(label_text)), unit(unit_id), pools(std::move(pool_ids)) {
  unchanged_pools_.reserve(pools.size());
  for (Id pool : pools) {
    Value entry(pool_entry(pool, 0.0, 1.0));
    entry.share();
    unchanged_pools_.emplace_back(pool, std::move(entry));
  }
}

Dict CalculationProfile::pool_entry(Id pool, double increase, double multiplier) {
  // Made on first use: profiles may be made while other files' constants are not yet.
  static const Key POOL_KEY("pool"), INCREASE_KEY("increase"), MULTIPLIER_KEY("multiplier");
  Dict entry;
  entry.reserve(3);
  entry.append(POOL_KEY, pool);
  entry.append(INCREASE_KEY, increase);
  entry.append(MULTIPLIER_KEY, multiplier);
  return entry;
}

// Combines two flat amounts under the target's stacking rule. The order of the arguments matters
// only in LOWEST_POSITIVE's handling of values at or below zero, and there the result is the same
// either way unless both are negative or zero.
double CalculationProfile::stack_bounded(double first, double second) const {
  switch (flat_stacking) {
    case FlatStacking::SUM:
      return Numeric::sum(first, second);
    case FlatStacking::REMAINING_PRODUCT: {
      // Clamping keeps both shares within 0 to 1, so the result stays there too: an input of 1.5
      // counts as 1 and a negative one as 0.
      double a = std::clamp(Numeric::normalized(first), 0.0, 1.0);
      double b = std::clamp(Numeric::normalized(second), 0.0, 1.0);
      // Each share acts on what the other leaves: 0.2 and 0.5 leave 0.8 * 0.5 = 0.4, giving 0.6
      // rather than 0.7.
      return 1 - (1 - a) * (1 - b);
    }
    case FlatStacking::LOWEST_POSITIVE:
      // Zero or less means no value yet, so it never wins as the lowest: 0 and 20 give 20, 30 and
      // 20 give 20, 30 and 0 give 30.
      if (first <= 0) return std::fmax(0.0, second);
      return second > 0 ? std::fmin(first, second) : first;
  }
  return first;
}

// Follows one alias step only, and a pool without an alias comes back unchanged. The first
// matching pair wins.
Id CalculationProfile::aliased_pool(Id pool) const {
  for (const auto& [from, to] : pool_aliases)
    if (from == pool) return to;
  return pool;
}

bool CalculationProfile::has_pool(Id pool) const {
  return std::find(pools.begin(), pools.end(), pool) != pools.end();
}

// A value outside the enumerators also reads as "sum".
const char* flat_stacking_name(FlatStacking rule) {
  switch (rule) {
    case FlatStacking::SUM:
      return "sum";
    case FlatStacking::REMAINING_PRODUCT:
      return "remaining_product";
    case FlatStacking::LOWEST_POSITIVE:
      return "lowest_positive";
  }
  return "sum";
}

const Id CalculationRules::ATTRIBUTE("attribute");
const Id CalculationRules::GROWTH("growth");
const Id CalculationRules::DAMAGE_TAKEN("damage_taken");
const Id CalculationRules::COST("cost");
const Id CalculationRules::RECOVERY("recovery");
const Id CalculationRules::DAMAGE_TYPE("damage_type");
const Id CalculationRules::DAMAGE_DELIVERY("damage_delivery");
const Id CalculationRules::FINAL_DAMAGE("final_damage");

const std::vector<Id>& CalculationRules::rate_targets() {
  static const std::vector<Id> targets = {"experience_requirement",
                                          "growth_reward",
                                          "experience",
                                          "sale_price",
                                          "gold_income",
                                          "healing",
                                          "mana_recovery",
                                          "damage",
                                          "damage_taken",
                                          "resource_loss",
                                          "hp_cost",
                                          "mp_cost",
                                          "gold_cost",
                                          "merchant_refresh_cost",
                                          "action_capacity",
                                          "action_cooldown",
                                          "action_weight",
                                          "item_cooldown",
                                          "item_effect_count",
                                          "inventory_space",
                                          "shield_damage"};
  return targets;
}

// Linear probing: a taken slot sends the search to the next one, wrapping through the mask. Key 0
// marks an empty slot, and the loop ends only because register_profile keeps free slots in the
// table.
void CalculationRules::insert_slot(size_t key, int index) {
  size_t at = slot_of(key, mask_);
  while (slots_[at].key != 0) at = (at + 1) & mask_;
  slots_[at] = {key, index};
}

// The id must be non-empty and new. Both checks come before any change to the table.
void CalculationRules::register_profile(CalculationProfile profile) {
  WF_CHECK(!profile.target.empty(), "A calculation target needs an id");
  WF_CHECK(index_of(profile.target) < 0, "Duplicate calculation target: %s", profile.target.str());
  // At most half full, so every probe ends soon at an empty slot.
  if ((targets_.size() + 1) * 2 > slots_.size()) {
    // The mask works only for a power of two, which 64 and doubling preserve. With 64 slots, the
    // 33rd target gives 66 > 64 and the table grows to 128.
    slots_.assign(std::max<size_t>(64, slots_.size() * 2), Slot());
    mask_ = slots_.size() - 1;
    // A slot's place depends on the mask, so the earlier targets are inserted again; the new one
    // is not in targets_ yet and follows below.
    for (size_t i = 0; i < targets_.size(); ++i) insert_slot(targets_[i].hash(), static_cast<int>(i));
  }
  // The size before the push is the index the new profile will get, so this must run before
  // profiles_ grows.
  insert_slot(profile.target.hash(), static_cast<int>(profiles_.size()));
  targets_.push_back(profile.target);
  // Only nonzero defaults are listed. This reads the profile, so it has to precede the move below.
  if (profile.default_value != 0) default_values_.emplace_back(profile.target, profile.default_value);
  profiles_.push_back(std::move(profile));
}

// Returns null for an unregistered target; profile() is the variant for callers that require one.
const CalculationProfile* CalculationRules::find(Id target) const {
  const int index = index_of(target);
  return index < 0 ? nullptr : &profiles_[static_cast<size_t>(index)];
}

const CalculationProfile& CalculationRules::profile(Id target) const {
  const CalculationProfile* found = find(target);
  WF_CHECK(found != nullptr, "Unregistered calculation target: %s", target.str());
  return *found;
}

namespace {

CalculationRules build_standard() {
  CalculationRules rules;
  for (const CalculationTarget& entry : CALCULATION_TARGETS) {
    // Rows may leave pool places empty; those are skipped so that no pool with an empty id is
    // registered.
    std::vector<Id> pools;
    for (std::string_view pool : entry.pools)
      if (!pool.empty()) pools.emplace_back(pool);
    CalculationProfile profile(Id(entry.id), std::string(entry.label), std::move(pools),
                               Id(entry.ratio ? "ratio" : "points"));
    // The default must be set before registration, which copies it into default_values_ at that
    // moment.
    profile.with_default(entry.default_value).stacking(entry.stacking);
    if (entry.lower_is_better) profile.lower_is_better();
    rules.register_profile(std::move(profile));
  }
  return rules;
}

}  // namespace

// Built on the first call, which C++ makes thread-safe for a local static, and constant
// afterwards.
const CalculationRules& CalculationRules::standard() {
  static const CalculationRules rules = build_standard();
  return rules;
}

const std::vector<Id>& AttributeGroup::primary() {
  static const std::vector<Id> ids = {"strength", "agility", "intelligence"};
  return ids;
}

const std::vector<Id>& AttributeGroup::primary_growth() {
  static const std::vector<Id> ids = {"strength_growth", "agility_growth", "intelligence_growth"};
  return ids;
}

// Contains the ids of primary() and primary_growth() as well, so applying a term to this list and
// to one of those would reach the shared stats twice.
const std::vector<Id>& AttributeGroup::numerical() {
  static const std::vector<Id> ids = {"strength",
                                      "agility",
                                      "intelligence",
                                      "technique",
                                      "hp_max",
                                      "mp_max",
                                      "atk",
                                      "armor",
                                      "hp_regeneration",
                                      "mp_regeneration",
                                      "crit_chance",
                                      "crit_multiplier",
                                      "evade_chance",
                                      "luck",
                                      "physical_lifesteal",
                                      "magical_lifesteal",
                                      "physical_penetration_flat",
                                      "magical_penetration_flat",
                                      "physical_penetration_ratio",
                                      "magical_penetration_ratio",
                                      "physical_block_flat",
                                      "magical_block_flat",
                                      "physical_block_ratio",
                                      "magical_block_ratio",
                                      "absolute_damage_bonus",
                                      "absolute_damage_reduction",
                                      "final_damage_reduction",
                                      "damage_cap_flat",
                                      "damage_cap_ratio",
                                      "cooldown_reduction",
                                      "equipment_amplification",
                                      "purchase_discount",
                                      "escape_chance_bonus",
                                      "strength_growth",
                                      "agility_growth",
                                      "intelligence_growth",
                                      "technique_growth",
                                      "hp_max_growth",
                                      "mp_max_growth",
                                      "atk_growth",
                                      "armor_growth",
                                      "hp_regeneration_growth",
                                      "mp_regeneration_growth"};
  return ids;
}

// Copies differ in target alone: amount, pool, key and scope are those of the given term. An empty
// target list gives an empty result.
std::vector<ValueModifier> AttributeGroup::terms(const std::vector<Id>& targets, const ValueModifier& term) {
  std::vector<ValueModifier> out;
  out.reserve(targets.size());
  for (Id target : targets) {
    ValueModifier copy = term;
    copy.target = target;
    out.push_back(std::move(copy));
  }
  return out;
}

// Makes one conversion per target, each with its own copy of the inputs and the formula. The
// amount in term has no effect, since evaluate replaces it with the formula's result.
std::vector<AttributeConversion> AttributeGroup::conversions(
    const std::vector<Id>& targets, const ValueModifier& term, const std::vector<Id>& inputs,
    const std::function<double(const StatReader&)>& formula) {
  std::vector<AttributeConversion> out;
  out.reserve(targets.size());
  // The terms are temporaries made for this loop, so each can be moved into its conversion.
  for (ValueModifier& copy : terms(targets, term)) out.emplace_back(std::move(copy), inputs, formula);
  return out;
}

// Every target gets a separate record, because effects are shared by reference and handlers write
// into them. The amount is given in full to each target, not divided: 2 over the three primary
// stats makes three effects of 2.
std::vector<std::shared_ptr<RuleEffect>> AttributeGroup::grow(const std::vector<Id>& targets, double amount) {
  std::vector<std::shared_ptr<RuleEffect>> out;
  out.reserve(targets.size());
  for (Id target : targets) out.push_back(RuleEffect::grow(target, amount));
  return out;
}

}  // namespace wf
