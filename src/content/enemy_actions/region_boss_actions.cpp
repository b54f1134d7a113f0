// The actions of the thornwild's sun-powered wolf chieftain and the old
// kingroad's headless bridge centurion: the beam and the charge that wind up
// for one enemy action, the passives that grow at each of the owner's
// actions, and the sunder that breaks a share of the armour left.
#include <cmath>

#include "content/enemy_actions/enemy_actions.h"
#include "content/kit/action_row.h"
#include "content/kit/hook_helpers.h"
#include "model/contexts/action_context.h"
#include "model/records/attack_result.h"

namespace wf::content::enemy_actions_region_bosses {

namespace {

using Category = ActionRow::Category;
using enum AttackRequest::DamageType;

constexpr StatusId OVERHEAT = "status.boss.solar_overheat";
constexpr StatusId CHARGE_EXPOSED = "status.enemy.charge_exposed";
constexpr StatusId SHATTERED_ARMOR = "status.boss.shattered_armor";

constexpr TermRow SOLAR_CORE_GROWS[] = {
    increase(stat::DAMAGE, 0.25, pool::DAMAGE_TYPE).keyed("solar_core").when(scope::MAGICAL)};
constexpr TermRow HEADLESS_MARCH_GROWS[] = {
    increase(stat::ATK, 0.2, pool::ATTRIBUTE).keyed("headless_march")};

constexpr ActionRow ROWS[] = {
    // enemy_action.solar_wings
    {.id = "enemy_action.solar_wings",
     .icon = "flame",
     .steps = {attack(PHYSICAL, stat::ATK * 0.6).keyed("damage"),
               attack(PHYSICAL, stat::ATK * 0.6).keyed("damage"),
               attack(PHYSICAL, stat::ATK * 0.6).keyed("damage")}},
    // enemy_action.solar_beam: paid only when it strikes; overheated after a
    // strike and after a broken charge alike
    {.id = "enemy_action.solar_beam",
     .category = Category::MAGIC,
     .cost = {"mp", pct(60)},
     .cooldown = 2,
     .icon = "staff",
     .windup = {.ticks = 1,
                .share = pct(12),
                .interrupted = [](const ActionRow&, const RuleContext& c) -> EffectList {
                  return {RuleEffect::status(OVERHEAT, c.actor_id, Id("solar_overheat"))};
                }},
     .steps = {attack(MAGICAL, stat::ATK * 2.0 + quantity::PAID_MP * 2.0).keyed("damage").never_evaded(),
               apply(OVERHEAT, Who::SELF, "solar_overheat")},
     .references = {OVERHEAT}},
    // enemy_action.solar_recharge
    {.id = "enemy_action.solar_recharge",
     .category = Category::DEFENSE,
     .icon = "staff",
     .steps = {recover("mp", stat::MP_MAX * 0.6).keyed("solar_recharge")}},
    // enemy_action.solar_core: no shelter while overheated or below a quarter
    // of its MP; magical damage grows at each of its actions
    {.id = "enemy_action.solar_core",
     .category = Category::AUXILIARY,
     .icon = "flame",
     .counter = growth_counter(stat::DAMAGE),
     .grows = SOLAR_CORE_GROWS,
     .n = {.a = pct(25), .b = pct(25)},
     .facts = ACTION_END_FACTS,
     .phases = {phase::DAMAGE},
     .react = grow_each_action,
     .before =
         [](const ActionRow& s, Phase phase, const AdjustmentContext& c, RuleAdjustments& out) {
           if (phase != phase::DAMAGE || !aimed_at_owner(c) ||
               holds_status_category(c, c.actor_id, category::SOLAR_OVERHEAT))
             return;
           if (c.mp >= Numeric::product(s.n.b.value(), stat_of(c, stat::MP_MAX)))
             out.push_back(RuleAdjustment::term(
                 ValueModifier::flat(stat::ABSOLUTE_DAMAGE_REDUCTION.id(), s.n.a.value(), Id("solar_core"))));
         }},
    // enemy_action.mounted_charge: a broken charge leaves it open to the next blow
    {.id = "enemy_action.mounted_charge",
     .cooldown = 3,
     .icon = "blades",
     .windup = {.ticks = 1,
                .share = pct(15),
                .interrupted = [](const ActionRow&, const RuleContext& c) -> EffectList {
                  return {RuleEffect::status(CHARGE_EXPOSED, c.actor_id, Id("charge_exposed"))};
                }},
     .steps = {attack(PHYSICAL, stat::ATK * 6.0).keyed("value")},
     .references = {CHARGE_EXPOSED}},
    // enemy_action.centurion_sweep
    {.id = "enemy_action.centurion_sweep",
     .icon = "blades",
     .steps = {attack(PHYSICAL, stat::ATK * 0.9).keyed("damage"),
               attack(PHYSICAL, stat::ATK * 0.9).keyed("damage"),
               attack(PHYSICAL, stat::ATK * 0.9).keyed("damage")}},
    // enemy_action.headless_march
    {.id = "enemy_action.headless_march",
     .category = Category::AUXILIARY,
     .icon = "flame",
     .counter = growth_counter(stat::ATK),
     .grows = HEADLESS_MARCH_GROWS,
     .facts = ACTION_END_FACTS,
     .react = grow_each_action},
    // enemy_action.centurion_sunder: a share of the armour the target has left
    // once it is hit, none of armour below 0; a second replaces the first
    {.id = "enemy_action.centurion_sunder",
     .icon = "weapon",
     .sound_profile = "heavy",
     .steps = {attack(PHYSICAL, stat::ATK * 2.0)
                   .keyed("damage")
                   .then([](const ActionRow& s, const ActionContext& c,
                            const AttackResult& result) -> EffectList {
                     if (!result.hit) return {};
                     const double armor = std::fmax(0.0, c.target_stats.get("armor", 0.0));
                     return {RuleEffect::status(SHATTERED_ARMOR, c.target_id, Id("centurion_sunder"),
                                                {{"amount", Numeric::product(armor, s.n.a.value())}})};
                   })},
     .n = {.a = pct(35)},
     .references = {SHATTERED_ARMOR}},
};

}  // namespace

void add(DefinitionTable& table) {
  add_rows<ROWS>(table);
}

}  // namespace wf::content::enemy_actions_region_bosses
