// Growth talents: one-shot R talents whose gain stays for the run the moment
// they are taken, while the talent itself leaves the build. They carry no
// tag, so searches never bring one; only the random places of a draw do.
#include <cstdint>
#include <span>

#include "content/kit/hook_helpers.h"
#include "content/kit/talent_rows.h"
#include "content/talents_growth/talents_growth.h"
#include "model/contexts/rule_context.h"
#include "model/records/rule_effect.h"

namespace wf::content::talents_growth {

namespace {

// An increase in the attribute pool, as most of them give.
constexpr TermRow raised(Stat target, double ratio) {
  return increase(target, ratio, pool::ATTRIBUTE);
}

constexpr GrowthTalentRow ROWS[] = {
    {.id = "T359", .icon = "wolf", .terms = {raised(stat::STRENGTH, 0.1)}},
    {.id = "T360", .icon = "boots", .terms = {raised(stat::AGILITY, 0.1)}},
    {.id = "T361", .icon = "book", .terms = {raised(stat::INTELLIGENCE, 0.1)}},
    // One term per primary attribute, in their order, each its own growth.
    {.id = "T362",
     .icon = "star",
     .terms = term_list(on_each(stat::PRIMARY, raised(stat::STRENGTH, 0.1), "primary"))},
    {.id = "T363", .icon = "heart", .terms = {raised(stat::HP_MAX, 0.2)}},
    {.id = "T364", .icon = "vial_blue", .terms = {raised(stat::MP_MAX, 0.2)}},
    {.id = "T365", .icon = "sword", .terms = {raised(stat::ATK, 0.1)}},
    {.id = "T366", .icon = "armor", .terms = {raised(stat::ARMOR, 0.15)}},
    {.id = "T367", .icon = "eye", .terms = {flat(stat::CRIT_CHANCE, 0.05)}},
    {.id = "T368", .icon = "blades", .terms = {flat(stat::CRIT_MULTIPLIER, 0.2)}},
    {.id = "T369", .icon = "wind", .terms = {flat(stat::EVADE_CHANCE, 0.05)}},
    {.id = "T370", .icon = "dice", .terms = {flat(stat::LUCK, 1)}},
    {.id = "T371", .icon = "sword", .terms = {flat(stat::PHYSICAL_PENETRATION_RATIO, 0.05)}},
    {.id = "T372", .icon = "star", .terms = {flat(stat::MAGICAL_PENETRATION_RATIO, 0.05)}},
    {.id = "T373", .icon = "blood", .terms = {flat(stat::PHYSICAL_LIFESTEAL, 0.02)}},
    {.id = "T374", .icon = "moon", .terms = {flat(stat::MAGICAL_LIFESTEAL, 0.02)}},
    {.id = "T375", .icon = "leaf", .terms = {increase(stat::HEALING, 0.15, pool::RECOVERY)}},
    {.id = "T376", .icon = "vial_blue", .terms = {increase(stat::MANA_RECOVERY, 0.15, pool::RECOVERY)}},
    {.id = "T377", .icon = "hourglass", .terms = {flat(stat::COOLDOWN_REDUCTION, 0.05)}},
    {.id = "T378", .icon = "book", .terms = {raised(stat::EXPERIENCE, 0.15)}},
    {.id = "T379", .icon = "coin", .terms = {raised(stat::GOLD_INCOME, 0.15)}},
    {.id = "T380", .icon = "chest", .terms = {flat(stat::PURCHASE_DISCOUNT, 0.05)}},
    {.id = "T381", .icon = "ring", .terms = {flat(stat::EQUIPMENT_AMPLIFICATION, 0.1)}},
    {.id = "T382", .icon = "wagon", .terms = {flat(stat::INVENTORY_SLOTS, 1)}},
    {.id = "T383", .icon = "compass", .terms = {flat(stat::ROULETTE_CAPACITY, 1)}},
    {.id = "T384", .icon = "star", .terms = {flat(stat::TALENT_SLOTS, 1)}},
    // a: the draw chances it gives, before it leaves.
    {.id = "T385",
     .icon = "dice",
     .n = {.a = num(1)},
     .acquired = [](const GrowthTalentRow& row, const RuleContext& c) -> EffectList {
       return {RuleEffect::draw_chances(count_of(row.n.a(c), 0, INT32_MAX))};
     }},
};

}  // namespace

void add(DefinitionTable& table) {
  add_rows(table, std::span<const GrowthTalentRow>(ROWS));
}

}  // namespace wf::content::talents_growth
