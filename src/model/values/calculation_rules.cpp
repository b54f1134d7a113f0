#include "model/values/calculation_rules.h"

#include <algorithm>

#include "model/records/rule_effect.h"
#include "model/records/value_modifier.h"
#include "model/values/attribute_conversion.h"
#include "model/values/numeric.h"
#include "platform/check.h"

namespace wf {

using FlatStacking = CalculationProfile::FlatStacking;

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

double CalculationProfile::stack_bounded(double first, double second) const {
  switch (flat_stacking) {
    case FlatStacking::SUM:
      return Numeric::sum(first, second);
    case FlatStacking::REMAINING_PRODUCT: {
      double a = std::clamp(Numeric::normalized(first), 0.0, 1.0);
      double b = std::clamp(Numeric::normalized(second), 0.0, 1.0);
      return 1 - (1 - a) * (1 - b);
    }
    case FlatStacking::LOWEST_POSITIVE:
      if (first <= 0) return std::fmax(0.0, second);
      return second > 0 ? std::fmin(first, second) : first;
  }
  return first;
}

Id CalculationProfile::aliased_pool(Id pool) const {
  for (const auto& [from, to] : pool_aliases)
    if (from == pool) return to;
  return pool;
}

bool CalculationProfile::has_pool(Id pool) const {
  return std::find(pools.begin(), pools.end(), pool) != pools.end();
}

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

void CalculationRules::insert_slot(size_t key, int index) {
  size_t at = slot_of(key, mask_);
  while (slots_[at].key != 0) at = (at + 1) & mask_;
  slots_[at] = {key, index};
}

void CalculationRules::register_profile(CalculationProfile profile) {
  WF_CHECK(!profile.target.empty(), "A calculation target needs an id");
  WF_CHECK(index_of(profile.target) < 0, "Duplicate calculation target: %s", profile.target.str());
  // At most half full, so every probe ends soon at an empty slot.
  if ((targets_.size() + 1) * 2 > slots_.size()) {
    slots_.assign(std::max<size_t>(64, slots_.size() * 2), Slot());
    mask_ = slots_.size() - 1;
    for (size_t i = 0; i < targets_.size(); ++i) insert_slot(targets_[i].hash(), static_cast<int>(i));
  }
  insert_slot(profile.target.hash(), static_cast<int>(profiles_.size()));
  targets_.push_back(profile.target);
  if (profile.default_value != 0) default_values_.emplace_back(profile.target, profile.default_value);
  profiles_.push_back(std::move(profile));
}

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
  const Id RATIO("ratio");
  const std::vector<Id> none;
  const std::vector<Id> attribute = {CalculationRules::ATTRIBUTE};
  auto add = [&](Id id, std::string label, std::vector<Id> pools,
                 Id unit = Id("points")) -> CalculationProfile {
    return CalculationProfile(id, std::move(label), std::move(pools), unit);
  };
  auto reg = [&](CalculationProfile p) { rules.register_profile(std::move(p)); };

