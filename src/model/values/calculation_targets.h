// The one table of calculation targets: id, label, pools, unit, default, polarity,
// flat stacking and how a stat panel writes the value. The standard calculation
// rules are built from it at run time, and content names are checked against it
// at compile time, so a stat that is not a target cannot be written.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace wf {

// How flat (ADD) terms of one target fold together.
enum class FlatStacking : uint8_t { SUM, REMAINING_PRODUCT, LOWEST_POSITIVE };

// How a stat panel writes a points value: a whole number; a small rate or a
// multiplier with its decimals (0.44 HP a spin is not 0, ×1.5 is not 2); a
// switch, on above 0. Rules never read it.
enum class StatDisplay : uint8_t { WHOLE, RATE, SWITCH };

// The increase pools, in no particular order.
inline constexpr std::array<std::string_view, 8> CALCULATION_POOLS = {
    "attribute", "growth", "damage_taken", "cost", "recovery", "damage_type", "damage_delivery", "final_damage"};

// One row of the table, an aggregate of literals so that whole rows are constants. points() and
// ratio() fill the first fields by position, so moving or inserting a field among the first four
// would put values in the wrong place. The views own no text and rely on string literals, which
// live as long as the program.
struct CalculationTarget {
  // Must be unique: the lookups below stop at the first row with this id and would never reach a
  // second.
  std::string_view id;
  std::string_view label;
  // A row can name at most three pools, and damage uses all three slots. A fourth needs both this
  // array and the alias Pools to grow, since the builders pass one to the other.
  std::array<std::string_view, 3> pools{};  // in order; empty entries unused
  bool ratio = false;                       // unit "ratio", else "points"
  // Rows left at 0 stay out of CalculationRules::default_values(), which lists the others, such as
  // draw_candidate_count with 3.
  double default_value = 0.0;
  bool lower_is_better = false;
  // SUM is also the default of CalculationProfile and the one rule its stack() computes inline.
  FlatStacking stacking = FlatStacking::SUM;
  StatDisplay display = StatDisplay::WHOLE;

  // Like the other modifiers below, changes a copy and returns it, which lets a row be chained
  // inside a constant expression. The result must be used, because the row it is called on stays
  // as it was. Each modifier sets one field, so their order in a chain does not matter.
  constexpr CalculationTarget lower() const {
    CalculationTarget copy = *this;
    copy.lower_is_better = true;
    return copy;
  }
  constexpr CalculationTarget by_default(double value) const {
    CalculationTarget copy = *this;
    copy.default_value = value;
    return copy;
  }
  // Example: evade_probability_cap starts as a ratio row with default 0 and SUM; by_default(1),
  // stacked(LOWEST_POSITIVE) and lower() leave it with default 1, that rule and lower_is_better
  // set.
  constexpr CalculationTarget stacked(FlatStacking rule) const {
    CalculationTarget copy = *this;
    copy.stacking = rule;
    return copy;
  }
  constexpr CalculationTarget shown_as(StatDisplay how) const {
    CalculationTarget copy = *this;
    copy.display = how;
    return copy;
  }
  // Compares exact text. For strength, whose slots are "attribute" and two empty ones, "growth"
  // differs from the first, the other two are skipped, and the result is false.
  constexpr bool has_pool(std::string_view pool) const {
    // Empty slots are skipped before comparing; otherwise an empty pool name would match each row
    // that uses fewer than three pools.
    for (size_t i = 0; i < pools.size(); ++i)
      if (!pools[i].empty() && pools[i] == pool) return true;
    return false;
  }
};

