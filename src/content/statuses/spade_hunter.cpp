// Two bosses' statuses: the spade knight's lock on an action, its guard for
// one round and its mark that grows with every hit; the wasteland hunter's
// pressure on a beast, its mark that makes every attack on the bearer land
// and crit, and the panic that turns the bearer's attacks on itself.
#include <algorithm>

#include "content/kit/hook_helpers.h"
#include "content/kit/status_row.h"
#include "content/statuses/statuses.h"

namespace wf::content::statuses_spade_hunter {

namespace {

using Stacking = StatusRow::Stacking;

constexpr StatusRow ROWS[] = {
    // status.spade_lock: the action the status rules chose when applying it
    {.id = "status.spade_lock",
     .icon = "hourglass",
     .categories = {category::DEBUFF},
     .clock = clock::CHAIN,
     .phases = {phase::ACTION_PERMISSIONS},
     .before = cancel_named_action},
    // status.spade_guard: ends with the round it was raised in
    {.id = "status.spade_guard",
     .icon = "shield",
     .categories = {category::BUFF, category::DEFENSIVE},
     .terms = {multiply(stat::DAMAGE_REDUCTION_POWER, 2.0).keyed("spade_guard")},
     .facts = {fact::BATTLE_ROUND_ENDED},
     .react = [](const StatusRow&, const GameFact&, const RuleContext& c) -> EffectList {
       return {RuleEffect::remove_status(c.source_uid)};
     }},
    // status.spade_mark: no cap on the stacks
    {.id = "status.spade_mark",
     .icon = "blades",
     .categories = {category::DEBUFF},
     .stacking = Stacking::ACCUMULATE,
     .accumulated_keys = {"stacks"},
     .params = {percent_param("stacks")},
     .terms = {increase(stat::DAMAGE_TAKEN, param("stacks"), pool::DAMAGE_TAKEN)},
     .n = {.a = pct(15), .b = num(5)},
     .phases = {phase::ATTACK},
     .before = [](const StatusRow& s, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
       const double stacks = progress_real(c, "stacks");
       const double share = std::clamp(Numeric::product(s.n.a.value(), stacks), 0.0, 1.0);
       out.push_back(RuleAdjustment::pierce_defense(1.0 - share, share, stacks >= s.n.b.value()));
     },
     // Only the marking knight's attacks pierce.
     .asks = [](const StatusRow&, Phase, const AdjustmentQuestion& q) {
       const FactSubject attack = q.subject();
       return attack.is_to(q.actor_id) && attack.is_from(q.caster_id) && attack.is_attack();
     }},
    // status.hunter_pressure: gone as soon as the passive that applied it is
    {.id = "status.hunter_pressure",
     .icon = "boss",
     .binding = StatusRow::Binding::WHILE_SOURCE_ACTIVE,
     .n = {.a = pct(1)},
     .phases = {phase::DAMAGE_LIMIT},
     .before = [](const StatusRow& s, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
       if (c.subject().is_from(c.actor_id) && is_beast(c, c.actor_id))
         out.push_back(RuleAdjustment::damage_limit(Numeric::product(s.n.a.value(), c.requested)));
     }},
    // status.hunter_mark: from the target's side, so it beats a guaranteed evasion
    {.id = "status.hunter_mark",
     .icon = "boss",
     .categories = {category::DEBUFF},
     .clock = clock::CHAIN,
     .phases = {phase::ATTACK},
     .before = [](const StatusRow&, Phase, const AdjustmentContext&, RuleAdjustments& out) {
       out.push_back(RuleAdjustment::guarantee(false));
       out.push_back(RuleAdjustment::allow_crit());
       out.push_back(RuleAdjustment::guarantee(true));
     },
     .asks = [](const StatusRow&, Phase, const AdjustmentQuestion& q) {
       return aimed_at_owner(q) && q.subject().is_attack();
     }},
    // status.hunter_panic
    {.id = "status.hunter_panic",
     .icon = "paw",
     .categories = {category::DEBUFF},
     .clock = clock::CHAIN,
     .phases = {phase::ATTACK_TARGET},
     .before = [](const StatusRow&, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
       if (c.subject().is_from(c.actor_id)) out.push_back(RuleAdjustment::redirect_attack(c.actor_id));
     }},
};

}  // namespace

void add(DefinitionTable& table) {
  add_rows<ROWS>(table);
}

}  // namespace wf::content::statuses_spade_hunter