  reg(add("experience_requirement", "升级经验需求", attribute).lower_is_better());
  reg(add("growth_reward", "完整成长收益", {CalculationRules::GROWTH}));
  reg(add("action_threshold_bonus", "", attribute));
  reg(add("action_power", "行动效果倍率", attribute).with_default(1));
  reg(add("damage_reduction_power", "减伤效果倍率", attribute).with_default(1));
  reg(add("turn_action_count", "每回合行动次数", attribute).with_default(1));
  reg(add("absolute_damage_bonus", "绝对伤害加成", none, RATIO));
  reg(add("unlimited_mp", "无限MP", none));
  reg(add("shield_disabled", "无法获得护盾", none));
  reg(add("unlimited_talents", "天赋无上限", none));
  reg(add("draw_candidate_count", "抽卡候选数", none).with_default(3));
  reg(add("evade_probability_cap", "最终闪避概率上限", none, RATIO)
          .with_default(1)
          .stacking(FlatStacking::LOWEST_POSITIVE)
          .lower_is_better());
  for (auto [id, label] : std::initializer_list<std::pair<const char*, const char*>>{
           {"advance_cycle_bonus", "前进周期额外进度"},
           {"travel_step_bonus", "旅行追加前进增幅"},
           {"merchant_extra_offers", "额外货架商品"},
           {"merchant_random_discount", "货架随机折扣"},
           {"merchant_refresh_limit", "每位商人刷新次数"},
           {"merchant_auto_restock", "商店自动补货"},
           {"sell_anywhere", "战外出售"},
           {"event_gold_choices", "事件金币额外候选"},
           {"loot_equipment_choices", "战利品装备额外候选"}})
    reg(add(id, label, none));
  reg(add("item_cooldown", "消耗品冷却", attribute).lower_is_better());
  reg(add("resource_loss", "资源损失", {CalculationRules::DAMAGE_TAKEN}).lower_is_better());
  reg(add("item_hp_base", "消耗品基础HP恢复", none));
  reg(add("item_mp_base", "消耗品基础MP恢复", none));
  reg(add("player_chain_limit", "", none).stacking(FlatStacking::LOWEST_POSITIVE));
  for (const char* id : {"block_player_turn", "revival_limit", "healing_disabled", "live_hp_floor"})
    reg(add(id, "", none));
  reg(add("shield_generation_factor", "", none).with_default(1));
  reg(add("player_chain_spins", "玩家连锁额外转数", none));
  for (auto [id, label] :
       std::initializer_list<std::pair<const char*, const char*>>{{"strength", "力量"},
                                                                  {"agility", "敏捷"},
                                                                  {"intelligence", "智力"},
                                                                  {"technique", "技巧"},
                                                                  {"hp_regeneration", "每转HP恢复"},
                                                                  {"mp_regeneration", "每转MP恢复"},
                                                                  {"atk", "ATK"},
                                                                  {"hp_max", "HP上限"},
                                                                  {"mp_max", "MP上限"},
                                                                  {"armor", "护甲"}}) {
    reg(add(id, label, attribute));
    reg(add(std::string(id) + "_growth", std::string(label) + "成长", {CalculationRules::GROWTH}));
  }
  for (auto [id, label] : std::initializer_list<std::pair<const char*, const char*>>{
           {"crit_chance", "暴击率"},
           {"crit_multiplier", "暴击伤害"},
           {"purchase_discount", "购买折扣"},
           {"equipment_amplification", "装备增幅"},
           {"cooldown_reduction", "冷却缩减"},
           {"evade_chance", "闪避率"},
           {"escape_chance_bonus", "逃跑成功率加成"},
           {"physical_lifesteal", "物理吸血"},
           {"magical_lifesteal", "魔法吸血"},
           {"physical_penetration_ratio", "物理比例穿透"},
           {"magical_penetration_ratio", "魔法比例穿透"},
           {"physical_block_ratio", "物理比例格挡"},
           {"magical_block_ratio", "魔法比例格挡"}})
    reg(add(id, label, none, RATIO));
  for (auto [id, label] : std::initializer_list<std::pair<const char*, const char*>>{
           {"luck_roll_choices", "幸运波动额外候选"},
           {"luck_invert_failure", "负向幸运波动翻转"},
           {"luck_positive_amplification", "幸运正数增幅"},
           {"luck", "幸运"},
           {"physical_block_flat", "物理固定格挡"},
           {"magical_block_flat", "魔法固定格挡"},
           {"physical_penetration_flat", "物理固定穿透"},
           {"magical_penetration_flat", "魔法固定穿透"},
           {"roulette_capacity", "盘面容量"},
           {"inventory_slots", "物品槽"},
           {"equipment_slots", "装备槽"},
           {"talent_slots", "天赋槽"}})
    reg(add(id, label, none));
  reg(add("experience", "经验获取", attribute));
  reg(add("sale_price", "卖价", attribute));
  reg(add("gold_income", "金币收入", attribute));
  reg(add("inventory_space", "物品占格", attribute).lower_is_better());
  reg(add("shield_damage", "护盾伤害", attribute));
  reg(add("item_effect_count", "药效次数", attribute));
  reg(add("healing", "HP恢复量", {CalculationRules::RECOVERY}));
  reg(add("mana_recovery", "MP恢复量", {CalculationRules::RECOVERY}));
  for (const char* resource : {"hp", "mp", "gold"})
    reg(add(std::string(resource) + "_cost", std::string(resource) + "费用", {CalculationRules::COST})
            .lower_is_better());
  reg(add("merchant_refresh_cost", "商人刷新费用", {CalculationRules::COST}).lower_is_better());
  reg(add("action_capacity", "行动占量", attribute).lower_is_better());
  reg(add("action_cooldown_floor", "", none));
  reg(add("action_cooldown", "行动冷却", attribute).lower_is_better());
  reg(add("action_weight", "行动权重", attribute));
  reg(add("damage_taken", "承受伤害", {CalculationRules::DAMAGE_TAKEN}).lower_is_better());
  reg(add("absolute_damage_reduction", "绝对减伤", none, RATIO).stacking(FlatStacking::REMAINING_PRODUCT));
  reg(add("final_damage_reduction", "最终固定减伤", attribute));
  reg(add("damage_cap_flat", "单段固定承伤上限", none)
          .stacking(FlatStacking::LOWEST_POSITIVE)
          .lower_is_better());
  reg(add("damage_cap_ratio", "单段承伤上限", none, RATIO)
          .stacking(FlatStacking::LOWEST_POSITIVE)
          .lower_is_better());
  reg(add(
      "damage", "伤害",
      {CalculationRules::DAMAGE_TYPE, CalculationRules::DAMAGE_DELIVERY, CalculationRules::FINAL_DAMAGE}));
  return rules;
}

}  // namespace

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

std::vector<AttributeConversion> AttributeGroup::conversions(
    const std::vector<Id>& targets, const ValueModifier& term, const std::vector<Id>& inputs,
    const std::function<double(const StatReader&)>& formula) {
  std::vector<AttributeConversion> out;
  out.reserve(targets.size());
  for (ValueModifier& copy : terms(targets, term)) out.emplace_back(std::move(copy), inputs, formula);
  return out;
}

std::vector<std::shared_ptr<RuleEffect>> AttributeGroup::grow(const std::vector<Id>& targets, double amount) {
  std::vector<std::shared_ptr<RuleEffect>> out;
  out.reserve(targets.size());
  for (Id target : targets) out.push_back(RuleEffect::grow(target, amount));
  return out;
}

}  // namespace wf
