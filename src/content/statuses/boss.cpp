// Statuses of region bosses: two weaken the boss's opponent, two leave the
// boss itself open for a short while.
#include "content/kit/hook_helpers.h"
#include "content/kit/status_row.h"
#include "content/statuses/statuses.h"

namespace wf::content::statuses_boss {

namespace {

using StackScope = StatusRow::StackScope;

constexpr StatusRow ROWS[] = {
    // status.boss.dragon_wound
    {.id = "status.boss.dragon_wound",
     .categories = {category::DEBUFF, category::WOUND},
     .clock = clock::SPIN,
     .duration = 2,
     .stack_scope = StackScope::DEFINITION,
     .terms = {multiply(stat::HEALING, 0.5).keyed("dragon_wound")}},
    // status.boss.solar_overheat
    {.id = "status.boss.solar_overheat",
     .categories = {category::SOLAR_OVERHEAT, category::VULNERABLE},
     .clock = clock::ENEMY_ACTION,
     .stack_scope = StackScope::DEFINITION,
     .terms = {multiply(stat::DAMAGE_TAKEN, 1.5).keyed("solar_overheat")}},
    // status.boss.shattered_armor
    {.id = "status.boss.shattered_armor",
     .categories = {category::DEBUFF, category::ARMOR_BREAK},
     .clock = clock::ENEMY_ACTION,
     .duration = 2,
     .stack_scope = StackScope::DEFINITION,
     .params = {"amount"},
     .terms = {flat(stat::ARMOR, param("amount", -1.0)).keyed("shattered_armor")}},
    // status.enemy.charge_exposed
    {.id = "status.enemy.charge_exposed",
     .categories = {category::DEBUFF, category::VULNERABLE},
     .consume = StatusRow::Consume::NEXT_DIRECT_DAMAGE,
     .scope = {scope::DIRECT},
     .n = {.a = pct(200)},
     .phases = {phase::DAMAGE},
     // The copy prepared for a direct attack answers that attack's DAMAGE phase.
     .before = [](const StatusRow& s, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
       if (aimed_at_owner(c)) out.push_back(term_for(c, multiply(stat::DAMAGE_TAKEN, s.n.a).keyed("charge_exposed")));
     }},
};

}  // namespace

void add(DefinitionTable& table) {
  add_rows<ROWS>(table);
}

}  // namespace wf::content::statuses_boss