namespace calculation_table {

using Pools = std::array<std::string_view, 3>;
inline constexpr Pools NONE{};
// Only the first slot is given, and aggregate initialization leaves the other two empty. Rows with
// different pools pass their own braces, such as {"cost"}.
inline constexpr Pools ATTRIBUTE{"attribute"};
inline constexpr Pools GROWTH{"growth"};

// Leaves the remaining fields at their defaults, which the chained modifiers then replace. Pool
// names are taken as given here and have to match CALCULATION_POOLS by text.
constexpr CalculationTarget points(std::string_view id, std::string_view label, Pools pools = NONE) {
  return CalculationTarget{id, label, pools};
}
// The trailing true lands in the fourth field, ratio.
constexpr CalculationTarget ratio(std::string_view id, std::string_view label, Pools pools = NONE) {
  return CalculationTarget{id, label, pools, true};
}

// Registration order is part of the rules (stat positions): append, never reorder.
inline constexpr CalculationTarget TARGETS[] = {
    points("experience_requirement", "升级经验需求", ATTRIBUTE).lower(),
    points("growth_reward", "完整成长收益", GROWTH),
    points("action_threshold_bonus", "", ATTRIBUTE),
    points("action_power", "行动效果倍率", ATTRIBUTE).by_default(1).shown_as(StatDisplay::RATE),
    points("damage_reduction_power", "减伤效果倍率", ATTRIBUTE).by_default(1).shown_as(StatDisplay::RATE),
    points("turn_action_count", "每回合行动次数", ATTRIBUTE).by_default(1),
    ratio("absolute_damage_bonus", "绝对伤害加成"),
    points("unlimited_mp", "无限MP").shown_as(StatDisplay::SWITCH),
    points("shield_disabled", "无法获得护盾").shown_as(StatDisplay::SWITCH),
    points("unlimited_talents", "天赋无上限").shown_as(StatDisplay::SWITCH),
    points("draw_candidate_count", "抽卡候选数").by_default(3),
    ratio("evade_probability_cap", "最终闪避概率上限").by_default(1).stacked(FlatStacking::LOWEST_POSITIVE).lower(),
    points("advance_cycle_bonus", "前进周期额外进度"),
    points("travel_step_bonus", "旅行追加前进增幅"),
    points("merchant_extra_offers", "额外货架商品"),
    points("merchant_random_discount", "货架随机折扣"),
    points("merchant_refresh_limit", "每位商人刷新次数"),
    points("merchant_auto_restock", "商店自动补货").shown_as(StatDisplay::SWITCH),
    points("sell_anywhere", "战外出售").shown_as(StatDisplay::SWITCH),
    points("event_gold_choices", "事件金币额外候选"),
    points("loot_equipment_choices", "战利品装备额外候选"),
    points("item_cooldown", "消耗品冷却", ATTRIBUTE).lower(),
    points("resource_loss", "资源损失", {"damage_taken"}).lower(),
    points("item_hp_base", "消耗品基础HP恢复"),
    points("item_mp_base", "消耗品基础MP恢复"),
    points("player_chain_limit", "").stacked(FlatStacking::LOWEST_POSITIVE),
    points("block_player_turn", ""),
    points("revival_limit", ""),
    points("healing_disabled", ""),
    points("live_hp_floor", ""),
    points("shield_generation_factor", "").by_default(1),
    points("player_chain_spins", "玩家连锁额外转数"),
    points("strength", "力量", ATTRIBUTE),
    points("strength_growth", "力量成长", GROWTH).shown_as(StatDisplay::RATE),
    points("agility", "敏捷", ATTRIBUTE),
    points("agility_growth", "敏捷成长", GROWTH).shown_as(StatDisplay::RATE),
    points("intelligence", "智力", ATTRIBUTE),
    points("intelligence_growth", "智力成长", GROWTH).shown_as(StatDisplay::RATE),
    points("technique", "技巧", ATTRIBUTE),
    points("technique_growth", "技巧成长", GROWTH).shown_as(StatDisplay::RATE),
    points("hp_regeneration", "每转HP恢复", ATTRIBUTE).shown_as(StatDisplay::RATE),
    points("hp_regeneration_growth", "每转HP恢复成长", GROWTH).shown_as(StatDisplay::RATE),
    points("mp_regeneration", "每转MP恢复", ATTRIBUTE).shown_as(StatDisplay::RATE),
    points("mp_regeneration_growth", "每转MP恢复成长", GROWTH).shown_as(StatDisplay::RATE),
    points("atk", "ATK", ATTRIBUTE),
    points("atk_growth", "ATK成长", GROWTH).shown_as(StatDisplay::RATE),
    points("hp_max", "HP上限", ATTRIBUTE),
    points("hp_max_growth", "HP上限成长", GROWTH).shown_as(StatDisplay::RATE),
    points("mp_max", "MP上限", ATTRIBUTE),
    points("mp_max_growth", "MP上限成长", GROWTH).shown_as(StatDisplay::RATE),
    points("armor", "护甲", ATTRIBUTE),
    points("armor_growth", "护甲成长", GROWTH).shown_as(StatDisplay::RATE),
    ratio("crit_chance", "暴击率"),
    ratio("crit_multiplier", "暴击伤害"),
    ratio("purchase_discount", "购买折扣"),
    ratio("equipment_amplification", "装备增幅"),
    ratio("cooldown_reduction", "冷却缩减"),
    ratio("evade_chance", "闪避率"),
    ratio("escape_chance_bonus", "逃跑成功率加成"),
    ratio("physical_lifesteal", "物理吸血"),
    ratio("magical_lifesteal", "魔法吸血"),
    ratio("physical_penetration_ratio", "物理比例穿透"),
    ratio("magical_penetration_ratio", "魔法比例穿透"),
    ratio("physical_block_ratio", "物理比例格挡"),
    ratio("magical_block_ratio", "魔法比例格挡"),
    points("luck_roll_choices", "幸运波动额外候选"),
    points("luck_invert_failure", "负向幸运波动翻转").shown_as(StatDisplay::SWITCH),
    points("luck_positive_amplification", "幸运正数增幅"),
    points("luck", "幸运"),
    points("physical_block_flat", "物理固定格挡"),
    points("magical_block_flat", "魔法固定格挡"),
    points("physical_penetration_flat", "物理固定穿透"),
    points("magical_penetration_flat", "魔法固定穿透"),
    points("roulette_capacity", "盘面容量"),
    points("inventory_slots", "物品槽"),
    points("equipment_slots", "装备槽"),
    points("talent_slots", "天赋槽"),
    points("experience", "经验获取", ATTRIBUTE),
    points("sale_price", "卖价", ATTRIBUTE),
    points("gold_income", "金币收入", ATTRIBUTE),
    points("inventory_space", "物品占格", ATTRIBUTE).lower(),
    points("shield_damage", "护盾伤害", ATTRIBUTE),
    points("item_effect_count", "药效次数", ATTRIBUTE),
    points("healing", "HP恢复量", {"recovery"}),
    points("mana_recovery", "MP恢复量", {"recovery"}),
    points("hp_cost", "hp费用", {"cost"}).lower(),
    points("mp_cost", "mp费用", {"cost"}).lower(),
    points("gold_cost", "gold费用", {"cost"}).lower(),
    points("merchant_refresh_cost", "商人刷新费用", {"cost"}).lower(),
    points("action_capacity", "行动占量", ATTRIBUTE).lower(),
    points("action_cooldown_floor", ""),
    points("action_cooldown", "行动冷却", ATTRIBUTE).lower(),
    points("action_weight", "行动权重", ATTRIBUTE),
    points("damage_taken", "承受伤害", {"damage_taken"}).lower(),
    ratio("absolute_damage_reduction", "绝对减伤").stacked(FlatStacking::REMAINING_PRODUCT),
    points("final_damage_reduction", "最终固定减伤", ATTRIBUTE),
    points("damage_cap_flat", "单段固定承伤上限").stacked(FlatStacking::LOWEST_POSITIVE).lower(),
    ratio("damage_cap_ratio", "单段承伤上限").stacked(FlatStacking::LOWEST_POSITIVE).lower(),
    points("damage", "伤害", {"damage_type", "damage_delivery", "final_damage"}),
};

}  // namespace calculation_table

