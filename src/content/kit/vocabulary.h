// The content vocabulary: every name a definition row uses, as a constant that
// is checked when it is written. A stat that is not a calculation target, a
// pool, build tag, fact kind or status category that does not exist, is a
// compile error ("call to non-constexpr function not_a_calculation_target"),
// whether it is spelt as a constant (stat::ARMOR) or as a literal ("armor").
// Ids of other definitions are typed (StatusId, ActionId, ...): the rows add
// them to their references, and the catalog load checks their kind. The ids
// the rules themselves read in many places are in names.h, included here.
#pragma once

#include <cstdint>
#include <string_view>

#include "content/kit/kept_id.h"
#include "content/kit/names.h"
#include "model/definitions/content_definition.h"
#include "model/records/adjustment_phase.h"
#include "model/records/fact_kinds.h"
#include "model/values/build_tags.h"
#include "model/values/calculation_targets.h"
#include "model/values/game_clock.h"
#include "platform/id.h"

namespace wf::content {

namespace detail {
// Never defined as constexpr: reaching one while a constant is checked is the
// compile error, and its name is the message.
void not_a_calculation_target();
void not_a_pool();
void not_a_build_tag();
void not_a_fact_kind();
void not_a_status_category();

inline constexpr std::string_view FACT_KINDS[] = {
#define WF_FACT_KIND_TEXT(name, text) text,
    WF_GAME_FACT_KINDS(WF_FACT_KIND_TEXT)
#undef WF_FACT_KIND_TEXT
};

// The status categories content may give; a new kind of status adds its own here.
inline constexpr std::string_view STATUS_CATEGORIES[] = {
    "positive",
    "shield",
    "buff",
    "debuff",
    "temporary_buff",
    "defensive",
    "fixed_block",
    "ratio_block",
    "block",
    "armor",
    "armor_reduction",
    "armor_break",
    "damage_reduction",
    "periodic_damage",
    "burning",
    "poison",
    "wound",
    "vulnerable",
    "solar_overheat",
    "negative",
    "temporary_debuff",
    "curse",
    "control",
    "action_authorization",
    // given and taken away again by one talent
    "event_medicine",
    "awake_197",
    "dragon_wait",
    // the bosses' own
    "cost",
    "death_edict",
    "duel_oath",
    "exposed",
    "ingestion",
    "preparation",
    "stance",
    "unshielded"};

template <size_t N>
constexpr bool listed(const std::string_view (&table)[N], std::string_view name) {
  for (std::string_view entry : table)
    if (entry == name) return true;
  return false;
}
}  // namespace detail

// A name that no table checks: progress keys, term keys, effect keys, icons.
// Its id is kept beside it once made (see KeptId): a row's names and the
// constants beside a row make their ids once, however they are handed on.
struct Name {
  std::string_view text;
  constexpr Name() = default;
  constexpr Name(const char* name) : text(name) {}  // NOLINT: rows write names as literals
  constexpr Name(const Name& other) : text(other.text), kept_(other.kept_, other.text) {}
  constexpr Name& operator=(const Name& other) {
    text = other.text;
    kept_.assign(other.kept_, other.text);
    return *this;
  }
  constexpr bool empty() const { return text.empty(); }
  Id id() const { return text.empty() ? Id() : kept_.of(text); }
  friend constexpr bool operator==(const Name& a, const Name& b) { return a.text == b.text; }

 private:
  KeptId kept_;
};

// A name checked against one table when it is written: valid says whether the
// table holds it, fail is the compile error when it does not.
template <bool (*valid)(std::string_view), void (*fail)()>
struct CheckedName {
  std::string_view text;
  constexpr CheckedName() = default;
  consteval CheckedName(const char* name) : text(name) {  // NOLINT: rows write names as literals
    if (!valid(text)) fail();
  }
  constexpr CheckedName(const CheckedName& other) : text(other.text), kept_(other.kept_, other.text) {}
  constexpr CheckedName& operator=(const CheckedName& other) {
    text = other.text;
    kept_.assign(other.kept_, other.text);
    return *this;
  }
  Id id() const { return text.empty() ? Id() : kept_.of(text); }
  friend constexpr bool operator==(const CheckedName& a, const CheckedName& b) { return a.text == b.text; }

