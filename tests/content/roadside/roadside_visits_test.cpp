// The roadside events of the first two chapters met on the road: each kind of
// effect through an event that grants it, the checks as the player sees and
// meets them, costs, requirements, event experience and the fight of the
// captain's cabin.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "content/roadside/roadside_visit.h"
#include "model/definitions/item_definition.h"
#include "model/definitions/roadside_event_definition.h"
#include "model/records/effect_instance.h"
#include "session/game_command.h"
#include "support/session_harness.h"
#include "test_dir.h"

namespace wf::fixtures {
namespace {

struct RoadsideRoad : ::testing::Test, Road {};

// The chance shown is the base plus luck in points, clamped: a 65% check is
// certain from luck 35 and hopeless from luck -65.
TEST_F(RoadsideRoad, ALuckChecksChanceAddsLuckInPointsWithinZeroToHundred) {
  for (const auto& [luck, shown] :
       {std::pair{0.0, 65.0}, {34.0, 99.0}, {35.0, 100.0}, {-64.0, 1.0}, {-65.0, 0.0}}) {
    SCOPED_TRACE(luck);
    RoadsideVisit other;
    other.h.player_stats.set("luck", luck);
    other.open("event.roadside.wagon");
    const Value check = other.option("option_1")["check"];
    EXPECT_EQ(check["kind"], Value("luck"));
    EXPECT_DOUBLE_EQ(check["probability"].as_real(), shown);
  }
}

// Success and failure pages, each with its note and the experience of its
// factor: 60 and 25 of R = 252 at the floor of the progress factor.
TEST_F(RoadsideRoad, TheWagonsCheckDecidesBetweenItsGoldAndItsFall) {
  luck(1);
  visit.open("event.roadside.wagon");
  ASSERT_EQ(visit.choose("option_1"), Err::OK);
  EXPECT_EQ(visit.page(), Id("ev_wagon_res_a1"));
  EXPECT_GE(gold(), 100);
  EXPECT_LE(gold(), 180);
  const auto& wagon = static_cast<const RoadsideEventDefinition&>(visit.definition("event.roadside.wagon"));
  EXPECT_TRUE(text().ends_with("\n\n" + wagon.outcome_notes.at(Id("ev_wagon_res_a1")) + "\n\n获得60经验。"))
      << text();
  ASSERT_EQ(visit.choose("continue"), Err::OK);
  EXPECT_DOUBLE_EQ(experience_gained(), 60);

  Road failed;
  failed.luck(-1);
  failed.visit.open("event.roadside.wagon");
  failed.take("option_1", "ev_wagon_res_a2");
  EXPECT_DOUBLE_EQ(failed.hp(), 1000 - 180);
  EXPECT_DOUBLE_EQ(failed.experience_gained(), 25);
}

TEST_F(RoadsideRoad, EventExperienceGrowsWithTheStepsWalkedInTheRegion) {
  struct Case {
    const char* event;
    const char* option;
    const char* page;
    int64_t steps;
    double experience;
  };
  for (const Case& c : {Case{"event.roadside.wagon", "option_2", "ev_wagon_res_b", 16, 126},
                        Case{"event.roadside.wagon", "option_2", "ev_wagon_res_b", 40, 315},
                        Case{"event.roadside.s2_sword", "option_2", "ev_s2_sword_gem", 0, 120},
                        Case{"event.roadside.s2_sword", "option_2", "ev_s2_sword_gem", 32, 600}}) {
    SCOPED_TRACE(c.event + std::string(" at ") + std::to_string(c.steps));
    Road road;
    road.visit.completed_steps = c.steps;
    road.visit.open(c.event);
    road.take(c.option, c.page);
    EXPECT_DOUBLE_EQ(road.experience_gained(), c.experience);
  }
}

// A leave option completes the event at once, with no experience but the
// step's journey experience; the event is never offered again.
TEST_F(RoadsideRoad, LeavingCompletesAtOnceWithoutExperience) {
  visit.open("event.roadside.boots");
  ASSERT_EQ(visit.choose("option_2"), Err::OK);
  EXPECT_TRUE(visit.completed());
  EXPECT_DOUBLE_EQ(experience_gained(), 0);
  EXPECT_EQ(engine().state.journey.experienced, std::vector<Id>{"other"});
  const std::string again = EventOffers::offer(engine(), "event.roadside.boots");
  EXPECT_NE(visit.command("event", {again}), Err::OK);
}

TEST_F(RoadsideRoad, GrowthAndSharesOfTheMaximaActOnThePlayer) {
  set("strength", 50);
  visit.open("event.roadside.statue");
  const double crit_chance = visit.stat("crit_chance");
  const double hp_max = visit.stat("hp_max");  // strength adds to it
  take("option_1", "ev_statue_res_a");
  EXPECT_DOUBLE_EQ(hp(), 1000 - 0.12 * hp_max);
  EXPECT_DOUBLE_EQ(visit.stat("strength"), 62);
  EXPECT_NEAR(visit.stat("crit_chance"), crit_chance + 0.02, 1e-9);

  Road cursed;
  cursed.luck(-1);
  cursed.visit.open("event.roadside.statue");
  cursed.take("option_2", "ev_statue_res_b2");
  EXPECT_DOUBLE_EQ(cursed.mp(), 300 - 105);
  EXPECT_DOUBLE_EQ(cursed.visit.stat("luck"), -101);
}

// Increases join the stat's pool: ATK and armour times 1.12 and 1.15.
TEST_F(RoadsideRoad, TheHornsIncreasesMultiplyThroughTheAttributePool) {
  visit.open("event.roadside.horn");
  EXPECT_DOUBLE_EQ(visit.option("option_1")["costs"]["mp"].as_real(), 25);
  take("option_1", "ev_horn_res_a");
  EXPECT_DOUBLE_EQ(mp(), 300 - 25);
  EXPECT_NEAR(visit.stat("atk"), 112, 1e-9);
  EXPECT_NEAR(visit.stat("armor"), 115, 1e-9);
}

// An option whose cost the player cannot pay is shown but refused, and nothing
// is paid; one more coin or point of mp and it is taken.
TEST(RoadsideRoads, AnOptionsCostMustBePayable) {
  struct Case {
    const char* event;
    const char* option;
    const char* resource;
    double cost;
  };
  for (const Case& c : {Case{"event.roadside.horn", "option_1", "mp", 25},
                        Case{"event.roadside.pool", "option_1", "gold", 1},
                        Case{"event.roadside.s2_cabinet", "option_2", "mp", 220}}) {
    SCOPED_TRACE(c.event);
    Road road;
    road.visit.open(c.event);
    road.pay_exactly(c.option, c.resource, c.cost);
  }
}

// Recovery goes through the recovery rules and stops at the maximum; a full
// recovery follows a raised maximum.
TEST_F(RoadsideRoad, RecoveryHealsAShareOrAllOfTheMissingHp) {
  visit.open("event.roadside.barricade");
  player().hp = 500;
  take("option_2", "ev_barricade_res_b");
  EXPECT_DOUBLE_EQ(hp(), 700);
  EXPECT_DOUBLE_EQ(gold(), 65);

  Road mushroom;
  mushroom.luck(1);
  mushroom.visit.open("event.roadside.mushroom");
  mushroom.player().hp = 300;
  mushroom.take("option_1", "ev_mushroom_res_a1");
  EXPECT_DOUBLE_EQ(mushroom.visit.stat("hp_max"), 1100);
  EXPECT_DOUBLE_EQ(mushroom.hp(), 1100);
}

TEST_F(RoadsideRoad, TheBlueMushroomsFailureTakesAllMp) {
  luck(-1);
  visit.open("event.roadside.mushroom");
  take("option_2", "ev_mushroom_res_b2");
  EXPECT_DOUBLE_EQ(mp(), 0);
}

// Without a weapon the smith's enhancing options are shown but refused; with
// one, the paid tempering adds 15 points of enhancement to it.
TEST_F(RoadsideRoad, TheSmithEnhancesOnlyAnEquippedWeapon) {
  visit.open("event.roadside.smith");
  ASSERT_EQ(visit.choose("continue"), Err::OK);
  ASSERT_EQ(visit.page(), Id("ev_smith_p2"));
  EXPECT_EQ(visit.option("option_1")["available"], Value(false));
  EXPECT_EQ(visit.option("option_2")["available"], Value(false));
  EXPECT_EQ(visit.option("ignore")["available"], Value(true));
  EXPECT_EQ(visit.choose("option_1"), Err::INVALID_PARAMETER);

  Road armed;
  armed.visit.open("event.roadside.smith");
  const std::string sword = armed.visit.h.equip("item.roadside.ruby_greatsword");
  armed.player().gold = 60;
  ASSERT_EQ(armed.visit.choose("continue"), Err::OK);
  armed.take("option_1", "ev_smith_res_a");
  EXPECT_DOUBLE_EQ(armed.gold(), 0);
  EXPECT_NEAR(armed.engine().state.find_instance(sword)->enhancement, 0.15, 1e-9);
}

TEST_F(RoadsideRoad, TheSmithsFailedFireLowersTheEnhancement) {
  luck(-1);
  visit.open("event.roadside.smith");
  const std::string sword = visit.h.equip("item.roadside.ruby_greatsword");
  ASSERT_EQ(visit.choose("continue"), Err::OK);
  take("option_2", "ev_smith_res_b2");
  EXPECT_NEAR(engine().state.find_instance(sword)->enhancement, -0.15, 1e-9);
}

// The box's failure hurts first and still leaves one equipment item of quality D.
TEST_F(RoadsideRoad, TheBoxGrantsOneRandomEquipmentItemOfItsQuality) {
  luck(-1);
  visit.open("event.roadside.box");
  const size_t before = engine().state.owned_instances().size();
  take("option_1", "ev_box_res_a2");
  EXPECT_DOUBLE_EQ(hp(), 1000 - 120);
  const std::vector<InstanceRef> owned = engine().state.owned_instances();
  ASSERT_EQ(owned.size(), before + 1);
  const auto* granted =
      visit.h.fixture().content.registry().find_as<ItemDefinition>(owned.back()->definition_id);
  ASSERT_NE(granted, nullptr);
  EXPECT_EQ(granted->kind, ContentDefinition::Kind::EQUIPMENT);
  EXPECT_EQ(granted->item_quality, ItemQuality::D);
}

TEST_F(RoadsideRoad, ItemsGoStraightIntoTheInventory) {
  luck(1);
  visit.open("event.roadside.s2_camel");
  player().mp = 0;
  take("option_1", "ev_s2_camel_ok");
  EXPECT_DOUBLE_EQ(visit.stat("mp_max"), 650);
  EXPECT_DOUBLE_EQ(mp(), 325);  // half of the raised maximum
  EXPECT_EQ(held("item.mechanism.silent_gear"), 1);
  EXPECT_EQ(held("P026"), 2);
}

// A learned action becomes the player's for good, and only once.
TEST_F(RoadsideRoad, ALearnedActionIsOwnedOnce) {
  luck(1);
  visit.open("event.roadside.wind");
  take("option_1", "ev_wind_res_a1");
  EXPECT_EQ(held("action.roadside.gale_cut"), 1);
  EventOffers::after_step(engine());
  engine().state.journey.location_id = "idle_s2_desert";
  visit.uid = EventOffers::offer(engine(), "event.roadside.s2_sword");
  ASSERT_EQ(visit.command("event", {visit.uid}), Err::OK);
  take("option_1", "ev_s2_sword_pull");
  int64_t owned = 0;
  for (const InstanceRef& instance : engine().state.owned_instances())
    owned += instance->definition_id == Id("action.roadside.gale_cut");
  EXPECT_EQ(owned, 1);
  EXPECT_EQ(held("item.roadside.ruby_greatsword"), 1);
}

// The reading costs maxima and then raises the level with that level's growth.
TEST_F(RoadsideRoad, TheScholarsNotesTradeMaximaForALevel) {
  visit.open("event.roadside.scholar");
  ASSERT_EQ(visit.choose("continue"), Err::OK);
  take("option_1", "ev_scholar_res_a");
  EXPECT_EQ(engine().state.level, 2);
  EXPECT_EQ(engine().state.experience, 50);  // the gathered experience stays
}

// Route shifts move the route steps and the remaining steps together, never
// below 0: walking back 3 from step 1 walks back 1; skipping 2 with 1 left leaves 0.
TEST_F(RoadsideRoad, RouteShiftsStopAtTheEndsOfTheRoute) {
  luck(1);
  visit.open("event.roadside.s2_astrolabe");
  JourneyState& journey = engine().state.journey;
  journey.route_steps = 1;
  journey.remaining_steps = 30;
  take("option_1", "ev_s2_astrolabe_ok");
  EXPECT_EQ(journey.route_steps, 0);
  EXPECT_EQ(journey.remaining_steps, 31);

  Road stairs;
  stairs.set("agility", 100);
  stairs.visit.open("event.roadside.s2_stairs");
  JourneyState& other = stairs.engine().state.journey;
  other.route_steps = 10;
  other.remaining_steps = 1;
  stairs.take("option_1", "ev_s2_stairs_fail");
  EXPECT_EQ(other.route_steps, 12);
  EXPECT_EQ(other.remaining_steps, 0);
}

// An attribute check compares the computed stat with its threshold: equal passes.
TEST_F(RoadsideRoad, TheClamOpensForStrengthOfAtLeastItsThreshold) {
  for (const auto& [strength, page] : {std::pair{179.0, "ev_s2_clam_fail"}, {180.0, "ev_s2_clam_ok"}}) {
    SCOPED_TRACE(strength);
    Road road;
    road.set("strength", strength);
    road.visit.open("event.roadside.s2_clam");
    EXPECT_EQ(road.visit.option("option_1")["check"]["kind"], Value("attribute"));
    road.take("option_1", page);
    EXPECT_EQ(road.held("item.roadside.mithril_pearl"), strength >= 180 ? 1 : 0);
  }
}

// The experience comes with the continue that completes the page: the page the
// session shows says so, where the rules' text tells it as gained.
TEST_F(RoadsideRoad, TheSessionsOutcomePageSaysItsExperienceComesWithTheContinue) {
  luck(1);
  visit.open("event.roadside.wagon");
  ASSERT_EQ(visit.choose("option_1"), Err::OK);
  const std::string told = text();
  ASSERT_TRUE(told.ends_with("\n\n获得60经验。"));
  // The test region has none of the event's places, which a load refuses.
  engine().state.journey.location_id = Id();
  TestDir dir;
  SessionHarness shown(visit.h.fixture().content.registry(), dir.file("session"));
  std::string why;
  shown.session.reported.connect([&](Id, Err, const std::string& message) { why += message; });
  ASSERT_EQ(shown.session.restore(engine().capture_checkpoint()), Err::OK) << why;
  shown.settle();
  EXPECT_EQ(shown.session.snapshot()["events"]["current"]["text"].as_string(),
            told.substr(0, told.size() - std::string("获得60经验。").size()) + "完成事件后获得60经验。");
  const double before = shown.session.engine()->state.total_experience;
  ASSERT_EQ(shown.perform(GameCommand::make("choice", {"continue"})), Err::OK);
  EXPECT_DOUBLE_EQ(shown.session.engine()->state.total_experience - before, 60);
}

// The curse lands before the event completes: its own experience is already
// lowered by a fifth, while the page still shows the amount before it.
TEST_F(RoadsideRoad, TheAurorasCurseLowersTheEventsOwnExperience) {
  luck(-1);
  visit.open("event.roadside.s2_aurora");
  ASSERT_EQ(visit.choose("option_1"), Err::OK);
  ASSERT_EQ(visit.page(), Id("ev_s2_aurora_fail"));
  const EffectInstance* curse = visit.h.status(PLAYER, "status.roadside.clouded_memory");
  ASSERT_NE(curse, nullptr);
  EXPECT_EQ(curse->effect_key, Id("event_curse"));
  EXPECT_TRUE(text().ends_with("获得60经验。"));
  ASSERT_EQ(visit.choose("continue"), Err::OK);
  EXPECT_DOUBLE_EQ(experience_gained(), 48);
}

// The fee is paid before the check and kept when it fails; the empty failure
// page still gives experience at the failure factor.
TEST_F(RoadsideRoad, TheBlackMarketKeepsItsFeeOnAFailure) {
  luck(-1);
  visit.open("event.roadside.s2_merchant");
  player().gold = 449;
  EXPECT_EQ(visit.choose("option_1"), Err::NOT_ENOUGH);
  player().gold = 450;
  take("option_1", "ev_s2_merchant_fail");
  EXPECT_DOUBLE_EQ(gold(), 0);
  EXPECT_DOUBLE_EQ(experience_gained(), 60);
}

TEST_F(RoadsideRoad, TheKeepersLogRaisesEveryLaterMpRecovery) {
  visit.open("event.roadside.s2_keeper");
  const double before = visit.stat("mana_recovery");
  take("option_1", "ev_s2_keeper_book");
  EXPECT_NEAR(visit.stat("mana_recovery"), before * 1.15, 1e-9);
}

// An hp loss can end the run: the wagon's fall takes 180 of a player with 100.
TEST_F(RoadsideRoad, AnHpLossCanKill) {
  luck(-1);
  visit.open("event.roadside.wagon");
  player().hp = 100;
  ASSERT_EQ(visit.choose("option_1"), Err::OK);
  EXPECT_DOUBLE_EQ(hp(), 0);
}

// The cabin's mana opens a fight with the frozen captain; its victory enters
// the final page, which completes the event at the success factor.
TEST_F(RoadsideRoad, TheCabinsFightEndsOnItsFinalPage) {
  visit.open("event.roadside.s2_cabin");
  ASSERT_EQ(visit.choose("option_1"), Err::OK);
  EXPECT_DOUBLE_EQ(mp(), 300 - 120);
  ASSERT_EQ(visit.page(), Id("ev_s2_cabin_melt_intro"));
  ASSERT_EQ(visit.choose("continue"), Err::OK);
  ASSERT_EQ(visit.page(), Id("ev_s2_cabin_melt"));
  EXPECT_EQ(visit.current()["show_battle_rewards"], Value(true));
  ASSERT_EQ(visit.choose("fight"), Err::OK);
  ASSERT_TRUE(engine().state.battle.is_active());
  visit.h.win();
  if (!engine().state.battle.pending_rewards.empty()) visit.command("claim_battle");
  if (!engine().state.rewards.empty()) visit.command("rewards_done");
  EXPECT_TRUE(visit.completed());
  EXPECT_GE(experience_gained(), 144);  // the event's share, beside the captain's own
  const std::vector<Id>& kinds = engine().state.journey.experienced;
  EXPECT_EQ(std::find(kinds.begin(), kinds.end(), Id("other")), kinds.end());
}

// Every option of every event of the first two chapters, passed and failed, with a weapon, gold and mp
// at hand: each page applies its effects without failing the run and the
// event completes (or stands at its fight).
TEST(RoadsideRoads, EveryOptionOfEveryEventRunsToItsEnd) {
  const std::vector<Id> events =
      roadside_events({"event.roadside."}, {"event.roadside.s3_", "event.roadside.s4_"});
  EXPECT_EQ(events.size(), 30u);
  for (Id event : events)
    walk_every_option(event, [](Road& road, bool passed) {
      road.set("strength", passed ? 180 : 0);
      road.set("agility", passed ? 180 : 0);
    });
}

}  // namespace
}  // namespace wf::fixtures
