// Artifact talents of the consumables and of the equipment worn: stat terms
// that hold while certain equipment is on, and growth, recovery and statuses
// on the use of a consumable, whose steps (the use's question, "used", then
// "consumed", each dose, the end of the use) they hook into.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "content/kit/hook_helpers.h"
#include "content/kit/talent_rows.h"
#include "content/talents_artifact/talents_artifact.h"
#include "model/records/build_snapshot.h"
#include "model/values/item_category.h"

namespace wf::content {

namespace {

using Quality = TalentRow::Quality;

// The equipment worn, by what the conditions count.
struct Worn {
  int64_t weapons = 0;
  int64_t armor = 0;
  int64_t all = 0;
};
Worn worn(const ModifierContext& context) {
  const BuildSnapshot& build = *context.build;
  return {build.count_equipped(ItemCategory::WEAPON), build.count_equipped(ItemCategory::ARMOR),
          static_cast<int64_t>(build.equipment.size())};
}

// A conditional term is returned in every build, with 0 while its condition
// fails, so the build's terms keep one shape whatever is worn.
ValueModifier flat_if(Stat target, double amount, bool holds) {
  return ValueModifier::flat(target.id(), holds ? amount : 0.0);
}

constexpr TalentRow ROWS[] = {
    // T134: critical chance and equipment amplification with a weapon and an
    // armor worn; more critical damage in a large artifact build
    {.id = "T134",
     .quality = Quality::SR,
     .tags = {tag::ARTIFACT, tag::CRITICAL},
     .icon = "star",
     .n = {.a = pct(10), .b = pct(20), .c = pct(25) + tag::CRITICAL * 0.05, .d = num(6)},
     .modifiers = [](const TalentRow& row, const ModifierContext& c) -> std::vector<ValueModifier> {
       const Worn on = worn(c);
       const bool dressed = on.weapons >= 1 && on.armor >= 1;
       const bool large = tag_count(c, tag::ARTIFACT) >= row.n.d(c);
       return {flat_if(stat::CRIT_CHANCE, row.n.a(c), dressed),
               flat_if(stat::EQUIPMENT_AMPLIFICATION, row.n.b(c), dressed),
               flat_if(stat::CRIT_MULTIPLIER, row.n.c(c), large)};
     }},
    // T169: attack damage by the weapons worn; attacks come up more often
    {.id = "T169",
     .tags = {tag::ARTIFACT, tag::ROTATION},
     .icon = "star",
     .terms = {increase(stat::ACTION_WEIGHT, 0.15, pool::ATTRIBUTE).when(scope::ATTACK_ACTIONS)},
     .n = {.a = pct(8) + tag::ARTIFACT * 0.02},
     .modifiers = [](const TalentRow& row, const ModifierContext& c) -> std::vector<ValueModifier> {
       const double per_weapon = row.n.a(c);
       ValueModifier damage = ValueModifier::pool_increase(
           stat::DAMAGE.id(), Numeric::product(per_weapon, static_cast<double>(worn(c).weapons)),
           pool::DAMAGE_DELIVERY.id());
       damage.scope = query_of(Scope{scope::ATTACK_ACTIONS});
       return {damage};
     }},
    // T237: by level, less critical damage for more critical chance and both
    // blocks, while anything but weapons is worn
    {.id = "T237",
     .quality = Quality::SSR,
     .tags = {tag::ARTIFACT, tag::CRITICAL, tag::GUARD},
     .icon = "star",
     .n = {.a = pct(3), .b = pct(0.3), .c = num(30)},
     .modifiers = [](const TalentRow& row, const ModifierContext& c) -> std::vector<ValueModifier> {
       const Worn on = worn(c);
       const bool guarded = on.all > on.weapons;
       const double level = static_cast<double>(c.level);
       const double block = Numeric::product(row.n.c(c), level);
       return {flat_if(stat::CRIT_MULTIPLIER, -Numeric::product(row.n.a(c), level), guarded),
               flat_if(stat::CRIT_CHANCE, Numeric::product(row.n.b(c), level), guarded),
               flat_if(stat::PHYSICAL_BLOCK_FLAT, block, guarded),
               flat_if(stat::MAGICAL_BLOCK_FLAT, block, guarded)};
     }},
};

}  // namespace

void add_consumables(DefinitionTable& table) {
  add_rows(table, ROWS);
}

}  // namespace wf::content