 private:
  KeptId kept_;
};

namespace detail {
constexpr bool is_target(std::string_view name) {
  return is_calculation_target(name);
}
constexpr bool is_fact_kind(std::string_view name) {
  return listed(FACT_KINDS, name);
}
constexpr bool is_status_category(std::string_view name) {
  return listed(STATUS_CATEGORIES, name);
}
}  // namespace detail

// A calculation target.
using Stat = CheckedName<detail::is_target, detail::not_a_calculation_target>;
constexpr const CalculationTarget& target_of(Stat stat) {
  return *find_calculation_target(stat.text);
}
// An increase pool.
using Pool = CheckedName<is_calculation_pool, detail::not_a_pool>;
// A build tag; a talent's first tag is its family.
using Tag = CheckedName<is_build_tag, detail::not_a_build_tag>;
using Fact = CheckedName<detail::is_fact_kind, detail::not_a_fact_kind>;
using Category = CheckedName<detail::is_status_category, detail::not_a_status_category>;

// Another definition's id, by the kind it must have. Content names a status
// to apply it, unless it says otherwise.
struct Ref {
  std::string_view text{};
  TypedReference::Kind kind = TypedReference::Kind::STATUS;
  Id id() const { return Id(text); }
  TypedReference typed() const {
    return typed(kind == TypedReference::Kind::STATUS ? TypedReference::How::APPLIES
                                                      : TypedReference::How::NAMES);
  }
  TypedReference typed(TypedReference::How how) const { return {id(), kind, how}; }
};

template <TypedReference::Kind K>
struct TypedId {
  std::string_view text;
  constexpr TypedId() = default;
  constexpr TypedId(const char* id) : text(id) {}  // NOLINT
  constexpr TypedId(const TypedId& other) : text(other.text), kept_(other.kept_, other.text) {}
  constexpr TypedId& operator=(const TypedId& other) {
    text = other.text;
    kept_.assign(other.kept_, other.text);
    return *this;
  }
  constexpr bool empty() const { return text.empty(); }
  constexpr operator Ref() const { return Ref{text, K}; }  // NOLINT
  Id id() const { return text.empty() ? Id() : kept_.of(text); }
  operator Id() const { return id(); }  // NOLINT: hooks hand ids to effect factories

