// The abyss lord's statuses and its mist form's: an empowered next action,
// the stance after its divinity breaks, an evasion in the mist, the opening
// that lowers its veil, and the curse that cuts the player's recovery. One
// instance of each per actor; a new application refreshes it.
#include "content/kit/hook_helpers.h"
#include "content/kit/status_row.h"
#include "content/statuses/statuses.h"

namespace wf::content::statuses_silver {

namespace {

using StackScope = StatusRow::StackScope;

constexpr StatusRow ROWS[] = {
    // status.silver.mist_blessing: reserved by the owner's next execution, which it empowers
    {.id = "status.silver.mist_blessing",
     .categories = {category::POSITIVE, category::PREPARATION},
     .stack_scope = StackScope::DEFINITION,
     .consume = StatusRow::Consume::EXECUTION,
     .n = {.a = pct(200)},
     .phases = {phase::EXECUTION, phase::ATTACK},
     .before = [](const StatusRow& s, Phase asked, const AdjustmentContext& c, RuleAdjustments& out) {
       if (!c.subject().is_from(c.actor_id)) return;
       if (asked == phase::EXECUTION)
         out.push_back(RuleAdjustment::execution_damage(s.n.a.value()));
       else
         out.push_back(RuleAdjustment::guarantee(true));
     }},
    // status.silver.broken_divinity
    {.id = "status.silver.broken_divinity",
     .categories = {category::STANCE, category::UNSHIELDED},
     .stack_scope = StackScope::DEFINITION,
     .terms = {multiply(stat::ATK, 3.0).keyed("broken_divinity"), flat(stat::ACTION_COOLDOWN, -2.0),
               switch_on(stat::SHIELD_DISABLED)}},
    // status.silver.mist_hidden
    {.id = "status.silver.mist_hidden",
     .categories = {category::POSITIVE},
     .clock = clock::SPIN,
     .duration = 2,
     .stack_scope = StackScope::DEFINITION,
     .terms = {flat(stat::EVADE_CHANCE, 0.35)}},
    // status.silver.exposed: a marker the sovereign veil reads
    {.id = "status.silver.exposed",
     .categories = {category::EXPOSED},
     .clock = clock::ENEMY_ACTION,
     .stack_scope = StackScope::DEFINITION},
    // status.silver.mist_curse
    {.id = "status.silver.mist_curse",
     .categories = {category::DEBUFF, category::CURSE},
     .clock = clock::SPIN,
     .duration = 3,
     .stack_scope = StackScope::DEFINITION,
     .terms = {multiply(stat::HEALING, 0.25).keyed("mist_curse"),
               multiply(stat::MANA_RECOVERY, 0.25).keyed("mist_curse")}},
};

}  // namespace

void add(DefinitionTable& table) {
  add_rows<ROWS>(table);
}

}  // namespace wf::content::statuses_silver
