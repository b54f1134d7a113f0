/*
 * Spins a WheelView in a headless window and checks where its disc stops, which segment lies under
 * the pointer, what is painted there and which details are shown. The tests move time by hand, so
 * a spin and its landing take exact, repeatable durations. A draw is given as an id with a
 * fraction inside that segment; the view turns it into a resting angle, and the tests compute the
 * same angle from the weights. Signals of the view end up in counters and a text list of the
 * fixture, which add up over a test and must be zeroed before a second landing is awaited.
 */
#include "components/wheel_view.h"

#include <SDL.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "journey_rig.h"
#include "platform/rng.h"
#include "toolkit/input_event.h"

namespace wf {
namespace {

using journey_testing::HandTime;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
constexpr double TAU = 2 * std::numbers::pi;

// The distance of an angle from 0 on the circle.
double off_circle(double angle) {
  // The smaller of the two ways round counts, so an angle a hair below a full turn is as close to
  // 0 as one a hair above it.
  const double r = std::fmod(std::fabs(angle), TAU);
  return std::min(r, TAU - r);
}

// `fraction` runs from 0 at the start of the segment to 1 at its end, and `record` holds the same
// pick in the form that play_draws takes.
struct DrawnPoint {
  size_t index;
  double fraction;
  Value record;
};

// A draw as the battle's weighted pick makes it: the segment the point falls
// in and the point's place inside that segment.
DrawnPoint draw_at(const std::vector<WheelEntry>& entries, double point) {
  double total = 0;
  for (const WheelEntry& e : entries) total += e.weight;
  double before = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    // Weights 1 and 3 with point 0.4 give 1.6 of 4: that is past the first segment, so the second
    // is picked with fraction (1.6 - 1) / 3 = 0.2. The last entry takes whatever is left, so
    // rounding in the sums cannot let a point near 1 fall through.
    if (point * total < before + entries[i].weight || i + 1 == entries.size()) {
      const double fraction = (point * total - before) / entries[i].weight;
      return {i, fraction, Dict{{"id", entries[i].id}, {"fraction", fraction}}};
    }
    before += entries[i].weight;
  }
  return {0, 0, Dict{}};
}

std::vector<WheelEntry> random_entries(Rng& rng) {
  std::vector<WheelEntry> entries;
  const int64_t count = rng.random_int(1, 9);
  // The lower bound of 0.2 keeps each weight above zero, since draw_at divides by the weight of
  // the picked segment.
  for (int64_t i = 0; i < count; ++i)
    entries.push_back({.id = Id("action.w" + std::to_string(i)), .weight = rng.random_real(0.2, 6.0)});
  return entries;
}

struct WheelViewTest : ::testing::Test {
  WheelViewTest() {
    view = window.canvas().make_child<WheelView>();
    view->set_rect({100, 60, 420, 420});
    // The view keeps a pointer to the fixture's clock, so a test that configures `clock` changes
    // the speed of this view or pauses it.
    view->clock = &clock;
    // A fixed seed makes the choices that the view draws for itself the same in each run.
    view->seed_presentation(11);
    view->landed.connect([this] { ++landings; });
    view->tick.connect([this] { ++ticks; });
    view->details_requested.connect(
        [this](const std::string& text, const ui::Rect&) { details.push_back(text); });
    view->details_hidden.connect([this] { details.push_back("hidden"); });
  }
  // A point just under the pointer, in the view's coordinates.
  ui::Vec2 under_pointer() const { return view->centre() - ui::Vec2{0, view->radius() * 0.8f}; }
  // Waits for the count to leave zero. A count left over from an earlier landing would end the
  // wait at once, so a test sets `landings` to 0 before it calls this again.
  double land_time() {
    return time.until([this] { return landings > 0; }, 5);
  }
  // The event goes through the input of the loop and not straight to the view, so hit testing
  // takes part. The local point has to become a window position first.
  void pointer(ui::InputEvent::Kind kind, ui::Vec2 local) {
    ui::InputEvent e;
    e.kind = kind;
    e.position = e.window_position = view->global_transform().apply(local);
    window.loop->input().dispatch(e);
  }
  // The point of the disc that lies `turns` after its zero point, in the view's coordinates. The
  // angle starts at -π/2 because y grows downwards, which puts zero at the top, and the disc's own
  // angle is added so that the same `turns` names the same spot of the disc however far it has
  // turned. With the disc at 0, a quarter turn gives angle 0, right of the centre.
  ui::Vec2 at_turns(double turns, float distance) const {
    const double a = -std::numbers::pi / 2 + view->disc_angle() + TAU * turns;
    return view->centre() + ui::Vec2{float(std::cos(a)) * distance, float(std::sin(a)) * distance};
  }

