// Buffs that player actions give their own actor outside the other families:
// more HP recovery, a higher equipment amplification, physical penetration
// that grows with every hit, the lower primary attributes raised to the
// highest, and a magic action's missing MP paid once with HP.
#include "content/kit/hook_helpers.h"
#include "content/kit/status_row.h"
#include "content/statuses/statuses.h"

namespace wf::content::statuses_action_buffs {

namespace {

using Stacking = StatusRow::Stacking;
using StackScope = StatusRow::StackScope;

constexpr StatusRow ROWS[] = {
    // status.action.cb037
    {.id = "status.action.cb037",
     .categories = {category::TEMPORARY_BUFF},
     .clock = clock::ENEMY_ACTION,
     .terms = {increase(stat::HEALING, 0.4, pool::RECOVERY)}},
    // status.action.equipment_burst
    {.id = "status.action.equipment_burst",
     .categories = {category::TEMPORARY_BUFF},
     .clock = clock::ENEMY_ACTION,
     .duration = 2,
     .terms = {flat(stat::EQUIPMENT_AMPLIFICATION, 1.0)}},
    // status.action.penetration_stack: every hit of its source adds, to the end of the battle
    {.id = "status.action.penetration_stack",
     .categories = {category::TEMPORARY_BUFF},
     .stacking = Stacking::ACCUMULATE,
     .accumulated_keys = {"amount"},
     .params = {"amount"},
     .terms = {flat(stat::PHYSICAL_PENETRATION_FLAT, param("amount")).keyed("penetration")}},
    // status.action.rt008: the values its applier read hold for the battle,
    // whatever the attributes grow to meanwhile
    {.id = "status.action.rt008",
     .categories = {category::TEMPORARY_BUFF},
     .stack_scope = StackScope::DEFINITION,
     .modifiers =
         [](const StatusRow&, const ModifierContext& c) {
           std::vector<ValueModifier> out;
           for (const Stat& attribute : stat::PRIMARY) {
             const Value* value = c.progress().find(attribute.id());
             if (value != nullptr && value->is_number())
               out.push_back(ValueModifier::override(attribute.id(), value->as_real()));
           }
           return out;
         }},
    // status.action.mana_shortfall: the payment spends "remaining"; pricing alone does not
    {.id = "status.action.mana_shortfall",
     .categories = {category::TEMPORARY_BUFF},
     .depletion_key = "remaining",
     .params = {"remaining"},
     .n = {.a = pct(25)},
     .phases = {phase::COST_CONVERSION},
     .before =
         [](const StatusRow& s, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
           if (c.subject().category() == Id("magic"))
             out.push_back(
                 RuleAdjustment::convert_shortfall(names::MP, names::HP, s.n.a.value(), Id("remaining")));
         }},
};

}  // namespace

void add(DefinitionTable& table) {
  add_rows<ROWS>(table);
}

}  // namespace wf::content::statuses_action_buffs
