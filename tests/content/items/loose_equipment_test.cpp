// The starting, special and roadside pieces worn in real battles: when each
// reaction answers, what it gives at given stats, and that it answers its
// wearer alone.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "content/items/worn_items.h"
#include "model/records/game_fact.h"
#include "model/records/resource_request.h"
#include "run/merchant_controller.h"

namespace wf {
namespace {

using namespace fixtures::harness;
using items_test::asked;
using items_test::publish;
using items_test::Worn;

const Id STUNNED("status.stunned");


void heal(ContentHarness& h, Id actor, double amount) {
  h.run({RuleEffect::resource_change(ResourceRequest(amount, Id("hp"), actor))});
}

// The hand stuns at one hit in ten on average, only for its wearer's hits,
// and draws nothing for attacks that missed.
TEST(LooseEquipment, TheCursedHandStunsOnlyOnItsWearersHits) {
  auto stuns_over = [](Id wearer, Id attacker, int hits) {
    ContentHarness h;
    h.battle();
    h.equip(Id("item.cursed_knight_hand"), wearer);
    const Id target = attacker == PLAYER ? ENEMY : PLAYER;
    int stuns = 0;
    for (int i = 0; i < hits; ++i) {
      h.attack(attacker, target, sure_attack(1));
      if (const EffectInstance* stun = h.status(target, STUNNED)) {
        ++stuns;
        h.run({RuleEffect::remove_status(stun->uid)});
      }
    }
    return stuns;
  };
  const int worn = stuns_over(PLAYER, PLAYER, 400);
  EXPECT_GT(worn, 15);
  EXPECT_LT(worn, 80);
  EXPECT_GT(stuns_over(ENEMY, ENEMY, 400), 15);  // worn by the enemy, it stuns the player
  EXPECT_EQ(stuns_over(ENEMY, PLAYER, 200), 0);  // the wearer's opponent's hits never stun

  // Evaded swings: no stun, and the generator moves as it does without the hand.
  auto after_misses = [](std::vector<Id> items) {
    Worn w(std::move(items));
    w.h.engine().state.actor(ENEMY).stats.base.set(Id("evade_chance"), 1.0);
    w.h.engine().rebuild();
    for (int i = 0; i < 20; ++i) w.use(Id("test.normal_swing"), true);
    EXPECT_EQ(w.h.status(ENEMY, STUNNED), nullptr);
    return w.h.engine().rng.state();
  };
  EXPECT_EQ(after_misses({Id("item.cursed_knight_hand")}), after_misses({Id("item.travel_iron_sword")}));
}

// The shoes give 30 experience per step, whatever else the step brings.
TEST(LooseEquipment, LuckyShoesGiveExperiencePerStep) {
  Worn w({Id("item.lucky_grass_shoes")});
  const double before = w.h.engine().state.total_experience;
  publish(w.h, GameFact::ADVANCED);
  publish(w.h, GameFact::ADVANCED);
  EXPECT_DOUBLE_EQ(w.h.engine().state.total_experience - before, 60);
}

// The pearl turns the HP a heal really gave into 15 % of it as MP; a heal at
// full HP gives none, and the other side's heals give nothing.
TEST(LooseEquipment, ThePearlRepaysRealHealingInMp) {
  Worn w({Id("item.roadside.mithril_pearl")});
  w.h.engine().state.player().hp = w.h.stat(PLAYER, "hp_max") - 400;
  heal(w.h, PLAYER, 1000);
  EXPECT_DOUBLE_EQ(asked(w.h, PLAYER, "mp"), 60);
  heal(w.h, PLAYER, 1000);
  EXPECT_DOUBLE_EQ(asked(w.h, PLAYER, "mp"), 0);
  w.h.engine().state.actor(ENEMY).hp = 1000;
  heal(w.h, ENEMY, 500);
  EXPECT_DOUBLE_EQ(asked(w.h, ENEMY, "mp"), 0);

  ContentHarness h;
  h.battle();
  h.equip(Id("item.roadside.mithril_pearl"), ENEMY);
  h.engine().state.actor(ENEMY).hp = 1000;
  heal(h, ENEMY, 500);
  EXPECT_DOUBLE_EQ(asked(h, ENEMY, "mp"), 75);
  EXPECT_DOUBLE_EQ(asked(h, PLAYER, "mp"), 0);
}

// Worn beside T174, which heals three times the MP that overflows, the pearl
// and the talent answer each other's recoveries. At a vast HP the heals shrink
// below what the balance can hold: such a crumb is no recovery, so the two
// stop there instead of handing it back and forth until it fades to nothing.
TEST(LooseEquipment, ThePearlStopsAnsweringHealsThatNoLongerMoveHp) {
  ContentHarness h;
  h.player_stats.set("hp_max", 1e20);
  h.battle();
  h.equip(Id("item.roadside.mithril_pearl"));
  h.acquire(Id("T174"));
  ActorState& player = h.engine().state.player();
  player.hp = 5e19;
  player.mp = h.stat(PLAYER, "mp_max");
  heal(h, PLAYER, 1e18);

  double balance = 5e19;
  size_t heals = 0, crumbs = 0;  // crumbs: told as gains, yet HP stood still
  for (const FactRef& fact : h.facts(GameFact::RESOURCE_RECOVERED)) {
    const ResourceFactView& got = fact->resource_result();
    if (got.resource() != Id("hp")) continue;
    ++heals;
    if (got.actual() > 0 && !(got.balance_after() > balance)) ++crumbs;
    balance = got.balance_after();
  }
  EXPECT_EQ(crumbs, 0u);
  EXPECT_GT(heals, 10u);   // the two did feed each other
  EXPECT_LT(heals, 100u);  // and stopped once the heals no longer counted
  EXPECT_GT(player.hp, 5e19 + 1e18);

  // One HP more at that balance: nothing gained, so nothing for the pearl.
  heal(h, PLAYER, 1);
  const std::vector<FactRef> recovered = h.facts(GameFact::RESOURCE_RECOVERED);
  ASSERT_FALSE(recovered.empty());
  EXPECT_EQ(recovered.front()->resource_result().actual(), 0);
  EXPECT_FALSE(recovered.front()->is_gain());
  EXPECT_DOUBLE_EQ(asked(h, PLAYER, "mp"), 0);
}

// What each piece does as a battle begins.
TEST(LooseEquipment, BattleOpenings) {
  Worn ring({Id("item.roadside.star_ring")});
  EXPECT_DOUBLE_EQ(asked(ring.h, PLAYER, "mp"), 0.2 * ring.h.stat(PLAYER, "mp_max"));

  Worn mail({Id("item.roadside.valkyrie_mail")});
  const EffectInstance* ward = mail.status(PLAYER, "status.roadside.valkyrie_ward");
  ASSERT_NE(ward, nullptr);
  EXPECT_EQ(ward->effect_key, Id("opening"));

  Worn sword({Id("item.roadside.swordsman_ring")});
  ASSERT_NE(sword.status(PLAYER, "status.mechanism.next_attack_critical"), nullptr);
  EXPECT_EQ(sword.status(ENEMY, "status.mechanism.next_attack_critical"), nullptr);

  // Worn by the enemy, the ward is the enemy's.
  ContentHarness h;
  h.battle();
  h.equip(Id("item.roadside.valkyrie_mail"), ENEMY);
  publish(h, GameFact::BATTLE_STARTED);
  EXPECT_NE(h.status(ENEMY, Id("status.roadside.valkyrie_ward")), nullptr);
  EXPECT_EQ(h.status(PLAYER, Id("status.roadside.valkyrie_ward")), nullptr);
}

// The lantern takes exactly one of two debuffs off its wearer, none of
// anything else.
TEST(LooseEquipment, TheLanternLiftsOneDebuff) {
  Worn w({Id("item.roadside.silver_lantern")});
  w.h.apply(Id("status.boss.dragon_wound"), PLAYER, {}, Id("harness"), ENEMY);
  w.h.apply(Id("status.boss.shattered_armor"), PLAYER, {{"amount", 10.0}}, Id("harness"), ENEMY);
  w.h.apply(Id("status.boss.solar_overheat"), PLAYER, {}, Id("harness"), ENEMY);
  publish(w.h, GameFact::BATTLE_STARTED);
  const size_t debuffs = w.h.statuses(PLAYER, Id("status.boss.dragon_wound")).size() +
                         w.h.statuses(PLAYER, Id("status.boss.shattered_armor")).size();
  EXPECT_EQ(debuffs, 1u);
  EXPECT_NE(w.h.status(PLAYER, Id("status.boss.solar_overheat")), nullptr);
}

// Won battles: the mail restores 15 % of the HP maximum, the reliquary grows
// the MP maximum by 20 for good; a battle the wearer did not win gives neither.
TEST(LooseEquipment, VictoriesRestoreAndGrow) {
  Worn mail({Id("item.roadside.valkyrie_mail")});
  const double hp_max = mail.h.stat(PLAYER, "hp_max");
  mail.h.engine().state.player().hp = 0.1 * hp_max;
  publish(mail.h, GameFact::BATTLE_ENDED, {{"winner", "enemy"}});
  EXPECT_DOUBLE_EQ(asked(mail.h, PLAYER, "hp"), 0);
  mail.h.win();
  EXPECT_DOUBLE_EQ(asked(mail.h, PLAYER, "hp"), 0.15 * hp_max);

  ContentHarness h;
  h.equipment = {Id("item.roadside.abyss_reliquary")};
  h.battle();
  const std::string uid = h.engine().state.find_owned(PLAYER, Id("item.roadside.abyss_reliquary"))->uid;
  publish(h, GameFact::ADVANCED);
  EXPECT_DOUBLE_EQ(asked(h, PLAYER, "mp"), 0.12 * h.stat(PLAYER, "mp_max"));
  publish(h, GameFact::BATTLE_ENDED, {{"winner", "enemy"}});
  for (int i = 0; i < 3; ++i) {
    if (i > 0) h.rematch();
    h.win();
  }
  h.run({RuleEffect::equip(uid, false)});
  EXPECT_DOUBLE_EQ(h.stat(PLAYER, "mp_max"), 100 + 3 * 20);
}

// MP back when the wearer evades (boots) or lands a critical hit that took
// HP (greatsword); nothing for the other side's.
TEST(LooseEquipment, EvasionAndCriticalsGiveMp) {
  ContentHarness h;
  h.equipment = {Id("item.roadside.deer_boots"), Id("item.roadside.ruby_greatsword")};
  h.player_stats.set("evade_chance", 1.0);
  h.player_stats.set("crit_chance", 1.0);
  h.battle();
  const double mp_max = h.stat(PLAYER, "mp_max");
  AttackRequest swing(50);
  swing.is_attack = true;
  h.attack(ENEMY, PLAYER, swing);
  EXPECT_DOUBLE_EQ(asked(h, PLAYER, "mp"), 0.03 * mp_max);
  h.attack(PLAYER, ENEMY, swing);  // never evaded by an enemy without evasion, always critical
  EXPECT_DOUBLE_EQ(asked(h, PLAYER, "mp"), 0.02 * mp_max);
  h.attack(PLAYER, ENEMY, sure_attack(50));  // not critical
  EXPECT_DOUBLE_EQ(asked(h, PLAYER, "mp"), 0);

  // Worn by the enemy, they answer the enemy's evasions and criticals only.
  ContentHarness foe;
  foe.enemy_stats.set("evade_chance", 1.0);
  foe.enemy_stats.set("crit_chance", 1.0);
  foe.player_stats.set("crit_chance", 1.0);
  foe.battle();
  foe.equip(Id("item.roadside.deer_boots"), ENEMY);
  foe.equip(Id("item.roadside.ruby_greatsword"), ENEMY);
  foe.attack(PLAYER, ENEMY, swing);  // evaded by the enemy
  EXPECT_DOUBLE_EQ(asked(foe, ENEMY, "mp"), 0.03 * foe.stat(ENEMY, "mp_max"));
  foe.attack(ENEMY, PLAYER, swing);  // a critical of the enemy's
  EXPECT_DOUBLE_EQ(asked(foe, ENEMY, "mp"), 0.02 * foe.stat(ENEMY, "mp_max"));
  EXPECT_DOUBLE_EQ(asked(foe, PLAYER, "mp"), 0);
}

// A starting piece sells for 5 though it has no price, the shoes for a
// quarter of theirs.
TEST(LooseEquipment, SalePricesWithoutAShelf) {
  ContentHarness h;
  h.equipment = {Id("item.travel_iron_sword"), Id("item.living_armor_shell"), Id("item.lucky_grass_shoes")};
  h.battle();
  auto sale = [&h](const char* id) {
    return MerchantController::sale_price(h.engine(), h.engine().state.find_owned(PLAYER, Id(id))->uid);
  };
  EXPECT_EQ(sale("item.travel_iron_sword"), 5);
  EXPECT_EQ(sale("item.living_armor_shell"), 5);
  EXPECT_EQ(sale("item.lucky_grass_shoes"), 50);
}

}  // namespace
}  // namespace wf
