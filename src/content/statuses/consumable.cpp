// What battle consumables leave behind: timed stat potions on the user (two
// on the enemy), a bleeding the user inflicts, and the free next spell of an
// ether potion. One instance per actor: a second bottle takes the new values
// and a new expiry, and the durations do not add up.
#include "content/kit/hook_helpers.h"
#include "content/kit/status_row.h"
#include "content/statuses/statuses.h"

namespace wf::content::statuses_consumable {

namespace {

using Consume = StatusRow::Consume;
using StackScope = StatusRow::StackScope;

// A potion of three enemy actions on its drinker, with its terms.
constexpr StatusRow potion(StatusId id, List<TermRow, 4> terms, int64_t duration = 3,
                           List<Category, 5> categories = {category::TEMPORARY_BUFF}) {
  StatusRow row{.id = id,
                .categories = categories,
                .clock = clock::ENEMY_ACTION,
                .duration = duration,
                .stack_scope = StackScope::DEFINITION};
  for (const TermRow& term : terms) row.terms.push_back(term.keyed("potion"));
  return row;
}

constexpr StatusRow ROWS[] = {
    // status.consumable.p015
    potion("status.consumable.p015", {flat(stat::ATK, 60.0)}, 2),
    // status.consumable.p016
    potion("status.consumable.p016", {flat(stat::STRENGTH, 150.0)}),
    // status.consumable.p017
    potion("status.consumable.p017", {flat(stat::AGILITY, 150.0)}),
    // status.consumable.p018
    potion("status.consumable.p018", {flat(stat::INTELLIGENCE, 150.0)}),
    // status.consumable.p019
    potion("status.consumable.p019", {flat(stat::PHYSICAL_LIFESTEAL, 0.08)}),
    // status.consumable.p020: the amount is the user's, read when the bottle was used
    {.id = "status.consumable.p020",
     .categories = {category::DEBUFF, category::PERIODIC_DAMAGE},
     .clock = clock::ENEMY_ACTION,
     .duration = 3,
     .stack_scope = StackScope::DEFINITION,
     .params = {"amount"},
     .tick = [](const StatusRow&, const RuleContext& c) -> EffectList {
       return {periodic_damage(c, DamageType::PHYSICAL, "bleeding")};
     },
     .tick_reads_status = true},
    // status.consumable.p021: on the enemy
    potion("status.consumable.p021", {flat(stat::ARMOR, -40.0)}, 3, {}),
    // status.consumable.p022
    potion("status.consumable.p022", {flat(stat::ARMOR, 60.0), flat(stat::PHYSICAL_BLOCK_FLAT, 100.0),
                                      flat(stat::MAGICAL_BLOCK_FLAT, 100.0)}),
    // status.consumable.p023
    potion("status.consumable.p023", {flat(stat::CRIT_CHANCE, 0.15), flat(stat::CRIT_MULTIPLIER, 0.6)}),
    // status.consumable.p024: on the enemy
    potion("status.consumable.p024", {increase(stat::MANA_RECOVERY, -0.75, pool::RECOVERY)}, 3, {}),
    // status.consumable.p027
    potion("status.consumable.p027", {increase(stat::DAMAGE, 0.9, pool::DAMAGE_TYPE).when(scope::MAGICAL),
                                      flat(stat::MAGICAL_PENETRATION_FLAT, 30.0)}),
    // status.consumable.p028
    potion("status.consumable.p028",
           {increase(stat::DAMAGE, 0.9, pool::DAMAGE_DELIVERY).when(scope::ATTACK_ACTIONS),
            flat(stat::PHYSICAL_PENETRATION_FLAT, 30.0)}),
    // status.consumable.p030
    potion("status.consumable.p030",
           {flat(stat::PHYSICAL_BLOCK_RATIO, 0.3), flat(stat::MAGICAL_BLOCK_RATIO, 0.3)}),
    // status.consumable.p035
    potion("status.consumable.p035", {increase(stat::HEALING, 0.6, pool::RECOVERY),
                                      increase(stat::MANA_RECOVERY, 0.6, pool::RECOVERY)}),
    // status.consumable.p036
    potion("status.consumable.p036",
           {flat(stat::STRENGTH, 400.0), flat(stat::AGILITY, 400.0), flat(stat::INTELLIGENCE, 400.0)}),
    // status.consumable.free_magic: waives only the MP of the next magic action
    {.id = "status.consumable.free_magic",
     .categories = {category::TEMPORARY_BUFF},
     .stack_scope = StackScope::DEFINITION,
     .consume = Consume::EXECUTION,
     .scope = {scope::MAGIC_ACTIONS},
     .phases = {phase::COST},
     .before =
         [](const StatusRow&, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
           if (prices(c, resource::MP)) out.push_back(RuleAdjustment::free_resource(names::MP));
         }},
};

}  // namespace

void add(DefinitionTable& table) {
  add_rows<ROWS>(table);
}

}  // namespace wf::content::statuses_consumable
