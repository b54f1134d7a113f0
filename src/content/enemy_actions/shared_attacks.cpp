// Strikes many enemies share. Every hook speaks of the action's owner and its
// opponent, so a possessed body's copy strikes for the player the same way.
#include <algorithm>

#include "content/enemy_actions/enemy_actions.h"
#include "content/kit/action_row.h"
#include "content/kit/hook_helpers.h"
#include "model/contexts/action_context.h"

namespace wf::content::enemy_actions_attacks {

namespace {

using Category = ActionRow::Category;
using enum AttackRequest::DamageType;

// Progress key of the pinning shot's bool: its attack step writes whether the shot hit, battle
// start writes false, and aimed() reads it before the next shot resolves.
constexpr Name AIMED = "aimed";
// Progress key under which the sinking anchor keeps the id of the opponent's latest action, stored
// as a string because its attack step accepts no other type.
constexpr Name LAST_ACTION = "last_action";

// Tells whether the previous pinning shot hit. A missing entry or one that is not a bool counts as
// not aimed, so a shot without any record is an ordinary one.
bool aimed(const ActionContext& c) {
  const Value* value = c.source_progress.find(AIMED.id());
  return value != nullptr && value->is_bool() && value->as_bool();
}

// The hooks in these rows capture nothing, since the table is constexpr. What an action must
// remember between uses therefore goes through progress effects under c.source_uid and is read
// back from the source's progress.
constexpr ActionRow ROWS[] = {
    // enemy_action.crushing_blow
    {.id = "enemy_action.crushing_blow",
     .icon = "weapon",
     .steps = {attack(PHYSICAL, stat::ATK * 1.8).keyed("hit")}},
    // enemy_action.sweeping_blows: two attacks, each rolling its own evasion and critical
    {.id = "enemy_action.sweeping_blows",
     .icon = "blades",
     .steps = {attack(PHYSICAL, stat::ATK * 0.6).keyed("hit"),
               attack(PHYSICAL, stat::ATK * 0.6).keyed("hit")}},
    // enemy_action.special_claw
    {.id = "enemy_action.special_claw",
     .icon = "blades",
     .steps = {attack(PHYSICAL, stat::ATK * 1.0).keyed("hit")}},
    // enemy_action.puppet_strike
    {.id = "enemy_action.puppet_strike",
     .normal_attack = true,
     .icon = "blades",
     .steps = {attack(PHYSICAL, num(1)).keyed("hit").as_normal_attack()}},
    // enemy_action.shadow_bolt
    {.id = "enemy_action.shadow_bolt",
     .category = Category::MAGIC,
     .icon = "flame",
     .steps = {attack(MAGICAL, stat::ATK * 1.4 + target(stat::HP_MAX) * 0.03).keyed("hit")}},
    // enemy_action.judgment
    {.id = "enemy_action.judgment",
     .category = Category::MAGIC,
     .icon = "star",
     .steps = {attack(TRUE_DAMAGE, stat::ATK * 0.6 + target(stat::HP_MAX) * 0.08).keyed("hit").sure_hit()}},
    // enemy_action.armor_breaker
    {.id = "enemy_action.armor_breaker",
     .icon = "weapon",
     .steps = {attack(PHYSICAL, stat::ATK * 1.4)
                   .keyed("hit")
                   .on_hit("status.action.broken_armor", Who::TARGET, "armor_breaker",
                           {{"amount", num(-8)}})}},
    // enemy_action.poison_cut
    {.id = "enemy_action.poison_cut",
     .icon = "blades",
     .steps = {attack(PHYSICAL, stat::ATK * 0.9)
                   .keyed("hit")
                   .on_hit("status.enemy.poison", Who::TARGET, "poison_cut",
                           {{"amount", stat::ATK * 0.25}})}},
    // enemy_action.flame_breath
    {.id = "enemy_action.flame_breath",
     .category = Category::MAGIC,
     .icon = "flame",
     .steps = {attack(MAGICAL, stat::ATK * 1.2)
                   .keyed("hit")
                   .on_hit("status.enemy.burning", Who::TARGET, "flame_breath",
                           {{"amount", stat::ATK * 0.3}})}},
    // enemy_action.shield_thrust: the guard first, both from the armour at its step
    {.id = "enemy_action.shield_thrust",
     .icon = "shield",
     .steps = {apply("status.action.next_direct_guard", Who::SELF, "shield_thrust",
                     {{"amount", num(8) + stat::ARMOR * 1.0}}),
               attack(PHYSICAL, stat::ATK * 1.0 + stat::ARMOR * 1.0).keyed("hit")}},
    // enemy_action.pinning_shot: a hit arms the next shot, a miss disarms it
    {.id = "enemy_action.pinning_shot",
     .listens_while_slotted = true,
     .icon = "blades",
     .sound_profile = "arrow",
     .steps = {attack(PHYSICAL, stat::ATK * 1.5)
                   .keyed("hit")
                   .adjusted([](const ActionRow& s, const ActionContext& c, AttackRequest& request) {
                     // Runs before this shot's own result is recorded, so it sees the outcome of
                     // the previous one. An unaimed shot keeps the request as the step built it.
                     if (!aimed(c)) return;
                     const double share = s.n.a.value();
                     request.can_evade = false;
                     request.armor_penetration_ratio = share;
                     // Block is a flat amount, so the share is turned into flat penetration from
                     // the target's present stats: a block of 40 at 50% gives 20. The floor at 0
                     // keeps a negative block from becoming negative penetration.
                     const double block = std::max(0.0, c.target_stats.get("physical_block_flat", 0.0));
                     request.modifiers.push_back(
                         ValueModifier::flat("physical_penetration_flat", Numeric::product(block, share)));
                   })
                   .then([](const ActionRow&, const ActionContext& c, const AttackResult& result) {
                     // Written after a hit and a miss alike. A hit by an aimed shot arms the next
                     // one again, so the bonus lasts until a shot fails to hit.
                     return EffectList{RuleEffect::progress(c.source_uid, AIMED.id(), result.hit)};
                   })},
     .n = {.a = pct(50)},
     .facts = {fact::BATTLE_STARTED},
     .react = [](const ActionRow&, const GameFact&, const RuleContext& c) -> EffectList {
       // The fact kind goes unchecked because battle start is the one fact this row listens to;
       // any fact added to the list would disarm the shot too.
       return {RuleEffect::progress(c.source_uid, AIMED.id(), false)};
     }},
    // enemy_action.sinking_anchor: remembers the opponent's last executed action
    {.id = "enemy_action.sinking_anchor",
     .cooldown = 2,
     .listens_while_slotted = true,
     .icon = "blades",
     .steps = {attack(PHYSICAL, stat::ATK * 1.8)
                   .keyed("hit")
                   .then([](const ActionRow& s, const ActionContext& c,
                            const AttackResult& result) -> EffectList {
                     const Value* last = c.source_progress.find(LAST_ACTION.id());
                     // A missing or non-string entry becomes a default Id, which the next check
                     // treats as nothing remembered.
                     const Id action = last != nullptr && last->is_string() ? last->as_id() : Id();
                     // The effect needs both a hit and a remembered action; without either, the
                     // strike deals its damage and adds nothing.
                     if (!result.hit || action.empty()) return {};
                     // With a at 3, the remembered action is given a cooldown of at least 3. The
                     // other two numbers bound the count.
                     return {RuleEffect::cooldown_at_least(action, count_of(s.n.a.value(), 0, 1000),
                                                           c.target_id)};
                   })},
     .n = {.a = num(3)},
     .facts = {fact::ACTION_USED, fact::BATTLE_STARTED},
     .react = [](const ActionRow&, const GameFact& fact, const RuleContext& c) -> EffectList {
       // Handled ahead of the subject check, as this row listens to two kinds of fact and the
       // reset must not depend on who acted. It overwrites what an earlier battle left behind.
       if (fact.kind == GameFact::BATTLE_STARTED)
         return {RuleEffect::progress(c.source_uid, LAST_ACTION.id(), "")};
       // Without this check the owner's own actions, the anchor included, would replace the
       // opponent's in memory.
       if (!fact.subject.is_from(c.opponent_id)) return {};
       // Each use overwrites the last: if the opponent uses A and then B, a hit delays B alone.
       return {RuleEffect::progress(c.source_uid, LAST_ACTION.id(), fact.subject.action_id().str())};
     }},
    // enemy_action.falling_star: all the mana it holds, as damage
    {.id = "enemy_action.falling_star",
     .category = Category::MAGIC,
     .cost = {.resource = "mp", .share = pct(100)},
     .icon = "star",
     .steps = {attack(MAGICAL, quantity::PAID_MP * 8.0).keyed("hit")}},
    // enemy_action.furnace_offering: life for damage, then the mana refilled
    {.id = "enemy_action.furnace_offering",
     .category = Category::MAGIC,
     .cost = {.resource = "hp", .share = pct(30)},
     .icon = "flame",
     .steps = {attack(MAGICAL, quantity::PAID_HP * 3.0).keyed("hit"), refill("mp", "mana")}},
};

}  // namespace

void add(DefinitionTable& table) {
  add_rows<ROWS>(table);
}

// Lends a row to other action groups as the base of a variant. The mechanism actions build
// enemy_action.venom_sting from enemy_action.poison_cut this way, so a change to that row's damage
// or poison reaches both actions, and renaming its id breaks the lookup.
const ActionRow& row(std::string_view id) {
  return row_of(ROWS, id);
}

}  // namespace wf::content::enemy_actions_attacks