 private:
  KeptId kept_;
};
using StatusId = TypedId<TypedReference::Kind::STATUS>;
using ActionId = TypedId<TypedReference::Kind::ACTION>;
using ItemId = TypedId<TypedReference::Kind::ITEM>;
using TalentId = TypedId<TypedReference::Kind::TALENT>;
using EnemyId = TypedId<TypedReference::Kind::ENEMY>;
using RecipeId = TypedId<TypedReference::Kind::RECIPE>;
using EventId = TypedId<TypedReference::Kind::EVENT>;

using Phase = AdjustmentPhase;
using Clock = GameClock::Unit;

namespace stat {
inline constexpr Stat EXPERIENCE_REQUIREMENT{"experience_requirement"};
inline constexpr Stat GROWTH_REWARD{"growth_reward"};
inline constexpr Stat ACTION_THRESHOLD_BONUS{"action_threshold_bonus"};
inline constexpr Stat ACTION_POWER{"action_power"};
inline constexpr Stat DAMAGE_REDUCTION_POWER{"damage_reduction_power"};
inline constexpr Stat TURN_ACTION_COUNT{"turn_action_count"};
inline constexpr Stat ABSOLUTE_DAMAGE_BONUS{"absolute_damage_bonus"};
inline constexpr Stat UNLIMITED_MP{"unlimited_mp"};
inline constexpr Stat SHIELD_DISABLED{"shield_disabled"};
inline constexpr Stat UNLIMITED_TALENTS{"unlimited_talents"};
inline constexpr Stat DRAW_CANDIDATE_COUNT{"draw_candidate_count"};
inline constexpr Stat EVADE_PROBABILITY_CAP{"evade_probability_cap"};
inline constexpr Stat ADVANCE_CYCLE_BONUS{"advance_cycle_bonus"};
inline constexpr Stat TRAVEL_STEP_BONUS{"travel_step_bonus"};
inline constexpr Stat MERCHANT_EXTRA_OFFERS{"merchant_extra_offers"};
inline constexpr Stat MERCHANT_RANDOM_DISCOUNT{"merchant_random_discount"};
inline constexpr Stat MERCHANT_REFRESH_LIMIT{"merchant_refresh_limit"};
inline constexpr Stat MERCHANT_AUTO_RESTOCK{"merchant_auto_restock"};
inline constexpr Stat SELL_ANYWHERE{"sell_anywhere"};
inline constexpr Stat EVENT_GOLD_CHOICES{"event_gold_choices"};
inline constexpr Stat LOOT_EQUIPMENT_CHOICES{"loot_equipment_choices"};
inline constexpr Stat ITEM_COOLDOWN{"item_cooldown"};
inline constexpr Stat RESOURCE_LOSS{"resource_loss"};
inline constexpr Stat ITEM_HP_BASE{"item_hp_base"};
inline constexpr Stat ITEM_MP_BASE{"item_mp_base"};
inline constexpr Stat PLAYER_CHAIN_LIMIT{"player_chain_limit"};
inline constexpr Stat BLOCK_PLAYER_TURN{"block_player_turn"};
inline constexpr Stat REVIVAL_LIMIT{"revival_limit"};
inline constexpr Stat HEALING_DISABLED{"healing_disabled"};
inline constexpr Stat LIVE_HP_FLOOR{"live_hp_floor"};
inline constexpr Stat SHIELD_GENERATION_FACTOR{"shield_generation_factor"};
inline constexpr Stat PLAYER_CHAIN_SPINS{"player_chain_spins"};
inline constexpr Stat STRENGTH{"strength"};
inline constexpr Stat STRENGTH_GROWTH{"strength_growth"};
inline constexpr Stat AGILITY{"agility"};
inline constexpr Stat AGILITY_GROWTH{"agility_growth"};
inline constexpr Stat INTELLIGENCE{"intelligence"};
inline constexpr Stat INTELLIGENCE_GROWTH{"intelligence_growth"};
inline constexpr Stat TECHNIQUE{"technique"};
inline constexpr Stat TECHNIQUE_GROWTH{"technique_growth"};
inline constexpr Stat HP_REGENERATION{"hp_regeneration"};
inline constexpr Stat HP_REGENERATION_GROWTH{"hp_regeneration_growth"};
inline constexpr Stat MP_REGENERATION{"mp_regeneration"};
inline constexpr Stat MP_REGENERATION_GROWTH{"mp_regeneration_growth"};
inline constexpr Stat ATK{"atk"};
inline constexpr Stat ATK_GROWTH{"atk_growth"};
inline constexpr Stat HP_MAX{"hp_max"};
inline constexpr Stat HP_MAX_GROWTH{"hp_max_growth"};
inline constexpr Stat MP_MAX{"mp_max"};
inline constexpr Stat MP_MAX_GROWTH{"mp_max_growth"};
inline constexpr Stat ARMOR{"armor"};
inline constexpr Stat ARMOR_GROWTH{"armor_growth"};
inline constexpr Stat CRIT_CHANCE{"crit_chance"};
inline constexpr Stat CRIT_MULTIPLIER{"crit_multiplier"};
inline constexpr Stat PURCHASE_DISCOUNT{"purchase_discount"};
inline constexpr Stat EQUIPMENT_AMPLIFICATION{"equipment_amplification"};
inline constexpr Stat COOLDOWN_REDUCTION{"cooldown_reduction"};
inline constexpr Stat EVADE_CHANCE{"evade_chance"};
inline constexpr Stat ESCAPE_CHANCE_BONUS{"escape_chance_bonus"};
inline constexpr Stat PHYSICAL_LIFESTEAL{"physical_lifesteal"};
inline constexpr Stat MAGICAL_LIFESTEAL{"magical_lifesteal"};
inline constexpr Stat PHYSICAL_PENETRATION_RATIO{"physical_penetration_ratio"};
inline constexpr Stat MAGICAL_PENETRATION_RATIO{"magical_penetration_ratio"};
inline constexpr Stat PHYSICAL_BLOCK_RATIO{"physical_block_ratio"};
inline constexpr Stat MAGICAL_BLOCK_RATIO{"magical_block_ratio"};
inline constexpr Stat LUCK_ROLL_CHOICES{"luck_roll_choices"};
inline constexpr Stat LUCK_INVERT_FAILURE{"luck_invert_failure"};
inline constexpr Stat LUCK_POSITIVE_AMPLIFICATION{"luck_positive_amplification"};
inline constexpr Stat LUCK{"luck"};
inline constexpr Stat PHYSICAL_BLOCK_FLAT{"physical_block_flat"};
inline constexpr Stat MAGICAL_BLOCK_FLAT{"magical_block_flat"};
inline constexpr Stat PHYSICAL_PENETRATION_FLAT{"physical_penetration_flat"};
inline constexpr Stat MAGICAL_PENETRATION_FLAT{"magical_penetration_flat"};
inline constexpr Stat ROULETTE_CAPACITY{"roulette_capacity"};
inline constexpr Stat INVENTORY_SLOTS{"inventory_slots"};
inline constexpr Stat EQUIPMENT_SLOTS{"equipment_slots"};
inline constexpr Stat TALENT_SLOTS{"talent_slots"};
inline constexpr Stat EXPERIENCE{"experience"};
inline constexpr Stat SALE_PRICE{"sale_price"};
inline constexpr Stat GOLD_INCOME{"gold_income"};
inline constexpr Stat INVENTORY_SPACE{"inventory_space"};
inline constexpr Stat SHIELD_DAMAGE{"shield_damage"};
inline constexpr Stat ITEM_EFFECT_COUNT{"item_effect_count"};
inline constexpr Stat HEALING{"healing"};
inline constexpr Stat MANA_RECOVERY{"mana_recovery"};
inline constexpr Stat HP_COST{"hp_cost"};
inline constexpr Stat MP_COST{"mp_cost"};
inline constexpr Stat GOLD_COST{"gold_cost"};
inline constexpr Stat MERCHANT_REFRESH_COST{"merchant_refresh_cost"};
inline constexpr Stat ACTION_CAPACITY{"action_capacity"};
inline constexpr Stat ACTION_COOLDOWN_FLOOR{"action_cooldown_floor"};
inline constexpr Stat ACTION_COOLDOWN{"action_cooldown"};
inline constexpr Stat ACTION_WEIGHT{"action_weight"};
inline constexpr Stat DAMAGE_TAKEN{"damage_taken"};
inline constexpr Stat ABSOLUTE_DAMAGE_REDUCTION{"absolute_damage_reduction"};
inline constexpr Stat FINAL_DAMAGE_REDUCTION{"final_damage_reduction"};
inline constexpr Stat DAMAGE_CAP_FLAT{"damage_cap_flat"};
inline constexpr Stat DAMAGE_CAP_RATIO{"damage_cap_ratio"};
inline constexpr Stat DAMAGE{"damage"};
// The primary attributes, in their order.
inline constexpr Stat PRIMARY[] = {STRENGTH, AGILITY, INTELLIGENCE};
// What each of them gains at a level-up, in the same order.
inline constexpr Stat PRIMARY_GROWTH[] = {STRENGTH_GROWTH, AGILITY_GROWTH, INTELLIGENCE_GROWTH};
}  // namespace stat

namespace pool {
inline constexpr Pool ATTRIBUTE{"attribute"};
inline constexpr Pool GROWTH{"growth"};
inline constexpr Pool DAMAGE_TAKEN{"damage_taken"};
inline constexpr Pool COST{"cost"};
inline constexpr Pool RECOVERY{"recovery"};
inline constexpr Pool DAMAGE_TYPE{"damage_type"};
inline constexpr Pool DAMAGE_DELIVERY{"damage_delivery"};
inline constexpr Pool FINAL_DAMAGE{"final_damage"};
}  // namespace pool

namespace tag {
inline constexpr Tag TRAVEL{"travel"};
inline constexpr Tag MARTIAL{"martial"};
inline constexpr Tag MAGIC{"magic"};
inline constexpr Tag GUARD{"guard"};
inline constexpr Tag EVASION{"evasion"};
inline constexpr Tag CRITICAL{"critical"};
inline constexpr Tag BLOOD{"blood"};
inline constexpr Tag ECHO{"echo"};
inline constexpr Tag ROTATION{"rotation"};
inline constexpr Tag KNOWLEDGE{"knowledge"};
inline constexpr Tag TRADE{"trade"};
inline constexpr Tag ARTIFACT{"artifact"};
inline constexpr Tag LUCK{"luck"};
inline constexpr Tag CURSE{"curse"};
inline constexpr Tag LOST{"lost"};
}  // namespace tag

namespace fact {
#define WF_FACT_KIND_CONSTANT(name, text) inline constexpr Fact name{text};
WF_GAME_FACT_KINDS(WF_FACT_KIND_CONSTANT)
#undef WF_FACT_KIND_CONSTANT
}  // namespace fact

namespace phase {
inline constexpr Phase COST = Phase::COST;
inline constexpr Phase ATTACK = Phase::ATTACK;
inline constexpr Phase DAMAGE = Phase::DAMAGE;
inline constexpr Phase RECOVERY = Phase::RECOVERY;
inline constexpr Phase LETHAL = Phase::LETHAL;
inline constexpr Phase ITEM_USE = Phase::ITEM_USE;
inline constexpr Phase COOLDOWN = Phase::COOLDOWN;
inline constexpr Phase GROWTH = Phase::GROWTH;
inline constexpr Phase STATUS_DURATION = Phase::STATUS_DURATION;
inline constexpr Phase EXECUTION = Phase::EXECUTION;
inline constexpr Phase LIFESTEAL = Phase::LIFESTEAL;
inline constexpr Phase EXPERIENCE = Phase::EXPERIENCE;
inline constexpr Phase STATUS_APPLY = Phase::STATUS_APPLY;
inline constexpr Phase ACTION_PERMISSIONS = Phase::ACTION_PERMISSIONS;
inline constexpr Phase RESOURCE_LOSS = Phase::RESOURCE_LOSS;
inline constexpr Phase ITEM_COOLDOWN = Phase::ITEM_COOLDOWN;
inline constexpr Phase MORTALITY = Phase::MORTALITY;
inline constexpr Phase DEATH = Phase::DEATH;
inline constexpr Phase DAMAGE_TYPE = Phase::DAMAGE_TYPE;
inline constexpr Phase COST_CONVERSION = Phase::COST_CONVERSION;
inline constexpr Phase SPIN_RESULT = Phase::SPIN_RESULT;
inline constexpr Phase STATUS_RETENTION = Phase::STATUS_RETENTION;
inline constexpr Phase LUCK_CHECK = Phase::LUCK_CHECK;
inline constexpr Phase BATTLE_END = Phase::BATTLE_END;
inline constexpr Phase TRADE_PRICE = Phase::TRADE_PRICE;
inline constexpr Phase STATUS_RECEIVE = Phase::STATUS_RECEIVE;
inline constexpr Phase EVENT_REWARD = Phase::EVENT_REWARD;
inline constexpr Phase EQUIPMENT = Phase::EQUIPMENT;
inline constexpr Phase LUCK_OUTCOME = Phase::LUCK_OUTCOME;
inline constexpr Phase ATTACK_TARGET = Phase::ATTACK_TARGET;
inline constexpr Phase DAMAGE_LIMIT = Phase::DAMAGE_LIMIT;
inline constexpr Phase PRIMARY_GROWTH = Phase::PRIMARY_GROWTH;
inline constexpr Phase SETTLED_DAMAGE = Phase::SETTLED_DAMAGE;
}  // namespace phase

namespace clock {
inline constexpr Clock ADVANCE = Clock::ADVANCE;
inline constexpr Clock SPIN = Clock::SPIN;
inline constexpr Clock CHAIN = Clock::CHAIN;
inline constexpr Clock ENEMY_ACTION = Clock::ENEMY_ACTION;
inline constexpr Clock BATTLE = Clock::BATTLE;
inline constexpr Clock STAGE = Clock::STAGE;
inline constexpr Clock RUN = Clock::RUN;
}  // namespace clock

namespace category {
inline constexpr Category POSITIVE{"positive"};
inline constexpr Category SHIELD{"shield"};
inline constexpr Category BUFF{"buff"};
inline constexpr Category DEBUFF{"debuff"};
inline constexpr Category TEMPORARY_BUFF{"temporary_buff"};
inline constexpr Category DEFENSIVE{"defensive"};
inline constexpr Category FIXED_BLOCK{"fixed_block"};
inline constexpr Category RATIO_BLOCK{"ratio_block"};
inline constexpr Category BLOCK{"block"};
inline constexpr Category ARMOR{"armor"};
inline constexpr Category ARMOR_REDUCTION{"armor_reduction"};
inline constexpr Category ARMOR_BREAK{"armor_break"};
inline constexpr Category DAMAGE_REDUCTION{"damage_reduction"};
inline constexpr Category PERIODIC_DAMAGE{"periodic_damage"};
inline constexpr Category BURNING{"burning"};
inline constexpr Category POISON{"poison"};
inline constexpr Category WOUND{"wound"};
inline constexpr Category VULNERABLE{"vulnerable"};
inline constexpr Category SOLAR_OVERHEAT{"solar_overheat"};
inline constexpr Category NEGATIVE{"negative"};
inline constexpr Category TEMPORARY_DEBUFF{"temporary_debuff"};
inline constexpr Category CURSE{"curse"};
inline constexpr Category CONTROL{"control"};
inline constexpr Category ACTION_AUTHORIZATION{"action_authorization"};
inline constexpr Category COST{"cost"};
inline constexpr Category DEATH_EDICT{"death_edict"};
inline constexpr Category DUEL_OATH{"duel_oath"};
inline constexpr Category EXPOSED{"exposed"};
inline constexpr Category INGESTION{"ingestion"};
inline constexpr Category PREPARATION{"preparation"};
inline constexpr Category STANCE{"stance"};
inline constexpr Category UNSHIELDED{"unshielded"};
// Statuses that one talent gives and takes away again by category.
inline constexpr Category EVENT_MEDICINE{"event_medicine"};
inline constexpr Category AWAKE_197{"awake_197"};
inline constexpr Category DRAGON_WAIT{"dragon_wait"};
}  // namespace category

// The two actors of a battle.
namespace actor {
inline constexpr Name PLAYER{"player"};
inline constexpr Name ENEMY{"enemy"};
}  // namespace actor

// The resources and action categories hooks name on every fact they hear:
// constants, so that their ids are made once.
namespace resource {
inline constexpr Name HP{"hp"};
inline constexpr Name MP{"mp"};
inline constexpr Name GOLD{"gold"};
}  // namespace resource

namespace action_category {
inline constexpr Name ATTACK{"attack"};
inline constexpr Name MAGIC{"magic"};
inline constexpr Name DEFENSE{"defense"};
inline constexpr Name TRICK{"trick"};
}  // namespace action_category

}  // namespace wf::content