  ui::testing::ThemedWindow window;
  ui::PresentationClock clock;
  HandTime time{window.tree, window.clock};
  WheelView* view;
  int landings = 0;
  int ticks = 0;
  std::vector<std::string> details;
};

TEST_F(WheelViewTest, ADrawLandsWithItsPointUnderThePointerAfterTwoToFourTurns) {
  Rng rng(2024);
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    const std::vector<WheelEntry> entries = random_entries(rng);
    view->set_entries(entries);
    view->set_disc_angle(rng.random_real(0, TAU));
    const double point = rng.random_real();
    const DrawnPoint draw = draw_at(entries, point);
    view->start_spin();
    time.run(rng.random_real(0, 0.5));
    // Zeroed after the free spin, so that only the ticks of the landing are counted below.
    landings = ticks = 0;
    view->play_draws(Array{draw.record});
    const double seconds = land_time();
    ASSERT_EQ(landings, 1);
    EXPECT_FALSE(view->is_spinning());
    // The margin of 0.002 allows for time moving in whole steps, which can miss the exact moment
    // of landing.
    EXPECT_GE(seconds, 1.05 - 0.002);
    EXPECT_LE(seconds, 1.40 + 0.002);
    // Twelve ticks a turn: two to four whole turns and less than one more.
    EXPECT_GE(ticks, 24);
    EXPECT_LE(ticks, 60);
    // The disc turns by the opposite of the point: for 0.25 it rests at three quarters of a turn,
    // and the two add up to a whole one.
    EXPECT_LT(off_circle(view->disc_angle() + TAU * point), 1e-9);
    // The way back from draw_at: the start of the segment plus the fraction of its share must give
    // the original point again.
    EXPECT_NEAR(view->segment_angle(entries[draw.index].id, draw.fraction), TAU * point, 1e-9);
    EXPECT_EQ(view->segment_at(under_pointer()), int(draw.index));
  }
}

TEST_F(WheelViewTest, TheSegmentUnderAPointIsTheOneDrawnThere) {
  Rng rng(77);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    std::vector<WheelEntry> entries = random_entries(rng);
    view->set_entries(entries);
    landings = 0;
    view->start_spin();
    view->play_draws(Array{draw_at(entries, rng.random_real()).record});
    ASSERT_GT(land_time(), 0);
    // The disc is at rest by now, so the frame drawn here shows the same angle that at_turns and
    // segment_at use below.
    window.frame();
    SDL_Surface* frame = window.window->read_canvas();
    ASSERT_NE(frame, nullptr);
    const ui::Rect at = view->global_rect();
    int checked = 0;
    for (int sample = 0; sample < 400; ++sample) {
      const double turns = rng.random_real();
      // Stays 24 pixels clear of the centre and of the rim, where something other than the segment
      // colour may be drawn.
      const float distance = float(rng.random_real(24, view->radius() - 24));
      const ui::Vec2 local = at_turns(turns, distance);
      const int index = view->segment_at(local);
      ASSERT_GE(index, 0);
      // Away from the separators, whose ink covers a few pixels.
      double before = 0, total = 0, nearest = 1;
      for (const WheelEntry& e : entries) total += e.weight;
      for (const WheelEntry& e : entries) {
        // The second distance covers the wrap at a full turn: a sample at 0.99 turns is 0.01 away
        // from the segment that starts at 0.
        nearest =
            std::min({nearest, std::fabs(turns - before / total), std::fabs(turns - before / total - 1)});
        before += e.weight;
      }
      // Turns times the circumference at this distance give pixels along the arc. At distance 100,
      // 0.005 turns are about 3.1 pixels, so that sample is skipped.
      if (nearest * TAU * distance < 5) continue;
      const int x = int(at.x + local.x), y = int(at.y + local.y);
      // Rows are `pitch` bytes apart, which can be more than four bytes times the width.
      const auto* pixel = static_cast<const uint8_t*>(frame->pixels) + y * frame->pitch + x * 4;
      const ui::Color expected = WheelView::SEGMENT_COLORS[size_t(index) % WheelView::SEGMENT_COLORS.size()];
      EXPECT_NEAR(pixel[0], expected.r, 3) << "at " << turns << " turns, segment " << index;
      EXPECT_NEAR(pixel[1], expected.g, 3);
      EXPECT_NEAR(pixel[2], expected.b, 3);
      ++checked;
    }
    // Keeps the test from passing because nearly all samples were skipped: more than half of the
    // 400 must have been compared.
    EXPECT_GT(checked, 200);
    SDL_FreeSurface(frame);
  }
}

