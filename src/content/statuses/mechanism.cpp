// The special mechanisms of items and of one action: a shield that grows by
// layers, block earned from lost HP, an action borrowed from the enemy, a
// sure critical for the next attack action, armour rust on the wearer's
// attackers, a swap of strength and intelligence, and the stun.
#include "content/kit/hook_helpers.h"
#include "content/kit/status_row.h"
#include "content/statuses/shields.h"
#include "content/statuses/statuses.h"

namespace wf::content::statuses_mechanism {

namespace {

using Binding = StatusRow::Binding;
using Consume = StatusRow::Consume;
using Stacking = StatusRow::Stacking;
using StackScope = StatusRow::StackScope;

// The common damage shield, whose layers from one source and key add up.
constexpr StatusRow accumulating_shield() {
  StatusRow row = variant(shields::DAMAGE_SHIELD, "status.mechanism.accumulating_shield");
  row.categories = {category::POSITIVE, category::TEMPORARY_BUFF, category::SHIELD};
  row.stacking = Stacking::ACCUMULATE;
  row.accumulated_keys = {"remaining"};
  return row;
}

constexpr StatusRow ROWS[] = {
    // status.mechanism.accumulating_shield
    accumulating_shield(),
    // status.mechanism.battle_block: every HP loss of the battle adds a tenth to both blocks
    {.id = "status.mechanism.battle_block",
     .categories = {category::POSITIVE, category::TEMPORARY_BUFF, category::DEFENSIVE, category::FIXED_BLOCK},
     .stacking = Stacking::ACCUMULATE,
     .accumulated_keys = {"block"},
     .params = {"block"},
     .terms = {flat(stat::PHYSICAL_BLOCK_FLAT, param("block")),
               flat(stat::MAGICAL_BLOCK_FLAT, param("block"))}},
    // status.mechanism.borrowed_action: the grant goes when the status does (battle end, or the grimoire
    // unequipped)
    {.id = "status.mechanism.borrowed_action",
     .categories = {category::POSITIVE, category::ACTION_AUTHORIZATION},
     .binding = Binding::WHILE_SOURCE_ACTIVE,
     .grants =
         [](const StatusRow&, const ContentContext& c) {
           const Value* action = c.progress().find(names::ACTION_ID);
           if (action == nullptr || !action->is_string() || action->as_string().empty())
             return std::vector<Id>();
           return std::vector<Id>{Id(action->as_string())};
         }},
    // status.mechanism.next_attack_critical: waits across battles for the next attack action
    {.id = "status.mechanism.next_attack_critical",
     .categories = {category::POSITIVE, category::TEMPORARY_BUFF},
     .clock = clock::RUN,
     .binding = Binding::WHILE_SOURCE_ACTIVE,
     .consume = Consume::EXECUTION,
     .ends_with_battle = false,
     .scope = {scope::ATTACK_ACTIONS},
     .phases = {phase::ATTACK},
     .before =
         [](const StatusRow&, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
           if (c.subject().is_from(c.actor_id) && c.subject().category() == Id("attack"))
             out.push_back(RuleAdjustment::guarantee(true));
         }},
    // status.mechanism.rusted_armor: sits on the attacker, collecting every hit on the wearer
    {.id = "status.mechanism.rusted_armor",
     .categories = {category::NEGATIVE, category::TEMPORARY_DEBUFF, category::ARMOR},
     .stacking = Stacking::ACCUMULATE,
     .accumulated_keys = {"armor_reduction"},
     .params = {percent_param("armor_reduction")},
     .terms = {increase(stat::ARMOR, param("armor_reduction", -1.0), pool::ATTRIBUTE)}},
    // status.mechanism.soul_exchange: a second potion merges and does not swap back
    {.id = "status.mechanism.soul_exchange",
     .categories = {category::POSITIVE, category::TEMPORARY_BUFF},
     .stack_scope = StackScope::DEFINITION,
     .swaps = {{stat::STRENGTH, stat::INTELLIGENCE}}},
    // status.stunned: every execution the owner starts is refused, whatever starts it
    {.id = "status.stunned",
     .categories = {category::DEBUFF, category::CONTROL},
     .clock = clock::ENEMY_ACTION,
     .stack_scope = StackScope::DEFINITION,
     .phases = {phase::ACTION_PERMISSIONS},
     .before = [](const StatusRow&, Phase, const AdjustmentContext&,
                  RuleAdjustments& out) { out.push_back(RuleAdjustment::cancel_action()); }},
};

}  // namespace

void add(DefinitionTable& table) {
  add_rows<ROWS>(table);
}

}  // namespace wf::content::statuses_mechanism
