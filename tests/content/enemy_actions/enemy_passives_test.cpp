// The enemies' passives in battle: standing hides, growth that counts the
// owner's turn ends, the strikes they add or triple, the shields and guards
// they raise, and the actions that do not attack.
#include <gtest/gtest.h>

#include "model/records/action_counter.h"
#include "support/content_harness.h"

namespace wf {
namespace {

using namespace fixtures::harness;

const ContentInstance& enemy_instance(ContentHarness& h, Id action) {
  const InstanceRef instance = h.engine().state.find_owned(ENEMY, action);
  EXPECT_NE(instance, nullptr) << action.str();
  return *instance;
}

std::string counter_text(ContentHarness& h, Id action) {
  const auto* definition = h.engine().registry.find_as<ActionDefinition>(action);
  EXPECT_TRUE(definition && definition->counter.has_value()) << action.str();
  return definition->counter->read(enemy_instance(h, action));
}

void set_base_stat(ContentHarness& h, Id actor, Id stat, double value) {
  h.engine().state.actor(actor).stats.base.set(stat, value);
  h.engine().rebuild();
}

TEST(EnemyPassives, HidesAndThirstAreStandingTerms) {
  struct Case {
    const char* passive;
    const char* stat;
    double value;
  };
  const Case cases[] = {
      {"enemy_action.ward_skin", "magical_block_ratio", 0.2},
      {"enemy_action.thick_hide", "physical_block_ratio", 0.25},
      {"enemy_action.gel_body", "physical_block_ratio", 0.2},
      {"enemy_action.bloodthirst", "physical_lifesteal", 0.15},
      {"enemy_action.bloodthirst", "magical_lifesteal", 0.15},
      {"enemy_action.rock_hide", "final_damage_reduction", 80},  // 80% of ATK 100
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.passive);
    ContentHarness h;
    h.enemy_passives = {c.passive};
    h.battle();
    EXPECT_DOUBLE_EQ(h.stat(ENEMY, c.stat), c.value);
  }
}

// The rock hide follows the owner's ATK as it grows.
TEST(EnemyPassives, TheRockHideFollowsItsOwnersAttack) {
  ContentHarness h;
  h.enemy_passives = {"enemy_action.rock_hide", "enemy_action.war_fervor"};
  h.battle();
  h.spin();
  EXPECT_DOUBLE_EQ(h.stat(ENEMY, "atk"), 130);
  EXPECT_DOUBLE_EQ(h.stat(ENEMY, "final_damage_reduction"), 104);
}

// Each growing member gains once per turn end of its owner, also an enemy
// action that had nothing to do, and its counter says how often.
TEST(EnemyPassives, GrowthCountsEveryTurnEnd) {
  struct Case {
    const char* passive;
    const char* stat;
    double after_three;
    const char* counter;
  };
  const Case cases[] = {
      {"enemy_action.abyssal_might", "atk", 400, "3"},
      {"enemy_action.divine_might", "atk", 400, "3"},
      {"enemy_action.predatory_frenzy", "atk", 325, "3"},
      {"enemy_action.predatory_frenzy", "physical_lifesteal", 0.45, "3"},
      {"enemy_action.war_fervor", "atk", 190, "3"},
      {"enemy_action.blood_frenzy", "atk", 145, "3"},
      {"enemy_action.blood_frenzy", "magical_lifesteal", 0.09, "3"},
      {"enemy_action.relentless", "atk", 118, "3"},
      {"enemy_action.dragon_fury", "atk", 550, "3"},
      {"enemy_action.dragon_hunger", "atk", 205, "3"},
      {"enemy_action.dragon_hunger", "physical_lifesteal", 0.15, "3"},
      // 50% of ATK 100 plus 100 per level, three layers
      {"enemy_action.growing_carapace", "final_damage_reduction", 450, "3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.passive) + " " + c.stat);
    ContentHarness h;
    h.enemy_actions = {};  // an empty intent still ends the enemy's action
    h.enemy_passives = {c.passive};
    h.battle();
    for (int end = 0; end < 3; ++end) h.spin();
    EXPECT_NEAR(h.stat(ENEMY, c.stat), c.after_three, 1e-9);
    EXPECT_EQ(counter_text(h, c.passive), c.counter);
  }
}

// With two actions a turn, the second already strikes with the first growth.
TEST(EnemyPassives, GrowthCountsInsideATurn) {
  ContentHarness h;
  h.enemy_actions = {ContentHarness::STRIKE};
  h.enemy_passives = {"enemy_action.war_fervor"};
  h.enemy_stats.set("turn_action_count", 2);
  h.battle();
  h.spin();
  EXPECT_EQ(h.hits_on(PLAYER), (std::vector<double>{100, 130}));
}

// A player who wears the body holds the passives: a turn member grows once per
// chain, an action member once per action the player finished (an idle
// landing finishes none), and the barrier counts finished actions.
TEST(EnemyPassives, APlayerOwnerCountsChainsAndFinishedActions) {
  ContentHarness h;
  h.loadout = {ContentHarness::STRIKE, ContentHarness::IDLE, "enemy_action.war_fervor",
               "enemy_action.dragon_hunger", "enemy_action.crystal_barrier"};
  h.battle();
  const EffectInstance* barrier = h.status(PLAYER, "status.common.hit_barrier");
  ASSERT_NE(barrier, nullptr);
  size_t chains = 0, finished = 0;
  for (int i = 0; i < 6; ++i) {
    h.spin();
    for (const FactRef& fact : h.facts(GameFact::PLAYER_CHAIN_ENDED)) chains += fact->subject.is_from(PLAYER);
    for (const FactRef& fact : h.facts(GameFact::ACTION_FINISHED)) finished += fact->subject.is_from(PLAYER);
  }
  // Idle landings end chains that finish nothing: the two counts part.
  ASSERT_GT(finished, 0u);
  ASSERT_NE(finished, chains);
  const double grown = 0.3 * static_cast<double>(chains) + 0.35 * static_cast<double>(finished);
  EXPECT_NEAR(h.stat(PLAYER, "atk"), 100 * (1 + grown), 1e-6);
  EXPECT_NEAR(h.stat(PLAYER, "physical_lifesteal"), 0.05 * static_cast<double>(finished), 1e-9);
  const InstanceRef crystal = h.engine().state.find_owned(PLAYER, "enemy_action.crystal_barrier");
  EXPECT_DOUBLE_EQ(crystal->progress.at("renewal").as_real(), static_cast<double>(finished % 3));
}

// Magical damage grows by the surge, physical does not; the mana comes first.
TEST(EnemyPassives, TheArcaneSurgeGrowsMagicAndRefillsMana) {
  ContentHarness h;
  h.enemy_actions = {ContentHarness::BOLT, ContentHarness::STRIKE};
  h.enemy_passives = {"enemy_action.arcane_surge"};
  h.enemy_stats.set("mp_max", 1000);
  h.battle();
  h.engine().state.actor(ENEMY).mp = 0;
  h.spin();
  EXPECT_EQ(h.hits_on(PLAYER), std::vector<double>{100});
  EXPECT_EQ(h.mp(ENEMY), 200);
  h.spin();
  EXPECT_EQ(h.hits_on(PLAYER), std::vector<double>{100});  // physical: unchanged
  h.spin();
  EXPECT_EQ(h.hits_on(PLAYER), std::vector<double>{300});  // magical: +100% per end so far
  EXPECT_EQ(counter_text(h, "enemy_action.arcane_surge"), "3");
}

// Regeneration heals at each action end of its owner.
TEST(EnemyPassives, RegenerationHealsAtEachActionEnd) {
  ContentHarness h;
  h.enemy_passives = {"enemy_action.regeneration"};
  h.battle();
  h.attack(PLAYER, ENEMY, fixtures::sure_attack(10000));
  h.spin();
  EXPECT_EQ(h.hp(ENEMY), 93000);
  h.spin();
  EXPECT_EQ(h.hp(ENEMY), 96000);
}

// The k-th end burns 2k% of the opponent's HP maximum as true additional
// damage; an end with a dead opponent burns nothing and is not counted.
TEST(EnemyPassives, TheDoomFlameBurnsMoreEachEnd) {
  ContentHarness h;
  h.enemy_passives = {"enemy_action.doom_flame"};
  h.battle();
  for (double burn : {20.0, 40.0, 60.0}) {
    h.spin();
    ASSERT_EQ(h.hits_on(PLAYER), std::vector<double>{burn});
    EXPECT_EQ(h.facts(GameFact::DAMAGE_RESOLVED).back()->subject.delivery(), Id("additional"));
  }
  EXPECT_EQ(counter_text(h, "enemy_action.doom_flame"), "3");

  ContentHarness killed;
  killed.enemy_actions = {ContentHarness::STRIKE};
  killed.enemy_passives = {"enemy_action.doom_flame"};
  killed.enemy_stats.set("atk", 5000);
  killed.battle();
  killed.spin();
  EXPECT_EQ(killed.hits_on(PLAYER), std::vector<double>{5000});
  EXPECT_EQ(counter_text(killed, "enemy_action.doom_flame"), "0");
}

// One more strike per attack step after every two actions of the owner.
TEST(EnemyPassives, RelentlessAssaultAddsAStrikeEveryTwoActions) {
  ContentHarness h;
  h.enemy_actions = {ContentHarness::STRIKE};
  h.enemy_passives = {"enemy_action.relentless_assault"};
  h.player_stats.set("hp_max", 1e6);
  h.battle();
  std::vector<size_t> strikes;
  for (int i = 0; i < 5; ++i) {
    h.spin();
    strikes.push_back(h.hits_on(PLAYER).size());
  }
  EXPECT_EQ(strikes, (std::vector<size_t>{1, 1, 2, 2, 3}));
  EXPECT_EQ(counter_text(h, "enemy_action.relentless_assault"), "2");

  ContentHarness sweeping;
  sweeping.enemy_actions = {"enemy_action.sweeping_blows"};
  sweeping.enemy_passives = {"enemy_action.relentless_assault"};
  sweeping.player_stats.set("hp_max", 1e6);
  sweeping.battle();
  for (int i = 0; i < 5; ++i) sweeping.spin();
  EXPECT_EQ(sweeping.hits_on(PLAYER).size(), 6u);  // two steps, each struck three times
}

// A roll per direct hit of the owner: some strikes are tripled, none of its
// periodic damage is, and nothing done to the owner is.
TEST(EnemyPassives, ADeadlyStrikeTriplesOnlyDirectHits) {
  ContentHarness h;
  h.enemy_actions = {ContentHarness::STRIKE};
  h.enemy_passives = {"enemy_action.deadly_strike"};
  h.player_stats.set("hp_max", 1e7);
  h.battle();
  h.apply("status.enemy.poison", PLAYER, {{"amount", 10.0}}, "poison_cut", ENEMY, "i_cut");
  int tripled = 0;
  for (int i = 0; i < 40; ++i) {
    h.spin();
    for (const FactRef& fact : h.facts(GameFact::DAMAGE_RESOLVED)) {
      if (!fact->subject.is_to(PLAYER)) continue;
      const double hit = fact->attack().hp_loss();
      if (fact->subject.delivery() == Id("periodic")) {
        EXPECT_EQ(hit, 10);
      } else {
        EXPECT_TRUE(hit == 100 || hit == 300) << hit;
        tripled += hit == 300;
      }
    }
    if (i % 3 == 2) h.apply("status.enemy.poison", PLAYER, {{"amount", 10.0}}, "poison_cut", ENEMY, "i_cut");
  }
  EXPECT_GT(tripled, 0);
  EXPECT_LT(tripled, 20);
  h.land(ContentHarness::STRIKE);
  h.spin();
  EXPECT_EQ(h.hits_on(ENEMY), std::vector<double>{100});
}

// A fifth of the owner's HP maximum as a shield at the start; what gets past
// it is stopped at 10 damage per MP while MP lasts.
TEST(EnemyPassives, TheManaShellShieldsThenSpendsMana) {
  struct Case {
    double mp;
    double hp_lost;
    double mp_after;
  };
  for (const Case& c : {Case{50, 300, 0}, Case{0, 800, 0}, Case{100, 0, 20}}) {
    SCOPED_TRACE(c.mp);
    ContentHarness h;
    h.enemy_passives = {"enemy_action.mana_shell"};
    h.enemy_stats.set("hp_max", 1000);
    h.battle();
    const EffectInstance* shield = h.status(ENEMY, "status.common.damage_shield");
    ASSERT_NE(shield, nullptr);
    EXPECT_EQ(shield->progress.at("remaining").as_real(), 200);
    h.engine().state.actor(ENEMY).mp = c.mp;
    h.attack(PLAYER, ENEMY, fixtures::sure_attack(1000));
    EXPECT_EQ(h.hp_lost(ENEMY), c.hp_lost);
    EXPECT_EQ(h.mp(ENEMY), c.mp_after);
  }
}

// The guard stances put the next-hit guard on the owner, keyed as their base.
TEST(EnemyPassives, GuardStancesPrepareTheNextHit) {
  struct Case {
    const char* action;
    const char* key;
    double amount;
  };
  const Case cases[] = {
      {"enemy_action.raise_guard", "raise_guard", 50},  // 30% of ATK 100 + twice the armour of 10
      {"enemy_action.cover_head", "raise_guard", 50},
      {"enemy_action.harden_shell", "raise_guard", 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    ContentHarness h;
    h.enemy_actions = {c.action};
    h.enemy_stats.set("armor", 10);
    h.battle();
    h.spin();
    const EffectInstance* guard = h.status(ENEMY, "status.action.next_direct_guard");
    ASSERT_NE(guard, nullptr);
    EXPECT_EQ(guard->effect_key, Id(c.key));
    EXPECT_EQ(guard->progress.at("amount").as_real(), c.amount);
  }
}

// The drill's guard stands from the battle's start; an evaded attack does not
// spend it, the next hit does and is blocked by it.
TEST(EnemyPassives, AVeteransGuardWaitsForAHit) {
  for (const char* drill : {"enemy_action.veteran_drill", "enemy_action.heavy_warplate"}) {
    SCOPED_TRACE(drill);
    ContentHarness h;
    h.enemy_passives = {drill};
    h.enemy_stats.set("evade_chance", 1.0);
    h.battle();
    const EffectInstance* guard = h.status(ENEMY, "status.action.next_direct_guard");
    ASSERT_NE(guard, nullptr);
    EXPECT_EQ(guard->effect_key, Id("veteran_drill"));
    h.land(ContentHarness::SWING);
    h.spin();
    EXPECT_NE(h.status(ENEMY, "status.action.next_direct_guard"), nullptr);
    set_base_stat(h, ENEMY, "evade_chance", 0.0);
    h.spin();
    EXPECT_EQ(h.hits_on(ENEMY), std::vector<double>{80});
    EXPECT_EQ(h.status(ENEMY, "status.action.next_direct_guard"), nullptr);
  }
}

// The death guard takes three enemy actions to come back.
TEST(EnemyPassives, TheDeathGuardReturnsAfterItsCooldown) {
  ContentHarness h;
  h.enemy_actions = {"enemy_action.death_guard", ContentHarness::WAIT};
  h.battle();
  std::vector<Id> used;
  for (int i = 0; i < 6; ++i) {
    h.spin();
    used.push_back(h.facts(GameFact::ACTION_USED).back()->subject.action_id());
  }
  const Id guard("enemy_action.death_guard"), wait(ContentHarness::WAIT);
  EXPECT_EQ(used, (std::vector<Id>{guard, wait, wait, wait, guard, wait}));
  const EffectInstance* status = h.status(ENEMY, "status.enemy.death_guard");
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status->progress.at("remaining").as_real(), 3);
}

// The answer to a direct hit that cost HP is an additional strike, also when
// the hit killed the owner; what is not a direct hit on it is not answered.
TEST(EnemyPassives, BarbedArmourAnswersDirectHits) {
  struct Case {
    const char* name;
    AttackRequest attack;
    bool shielded;
    bool answered;
  };
  AttackRequest additional = fixtures::sure_attack(100, "additional");
  const Case cases[] = {
      {"a direct hit", fixtures::sure_attack(100), false, true},
      {"a killing hit", fixtures::sure_attack(1e6), false, true},
      {"additional damage", additional, false, false},
      {"periodic damage", fixtures::sure_attack(100, "periodic"), false, false},
      {"a hit the shield took", fixtures::sure_attack(100), true, false},
  };
  for (const char* passive : {"enemy_action.barbed_armor", "enemy_action.thorn_body"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(passive) + " " + c.name);
      ContentHarness h;
      h.enemy_passives = {passive};
      h.enemy_stats.set("armor", 10);
      h.battle();
      if (c.shielded) h.apply("status.common.damage_shield", ENEMY, {{"remaining", 1000.0}}, "test_shield");
      h.attack(PLAYER, ENEMY, c.attack);
      EXPECT_EQ(h.hits_on(PLAYER),
                c.answered ? std::vector<double>{9} : std::vector<double>{});  // 4 + 50% armour
      if (c.answered) {
        EXPECT_EQ(h.facts(GameFact::DAMAGE_RESOLVED).back()->subject.effect_key(), Id("barbed_armor"));
      }
    }
  }
}

// Half its HP maximum is no bonus; one HP below is; its poison never is.
TEST(EnemyPassives, EnrageRaisesDirectHitsBelowHalfHp) {
  struct Case {
    double hp;
    double hit;
  };
  for (const Case& c : {Case{50000, 100}, Case{49999, 150}}) {
    SCOPED_TRACE(c.hp);
    ContentHarness h;
    h.enemy_actions = {ContentHarness::STRIKE};
    h.enemy_passives = {"enemy_action.enrage"};
    h.battle();
    h.engine().state.actor(ENEMY).hp = c.hp;
    h.apply("status.enemy.poison", PLAYER, {{"amount", 10.0}}, "poison_cut", ENEMY, "i_cut");
    h.spin();
    std::vector<double> expected = {10, c.hit};  // the spin's poison tick, then the strike
    EXPECT_EQ(h.hits_on(PLAYER), expected);
  }
}

TEST(EnemyPassives, ManaActionsRefillAndSwap) {
  ContentHarness recharge;
  recharge.enemy_actions = {"enemy_action.mana_recharge"};
  recharge.enemy_stats.set("mp_max", 1000);
  recharge.battle();
  recharge.engine().state.actor(ENEMY).mp = 100;
  recharge.spin();
  EXPECT_EQ(recharge.mp(ENEMY), 500);

  // Each side keeps within its own maximum; the one with more room gets all.
  struct Case {
    double enemy_mp, enemy_max, player_mp, player_max;
    double enemy_after, player_after;
  };
  for (const Case& c : {Case{30, 100, 80, 100, 80, 30}, Case{60, 100, 500, 1000, 100, 60}}) {
    ContentHarness h;
    h.enemy_actions = {"enemy_action.borrow_star"};
    h.enemy_stats.set("mp_max", c.enemy_max);
    h.player_stats.set("mp_max", c.player_max);
    h.battle();
    h.engine().state.actor(ENEMY).mp = c.enemy_mp;
    h.engine().state.actor(PLAYER).mp = c.player_mp;
    h.spin();
    EXPECT_EQ(h.mp(ENEMY), c.enemy_after);
    EXPECT_EQ(h.mp(PLAYER), c.player_after);
  }
}

}  // namespace
}  // namespace wf