TEST_F(WheelViewTest, EdgeLandingsRestWhereThePartSays) {
  // An empty wheel lands at the draw's point itself.
  view->start_spin();
  view->play_draws(Array{Dict{{"id", ""}, {"fraction", 0.3}}});
  ASSERT_GT(land_time(), 0);
  EXPECT_LT(off_circle(view->disc_angle() + TAU * 0.3), 1e-9);
  // -1 is the answer where no segment lies, here because the wheel has no entries.
  EXPECT_EQ(view->segment_at(under_pointer()), -1);

  // Without a fraction, somewhere inside the segment and never on its edge.
  view->set_entries({{.id = Id("a"), .weight = 1}, {.id = Id("b"), .weight = 3}});
  for (int round = 0; round < 20; ++round) {
    landings = 0;
    view->start_spin();
    view->land(Id("b"));
    ASSERT_GT(land_time(), 0);
    // The fraction that the view picks itself stays at least 0.12 of the segment away from either
    // edge.
    EXPECT_GE(view->landed_fraction(), 0.12);
    EXPECT_LE(view->landed_fraction(), 0.88);
    EXPECT_EQ(view->segment_at(under_pointer()), 1);
  }

  // An id the wheel does not show is reported and lands at its zero point.
  ui::testing::LogCapture log;
  landings = 0;
  view->start_spin();
  view->land(Id("elsewhere"), 0.5);
  ASSERT_GT(land_time(), 0);
  // The fraction of 0.5 has no segment to apply to, so it does not move the resting place.
  EXPECT_LT(off_circle(view->disc_angle()), 1e-9);
  ASSERT_FALSE(log.lines.empty());
  EXPECT_THAT(log.lines.front(), ::testing::HasSubstr(WheelView::FOREIGN_LANDING));
}

TEST_F(WheelViewTest, TheSpinAndTheLandingFollowThePresentationClock) {
  view->set_entries({{.id = Id("a"), .weight = 1}, {.id = Id("b"), .weight = 1}});
  view->start_spin();
  time.run(1.0);
  // Three turns a second: 36 thirty-degree steps.
  EXPECT_NEAR(view->disc_angle(), 3 * TAU, 1e-6);
  EXPECT_NEAR(ticks, 36, 1);
  // A frame that crosses two steps ticks once.
  ticks = 0;
  // 0.06 seconds at three turns a second are 0.18 turns, or 2.16 steps of thirty degrees.
  time.step(0.06);
  EXPECT_EQ(ticks, 1);

  // The first argument is the speed, the second pauses the clock. While it is paused the disc
  // keeps exactly its angle, however much window time passes.
  clock.configure(1.0, true);
  const double still = view->disc_angle();
  time.run(0.5);
  EXPECT_EQ(view->disc_angle(), still);
  // A landing asked for during the pause waits. The two seconds that follow do not count towards
  // it, and it begins once the clock runs again.
  view->land(Id("b"), 0.5);
  time.run(2.0);
  EXPECT_EQ(landings, 0);
  clock.configure(2.0, false);
  const double seconds = land_time();
  // At double speed the landing takes half the window time, so both bounds are halved.
  EXPECT_GE(seconds, 1.05 / 2 - 0.002);
  EXPECT_LE(seconds, 1.40 / 2 + 0.002);
}

TEST_F(WheelViewTest, HaltStopsWhereTheDiscStandsAndTheNextLandingWorks) {
  view->set_entries({{.id = Id("a"), .weight = 2}, {.id = Id("b"), .weight = 1}});
  view->start_spin();
  view->play_draws(Array{Dict{{"id", "a"}, {"fraction", 0.5}}, Dict{{"id", "b"}, {"fraction", 0.5}}});
  // A landing takes at least 1.05 seconds, so after 0.4 the first draw is still under way and the
  // second is waiting.
  time.run(0.4);
  view->halt();
  const double stopped = view->disc_angle();
  time.run(3.0);
  // Three seconds would be enough for both landings, so halt has dropped the queued draw as well
  // as the running one.
  EXPECT_EQ(landings, 0);
  EXPECT_EQ(view->disc_angle(), stopped);
  EXPECT_FALSE(view->is_spinning());

  // Queued draws land one after the other, and `landed` follows the last.
  view->start_spin();
  view->play_draws(Array{Dict{{"id", "a"}, {"fraction", 0.5}}, Dict{{"id", "b"}, {"fraction", 0.25}}});
  const double both = land_time();
  EXPECT_EQ(landings, 1);
  // Two landings of at least 1.05 seconds each, with the step margin counted twice.
  EXPECT_GE(both, 2 * 1.05 - 0.004);
  EXPECT_EQ(view->landed_id(), Id("b"));
  EXPECT_EQ(view->segment_at(under_pointer()), 1);

  view->reset();
  EXPECT_EQ(view->disc_angle(), 0);
  EXPECT_FALSE(view->has_landing());
}