// A view of the whole table whose length comes from the array, so an appended row is included with
// no count to update.
inline constexpr std::span<const CalculationTarget> CALCULATION_TARGETS{calculation_table::TARGETS};

// The table entry of a target, or null; usable at compile time.
constexpr const CalculationTarget* find_calculation_target(std::string_view id) {
  // A linear scan, while stat reads at run time use the hashed CalculationRules::index_of().
  for (const CalculationTarget& target : calculation_table::TARGETS)
    if (target.id == id) return &target;
  // Callers must test for null before reading the row. Any other result points into the table
  // itself and stays valid for the whole program.
  return nullptr;
}

// The same as booleans, for checks at compile time: a comparison of a table
// address with null is no constant under the sanitizers' instrumentation.
constexpr bool is_calculation_target(std::string_view id) {
  for (const CalculationTarget& target : calculation_table::TARGETS)
    if (target.id == id) return true;
  return false;
}
// Example: ("damage", "final_damage") is true through the third slot, while ("crit_chance",
// "attribute") is false because that row has no pools.
constexpr bool calculation_target_has_pool(std::string_view id, std::string_view pool) {
  for (const CalculationTarget& target : calculation_table::TARGETS)
    if (target.id == id) return target.has_pool(pool);
  // An unknown target gives the same answer as a known one without the pool;
  // is_calculation_target() tells the two apart.
  return false;
}

// Checks the name against the pool list alone, not against a target: "cost" is true here although
// strength has no such pool.
constexpr bool is_calculation_pool(std::string_view pool) {
  for (std::string_view known : CALCULATION_POOLS)
    if (known == pool) return true;
  return false;
}

}  // namespace wf
