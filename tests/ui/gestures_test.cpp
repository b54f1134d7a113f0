/*
 * Feeds gestures, easing curves and wheel events with times and positions set by hand, so no test
 * waits on a real clock. The long press is polled and released step by step, the curves are
 * checked by value and shape, and SDL wheel events go through the frame loop's input translation
 * into canvas coordinates.
 */
#include <gtest/gtest.h>

#include <string>

#include "headless.h"
#include "toolkit/input_dispatcher.h"
#include "toolkit/long_press.h"
#include "toolkit/tween.h"

namespace wf::ui {
namespace {

TEST(LongPressGesture, TellsTapsHoldsAndCancelsApart) {
  using Outcome = LongPress::Outcome;
  constexpr int64_t HOLD = 380'000;
  // The rows sit on both sides of each limit: one unit before HOLD is still a tap, HOLD itself is
  // a hold, 18 pixels of movement is allowed and 19 cancels.
  struct Case {
    const char* what;
    int64_t release_at;
    // An offset from the starting point, not a position.
    Vec2 moved_to;
    bool release_cancelled;
    // What poll should answer at the moment of release.
    bool held;
    Outcome outcome;
  } cases[] = {
      {"quick tap", 100'000, {0, 0}, false, false, Outcome::TAP},
      {"tap just before the hold", HOLD - 1, {0, 0}, false, false, Outcome::TAP},
      {"held long enough", HOLD, {0, 0}, false, true, Outcome::HOLD_RELEASED},
      {"moved 18 px", 100'000, {18, 0}, false, false, Outcome::TAP},
      {"moved 19 px", 100'000, {19, 0}, false, false, Outcome::CANCELLED},
      {"moved 19 px and held", HOLD + 1, {0, 19}, false, false, Outcome::CANCELLED},
      {"release cancelled by the system", 100'000, {0, 0}, true, false, Outcome::CANCELLED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LongPress press;
    const Vec2 start{500, 300};
    // A start time other than 0 shows that the hold is counted from the press: it is due at
    // 1'380'000.
    press.press(start, 1'000'000);
    EXPECT_FALSE(press.poll(1'000'000 + HOLD - 1));
    // Moves before the next poll, so that a finger already too far away cannot fire the hold even
    // after HOLD has passed.
    press.move(start + c.moved_to);
    EXPECT_EQ(press.poll(1'000'000 + c.release_at), c.held);
    EXPECT_FALSE(press.poll(1'000'000 + c.release_at));  // a hold fires once
    EXPECT_EQ(press.release(start + c.moved_to, c.release_cancelled), c.outcome);
    EXPECT_EQ(press.state(), LongPress::State::IDLE);
    EXPECT_FALSE(press.poll(1'000'000 + c.release_at + HOLD));  // nothing after the release
  }
  LongPress cancelled;
  cancelled.press({0, 0}, 0);
  cancelled.cancel();
  EXPECT_FALSE(cancelled.poll(HOLD));
  // The first release reports the cancelled press and uses it up.
  EXPECT_EQ(cancelled.release({0, 0}), Outcome::CANCELLED);
  EXPECT_EQ(cancelled.release({0, 0}), Outcome::NONE);  // nothing in progress
}

TEST(Easing, CurvesRunFromZeroToOneWithTheirOwnShapes) {
  // Relies on the curves being numbered without gaps from 0 and on ELASTIC_IN_OUT being the last;
  // a curve added after it would not be covered.
  for (int i = 0; i <= int(Ease::ELASTIC_IN_OUT); ++i) {
    const auto curve = Ease(i);
    SCOPED_TRACE(i);
    EXPECT_NEAR(ease(curve, 0), 0, 1e-9);
    EXPECT_NEAR(ease(curve, 1), 1, 1e-9);
    EXPECT_NEAR(ease(curve, -3), 0, 1e-9);  // clamped outside 0..1
  }
  EXPECT_DOUBLE_EQ(ease(Ease::QUAD_IN, 0.5), 0.25);
  EXPECT_DOUBLE_EQ(ease(Ease::QUAD_OUT, 0.5), 0.75);
  EXPECT_DOUBLE_EQ(ease(Ease::QUART_IN, 0.5), 0.0625);
  EXPECT_DOUBLE_EQ(ease(Ease::QUART_IN_OUT, 0.5), 0.5);
  // The second half mirrors the first: 8 * 0.25^4 = 0.03125 at a quarter, 0.96875 at three
  // quarters.
  EXPECT_NEAR(ease(Ease::QUART_IN_OUT, 0.25), 1 - ease(Ease::QUART_IN_OUT, 0.75), 1e-12);
  EXPECT_LT(ease(Ease::BACK_IN, 0.3), 0);   // pulls back first
  EXPECT_GT(ease(Ease::BACK_OUT, 0.7), 1);  // overshoots
  double highest = 0;
  for (double t = 0; t <= 1; t += 0.01) highest = std::max(highest, ease(Ease::ELASTIC_OUT, t));
  EXPECT_GT(highest, 1.2);                             // springs past the end
  EXPECT_NEAR(ease(Ease::ELASTIC_OUT, 0.9), 1, 0.01);  // and settles on it
}

TEST(MouseWheel, ArrivesWhereThePointerIsFlippedWhereTheSystemSaysSo) {
  testing::HeadlessWindow w(2400, 1080);  // scale 1.2, bars of 240
  SDL_Event sdl{};
  sdl.type = SDL_MOUSEWHEEL;
  sdl.wheel.preciseY = 1.5f;
  // Differs from preciseY, so the 1.5 expected below can only come from the precise value.
  sdl.wheel.y = 1;
  sdl.wheel.mouseX = 240 + 120;
  sdl.wheel.mouseY = 60;
  std::optional<InputEvent> e = w.loop->input().translate(sdl);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->kind, InputEvent::Kind::POINTER_WHEEL);
  EXPECT_TRUE(e->is_pointer());
  // The bar comes off before the scale: (360 - 240) / 1.2 = 100, and 60 / 1.2 = 50.
  EXPECT_NEAR(e->position.x, 100, 1e-3);
  EXPECT_NEAR(e->position.y, 50, 1e-3);
  EXPECT_EQ(e->wheel, (Vec2{0, 1.5f}));
  sdl.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  EXPECT_EQ(w.loop->input().translate(sdl)->wheel, (Vec2{0, -1.5f}));
  sdl.wheel.mouseX = 10;  // over the bar: left of the canvas, where no control is
  // (10 - 240) / 1.2 is about -192; the position is not clamped to the canvas.
  EXPECT_LT(w.loop->input().translate(sdl)->position.x, 0);
}

}  // namespace
}  // namespace wf::ui
