// What equipment (and two actions) apply in reaction to battle facts: short
// buffs on the wearer, short debuffs on its opponent, a bleeding, and two
// preparations for the wearer's next action. The carriers change whichever
// stats their applier passes.
#include "content/kit/hook_helpers.h"
#include "content/kit/status_row.h"
#include "content/statuses/statuses.h"

namespace wf::content::statuses_equipment {

namespace {

using Consume = StatusRow::Consume;
using Stacking = StatusRow::Stacking;

// Entries of the carriers: damage taken softens direct damage only on the
// wearer's short buffs; healing is always an increase of recovery.
constexpr TermRow CARRIED_TAKEN = increase(stat::DAMAGE_TAKEN, 0.0, pool::DAMAGE_TAKEN).when(scope::DIRECT);
constexpr TermRow CARRIED_HEALING = increase(stat::HEALING, 0.0, pool::RECOVERY);
constexpr ProgressTerms CARRIED_BUFF = progress_terms().shaped(CARRIED_TAKEN).shaped(CARRIED_HEALING);
constexpr ProgressTerms CARRIED_FLAT = progress_terms().shaped(CARRIED_HEALING);

constexpr StatusRow ROWS[] = {
    // status.equipment.armor
    {.id = "status.equipment.armor",
     .clock = clock::ENEMY_ACTION,
     .terms = {flat(stat::ARMOR, 40.0).keyed("fortress_armor")}},
    // status.equipment.attack_guard: each attack action of one turn adds its block
    {.id = "status.equipment.attack_guard",
     .clock = clock::ENEMY_ACTION,
     .stacking = Stacking::ACCUMULATE,
     .accumulated_keys = {"physical_block_flat"},
     .params = {"physical_block_flat"},
     .terms = {flat(stat::PHYSICAL_BLOCK_FLAT, param("physical_block_flat")).keyed("attack_guard")}},
    // status.equipment.bleeding
    {.id = "status.equipment.bleeding",
     .categories = {category::DEBUFF, category::PERIODIC_DAMAGE},
     .clock = clock::ENEMY_ACTION,
     .duration = 2,
     .params = {"amount"},
     .tick = [](const StatusRow&, const RuleContext& c) -> EffectList {
       return {periodic_damage(c, DamageType::PHYSICAL, "equipment_bleeding")};
     },
     .tick_reads_status = true},
    // status.equipment.current_enemy: applied during an enemy action, it ends with that action
    {.id = "status.equipment.current_enemy",
     .categories = {category::TEMPORARY_BUFF},
     .clock = clock::ENEMY_ACTION,
     .counts_current_tick = true,
     .from_progress = CARRIED_BUFF},
    // status.equipment.debuff
    {.id = "status.equipment.debuff",
     .clock = clock::ENEMY_ACTION,
     .duration = 2,
     .from_progress = CARRIED_FLAT},
    // status.equipment.moonlight
    {.id = "status.equipment.moonlight",
     .clock = clock::ENEMY_ACTION,
     .terms = {increase(stat::DAMAGE, -0.2, pool::DAMAGE_DELIVERY).when(scope::DIRECT)}},
    // status.equipment.next_attack_crit: every attack of the next attack action
    {.id = "status.equipment.next_attack_crit",
     .consume = Consume::EXECUTION,
     .scope = {scope::ATTACK_ACTIONS},
     .n = {.a = pct(15)},
     .phases = {phase::ATTACK},
     .before = [](const StatusRow& s, Phase, const AdjustmentContext& c,
                  RuleAdjustments& out) { out.push_back(term_for(c, flat(stat::CRIT_CHANCE, s.n.a))); }},
    // status.equipment.next_normal_cost
    {.id = "status.equipment.next_normal_cost",
     .consume = Consume::EXECUTION,
     .scope = {scope::NORMAL_ATTACK},
     .n = {.a = pct(50)},
     .phases = {phase::COST},
     .before =
         [](const StatusRow& s, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
           if (prices(c, resource::MP))
             out.push_back(term_for(c, increase(stat::MP_COST, -s.n.a, pool::COST).keyed("normal_cost")));
         }},
    // status.equipment.periodic_protection
    {.id = "status.equipment.periodic_protection",
     .categories = {category::TEMPORARY_BUFF, category::DEFENSIVE, category::DAMAGE_REDUCTION},
     .clock = clock::ENEMY_ACTION,
     .duration = 2,
     .terms = {increase(stat::DAMAGE_TAKEN, -0.4, pool::DAMAGE_TAKEN).when(scope::PERIODIC)}},
    // status.equipment.temporary
    {.id = "status.equipment.temporary",
     .categories = {category::TEMPORARY_BUFF},
     .clock = clock::ENEMY_ACTION,
     .from_progress = CARRIED_BUFF},
    // status.equipment.two_actions
    {.id = "status.equipment.two_actions",
     .categories = {category::TEMPORARY_BUFF},
     .clock = clock::ENEMY_ACTION,
     .duration = 2,
     .from_progress = CARRIED_FLAT},
};

}  // namespace

void add(DefinitionTable& table) {
  add_rows<ROWS>(table);
}

}  // namespace wf::content::statuses_equipment