TEST_F(WheelViewTest, OnlyTheLandedSegmentFlashesAndOnlyAtRest) {
  view->set_entries({{.id = Id("a"), .weight = 1}, {.id = Id("b"), .weight = 1}});
  view->flash(Id("a"));  // before any landing
  EXPECT_EQ(view->flash_amount(), 0);
  view->start_spin();
  view->flash(Id("a"));  // while it turns
  EXPECT_EQ(view->flash_amount(), 0);
  view->land(Id("a"), 0.5);
  ASSERT_GT(land_time(), 0);
  view->flash(Id("b"));  // not the landed one
  EXPECT_EQ(view->flash_amount(), 0);
  view->flash(Id("a"));
  // The flash starts at full strength at once, with no frame in between.
  EXPECT_EQ(view->flash_amount(), 1);
  time.run(0.12);
  EXPECT_GT(view->flash_amount(), 0.5);  // quadratic ease-in: slow first
  time.run(0.13);
  EXPECT_EQ(view->flash_amount(), 0);
}

TEST_F(WheelViewTest, NewEntriesKeepTheLandedPointUnderThePointerOrForgetTheLanding) {
  view->set_entries({{.id = Id("a"), .weight = 1}, {.id = Id("b"), .weight = 1}});
  view->start_spin();
  view->land(Id("b"), 0.25);
  ASSERT_GT(land_time(), 0);
  view->set_entries(
      {{.id = Id("a"), .weight = 5}, {.id = Id("b"), .weight = 1}, {.id = Id("c"), .weight = 2}});
  // The landed point was at (1 + 0.25) / 2 = 0.625 turns and is now at (5 + 0.25) / 8 = 0.65625,
  // so the disc must move with the new weights to keep it under the pointer.
  EXPECT_LT(off_circle(view->disc_angle() + view->segment_angle(Id("b"), 0.25)), 1e-9);
  EXPECT_EQ(view->segment_at(under_pointer()), 1);

  // The landed segment is gone, so there is no point to keep: the disc goes back to 0 and the
  // landing is forgotten.
  view->set_entries({{.id = Id("a"), .weight = 1}});
  EXPECT_EQ(view->disc_angle(), 0);
  EXPECT_FALSE(view->has_landing());
  view->flash(Id("b"));
  EXPECT_EQ(view->flash_amount(), 0);
}

TEST_F(WheelViewTest, TheDetailsFollowThePointerOverSegmentsAndPollutedArcs) {
  // Equal weights put the first segment at 0 to 0.5 turns and the second at 0.5 to 1.
  view->set_entries({{.id = Id("a"), .weight = 1, .description = "斩击"},
                     {.id = Id("b"), .weight = 1, .description = "格挡"}});
  // The first quarter of the second half is polluted; another actor's arc is not kept.
  view->set_overlays(Array{Dict{{"actor_id", "player"}, {"start", 0.5}, {"coverage", 0.25}},
                           Dict{{"actor_id", "enemy"}, {"start", 0.0}, {"coverage", 0.5}}});
  const float r = view->radius() * 0.6f;
  pointer(ui::InputEvent::Kind::POINTER_MOTION, at_turns(0.25, r));
  pointer(ui::InputEvent::Kind::POINTER_MOTION, at_turns(0.26, r));  // the same segment: nothing new
  pointer(ui::InputEvent::Kind::POINTER_MOTION, at_turns(0.9, r));
  // Still the second segment, but inside the arc from 0.5 to 0.75. The text changes there, so the
  // old one is hidden and the new one shown.
  pointer(ui::InputEvent::Kind::POINTER_MOTION, at_turns(0.6, r));
  pointer(ui::InputEvent::Kind::POINTER_MOTION, view->centre());                     // the hub
  pointer(ui::InputEvent::Kind::POINTER_MOTION, at_turns(0.6, view->radius() + 6));  // past the rim
  // Leaving for the hub hides the text. The move past the rim adds nothing, because no text is
  // shown any more.
  EXPECT_THAT(details, ElementsAre("斩击", "hidden", "格挡", "hidden",
                                   std::string("格挡") + WheelView::POLLUTED_NOTE, "hidden"));

  details.clear();
  view->start_spin();
  pointer(ui::InputEvent::Kind::POINTER_MOTION, at_turns(0.25, r));
  // A turning disc shows no details, even with the pointer over a segment.
  EXPECT_THAT(details, IsEmpty());
  view->halt();
  // A release over the view reveals at once, as a long press does where the pointer is.
  pointer(ui::InputEvent::Kind::POINTER_PRESS, at_turns(0.75, r));
  pointer(ui::InputEvent::Kind::POINTER_RELEASE, at_turns(0.75, r));
  view->show_details();
  // The text comes without the note: an arc that starts at 0.5 and covers 0.25 no longer counts at
  // 0.75.
  EXPECT_THAT(details, ElementsAre("格挡", "hidden", "格挡"));
}

}  // namespace
}  // namespace wf
