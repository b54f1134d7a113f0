// Items worn in real battles: the actions their wearer uses and a battle
// with the player dressed in them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "content/kit/action_row.h"
#include "fixtures/fixture_texts.h"
#include "model/records/game_fact.h"
#include "support/content_harness.h"

namespace wf::items_test {

using content::ActionRow;
using content::attack;
using content::num;
using namespace fixtures::harness;
using DamageType = AttackRequest::DamageType;
using ActionCategory = ActionRow::Category;
namespace stat = content::stat;

// The actions the wearer uses: sure hits unless they may be critical.
inline constexpr ActionRow TEST_ACTIONS[] = {
    // test.attack
    {.id = "test.attack", .steps = {attack(DamageType::PHYSICAL, stat::ATK * 1.0).keyed("hit").sure_hit()}},
    // test.attack_crit
    {.id = "test.attack_crit", .steps = {attack(DamageType::PHYSICAL, stat::ATK * 1.0).keyed("hit")}},
    // test.normal
    {.id = "test.normal",
     .normal_attack = true,
     .steps =
         {attack(DamageType::PHYSICAL, stat::ATK * 1.0).keyed("first").never_evaded().as_normal_attack(),
          attack(DamageType::PHYSICAL, stat::ATK * 1.0).keyed("second").never_evaded().as_normal_attack()}},
    // test.normal_swing: a normal attack that may be evaded
    {.id = "test.normal_swing",
     .normal_attack = true,
     .steps = {attack(DamageType::PHYSICAL, stat::ATK * 1.0).keyed("hit").as_normal_attack()}},
    // test.magic
    {.id = "test.magic",
     .category = ActionCategory::MAGIC,
     .mp = 40,
     .steps = {attack(DamageType::MAGICAL, stat::ATK * 1.0).keyed("hit").sure_hit()}},
    // test.magic_crit
    {.id = "test.magic_crit",
     .category = ActionCategory::MAGIC,
     .steps = {attack(DamageType::MAGICAL, stat::ATK * 1.0).keyed("hit")}},
    // test.attack_paid: may be critical
    {.id = "test.attack_paid",
     .mp = 40,
     .steps = {attack(DamageType::PHYSICAL, stat::ATK * 1.0).keyed("hit").never_evaded()}},
    // test.cooldown: waits a spin after each use
    {.id = "test.cooldown",
     .cooldown = 1,
     .steps = {attack(DamageType::PHYSICAL, stat::ATK * 1.0).keyed("hit").sure_hit()}},
    // test.slow: waits three spins after each use
    {.id = "test.slow",
     .cooldown = 3,
     .steps = {attack(DamageType::PHYSICAL, stat::ATK * 1.0).keyed("hit").sure_hit()}},
    // test.slow_swing: may be evaded, and waits three spins after each use
    {.id = "test.slow_swing",
     .cooldown = 3,
     .steps = {attack(DamageType::PHYSICAL, stat::ATK * 1.0).keyed("hit")}},
    // test.magic_slow
    {.id = "test.magic_slow",
     .category = ActionCategory::MAGIC,
     .mp = 40,
     .cooldown = 3,
     .steps = {attack(DamageType::MAGICAL, stat::ATK * 1.0).keyed("hit").sure_hit()}},
    // test.defend
    {.id = "test.defend", .category = ActionCategory::DEFENSE},
    // test.blood: pays HP beside its MP
    {.id = "test.blood",
     .mp = 40,
     .priced = {.resource = "hp", .amount = num(100)},
     .steps = {attack(DamageType::PHYSICAL, stat::ATK * 1.0).keyed("hit").sure_hit()}},
};
// The two that cool down by id: one spin after each use, and three.
inline const Id COOLING{"test.cooldown"};
inline const Id SLOW{"test.slow"};

// A harness of its own with the test actions, for battles Worn does not set up.
inline void add_test_actions(ContentHarness& h) {
  for (const ActionRow& row : TEST_ACTIONS)
    h.fixture().content.add(fixtures::fixture_row<content::RowAction>(row));
}

// What the last command's recoveries of the resource gave the actor, as asked.
inline double asked(const ContentHarness& h, Id actor, const char* resource) {
  double sum = 0;
  for (const FactRef& fact : h.facts(GameFact::RESOURCE_RECOVERED)) {
    const ResourceFactView& got = fact->resource_result();
    if (got.is_to(actor) && got.resource() == Id(resource) && got.reason() == Id("recovery"))
      sum += got.requested();
  }
  return sum;
}

// The player's next spin lands on the action; the enemy's turn follows
// unless the chain goes on (so statuses of one enemy action are still there).
inline void use_on_wheel(ContentHarness& h, Id action, bool chain_goes_on = false) {
  h.land(action);
  BattleState& battle = h.engine().state.battle;
  battle.guaranteed_spins = chain_goes_on ? 1 : 0;
  battle.end_chain_requested = !chain_goes_on;
  h.spin();
}

// A battle with the player wearing the items, its HP and MP as given.
struct Worn {
  ContentHarness h;
  explicit Worn(std::vector<Id> items, StatMap extra = {}, double hp = 500, double mp = 60) {
    add_test_actions(h);
    h.player_stats.set("player_chain_limit", 0);  // each spin says whether the chain goes on
    for (const auto& [stat, value] : extra) h.player_stats.set(stat, value);
    h.equipment = std::move(items);
    h.battle();
    h.engine().state.player().hp = hp;
    h.engine().state.player().mp = mp;
  }
  void use(Id action, bool chain_goes_on = false) { use_on_wheel(h, action, chain_goes_on); }
  // What the last command's recoveries of the resource gave the player, as asked.
  double asked(const char* resource) const { return items_test::asked(h, PLAYER, resource); }
  const EffectInstance* status(Id actor, const char* id) const { return h.status(actor, Id(id)); }
};

// The player's cooldown on the action after one landing on it, the chain
// going on, while the enemy wears the item: a piece that shortens its owner's
// cooldowns leaves the player's alone.
inline int64_t player_cooldown_beside(Id worn_by_enemy, Id action, StatMap enemy_extra = {}) {
  ContentHarness h;
  add_test_actions(h);
  h.player_stats.set("player_chain_limit", 0);
  for (const auto& [stat, value] : enemy_extra) h.enemy_stats.set(stat, value);
  h.battle();
  h.equip(worn_by_enemy, ENEMY);
  h.land(action);
  h.engine().state.battle.guaranteed_spins = 1;
  h.spin();
  return h.engine().state.battle.cooldowns.get(action);
}

// A fact as the engine would publish it, run as one command: the player's
// unless the data names another actor.
inline void publish(ContentHarness& h, Id kind, Dict data = {}) {
  if (!data.find("actor_id")) data.set("actor_id", "player");
  h.run({RuleEffect::publish(std::make_shared<GameFact>(kind, std::move(data)))});
}
inline void publish(Worn& w, Id kind, Dict data = {}) {
  publish(w.h, kind, std::move(data));
}

// A number the status carries, or -1 when there is no status.
inline double data_of(const EffectInstance* status, const char* entry) {
  return status ? status->progress.at(entry).as_real() : -1;
}

}  // namespace wf::items_test
