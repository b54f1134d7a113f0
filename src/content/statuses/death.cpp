// What Death and its avatars leave on their opponent, and once on themselves:
// cuts of maximum HP, frailty, dearer mana, a limit on revivals, locks on
// turns, healing, shields, items and actions, a severed talent and stolen
// attributes. Every one ends with the battle.
#include <cmath>

#include "content/kit/hook_helpers.h"
#include "content/kit/status_row.h"
#include "content/statuses/statuses.h"

namespace wf::content::statuses_death {

namespace {

using Stacking = StatusRow::Stacking;
using StackScope = StatusRow::StackScope;

const Id RESOURCE("resource"), TALENT_UID("talent_uid"), STAT("stat");

// Also takes the named talent out of its owner's active sources while it stands.
class SeveringStatus : public RowStatus {
 public:
  using RowStatus::RowStatus;
  std::vector<std::string> suspended_uids(const Dict& progress) const override {
    const Value* uid = progress.find(TALENT_UID);
    if (uid == nullptr || !uid->is_string() || uid->as_string().empty()) return {};
    return {uid->as_string()};
  }
};

constexpr StatusRow SEVER_BUILD =
    // status.death.sever_build
    {.id = "status.death.sever_build",
     .icon = "weapon",
     .stacking = Stacking::INDEPENDENT,
     .phases = {phase::ACTION_PERMISSIONS},
     .before = cancel_named_action};

constexpr StatusRow ROWS[] = {
    // status.death.health_cut: every cut, from any source, adds to one loss
    {.id = "status.death.health_cut",
     .icon = "weapon",
     .stacking = Stacking::ACCUMULATE,
     .stack_scope = StackScope::DEFINITION,
     .accumulated_keys = {"loss_log"},
     .terms = {minimum(stat::HP_MAX, 1.0)},
     .modifiers = [](const StatusRow&, const ModifierContext& c) -> std::vector<ValueModifier> {
       // e^−∞ is 0 (a cut to nothing): the minimum keeps one HP.
       const double kept = std::exp(progress_real(c, "loss_log"));
       return {ValueModifier::multiply(stat::HP_MAX.id(), kept, Id("health_cut"))};
     },
     .modifiers_read_only_progress = true},
    // status.death.frailty
    {.id = "status.death.frailty",
     .icon = "weapon",
     .categories = {category::DEBUFF},
     .stacking = Stacking::ACCUMULATE,
     .accumulated_keys = {"stacks"},
     .params = {percent_param("stacks")},
     .terms = {increase(stat::DAMAGE_TAKEN, param("stacks"), pool::DAMAGE_TAKEN)}},
    // status.death.cold_mana
    {.id = "status.death.cold_mana",
     .icon = "weapon",
     .terms = {minimum(stat::ACTION_COOLDOWN_FLOOR, 1.0).when(scope::equals("base_cooldown", 0))},
     .n = {.a = pct(200)},
     .phases = {phase::COST},
     .before = [](const StatusRow& s, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
       out.push_back(term_for(c, multiply(stat::MP_COST, s.n.a).keyed("cold_mana")));
     },
     // Only mana, and only the price of an action.
     .asks = [](const StatusRow&, Phase, const AdjustmentQuestion& q) {
       const Value& resource = q.query.get(RESOURCE);
       return resource.is_string() && resource.as_id() == names::MP && !q.subject().action_id().empty();
     }},
    // status.death.revival_limit
    {.id = "status.death.revival_limit",
     .icon = "weapon",
     .params = {"limit"},
     .terms = {flat(stat::REVIVAL_LIMIT, param("limit"))}},
    // status.death.single_spin
    {.id = "status.death.single_spin",
     .icon = "weapon",
     .categories = {category::DEBUFF, category::CONTROL},
     .clock = clock::CHAIN,
     .terms = {flat(stat::PLAYER_CHAIN_LIMIT, 1.0)}},
    // status.death.skip_turn
    {.id = "status.death.skip_turn",
     .icon = "weapon",
     .categories = {category::DEBUFF, category::CONTROL},
     .clock = clock::CHAIN,
     .terms = {switch_on(stat::BLOCK_PLAYER_TURN)}},
    // status.death.dead_silence
    {.id = "status.death.dead_silence",
     .icon = "weapon",
     .categories = {category::DEBUFF},
     .clock = clock::SPIN,
     .terms = {switch_on(stat::HEALING_DISABLED), switch_on(stat::SHIELD_DISABLED),
               multiply(stat::SHIELD_GENERATION_FACTOR, 0.0).keyed("dead_silence")}},
    // status.death.seal_action
    {.id = "status.death.seal_action",
     .icon = "weapon",
     .categories = {category::DEBUFF, category::CONTROL},
     .clock = clock::SPIN,
     .stacking = Stacking::INDEPENDENT,
     .phases = {phase::ACTION_PERMISSIONS},
     .before = cancel_named_action},
    // status.death.lamp_lock
    {.id = "status.death.lamp_lock",
     .icon = "weapon",
     .categories = {category::DEBUFF},
     .clock = clock::SPIN,
     .duration = 2,
     .terms = {switch_on(stat::HEALING_DISABLED)},
     .phases = {phase::ITEM_USE},
     .before = [](const StatusRow&, Phase, const AdjustmentContext&, RuleAdjustments& out) {
       out.push_back(RuleAdjustment::suppress_item_effects());
     }},
    // status.death.pressure
    {.id = "status.death.pressure",
     .icon = "weapon",
     .terms = {multiply(stat::HEALING, 0.2).keyed("death_pressure"),
               multiply(stat::SHIELD_GENERATION_FACTOR, 0.2).keyed("death_pressure")}},
    // status.death.drain_trait: the victim's loss and the thief's gain alike
    {.id = "status.death.drain_trait",
     .icon = "weapon",
     .stacking = Stacking::INDEPENDENT,
     .params = {"value"},
     .modifiers = [](const StatusRow&, const ModifierContext& c) -> std::vector<ValueModifier> {
       const Value* stat = c.progress().find(STAT);
       if (stat == nullptr || !stat->is_string() || find_calculation_target(stat->as_string()) == nullptr)
         return {};
       return {ValueModifier::final_add(stat->as_id(), progress_real(c, "value"))};
     },
     .modifiers_read_only_progress = true},
};

}  // namespace

void add(DefinitionTable& table) {
  add_rows<ROWS>(table);
  table.add<SeveringStatus>(std::string(SEVER_BUILD.id.text), SEVER_BUILD);
}

}  // namespace wf::content::statuses_death
