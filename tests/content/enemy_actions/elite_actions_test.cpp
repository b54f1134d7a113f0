// The actions of single elites, bosses and dragons in battle: a hunt counted
// from the target's MP, answers to every fourth blow, a veil that drops after
// every fourth action, spores that settle poisons, an edict fixed when cast, a
// lich's feasts, burns that grow, scales with barriers, a poisoning breath and
// a rending, the hunter's shots, noose and hunt.
#include <gtest/gtest.h>

#include <cmath>

#include "model/definitions/action_definition.h"
#include "model/definitions/character_definition.h"
#include "support/content_harness.h"
#include "support/enemy_probe.h"

namespace wf {
namespace {

using namespace fixtures::harness;
using fixtures::enemy_counter;

// Damage of whole points, as the hits of these tests are.
std::vector<double> whole(std::vector<double> hits) {
  for (double& hit : hits) hit = std::round(hit);
  return hits;
}

// Three unevadable strikes against a target below a fifth of its MP maximum,
// one at exactly a fifth; then a drain of 30% of the MP the strikes left.
TEST(EliteActions, TheMageHuntCountsItsStrikesFromTheTargetsMana) {
  struct Case {
    double mp;
    size_t strikes;
    double mp_after;
  };
  for (const Case& c : {Case{20, 1, 14}, Case{19, 3, 13.3}, Case{0, 3, 0}, Case{100, 1, 70}}) {
    SCOPED_TRACE(c.mp);
    ContentHarness h;
    h.enemy_actions = {"enemy_action.mage_hunt"};
    h.player_stats.set("evade_chance", 1.0);
    h.player_stats.set("hp_max", 1e6);
    h.battle();
    h.engine().state.actor(PLAYER).mp = c.mp;
    h.spin();
    EXPECT_EQ(h.hits_on(PLAYER), std::vector<double>(c.strikes, 200));
    EXPECT_NEAR(h.mp(PLAYER), c.mp_after, 1e-9);
  }
}

// Every fourth direct damage to the owner is answered with 120% of its ATK
// as physical additional damage, which its lifesteal turns into HP; periodic
// damage is not counted.
TEST(EliteActions, TheBloodReprisalAnswersEveryFourthBlow) {
  ContentHarness h;
  h.enemy_passives = {"enemy_action.blood_reprisal"};
  h.enemy_stats.set("physical_lifesteal", 0.5);
  h.battle();
  std::vector<double> answers;
  for (int i = 0; i < 8; ++i) {
    h.attack(PLAYER, ENEMY, sure_attack(100, i == 5 ? "periodic" : "direct"));
    answers.push_back(h.hp_lost(PLAYER));
  }
  EXPECT_EQ(answers, (std::vector<double>{0, 0, 0, 120, 0, 0, 0, 0}));
  EXPECT_EQ(h.hp(ENEMY), 100000 - 800 + 60);
  EXPECT_EQ(enemy_counter(h, "enemy_action.blood_reprisal"), "3/4");
  h.attack(PLAYER, ENEMY, sure_attack(100));
  EXPECT_EQ(h.hits_on(PLAYER), std::vector<double>{120});
}

// 80% absolute reduction and a cap of a tenth of the HP maximum, except from
// the end of every fourth action of the owner to the end of its next.
TEST(EliteActions, TheDivineVeilDropsAfterEveryFourthAction) {
  ContentHarness h;
  h.enemy_passives = {"enemy_action.divine_veil"};
  h.battle();
  std::vector<double> taken;
  for (int action = 0; action < 9; ++action) {
    h.attack(PLAYER, ENEMY, sure_attack(1000));
    taken.push_back(std::round(h.hp_lost(ENEMY)));
    h.spin();
  }
  EXPECT_EQ(taken, (std::vector<double>{200, 200, 200, 200, 1000, 200, 200, 200, 1000}));
  h.attack(PLAYER, ENEMY, sure_attack(200000));
  EXPECT_EQ(h.hp_lost(ENEMY), 10000);  // 40000 after the reduction, capped
}

// The attack, then every poison of the target settles at once, hit or miss.
TEST(EliteActions, TheSporeHarvestSettlesPoisonsHitOrMiss) {
  for (bool evaded : {false, true}) {
    SCOPED_TRACE(evaded);
    ContentHarness h;
    h.enemy_actions = {"enemy_action.spore_harvest"};
    h.player_stats.set("hp_max", 1e6);
    if (evaded) h.player_stats.set("evade_chance", 1.0);
    h.battle();
    h.apply("status.enemy.poison", PLAYER, {{"amount", 10.0}}, "poison_cut", PLAYER, "i_cut");
    h.spin();  // the spin's tick, then the harvest and the two ticks left
    EXPECT_EQ(h.hits_on(PLAYER), (std::vector<double>{10, evaded ? 0.0 : 300.0, 10, 10}));
    EXPECT_EQ(h.status(PLAYER, "status.enemy.poison"), nullptr);
  }
}

// The edict fixes 80% of the target's HP when cast (nothing of a target at no
// HP) and strikes two enemy actions later.
TEST(EliteActions, TheDeathEdictIsFixedWhenCast) {
  struct Case {
    double hp;
    double amount;
  };
  for (const Case& c : {Case{1000, 800}, Case{500, 400}, Case{0, 0}}) {
    SCOPED_TRACE(c.hp);
    ContentHarness h;
    h.enemy_actions = {"enemy_action.death_edict", ContentHarness::WAIT};
    h.battle();
    h.engine().state.actor(PLAYER).hp = c.hp;
    h.spin();
    const EffectInstance* edict = h.status(PLAYER, "status.enemy.death_edict");
    ASSERT_NE(edict, nullptr);
    EXPECT_EQ(edict->progress.at("amount").as_real(), c.amount);
    EXPECT_EQ(edict->caster_id, ENEMY);
    if (c.hp == 0) continue;
    h.engine().state.actor(PLAYER).hp = 1000;
    h.spin();
    EXPECT_EQ(h.hp_lost(PLAYER), 0);
    h.spin();
    EXPECT_EQ(h.hp(PLAYER), 1000 - c.amount);
    EXPECT_EQ(h.status(PLAYER, "status.enemy.death_edict"), nullptr);
  }
}

// Each feast gives back a quarter of the MP maximum and a twentieth of the HP
// maximum and +150% magical damage; physical damage is unchanged.
TEST(EliteActions, TheLichFeastsAfterEachOfItsTurns) {
  ContentHarness h;
  h.enemy_actions = {ContentHarness::BOLT, ContentHarness::STRIKE};
  h.enemy_passives = {"enemy_action.lich_ritual"};
  h.player_stats.set("hp_max", 1e6);
  h.battle();
  h.engine().state.actor(ENEMY).mp = 0;
  h.attack(PLAYER, ENEMY, sure_attack(10000));
  h.spin();
  EXPECT_EQ(h.hits_on(PLAYER), std::vector<double>{100});
  EXPECT_EQ(h.mp(ENEMY), 25);
  EXPECT_EQ(h.hp(ENEMY), 95000);
  h.spin();
  EXPECT_EQ(h.hits_on(PLAYER), std::vector<double>{100});
  h.spin();
  EXPECT_EQ(h.hits_on(PLAYER), std::vector<double>{400});
  EXPECT_EQ(enemy_counter(h, "enemy_action.lich_ritual"), "3");
}

// After the k-th action the cataclysm burns 3k% of the opponent's HP maximum.
TEST(DragonActions, TheCataclysmBurnsMoreAfterEachAction) {
  ContentHarness h;
  h.enemy_passives = {"enemy_action.cataclysm"};
  h.battle();
  for (double burn : {30.0, 60.0, 90.0}) {
    h.spin();
    ASSERT_EQ(h.hits_on(PLAYER), std::vector<double>{burn});
    EXPECT_EQ(h.facts(GameFact::DAMAGE_RESOLVED).back()->subject.delivery(), Id("additional"));
  }
  EXPECT_EQ(enemy_counter(h, "enemy_action.cataclysm"), "3");
}

// Nine barriers stop the first nine hits whole; the tenth is cut by 80%.
TEST(DragonActions, TheAncientScalesStopNineHitsThenReduce) {
  ContentHarness h;
  h.enemy_passives = {"enemy_action.ancient_scales"};
  h.battle();
  const EffectInstance* barrier = h.status(ENEMY, "status.common.hit_barrier");
  ASSERT_NE(barrier, nullptr);
  EXPECT_EQ(barrier->effect_key, Id("ancient_scales"));
  std::vector<double> taken;
  for (int i = 0; i < 10; ++i) {
    h.attack(PLAYER, ENEMY, sure_attack(1000));
    taken.push_back(std::round(h.hp_lost(ENEMY)));
  }
  EXPECT_EQ(taken, (std::vector<double>{0, 0, 0, 0, 0, 0, 0, 0, 0, 200}));
}

// The breath poisons only with a hit, for 60% ATK and 2% of the target's HP
// maximum; the rend leaves one wound however many strikes land.
TEST(DragonActions, TheBreathAndTheRendLeaveWhatTheirHitsCarry) {
  struct Case {
    const char* action;
    bool evaded;
    std::vector<double> hits;
    const char* status;
    size_t left;
  };
  const Case cases[] = {
      {"enemy_action.dragon_miasma", false, {220}, "status.enemy.poison", 1},
      {"enemy_action.dragon_miasma", true, {0}, "status.enemy.poison", 0},
      {"enemy_action.dragon_rend", false, {110, 110, 110}, "status.boss.dragon_wound", 1},
      {"enemy_action.dragon_rend", true, {0, 0, 0}, "status.boss.dragon_wound", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.action) + (c.evaded ? " evaded" : " landed"));
    ContentHarness h;
    h.enemy_actions = {c.action};
    if (c.evaded) h.player_stats.set("evade_chance", 1.0);
    h.battle();
    h.spin();
    EXPECT_EQ(whole(h.hits_on(PLAYER)), c.hits);
    EXPECT_EQ(h.statuses(PLAYER, c.status).size(), c.left);
    if (c.left > 0 && std::string(c.action) == "enemy_action.dragon_miasma") {
      EXPECT_NEAR(h.status(PLAYER, c.status)->progress.at("amount").as_real(), 60 + 20, 1e-9);
    }
  }
}

// The devouring charges for one enemy action. Twelve landed direct hits
// break it (evaded, periodic and additional ones do not count): the living
// dragon claws once, and the devouring cools down. Unbroken, it claws,
// breathes ten times its MP and strikes a fifth of the target's HP maximum.
TEST(DragonActions, TheDevouringChargesAndBreaksOnTheTwelfthHit) {
  const Id devouring("enemy_action.consume_all");
  struct Case {
    const char* name;
    int landed;
    int missed;
    std::vector<double> answer;  // to the last hit
    std::vector<double> next;    // the next enemy action
    bool cooling;
  };
  const Case cases[] = {
      {"unbroken", 0, 0, {}, {400, 1000, 2000}, true},
      {"eleven hits", 11, 3, {}, {400, 1000, 2000}, true},
      {"twelve hits", 12, 0, {400}, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContentHarness h;
    h.enemy_actions = {devouring, ContentHarness::WAIT};
    h.player_stats.set("hp_max", 10000);
    h.enemy_stats.set("evade_chance", 0.0);
    h.battle();
    h.spin();  // the charge starts
    EXPECT_EQ(h.hits_on(PLAYER), std::vector<double>{});
    EXPECT_EQ(h.engine().state.battle.enemy_intent, devouring);
    for (int i = 0; i < c.missed; ++i) {
      h.attack(PLAYER, ENEMY, sure_attack(1, "periodic"));
      h.attack(PLAYER, ENEMY, sure_attack(1, "additional"));
    }
    std::vector<double> answer;
    for (int i = 0; i < c.landed; ++i) {
      h.attack(PLAYER, ENEMY, sure_attack(1));
      answer = h.hits_on(PLAYER);
    }
    EXPECT_EQ(whole(answer), c.answer);
    h.spin();
    EXPECT_EQ(whole(h.hits_on(PLAYER)), c.next);
    EXPECT_EQ(h.engine().state.battle.enemy_intent != devouring, c.cooling);
  }
}

struct EliteTestBeast : CharacterDefinition {
  bool is_beast(const ContentInstance&) const override { return true; }
};

// Of the blunderbuss's three shots only the battle's first cannot miss; a
// beast takes 1.3 times each; a missed noose still marks.
TEST(HunterActions, TheHuntSharpensTheFirstShotAndBitesBeasts) {
  struct Case {
    const char* action;
    bool beast;
    std::vector<double> hits;
    bool marked;
  };
  const Case cases[] = {
      {"enemy_action.hunter_blunderbuss", false, {70, 0, 0}, false},
      {"enemy_action.hunter_blunderbuss", true, {91, 0, 0}, false},
      {"enemy_action.hunter_noose", false, {50}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.action) + (c.beast ? " on a beast" : ""));
    ContentHarness h;
    h.enemy_actions = {c.action};
    h.enemy_passives = {"enemy_action.hunter_hunt"};
    h.player_stats.set("evade_chance", 1.0);
    h.fixture().content.define<EliteTestBeast>("test.elite_beast");
    h.battle();
    if (c.beast) {
      h.fixture().own("test.elite_beast");
      h.engine().state.character_id = Id("test.elite_beast");
      h.engine().rebuild();
    }
    h.spin();
    EXPECT_EQ(h.hits_on(PLAYER), c.hits);
    EXPECT_EQ(h.status(PLAYER, "status.hunter_mark") != nullptr, c.marked);
  }
  // The noose marks though its attack is evaded.
  ContentHarness missed;
  missed.enemy_actions = {"enemy_action.hunter_noose"};
  missed.player_stats.set("evade_chance", 1.0);
  missed.battle();
  missed.spin();
  EXPECT_EQ(missed.hits_on(PLAYER), std::vector<double>{0});
  EXPECT_NE(missed.status(PLAYER, "status.hunter_mark"), nullptr);
}

}  // namespace
}  // namespace wf
