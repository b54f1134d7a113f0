// What actions leave on their target: two kinds of damage over time, three
// armour breaks, a weakening of direct damage and a check on MP recovery.
#include "content/kit/hook_helpers.h"
#include "content/kit/status_row.h"
#include "content/statuses/statuses.h"

namespace wf::content::statuses_weakening {

namespace {

using StackScope = StatusRow::StackScope;

// The two breaks that multiply carry their factor here: armour of 200 becomes 50 under the 0.25 of
// desert_armor_break and 140 under the 0.7 of spell_armor_break. The other figures arrive as
// params from whatever applies the status. broken_armor and mana_suppression add their amount with
// its sign unchanged, so lowering the stat takes a negative amount, while spell_weaken multiplies
// by its ratio, so a smaller ratio weakens more.
constexpr StatusRow ROWS[] = {
    // status.action.bleeding
    {.id = "status.action.bleeding",
     .categories = {category::DEBUFF, category::PERIODIC_DAMAGE},
     .clock = clock::ENEMY_ACTION,
     .duration = 2,
     .params = {"amount"},
     .tick = [](const StatusRow&, const RuleContext& c) -> EffectList {
       // The row holds no damage figure, so the amount has to come with the status. The duration
       // of 2 is counted in enemy actions.
       return {periodic_damage(c, DamageType::PHYSICAL, "bleeding")};
     },
     .tick_reads_status = true},
    // status.action.spell_burning
    {.id = "status.action.spell_burning",
     .categories = {category::DEBUFF, category::PERIODIC_DAMAGE, category::BURNING},
     .clock = clock::SPIN,
     .duration = 4,
     .params = {"amount"},
     .tick = [](const StatusRow&, const RuleContext& c) -> EffectList {
       // Unlike bleeding this runs on the spin clock, so its duration of 4 counts spins and not
       // enemy actions.
       return {periodic_damage(c, DamageType::MAGICAL, "spell_burning")};
     },
     .tick_reads_status = true},
    // status.action.broken_armor
    {.id = "status.action.broken_armor",
     .clock = clock::ENEMY_ACTION,
     .duration = 2,
     .params = {"amount"},
     .terms = {flat(stat::ARMOR, param("amount")).keyed("broken_armor")}},
    // status.action.desert_armor_break
    {.id = "status.action.desert_armor_break",
     .categories = {category::DEBUFF, category::ARMOR_REDUCTION},
     .clock = clock::ENEMY_ACTION,
     .stack_scope = StackScope::DEFINITION,
     .terms = {multiply(stat::ARMOR, 0.25).keyed("desert_armor_break")}},
    // status.action.spell_armor_break
    {.id = "status.action.spell_armor_break",
     .categories = {category::DEBUFF, category::ARMOR_REDUCTION},
     .clock = clock::SPIN,
     .duration = 3,
     .stack_scope = StackScope::DEFINITION,
     .terms = {multiply(stat::ARMOR, 0.7).keyed("spell_armor_break")}},
    // status.action.spell_weaken
    {.id = "status.action.spell_weaken",
     .categories = {category::DEBUFF, category::DAMAGE_REDUCTION},
     .clock = clock::ENEMY_ACTION,
     .stack_scope = StackScope::DEFINITION,
     .params = {percent_param("ratio")},
     .terms = {multiply(stat::DAMAGE, param("ratio")).keyed("spell_weaken").when(scope::DIRECT)}},
    // status.action.mana_suppression
    {.id = "status.action.mana_suppression",
     .clock = clock::ENEMY_ACTION,
     .duration = 2,
     .params = {percent_param("amount")},
     .terms = {increase(stat::MANA_RECOVERY, param("amount"), pool::RECOVERY).keyed("mana_suppression")}},
};

}  // namespace

void add(DefinitionTable& table) {
  // The table is a template argument, so it has to stay a named array with static storage; a local
  // array would not compile.
  add_rows<ROWS>(table);
}

}  // namespace wf::content::statuses_weakening
