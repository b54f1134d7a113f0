/*
 * Plays event checks on the overlay with a clock stepped by hand, and follows each from the spin
 * through the landing to the close. Luck checks show odds, a result line, a seal and outcome
 * sounds, while first-move draws only name the side that acts first. The fixture counts landings
 * and finishes through signals, and the tests wait on those counts. Closing times are therefore
 * measured from the landing, not from the start of the play. The last test places the overlay on a
 * full journey page, where its position depends on the kind of check.
 */
#include "components/event_check_overlay.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "components/check_outcome_seal.h"
#include "components/enemy_nameplate.h"
#include "components/wheel_view.h"
#include "journey_rig.h"
#include "screens/journey_battle_panel.h"
#include "screens/journey_header_panel.h"
#include "screens/journey_screen.h"
#include "toolkit/container.h"
#include "toolkit/geometry.h"
#include "toolkit/label.h"

namespace wf {
namespace {

using journey_testing::HandTime;
using ::testing::ElementsAre;

// The probability is in percent, 0 to 100. The default text says 40% whatever probability is
// given, so only a test that passes 40 may compare the two.
Value luck_check(double probability, bool success, const char* text = "幸运检定成功率40%") {
  return Dict{{"kind", "event_check"},  {"probability", probability}, {"success", success},
              {"choice", "推开石门"},   {"probability_text", text},   {"success_label", "成功"},
              {"failure_label", "失败"}};
}

// It has the same kind as a luck check, but carries a draw in place of a probability and a success
// flag.
Value first_move(const char* side, double fraction) {
  return Dict{{"kind", "event_check"},
              {"draw", Dict{{"id", side}, {"fraction", fraction}, {"weights", Array{3.0, 2.0}}}},
              {"opponent_name", "旅人"}};
}

// The cue ids of a sound request.
std::vector<std::string> cues_of(const Value& request) {
  std::vector<std::string> out;
  for (const Value& cue : request["sounds"].as_array()) out.push_back(cue["cue"].as_string());
  return out;
}

// The counters are never reset by the fixture, so a test that plays several checks must reset them
// or wait for a higher count.
struct CheckTest : ::testing::Test {
  CheckTest() {
    overlay = window.canvas().make_child<EventCheckOverlay>();
    overlay->set_rect({0, 0, 1600, 900});
    overlay->clock = &clock;
    overlay->wheel().seed_presentation(3);
    overlay->wheel().landed.connect([this] { ++landings; });
    overlay->finished.connect([this] { ++finished; });
    overlay->sounds_requested.connect([this](const Value& request) {
      // Requests without a sound channel are dropped, so outcomes holds only those that name one.
      if (request.as_dict().contains("sound_channel")) outcomes.push_back(request);
    });
  }
  double until_landed() {
    return time.until([this] { return landings > 0; }, 5);
  }

