// The roadside events of the ash mountains and the rift border met on the
// road: their costs and thresholds at the edge, the refusal that still pays
// experience, the hatchling's fight, the scoped damage term, the level and
// route shifts, the weapon's enhancement, the lost equipment and the scale
// that takes the whole purse.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "content/roadside/roadside_visit.h"
#include "model/records/effect_instance.h"
#include "model/records/query.h"
#include "platform/printf_format.h"
#include "platform/value_codec.h"
#include "stats/stat_sheet.h"

namespace wf::fixtures {
namespace {

// Maxima of the late chapters, where shares of them are counted in thousands.
struct Trail : Road {
  Trail() {
    set("hp_max", 10000);
    set("mp_max", 5000);
  }
};

// Each cost is payable with exactly its amount, which it takes whole, and
// refused one short of it with nothing paid.
TEST(RoadsideLateVisits, CostsArePaidExactlyAndRefusedOneShort) {
  struct Case {
    const char* event;
    const char* option;
    const char* resource;
    double cost;
  };
  for (const Case& c : {Case{"event.roadside.s3_flower", "option_2", "mp", 350},
                        Case{"event.roadside.s3_sac", "option_2", "mp", 300},
                        Case{"event.roadside.s4_brokensword", "option_2", "mp", 1200},
                        Case{"event.roadside.s4_chess", "option_1", "gold", 2000},
                        Case{"event.roadside.s4_statue", "option_2", "gold", 3000}}) {
    SCOPED_TRACE(c.event);
    Trail t;
    t.visit.open(c.event);
    t.pay_exactly(c.option, c.resource, c.cost);
  }
}

// The drink's loss is a share of the maximum before the page's own growth.
TEST(RoadsideLateVisits, TheFlowersLossComesBeforeItsGrowth) {
  Trail t;
  t.visit.open("event.roadside.s3_flower");
  const double agility = t.visit.stat("agility");
  t.take("option_1", "ev_s3_flower_drink");
  EXPECT_DOUBLE_EQ(t.hp(), 10000 - 1800);
  EXPECT_DOUBLE_EQ(t.visit.stat("hp_max"), 11800);
  EXPECT_DOUBLE_EQ(t.visit.stat("agility"), agility + 180);
}

// Attribute checks compare the computed stat with the threshold: equal passes.
TEST(RoadsideLateVisits, AttributeChecksPassAtTheirThreshold) {
  struct Case {
    const char* event;
    const char* stat;
    double value;
    const char* page;
    const char* item;  // granted on the page
  };
  for (const Case& c : {Case{"event.roadside.s3_coffin", "strength", 649.9, "ev_s3_coffin_fail", nullptr},
                        Case{"event.roadside.s3_coffin", "strength", 650, "ev_s3_coffin_ok", nullptr},
                        Case{"event.roadside.s4_valkyrie", "atk", 5999, "ev_s4_valkyrie_fail", "P003"},
                        Case{"event.roadside.s4_valkyrie", "atk", 6000, "ev_s4_valkyrie_ok",
                             "item.roadside.valkyrie_mail"}}) {
    SCOPED_TRACE(std::string(c.event) + " " + std::to_string(c.value));
    Trail t;
    t.set(c.stat, c.value);
    t.visit.open(c.event);
    EXPECT_EQ(t.visit.option("option_1")["check"]["kind"], Value("attribute"));
    t.take("option_1", c.page);
    if (c.item) {
      EXPECT_EQ(t.held(c.item), 1);
    }
  }
}

// Experience follows each region's enemy: 1148 in the ash mountains and 1890
// at the rift border, times the progress through the region (at least 0.2,
// 1 at 32 of 40 steps) and the page's factor.
TEST(RoadsideLateVisits, EventExperienceFollowsTheChaptersEnemy) {
  struct Case {
    const char* event;
    const char* option;
    int luck;
    const char* page;
    int64_t steps;
    double experience;
  };
  for (const Case& c : {Case{"event.roadside.s3_hoard", "option_2", 0, "ev_s3_hoard_edge", 0, 230},
                        Case{"event.roadside.s3_hoard", "option_2", 0, "ev_s3_hoard_edge", 16, 574},
                        Case{"event.roadside.s3_tooth", "option_1", 1, "ev_s3_tooth_ok", 40, 1722},
                        Case{"event.roadside.s3_tooth", "option_1", -1, "ev_s3_tooth_fail", 6, 115},
                        Case{"event.roadside.s4_meteor", "option_2", 1, "ev_s4_meteor_ok", 0, 454},
                        Case{"event.roadside.s4_meteor", "option_2", -1, "ev_s4_meteor_fail", 0, 189},
                        Case{"event.roadside.s4_slag", "option_2", 0, "ev_s4_slag_gold", 32, 1890}}) {
    SCOPED_TRACE(std::string(c.page) + " at " + std::to_string(c.steps));
    Trail t;
    t.luck(c.luck);
    t.visit.completed_steps = c.steps;
    t.visit.open(c.event);
    ASSERT_EQ(t.visit.choose(c.option), Err::OK);
    ASSERT_EQ(t.visit.page(), Id(c.page));
    EXPECT_TRUE(t.text().ends_with(wf::printf_format("\n\n获得%d经验。", static_cast<int>(c.experience))))
        << t.text();
    ASSERT_EQ(t.visit.choose("continue"), Err::OK);
    EXPECT_DOUBLE_EQ(t.experience_gained(), c.experience);
  }
}

// The merchant's refusal is a page of its own with the neutral experience;
// the tooth's leave option completes at once and gives none.
TEST(RoadsideLateVisits, TheMerchantsRefusalPaysExperienceWhereLeavingDoesNot) {
  Trail merchant;
  merchant.visit.open("event.roadside.s3_merchant");
  merchant.take("option_2", "ev_s3_merchant_leave");
  EXPECT_DOUBLE_EQ(merchant.experience_gained(), 230);

  Trail tooth;
  tooth.visit.open("event.roadside.s3_tooth");
  ASSERT_EQ(tooth.visit.choose("option_2"), Err::OK);
  EXPECT_TRUE(tooth.visit.completed());
  EXPECT_DOUBLE_EQ(tooth.experience_gained(), 0);
}

struct HatchlingFight : Trail {
  // Waits for the hatchling and begins the fight.
  void begin() {
    visit.open("event.roadside.s3_egg");
    ASSERT_EQ(visit.choose("option_2"), Err::OK);
    ASSERT_EQ(visit.page(), Id("ev_s3_egg_fight_intro"));
    ASSERT_EQ(visit.choose("continue"), Err::OK);
    ASSERT_EQ(visit.page(), Id("ev_s3_egg_fight"));
    EXPECT_EQ(visit.current()["show_battle_rewards"], Value(true));
    ASSERT_EQ(visit.choose("fight"), Err::OK);
    ASSERT_TRUE(engine().state.battle.is_active());
  }
};

// After the victory the event waits on its final page until the hatchling's
// rewards are settled, then completes with the success experience (276).
TEST(RoadsideLateVisits, TheHatchlingsFightEndsOnLootOnceItsRewardsAreSettled) {
  HatchlingFight f;
  f.begin();
  f.visit.h.win();
  ASSERT_FALSE(f.engine().state.battle.pending_rewards.empty());
  EXPECT_EQ(f.visit.page(), Id("loot"));
  EXPECT_FALSE(f.visit.completed());
  f.visit.command("claim_battle");
  if (!f.engine().state.rewards.empty()) f.visit.command("rewards_done");
  EXPECT_TRUE(f.visit.completed());
  const double hatchling = 41 * 22;
  EXPECT_DOUBLE_EQ(f.experience_gained(), hatchling + 276);
}

// Escaping abandons the egg: the final page is never reached and no event
// experience is given.
TEST(RoadsideLateVisits, EscapingTheHatchlingAbandonsTheEgg) {
  HatchlingFight f;
  f.set("luck", 1e4);  // beyond the hatchling's forty levels above the player
  f.begin();
  ASSERT_EQ(f.visit.command("escape"), Err::OK);
  EXPECT_FALSE(f.engine().state.battle.is_active());
  EXPECT_TRUE(f.visit.completed());
  EXPECT_DOUBLE_EQ(f.experience_gained(), 0);
}

// The dip's term is kept for good with its scope: it counts where physical
// damage is computed and nowhere else.
TEST(RoadsideLateVisits, TheBloodpoolsDipRaisesPhysicalDamageOnly) {
  Trail t;
  t.visit.open("event.roadside.s3_bloodpool");
  t.take("option_2", "ev_s3_bloodpool_dip");
  Query physical;
  physical.set("damage_type", Value("physical"));
  Query magical;
  magical.set("damage_type", Value("magical"));
  int found = 0;
  for (const ValueModifier& term : t.player().stats.permanent_modifiers()) {
    if (term.target != Id("damage")) continue;
    ++found;
    EXPECT_EQ(term.pool, Id("damage_type"));
    EXPECT_DOUBLE_EQ(term.amount, 0.18);
    EXPECT_TRUE(term.matches(physical));
    EXPECT_FALSE(term.matches(magical));
  }
  EXPECT_EQ(found, 1);
}

TEST(RoadsideLateVisits, TheBloodpoolsSoakNeedsAWeapon) {
  Trail t;
  t.visit.open("event.roadside.s3_bloodpool");
  EXPECT_EQ(t.visit.option("option_1")["available"], Value(false));
  EXPECT_EQ(t.visit.option("option_2")["available"], Value(true));
  EXPECT_EQ(t.visit.choose("option_1"), Err::INVALID_PARAMETER);
}

// The waterfall's full recovery comes after its loss and growth.
TEST(RoadsideLateVisits, TheWaterfallEndsAtFullHp) {
  Trail t;
  t.visit.open("event.roadside.s3_waterfall");
  t.player().hp = 5000;
  t.take("option_1", "ev_s3_waterfall_train");
  EXPECT_DOUBLE_EQ(t.hp(), t.visit.stat("hp_max"));
}

// The stake is gone whatever the game gives: two levels and the coins, or the fog.
TEST(RoadsideLateVisits, TheChessStakeIsSpentWinOrLose) {
  Trail won;
  won.luck(1);
  won.visit.open("event.roadside.s4_chess");
  won.player().gold = 2000;
  ASSERT_EQ(won.visit.choose("option_1"), Err::OK);
  ASSERT_EQ(won.visit.page(), Id("ev_s4_chess_win"));
  EXPECT_DOUBLE_EQ(won.gold(), 0);
  EXPECT_EQ(won.engine().state.level, 3);
  EXPECT_EQ(won.held("item.mechanism.two_faced_coin"), 1);

  Trail lost;
  lost.luck(-1);
  lost.visit.open("event.roadside.s4_chess");
  lost.player().gold = 2000;
  ASSERT_EQ(lost.visit.choose("option_1"), Err::OK);
  EXPECT_EQ(lost.visit.page(), Id("ev_s4_chess_lose"));
  EXPECT_DOUBLE_EQ(lost.gold(), 0);
  const EffectInstance* curse = lost.visit.h.status(PLAYER, "status.roadside.clouded_memory");
  ASSERT_NE(curse, nullptr);
  EXPECT_EQ(curse->effect_key, Id("event_curse"));
}

// The rift's success walks back at most the steps walked; its failure skips at
// most the steps left and lowers the level, never below 1, clearing the experience.
TEST(RoadsideLateVisits, TheRiftShiftsLevelsAndRouteWithinTheirBounds) {
  Trail ahead;
  ahead.luck(1);
  ahead.visit.open("event.roadside.s4_rift");
  JourneyState& journey = ahead.engine().state.journey;
  journey.route_steps = 2;
  journey.remaining_steps = 20;
  ASSERT_EQ(ahead.visit.choose("option_1"), Err::OK);
  ASSERT_EQ(ahead.visit.page(), Id("ev_s4_rift_ok"));
  EXPECT_EQ(journey.route_steps, 0);
  EXPECT_EQ(journey.remaining_steps, 22);
  EXPECT_EQ(ahead.engine().state.level, 3);

  Trail behind;
  behind.luck(-1);
  behind.visit.open("event.roadside.s4_rift");
  JourneyState& other = behind.engine().state.journey;
  other.route_steps = 10;
  other.remaining_steps = 2;
  behind.engine().state.experience = 40;
  ASSERT_EQ(behind.visit.choose("option_1"), Err::OK);
  ASSERT_EQ(behind.visit.page(), Id("ev_s4_rift_fail"));
  EXPECT_EQ(other.route_steps, 13);
  EXPECT_EQ(other.remaining_steps, 0);
  EXPECT_EQ(behind.engine().state.level, 1);
  EXPECT_EQ(behind.engine().state.experience, 0);
}

// The failed leap costs hp and, when there is one, a removable equipment item.
TEST(RoadsideLateVisits, TheFailedLeapLosesRemovableEquipmentWhenThereIsAny) {
  Trail bare;
  bare.luck(-1);
  bare.visit.open("event.roadside.s4_zero_g");
  const size_t owned = bare.engine().state.owned_instances().size();
  bare.take("option_1", "ev_s4_zero_g_fail");
  EXPECT_DOUBLE_EQ(bare.hp(), 10000 - 2500);
  EXPECT_EQ(bare.engine().state.owned_instances().size(), owned);

  Trail armed;
  armed.luck(-1);
  armed.visit.h.equipment = {"item.roadside.ruby_greatsword"};
  armed.visit.open("event.roadside.s4_zero_g");
  armed.take("option_1", "ev_s4_zero_g_fail");
  EXPECT_EQ(armed.held("item.roadside.ruby_greatsword"), 0);
}

// The anvil needs a weapon and moves its enhancement either way, below 0 too.
TEST(RoadsideLateVisits, TheAnvilEnhancesOrWeakensTheEquippedWeapon) {
  Trail bare;
  bare.visit.open("event.roadside.s4_anvil");
  EXPECT_EQ(bare.visit.option("option_1")["available"], Value(false));
  EXPECT_EQ(bare.visit.choose("option_1"), Err::INVALID_PARAMETER);

  for (const auto& [sign, page, enhancement] :
       {std::tuple{1, "ev_s4_anvil_ok", 0.8}, std::tuple{-1, "ev_s4_anvil_fail", -0.25}}) {
    SCOPED_TRACE(page);
    Trail t;
    t.luck(sign);
    t.visit.h.equipment = {"item.roadside.ruby_greatsword"};
    t.visit.open("event.roadside.s4_anvil");
    const std::string sword = t.uid_of("item.roadside.ruby_greatsword");
    t.take("option_1", page);
    EXPECT_NEAR(t.engine().state.find_instance(sword)->enhancement, enhancement, 1e-9);
  }
}

// The scale: the whole purse, at least one gold, buys paid ÷ 25000 on both
// maxima, and the page shows it as a percent with one decimal.
TEST(RoadsideLateVisits, TheScaleTakesTheWholePurseForItsBlessing) {
  Trail poor;
  poor.visit.open("event.roadside.s4_scale");
  poor.player().gold = 0.5;
  EXPECT_EQ(poor.visit.option("option_1")["available"], Value(false));
  EXPECT_EQ(poor.visit.option("option_2")["available"], Value(true));
  EXPECT_EQ(poor.visit.choose("option_1"), Err::INVALID_PARAMETER);
  EXPECT_DOUBLE_EQ(poor.gold(), 0.5);

  struct Case {
    double gold;
    double factor;
    const char* line;
  };
  for (const Case& c :
       {Case{1300, 1.052, "HP与MP上限增幅各+5.2%。"}, Case{25000, 2.0, "HP与MP上限增幅各+100%。"}}) {
    SCOPED_TRACE(c.gold);
    Trail t;
    t.visit.open("event.roadside.s4_scale");
    t.player().gold = c.gold;
    EXPECT_DOUBLE_EQ(t.visit.option("option_1")["costs"]["gold"].as_real(), c.gold);
    ASSERT_EQ(t.visit.choose("option_1"), Err::OK);
    ASSERT_EQ(t.visit.page(), Id("ev_s4_scale_gold"));
    EXPECT_DOUBLE_EQ(t.gold(), 0);
    EXPECT_NEAR(t.visit.stat("hp_max"), 10000 * c.factor, 1e-6);
    EXPECT_NEAR(t.visit.stat("mp_max"), 5000 * c.factor, 1e-6);
    EXPECT_TRUE(t.text().ends_with("\n\n获得378经验。\n\n" + std::string(c.line))) << t.text();
  }
}

// The amount paid belongs to the saved event, so a run continued on the page
// still shows it.
TEST(RoadsideLateVisits, TheScalesLineSurvivesACheckpoint) {
  Trail t;
  t.visit.open("event.roadside.s4_scale");
  t.player().gold = 1300;
  ASSERT_EQ(t.visit.choose("option_1"), Err::OK);
  // The test's region has no location pages for the checkpoint to name.
  t.engine().state.journey.location_id = Id();
  Value decoded;
  ASSERT_EQ(decode_value(encode_value(t.engine().capture_checkpoint()), decoded), Err::OK);
  GameEngine copy(t.engine().registry, 1, t.engine().shared_rules());
  ASSERT_EQ(copy.load_checkpoint(decoded), Err::OK) << copy.error_message;
  EXPECT_TRUE(EventOffers::view(copy)["current"]["text"].as_string().ends_with("HP与MP上限增幅各+5.2%。"));
}

// Setting the beam right brings hp and mp to one share of their maxima: half
// hp and full mp meet at two thirds.
TEST(RoadsideLateVisits, TheScalesBeamBalancesHpAndMp) {
  Trail t;
  t.visit.open("event.roadside.s4_scale");
  t.player().hp = 5000;
  const double agility = t.visit.stat("agility");
  t.take("option_2", "ev_s4_scale_hand");
  EXPECT_NEAR(t.hp(), 10000.0 * 2 / 3, 1e-6);
  EXPECT_NEAR(t.mp(), 5000.0 * 2 / 3, 1e-6);
  EXPECT_DOUBLE_EQ(t.visit.stat("agility"), agility + 700);
}

// Every option of every event of the late chapters, passed and failed, with
// the mp their costs ask and the strength and ATK their thresholds ask.
TEST(RoadsideLateVisits, EveryOptionOfEveryEventRunsToItsEnd) {
  const std::vector<Id> events = roadside_events({"event.roadside.s3_", "event.roadside.s4_"});
  EXPECT_EQ(events.size(), 27u);
  for (Id event : events)
    walk_every_option(event, [](Road& road, bool passed) {
      road.set("hp_max", 10000);
      road.set("mp_max", 5000);
      road.set("strength", passed ? 2200 : 0);
      road.set("atk", passed ? 6000 : 100);
    });
}

}  // namespace
}  // namespace wf::fixtures
