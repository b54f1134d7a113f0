// The actions of two of Death's avatars. The hourglass cuts, floods out the
// damage it has put off and steals turns; its passives state the debts, the
// old shell and the acceleration that the hourglass itself carries out. The
// lantern scythes the HP maximum away, steals attributes with its black lamp
// and stares through a wind-up; its passives state the mirror, the healing
// and the drive that the lantern carries out.
#include <cmath>

#include "content/enemy_actions/enemy_actions.h"
#include "content/kit/action_row.h"
#include "content/kit/hook_helpers.h"
#include "model/contexts/action_context.h"

namespace wf::content::enemy_actions_avatars {

namespace {

using Category = ActionRow::Category;
using enum AttackRequest::DamageType;

constexpr Formula FLOOD = stat::ATK * 1.75 + quantity::PENDING_DAMAGE * 0.05;

constexpr ActionRow ROWS[] = {
    // enemy_action.hourglass_cut: the cooldown each hit raises is the hourglass's
    {.id = "enemy_action.hourglass_cut",
     .icon = "hourglass",
     .steps = {attack(PHYSICAL, stat::ATK * 0.6).keyed("hit").repeated(times_of_a)},
     .n = {.a = num(3), .b = num(1)}},
    // enemy_action.death_sand_flood: the pool read once, then emptied
    {.id = "enemy_action.death_sand_flood",
     .category = Category::MAGIC,
     .mp = 80000,
     .cooldown = 2,
     .icon = "hourglass",
     .steps = {attack(MAGICAL, FLOOD).keyed("hit").never_evaded(),
               attack(TRUE_DAMAGE, FLOOD).keyed("hit").never_evaded(),
               effects_step([](const ActionRow&, const ActionContext& c) {
                 return EffectList{RuleEffect::modify_damage_debt(c.actor_id, 0.0)};
               })}},
    // enemy_action.death_steal_turn: the stolen turn is the hourglass's
    {.id = "enemy_action.death_steal_turn",
     .cooldown = 3,
     .icon = "hourglass",
     .steps = {attack(PHYSICAL, stat::ATK * 5.0).keyed("hit")},
     .references = {StatusId("status.death.skip_turn")}},
    // enemy_action.death_sand_debt: a: the share put off; b: the chains it waits; c: what a first hit keeps
    {.id = "enemy_action.death_sand_debt",
     .category = Category::AUXILIARY,
     .icon = "hourglass",
     .n = {.a = pct(70), .b = num(2), .c = pct(60)}},
    // enemy_action.death_acceleration: a: rounds between extra actions; b: the actions added
    {.id = "enemy_action.death_acceleration",
     .category = Category::AUXILIARY,
     .icon = "hourglass",
     .n = {.a = num(5), .b = num(1)}},
    // enemy_action.death_old_shell: a: both block ratios; b: the body level that escapes; c: the damage below it
    {.id = "enemy_action.death_old_shell",
     .category = Category::AUXILIARY,
     .icon = "armor",
     .n = {.a = pct(35), .b = num(25), .c = num(3)}},

    // enemy_action.lantern_scythe: a target already at no HP loses nothing more
    {.id = "enemy_action.lantern_scythe",
     .icon = "weapon",
     .steps = {attack(PHYSICAL, stat::ATK * 0.6)
                   .keyed("hit")
                   .never_evaded()
                   .then([](const ActionRow& s, const ActionContext& c, const AttackResult& result) -> EffectList {
                     if (!result.hit || c.target_current_hp <= 0) return {};
                     return {RuleEffect::status("status.death.health_cut", c.target_id, "burn_hp",
                                                {{"loss_log", std::log1p(-s.n.b.value())}})};
                   })
                   .repeated(times_of_a)},
     .n = {.a = num(2), .b = pct(3)},
     .references = {StatusId("status.death.health_cut")}},
    // enemy_action.death_black_lamp: a: the share of the largest attribute its hit steals (the lantern's theft)
    {.id = "enemy_action.death_black_lamp",
     .category = Category::MAGIC,
     .mp = 2000,
     .cooldown = 1,
     .icon = "vial",
     .steps = {attack(MAGICAL, stat::ATK * 2.0).keyed("hit")},
     .n = {.a = pct(25)},
     .references = {StatusId("status.death.drain_trait")}},
    // enemy_action.death_lantern_gaze: a broken stare strikes back with the scythe
    {.id = "enemy_action.death_lantern_gaze",
     .cooldown = 2,
     .icon = "eye",
     .windup = {.ticks = 1,
                .share = pct(20),
                .interrupted = [](const ActionRow&, const RuleContext& c) -> EffectList {
                  return {RuleEffect::execute_triggered_free("enemy_action.lantern_scythe", c.actor_id,
                                                             c.opponent_id)};
                }},
     .steps = {attack(TRUE_DAMAGE, stat::ATK * 4.0)
                   .keyed("hit")
                   .never_evaded()
                   .adjusted([](const ActionRow&, const ActionContext&, AttackRequest& request) {
                     request.ignore_shields = true;
                   })
                   .on_hit("status.death.lamp_lock", Who::TARGET, "lantern_gaze")},
     .references = {ActionId("enemy_action.lantern_scythe")}},
    // enemy_action.death_mirror
    {.id = "enemy_action.death_mirror", .category = Category::AUXILIARY, .icon = "eye"},
    // enemy_action.death_heal
    {.id = "enemy_action.death_heal", .category = Category::AUXILIARY, .icon = "heart"},
    // enemy_action.death_drive: a: the ATK factor of each finished action
    {.id = "enemy_action.death_drive", .category = Category::AUXILIARY, .icon = "weapon", .n = {.a = num(1.1)}},
};

}  // namespace

void add(DefinitionTable& table) {
  add_rows<ROWS>(table);
}

const ActionRow& row(std::string_view id) {
  return row_of(ROWS, id);
}

}  // namespace wf::content::enemy_actions_avatars