  ui::testing::ThemedWindow window;
  ui::PresentationClock clock;
  // Members are built in the order they are declared, so the window must stay above the time that
  // is made from its tree and clock.
  HandTime time{window.tree, window.clock};
  EventCheckOverlay* overlay;
  int landings = 0;
  int finished = 0;
  std::vector<Value> outcomes;
};

TEST_F(CheckTest, ALuckCheckLandsOnItsOutcomeStampsItAndClosesAfterThreeQuartersOfASecond) {
  const ui::Vec2 frame_at = overlay->frame().position();
  overlay->play(luck_check(40, true));
  EXPECT_TRUE(overlay->is_visible());
  EXPECT_TRUE(overlay->result().is_visible());
  EXPECT_EQ(overlay->choice().text(), "推开石门");
  EXPECT_EQ(overlay->result().text(), "幸运检定成功率40%");
  // The given 40 makes the success segment, and the failure segment takes the rest, 100 - 40 = 60.
  ASSERT_EQ(overlay->wheel().entries().size(), 2u);
  EXPECT_EQ(overlay->wheel().entries()[0].weight, 40);
  EXPECT_EQ(overlay->wheel().entries()[1].weight, 60);
  EXPECT_TRUE(overlay->wheel().is_spinning());
  const double landing = until_landed();
  EXPECT_GE(landing, 1.05 - 0.002);
  EXPECT_LE(landing, 1.40 + 0.002);
  EXPECT_EQ(overlay->wheel().landed_id(), Id("success"));
  EXPECT_EQ(overlay->result().text(), "成功");
  EXPECT_EQ(overlay->result().theme_color("font_color"), ui::Color::rgb(0x9b7224));
  // Progress 0 at the landing means the seal is only about to be stamped. A value of 1 is its rest
  // state, as the draw and clear tests show.
  EXPECT_EQ(overlay->outcome().progress(), 0);
  EXPECT_TRUE(overlay->outcome().success());
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_EQ(outcomes[0]["sound_channel"].as_string(), "luck_result");
  EXPECT_THAT(cues_of(outcomes[0]), ElementsAre("ui.talent_reveal", "journey.bronze_bell"));
  float widest = 0;
  // The condition runs as the time advances, so it also serves as a sampler: it keeps the largest
  // scale seen and checks the frame along the way.
  const double closed = time.until(
      [&] {
        widest = std::max(widest, overlay->result().scale());
        EXPECT_EQ(overlay->frame().position(), frame_at);  // a success never shakes
        return finished > 0;
      },
      2);
  EXPECT_NEAR(closed, 0.77, 0.002);
  // To 1.35 with a back ease-out, which overshoots a little on the way.
  EXPECT_GE(widest, 1.35);
  EXPECT_LT(widest, 1.5);
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(overlay->is_visible());
}

TEST_F(CheckTest, AFailureShakesTheFrameAndSoundsTheLatch) {
  const ui::Vec2 frame_at = overlay->frame().position();
  overlay->play(luck_check(70, false));
  until_landed();
  EXPECT_EQ(overlay->wheel().landed_id(), Id("failure"));
  EXPECT_EQ(overlay->result().theme_color("font_color"), ui::Color::rgb(0xb12a20));
  EXPECT_FALSE(overlay->outcome().success());
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_THAT(cues_of(outcomes[0]), ElementsAre("combat.metal_block", "journey.metal_latch"));
  // The shake is caught 0.04 s after the landing, near 6 pixels to the left. By 0.24 s the frame
  // must be back at exactly its old place.
  time.run(0.04);
  EXPECT_NEAR(overlay->frame().position().x, frame_at.x - 6, 0.3);
  time.run(0.2);
  EXPECT_EQ(overlay->frame().position(), frame_at);
}

TEST_F(CheckTest, ACertainOutcomeTurnsASingleSegmentAndStillCloses) {
  struct Case {
    double probability;
    bool success;
    const char* only;
  };
  for (const Case& c : {Case{100, true, "success"}, Case{0, false, "failure"}}) {
    SCOPED_TRACE(c.only);
    // Without this reset the second case would find finished already at 1 and would not wait for
    // its own close.
    landings = finished = 0;
    overlay->play(luck_check(c.probability, c.success));
    // At 100 or 0 the other side would weigh nothing, and it gets no segment at all.
    ASSERT_EQ(overlay->wheel().entries().size(), 1u);
    EXPECT_EQ(overlay->wheel().entries()[0].id, Id(c.only));
    EXPECT_GT(time.until([this] { return finished > 0; }, 4), 0);
  }
}

TEST_F(CheckTest, TheResultReservesOneLineForALuckCheckAndTwoForAChance) {
  overlay->play(luck_check(40, true));
  const float one = overlay->result().custom_minimum_size().y;
  // The first check is still running, and a second play would only queue behind it. Clearing lets
  // the two-line text be laid out at once.
  overlay->clear();
  overlay->play(luck_check(40, true, "命中 40%\n未命中 60%"));
  EXPECT_NEAR(overlay->result().custom_minimum_size().y, 2 * one, 0.5);
  EXPECT_GT(one, 20);
}

TEST_F(CheckTest, AFirstMoveDrawNamesWhoActsFirstWithoutAnOutcome) {
  overlay->play(first_move("enemy", 0.5));
  EXPECT_EQ(overlay->choice().text(), "先手判定");
  EXPECT_FALSE(overlay->result().is_visible());
  ASSERT_EQ(overlay->wheel().entries().size(), 2u);
  // The label is built from the opponent's name in the request, followed by the words for moving
  // first.
  EXPECT_EQ(overlay->wheel().entries()[1].description, "旅人先手");
  until_landed();
  EXPECT_EQ(overlay->choice().text(), "旅人先手");
  EXPECT_EQ(overlay->outcome().progress(), 1);  // no seal
  EXPECT_NEAR(time.until([this] { return finished > 0; }, 2), 0.85, 0.002);
  EXPECT_TRUE(outcomes.empty());
  // The disc came to rest on the enemy's half, at the draw's own point.
  EXPECT_EQ(overlay->wheel().landed_fraction(), 0.5);
}

TEST_F(CheckTest, ASecondCheckWaitsForTheFirstAndTheOverlayStaysUpBetween) {
  overlay->play(luck_check(40, true));
  overlay->play(first_move("player", 0.2));
  // Only the waiting check is counted, not the one being played.
  EXPECT_EQ(overlay->queued(), 1u);
  bool hidden = false;
  time.until(
      [&] {
        // The flag latches, so a single hidden moment between the two checks is enough to fail the
        // test.
        hidden = hidden || !overlay->is_visible();
        return landings == 2;
      },
      5);
  EXPECT_FALSE(hidden);
  // The first check has closed by now, yet finished stays silent until the queue is empty. The 1.0
  // s below covers the draw's 0.85 s close.
  EXPECT_EQ(finished, 0);
  EXPECT_EQ(overlay->choice().text(), "你先手");
  time.run(1.0);
  EXPECT_EQ(finished, 1);
}

TEST_F(CheckTest, ClearingMidShakePutsTheFrameBackAndFinishesNothing) {
  const ui::Vec2 frame_at = overlay->frame().position();
  overlay->play(luck_check(10, false));
  until_landed();
  time.run(0.03);
  // This proves the shake had moved the frame. Otherwise the comparison after clear would pass
  // without testing anything.
  ASSERT_NE(overlay->frame().position(), frame_at);
  overlay->clear();
  EXPECT_EQ(overlay->frame().position(), frame_at);
  EXPECT_EQ(overlay->result().scale(), 1);
  EXPECT_EQ(overlay->outcome().progress(), 1);
  EXPECT_FALSE(overlay->is_visible());
  // This runs well past the 0.77 s a luck check needs to close, so a finish left pending by clear
  // would show up.
  time.run(1.5);
  EXPECT_EQ(finished, 0);
}

// The comparisons are strict, so rectangles that only touch do not overlap: one ending at x = 10
// and one starting there give 10 < 10, which is false.
bool overlaps(const ui::Rect& a, const ui::Rect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

TEST(CheckOverTheDuel, AFirstMoveDrawStandsOverThePlayersWheelAndLeavesTheRivalInView) {
  journey_testing::JourneyRig rig("check_over_duel");
  JourneyScreen& screen = rig.open();
  journey_testing::BattleView view;
  view.rival_duel = true;
  rig.show(view.snapshot());
  rig.time.run(0.1);
  EventCheckOverlay& check = screen.check();
  const ui::Rect rival_wheel = screen.battle().rival_wheel().global_rect();
  const ui::Rect rival_name = screen.header().enemy().global_rect();
  const ui::Rect own_wheel = screen.battle().wheel().global_rect();
  // The overlap checks below mean something only if the rival's wheel and name are really on show.
  ASSERT_TRUE(screen.battle().rival_wheel().is_visible_in_tree());
  ASSERT_TRUE(screen.header().enemy().is_visible_in_tree());

  check.play(first_move("enemy", 0.5));
  const ui::Rect frame = check.frame().global_rect();
  EXPECT_FALSE(overlaps(frame, rival_wheel));
  EXPECT_FALSE(overlaps(frame, rival_name));
  EXPECT_NEAR(frame.x + frame.w / 2, own_wheel.x + own_wheel.w / 2, 1);
  EXPECT_EQ(frame.h, EventCheckOverlay::DRAW_FRAME_HEIGHT) << "no result line to leave room for";
  // Closing begins once the wheel has landed, so the side is already named while the overlay is
  // still up.
  ASSERT_GE(rig.time.until([&] { return check.closing(); }, 5), 0);
  EXPECT_EQ(check.choice().text(), "旅人先手");
  EXPECT_EQ(check.frame().global_rect().x, frame.x) << "it stays while it names the side";
  // The overlay must be gone before the next play, which would otherwise wait in the queue and
  // leave the draw's frame to be measured.
  ASSERT_GE(rig.time.until([&] { return !check.is_visible(); }, 5), 0);

  // A chance check in the same fight keeps the middle of the page and its result line.
  check.play(luck_check(40, true));
  const ui::Rect middle = check.frame().global_rect();
  // The page is 1600 wide, so half of what the frame leaves free is its left edge when centred.
  EXPECT_EQ(middle.x, (1600 - EventCheckOverlay::FRAME_SIZE.x) / 2);
  EXPECT_EQ(middle.h, EventCheckOverlay::FRAME_SIZE.y);
}

}  // namespace
}  // namespace wf
