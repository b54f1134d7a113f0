// The actions of single journey enemies in battle: a trial and a panic that
// land or not with their attacks, a pressure only on a beast, shields spent as
// damage, heads that grow and fall, a barrier renewed every third action,
// poisons cashed in before a bite.
#include <gtest/gtest.h>

#include "model/definitions/character_definition.h"
#include "support/content_harness.h"

namespace wf {
namespace {

using namespace fixtures::harness;

// The trial comes only with a hit; the hounds' panic whatever the bite does,
// and the bite follows the owner's action power.
TEST(JourneyActions, TheTrialNeedsAHitTheHoundsDoNot) {
  struct Case {
    const char* action;
    bool evaded;
    double power;
    std::vector<double> hits;
    const char* status;
    bool applied;
  };
  const Case cases[] = {
      {"enemy_action.frost_trial", false, 1, {100}, "status.enemy.frost_trial", true},
      {"enemy_action.frost_trial", true, 1, {0}, "status.enemy.frost_trial", false},
      {"enemy_action.hunter_hounds", false, 2, {600}, "status.hunter_panic", true},
      {"enemy_action.hunter_hounds", true, 1, {0}, "status.hunter_panic", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.action) + (c.evaded ? " evaded" : " landed"));
    ContentHarness h;
    h.enemy_actions = {c.action};
    if (c.evaded) h.player_stats.set("evade_chance", 1.0);
    h.enemy_stats.set("action_power", c.power);
    h.battle();
    h.spin();
    EXPECT_EQ(h.hits_on(PLAYER), c.hits);
    const EffectInstance* status = h.status(PLAYER, c.status);
    ASSERT_EQ(status != nullptr, c.applied);
    if (status) {
      EXPECT_EQ(status->caster_id, ENEMY);
    }
  }
}

// The trial answered by an action of the player gives the ogre its relief.
TEST(JourneyActions, AnAnsweredTrialRelievesItsCaster) {
  ContentHarness h;
  h.enemy_actions = {"enemy_action.frost_trial", ContentHarness::WAIT};
  h.loadout = {ContentHarness::STRIKE};
  h.battle();
  h.spin();  // the strike, then the trial
  ASSERT_NE(h.status(PLAYER, "status.enemy.frost_trial"), nullptr);
  h.spin();  // the strike answers it; the relief lapses with the wait
  EXPECT_EQ(h.status(PLAYER, "status.enemy.frost_trial"), nullptr);
  std::vector<Id> relieved;
  for (const FactRef& fact : h.facts(GameFact::STATUS_APPLIED))
    if (fact->data.at("actor_id") == Value(ENEMY)) relieved.push_back(fact->data.at("status_id").as_id());
  EXPECT_EQ(relieved, std::vector<Id>{Id("status.enemy.frost_relief")});
}

struct JourneyTestBeast : CharacterDefinition {
  bool is_beast(const ContentInstance&) const override { return true; }
};

// The hunter presses only a beast, at the start of each battle, and the
// pressure ends with the battle.
TEST(JourneyActions, TheHuntersPressureFallsOnlyOnABeast) {
  const Id pressure("status.hunter_pressure");
  ContentHarness h;
  h.enemy_passives = {"enemy_action.hunter_pressure"};
  h.fixture().content.define<JourneyTestBeast>("test.journey_beast");
  h.battle();
  EXPECT_EQ(h.status(PLAYER, pressure), nullptr);
  h.attack(PLAYER, ENEMY, fixtures::sure_attack(1000));
  EXPECT_EQ(h.hp_lost(ENEMY), 1000);
  h.win();
  h.fixture().own("test.journey_beast");
  h.engine().state.character_id = Id("test.journey_beast");
  h.rematch();
  const EffectInstance* pressed = h.status(PLAYER, pressure);
  ASSERT_NE(pressed, nullptr);
  EXPECT_EQ(pressed->effect_key, Id("battle_started"));
  h.attack(PLAYER, ENEMY, fixtures::sure_attack(1000));
  EXPECT_EQ(h.hp_lost(ENEMY), 10);
  h.win();
  EXPECT_EQ(h.status(PLAYER, pressure), nullptr);
}

// Three times ATK, and three times the shields it spends; barrier layers are
// cleared but add nothing.
TEST(JourneyActions, TheCollapseSpendsTheOwnersShields) {
  struct Case {
    const char* name;
    const char* status;
    double amount;
    double hit;
  };
  const Case cases[] = {
      {"no shield", nullptr, 0, 300},
      {"a shield", "status.common.damage_shield", 150, 750},
      {"a hit barrier", "status.common.hit_barrier", 3, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContentHarness h;
    h.enemy_actions = {"enemy_action.mountain_collapse"};
    h.battle();
    if (c.status) h.apply(c.status, ENEMY, {{"remaining", c.amount}}, "nest_bastion", ENEMY, "i_bastion");
    h.spin();
    EXPECT_EQ(h.hits_on(PLAYER), std::vector<double>{c.hit});
    if (c.status) {
      EXPECT_EQ(h.status(ENEMY, c.status), nullptr);
    }
  }
}

// 3, 5, 7 heads on successive uses; every fifth of its HP maximum lost costs
// two, never the last; a use counts its heads when it starts.
TEST(JourneyActions, TheHydrasHeadsGrowWithUseAndFallWithWounds) {
  ContentHarness h;
  h.enemy_actions = {"enemy_action.hydra_feast"};
  h.player_stats.set("hp_max", 1e6);
  h.battle();
  std::vector<size_t> bites;
  for (int i = 0; i < 3; ++i) {
    h.spin();
    bites.push_back(h.hits_on(PLAYER).size());
  }
  EXPECT_EQ(bites, (std::vector<size_t>{3, 5, 7}));
  // Half its HP lost, in blows of a tenth: two thresholds, four heads.
  for (int blow = 0; blow < 5; ++blow) h.attack(PLAYER, ENEMY, fixtures::sure_attack(10000));
  h.spin();
  EXPECT_EQ(h.hits_on(PLAYER).size(), 5u);  // 9 grown, 4 lost
  for (int blow = 0; blow < 4; ++blow) h.attack(PLAYER, ENEMY, fixtures::sure_attack(10000));
  h.spin();
  EXPECT_EQ(h.hits_on(PLAYER).size(), 3u);  // 7 grown, 4 lost
  ContentHarness fresh;
  fresh.enemy_actions = {"enemy_action.hydra_feast"};
  fresh.battle();
  fresh.attack(PLAYER, ENEMY, fixtures::sure_attack(90000));  // four thresholds at once
  fresh.spin();
  EXPECT_EQ(fresh.hits_on(PLAYER).size(), 1u);
}

// A barrier at the start and a renewal every third action end, restoring the
// layers rather than adding to them.
TEST(JourneyActions, TheCrystalBarrierIsRenewedEveryThirdAction) {
  ContentHarness h;
  h.enemy_passives = {"enemy_action.crystal_barrier"};
  h.battle();
  auto layers = [&h] {
    const EffectInstance* barrier = h.status(ENEMY, "status.common.hit_barrier");
    return barrier ? barrier->progress.at("remaining").as_real() : 0.0;
  };
  EXPECT_EQ(layers(), 3);
  h.land(ContentHarness::STRIKE);
  std::vector<double> seen;
  for (int i = 0; i < 4; ++i) {
    h.spin();
    seen.push_back(layers());
  }
  // Each spin's strike takes a layer; the third action end restores three.
  EXPECT_EQ(seen, (std::vector<double>{2, 1, 3, 2}));
  EXPECT_EQ(h.status(ENEMY, "status.common.hit_barrier")->effect_key, Id("crystal"));
}

// The target's poisons run all their ticks first, whoever cast them; the
// bite then heals as much as it took.
TEST(JourneyActions, TheDevourCashesInPoisonsThenHeals) {
  ContentHarness h;
  h.enemy_actions = {"enemy_action.dragon_devour"};
  h.battle();
  h.apply("status.enemy.poison", PLAYER, {{"amount", 40.0}}, "poison_cut", PLAYER, "i_other");
  h.spin();  // one tick at the spin's end: two are left
  ASSERT_EQ(h.hits_on(PLAYER).size(), 4u);
  EXPECT_EQ(h.hits_on(PLAYER), (std::vector<double>{40, 40, 40, 300}));
  EXPECT_EQ(h.status(PLAYER, "status.enemy.poison"), nullptr);

  ContentHarness healed;
  healed.enemy_actions = {"enemy_action.dragon_devour"};
  healed.player_stats.set("hp_max", 120);
  healed.battle();
  healed.attack(PLAYER, ENEMY, fixtures::sure_attack(5000));
  healed.spin();
  EXPECT_EQ(healed.hp(ENEMY), 100000 - 5000 + 120);  // no more than the HP it took
}

}  // namespace
}  // namespace wf
