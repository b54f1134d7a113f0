// Potions and battle consumables used by the "use" command: where each may be
// used, what one dose and a second dose do, free uses, and the bottles whose
// effects find nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "consumable_use.h"
#include "model/records/value_modifier.h"
#include "run/item_use_controller.h"
#include "support/content_harness.h"

namespace wf::potions_test {
namespace {

using namespace fixtures::harness;

const Id PERIODIC("periodic_damage");

// A battle with the player at 1 HP and 0 MP of its 3000 and 1000.
void wounded_battle(ContentHarness& h) {
  h.player_stats.set(Id("hp_max"), 3000);
  h.player_stats.set(Id("mp_max"), 1000);
  h.battle();
  h.engine().state.player().hp = 1;
  h.engine().state.player().mp = 0;
}

// Where each may be used: the command refuses and keeps the unit, or uses one.
TEST(Potions, UsableWhereTheirRowsSay) {
  struct Case {
    const char* item;
    bool in_battle;
    Err code;
  };
  const Case cases[] = {
      {"P001", true, Err::OK},           {"P001", false, Err::OK},          {"P025", false, Err::OK},
      {"P015", true, Err::OK},           {"P015", false, Err::UNAVAILABLE}, {"P036", false, Err::UNAVAILABLE},
      {"P033", true, Err::UNAVAILABLE},  {"P033", false, Err::OK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.item) + (c.in_battle ? " in battle" : " outside"));
    ContentHarness h;
    h.battle();
    if (!c.in_battle) h.win();
    const std::string uid = fixtures::hold_item(h, Id(c.item), 2);
    EXPECT_EQ(ItemUseController::availability(h.engine(), uid), c.code);
    EXPECT_EQ(fixtures::use_item_command(h, uid), c.code);
    EXPECT_EQ(fixtures::quantity_of(h, uid), c.code == Err::OK ? 1 : 2);
  }
}

// One dose recovers base + share of the maximum, HP before MP.
TEST(Potions, RecoveryIsABasePlusAShareOfTheMaximum) {
  struct Case {
    const char* item;
    double hp, mp;  // after one use from 1 HP and 0 MP
  };
  const Case cases[] = {
      {"P001", 1 + 250 + 300, 0}, {"P005", 3000, 0},          {"P006", 1, 60 + 100},
      {"P010", 1, 1000},          {"P011", 1 + 600 + 240, 120 + 80}, {"P014", 1 + 1500, 500},
      {"P025", 1 + 450, 0},       {"P031", 1 + 150, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    ContentHarness h;
    wounded_battle(h);
    ASSERT_EQ(fixtures::use_item_command(h, fixtures::hold_item(h, Id(c.item))), Err::OK);
    EXPECT_EQ(h.hp(PLAYER), c.hp);
    EXPECT_EQ(h.mp(PLAYER), c.mp);
  }
}

// The rival, fighting as the enemy, drinks its recovery potions for itself.
TEST(Potions, RecoveryGoesToWhoeverDrinks) {
  ContentHarness h;
  wounded_battle(h);
  GameEngine& engine = h.engine();
  ActorState& enemy = engine.state.actor(ENEMY);
  enemy.hp = 1;
  const InstanceRef potion = h.fixture().own(Id("P011"), ENEMY);
  engine.rebuild();
  engine.state.battle.phase = BattleState::Phase::RESOLVING;
  ASSERT_EQ(engine.start_command(), Err::OK);
  engine.push_task([&] { EXPECT_EQ(ItemUseController::enemy_use(engine, potion->uid, nullptr), Err::OK); });
  h.fixture().run();
  EXPECT_EQ(enemy.hp, 1 + 600 + 8000);  // of its 100000
  EXPECT_EQ(h.hp(PLAYER), 1);
}

// The base bonus joins the first recovery of its resource; a bottle that
// recovers nothing heals by the bonus alone.
TEST(Potions, BaseRecoveryBonusJoinsTheDose) {
  for (const char* item : {"P011", "P015"}) {
    SCOPED_TRACE(item);
    ContentHarness h;
    fixtures::define_item_rules(h, {RuleAdjustment::term(ValueModifier::flat("item_hp_base", 30))});
    wounded_battle(h);
    fixtures::hold_item_rules(h);
    ASSERT_EQ(fixtures::use_item_command(h, fixtures::hold_item(h, Id(item))), Err::OK);
    EXPECT_EQ(h.hp(PLAYER), item == std::string("P011") ? 1 + 600 + 240 + 30 : 1 + 30);
    EXPECT_EQ(h.mp(PLAYER), item == std::string("P011") ? 200 : 0);
  }
}

// With two doses each is computed from its own context: the second heal
// reads the same maximum, the status is applied twice.
TEST(Potions, TwoDosesDoTheirEffectsTwice) {
  ContentHarness h;
  fixtures::define_item_rules(h, {RuleAdjustment::term(ValueModifier::flat("item_effect_count", 1))});
  wounded_battle(h);
  fixtures::hold_item_rules(h);
  const std::string potion = fixtures::hold_item(h, Id("P001"), 3);
  ASSERT_EQ(fixtures::use_item_command(h, potion), Err::OK);
  EXPECT_EQ(h.hp(PLAYER), 1 + 2 * 550);
  EXPECT_EQ(fixtures::quantity_of(h, potion), 2);
  ASSERT_EQ(fixtures::use_item_command(h, fixtures::hold_item(h, Id("P016"))), Err::OK);
  EXPECT_EQ(h.facts(GameFact::STATUS_APPLIED).size(), 2u);
  EXPECT_EQ(h.statuses(PLAYER, Id("status.consumable.p016")).size(), 1u);
  EXPECT_EQ(h.stat(PLAYER, Id("strength")), 150);
}

// A waived unit publishes no consumption and the dose still works.
TEST(Potions, AFreeUseKeepsItsUnitAndPublishesNoConsumption) {
  ContentHarness h;
  fixtures::define_item_rules(h, {RuleAdjustment::free_resource(Id("item"))});
  wounded_battle(h);
  fixtures::hold_item_rules(h);
  const std::string potion = fixtures::hold_item(h, Id("P001"));
  ASSERT_EQ(fixtures::use_item_command(h, potion), Err::OK);
  EXPECT_EQ(fixtures::quantity_of(h, potion), 1);
  EXPECT_TRUE(h.facts(GameFact::ITEM_CONSUMED).empty());
  ASSERT_EQ(h.facts(GameFact::ITEM_USED).size(), 1u);
  EXPECT_EQ(h.facts(GameFact::ITEM_USED)[0]->data["consumed"], Value(0));
  EXPECT_EQ(h.hp(PLAYER), 551);
}

// Statuses go on the user, or on "enemy" for the bottles aimed at it, with
// their keys.
TEST(Potions, BottlesApplyTheirStatusWithItsKey) {
  struct Case {
    const char* item;
    const char* status;
    Id on;
    const char* key;
  };
  const Case cases[] = {
      {"P015", "status.consumable.p015", PLAYER, "potion"},
      {"P021", "status.consumable.p021", ENEMY, "potion"},
      {"P020", "status.consumable.p020", ENEMY, "bleeding"},
      {"P034", "status.consumable.free_magic", PLAYER, "free_magic"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    ContentHarness h;
    h.battle();
    ASSERT_EQ(fixtures::use_item_command(h, fixtures::hold_item(h, Id(c.item))), Err::OK);
    const EffectInstance* applied = h.status(c.on, Id(c.status));
    ASSERT_NE(applied, nullptr);
    EXPECT_EQ(applied->effect_key, Id(c.key));
    EXPECT_EQ(h.status(c.on == PLAYER ? ENEMY : PLAYER, Id(c.status)), nullptr);
  }
}

// The bleeding keeps 1.2 × strength + 0.8 × agility of the dose and deals it
// at each enemy action, not following later changes.
TEST(Potions, BleedingKeepsTheAmountOfTheDose) {
  ContentHarness h;
  h.player_stats.set(Id("strength"), 100);
  h.player_stats.set(Id("agility"), 50);
  h.battle();
  ASSERT_EQ(fixtures::use_item_command(h, fixtures::hold_item(h, Id("P020"))), Err::OK);
  h.apply("status.consumable.p016", PLAYER);
  h.spin();
  EXPECT_EQ(h.hits_on(ENEMY), std::vector<double>{160});
}

// The ash drains 30% of the enemy's current MP first, and its status follows
// even when there is nothing to drain.
TEST(Potions, AshDrainsTheEnemysManaThenSilences) {
  for (double mana : {100.0, 0.0}) {
    SCOPED_TRACE(mana);
    ContentHarness h;
    h.battle();
    h.engine().state.actor(ENEMY).mp = mana;
    ASSERT_EQ(fixtures::use_item_command(h, fixtures::hold_item(h, Id("P024"))), Err::OK);
    EXPECT_EQ(h.mp(ENEMY), mana * 0.7);
    EXPECT_NE(h.status(ENEMY, Id("status.consumable.p024")), nullptr);
  }
}

// P025 cleanses every periodic status; P031 and P032 one of the category.
TEST(Potions, CleansingTakesAllOrOne) {
  struct Case {
    const char* item;
    Id on;
    const char* first;
    const char* second;
    size_t left;
  };
  const Case cases[] = {
      {"P025", PLAYER, "status.enemy.poison", "status.enemy.burning", 0},
      {"P031", PLAYER, "status.enemy.poison", "status.enemy.burning", 1},
      {"P032", ENEMY, "status.consumable.p015", "status.consumable.p016", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    ContentHarness h;
    h.battle();
    h.apply(Id(c.first), c.on, {{"amount", 10.0}});
    h.apply(Id(c.second), c.on, {{"amount", 10.0}});
    ASSERT_EQ(fixtures::use_item_command(h, fixtures::hold_item(h, Id(c.item))), Err::OK);
    const size_t left = h.statuses(c.on, Id(c.first)).size() + h.statuses(c.on, Id(c.second)).size();
    EXPECT_EQ(left, c.left);
  }
}

// Cooldowns of 1, 3 and 0 on the wheel: P026 takes 2 from each still
// cooling (the first ends with its fact), P029 ends them all.
TEST(Potions, CooldownBottlesShortenTheWheel) {
  struct Case {
    const char* item;
    int64_t strike, bolt;
    size_t ended;
  };
  for (const Case& c : {Case{"P026", 0, 1, 1}, Case{"P029", 0, 0, 2}}) {
    SCOPED_TRACE(c.item);
    ContentHarness h;
    h.loadout = {ContentHarness::STRIKE, ContentHarness::BOLT, ContentHarness::WAIT};
    h.battle();
    CountMap& cooldowns = h.engine().state.battle.cooldowns;
    cooldowns.set(ContentHarness::STRIKE, 1);
    cooldowns.set(ContentHarness::BOLT, 3);
    ASSERT_EQ(fixtures::use_item_command(h, fixtures::hold_item(h, Id(c.item))), Err::OK);
    EXPECT_EQ(cooldowns.get(ContentHarness::STRIKE), c.strike);
    EXPECT_EQ(cooldowns.get(ContentHarness::BOLT), c.bolt);
    EXPECT_EQ(cooldowns.get(ContentHarness::WAIT), 0);
    EXPECT_EQ(h.facts(GameFact::COOLDOWN_ENDED).size(), c.ended);
  }
}

// A dose that finds nothing to act on still costs its unit.
TEST(Potions, ADoseWithNothingToDoStillCostsItsUnit) {
  for (const char* item : {"P026", "P029", "P031", "P032", "P033"}) {
    SCOPED_TRACE(item);
    ContentHarness h;
    h.battle();
    if (item == std::string("P033")) h.win();
    const std::string uid = fixtures::hold_item(h, Id(item), 2);
    ASSERT_EQ(fixtures::use_item_command(h, uid), Err::OK);
    EXPECT_EQ(fixtures::quantity_of(h, uid), 1);
    EXPECT_EQ(h.facts(GameFact::ITEM_CONSUMED).size(), 1u);
    EXPECT_TRUE(h.engine().state.merchant_requests.empty());
  }
}

}  // namespace
}  // namespace wf::potions_test
