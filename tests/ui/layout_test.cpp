/*
 * Checks how a canvas of 1600 × 900 is fitted into windows of other shapes and how everything
 * around it follows. available_rect gives the part of the window that may be used, fit_rect
 * centres the scaled canvas in it, and the result feeds both the side bars and the mapping of
 * pointers. Later tests run the same path through a live window that is resized, minimised and
 * restored. The last one checks a button that stays at the corner of a frame elsewhere in the
 * tree.
 */
#include <gtest/gtest.h>

#include "headless.h"
#include "toolkit/image_button.h"
#include "toolkit/landscape_layout.h"
#include "toolkit/surround.h"

namespace wf::ui {
namespace {

using testing::HeadlessWindow;

// A window and what must come out of it: the common scale of both axes, the widths of the side
// bars and the top edge of the fitted canvas.
struct FitCase {
  float window_w, window_h;
  float scale;
  float left_bar, right_bar;
  float top_gap;
};

TEST(LandscapeLayout, FitsTheCanvasAndItsBarsIntoWindowsOfEveryShape) {
  const FitCase cases[] = {
      {1920, 1080, 1.2f, 0, 0, 0},      // same proportions
      {2400, 1080, 1.2f, 240, 240, 0},  // wider: bars left and right
      {1600, 1200, 1.0f, 0, 0, 150},    // taller: empty above and below, no bars
      {1700, 900, 1.0f, 50, 50, 0},     // bars narrower than the fade
      {1601, 900, 1.0f, 0.5f, 0.5f, 0},
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.window_w << "x" << c.window_h);
    Rect available = LandscapeLayout::available_rect({c.window_w, c.window_h}, false);
    // The smaller of the two ratios decides the scale. For 2400 × 1080 these are 1.5 and 1.2, so
    // the canvas is 1920 wide and the remaining 480 are split into 240 on each side.
    Rect fit = LandscapeLayout::fit_rect(available);
    EXPECT_FLOAT_EQ(fit.w / 1600, c.scale);
    EXPECT_FLOAT_EQ(fit.h / 900, c.scale);
    EXPECT_FLOAT_EQ(fit.y, c.top_gap);
    Surround surround;
    surround.refresh({c.window_w, c.window_h}, fit);
    EXPECT_FLOAT_EQ(surround.left_bar().w, c.left_bar);
    EXPECT_FLOAT_EQ(surround.right_bar().w, c.right_bar);
    // The bars span the full height of the window even where they have no width, as at 1600 ×
    // 1200.
    EXPECT_FLOAT_EQ(surround.left_bar().h, c.window_h);
  }
}

TEST(LandscapeLayout, OnAPhoneTheCanvasStaysInsideTheSafeAreaAndBarsFillTheWidth) {
  // A notch of 120 px on the left of a 2400×1080 screen, the window at (0, 0).
  Rect safe{120, 0, 2280, 1080};
  Rect available = LandscapeLayout::available_rect({2400, 1080}, true, {0, 0}, safe);
  EXPECT_EQ(available, safe);
  // 2280 × 1080 again gives scale 1.2 and a width of 1920. The spare 360 are split inside the safe
  // area, so the canvas starts at 120 + 180 = 300.
  Rect fit = LandscapeLayout::fit_rect(available);
  EXPECT_GE(fit.x, safe.x);
  EXPECT_LE(fit.right(), safe.right());
  Surround surround;
  // The bars get the whole window and not the safe area, so the left one begins at 0 and also
  // fills the strip beside the notch.
  surround.refresh({2400, 1080}, fit);
  EXPECT_FLOAT_EQ(surround.left_bar().x, 0);
  EXPECT_FLOAT_EQ(surround.left_bar().right(), fit.x);
  EXPECT_FLOAT_EQ(surround.right_bar().right(), 2400);
  // The safe area is given in screen coordinates: a window elsewhere shifts it.
  EXPECT_EQ(LandscapeLayout::available_rect({2400, 1080}, true, {100, 0}, safe), (Rect{20, 0, 2280, 1080}));
  // On a desktop the safe area is not consulted.
  EXPECT_EQ(LandscapeLayout::available_rect({2400, 1080}, false, {0, 0}, safe), (Rect{0, 0, 2400, 1080}));
}

TEST(LandscapeLayout, AnEmptyWindowFitsNothingAndMapsNoPointer) {
  // One side without length is enough to make the window empty, and negative sizes count as empty
  // too.
  for (Vec2 size : {Vec2{0, 0}, Vec2{0, 900}, Vec2{1600, 0}, Vec2{-5, -5}}) {
    Rect fit = LandscapeLayout::fit_rect(LandscapeLayout::available_rect(size, false));
    EXPECT_TRUE(fit.empty());
    // An empty rect has no scale to divide by, so the mapping gives no value instead of a point.
    EXPECT_FALSE(CanvasPlacement{fit}.to_canvas({10, 10}).has_value());
  }
  Control control;
  control.set_position({5, 5});
  // With nothing to fit, apply leaves the control as it was.
  LandscapeLayout::apply(control, {0, 0, 0, 0});
  EXPECT_EQ(control.position(), (Vec2{5, 5}));
}

TEST(LandscapeLayout, ApplyLaysAControlOutAsTheScaledCanvas) {
  Control control;
  LandscapeLayout::apply(control, {0, 0, 2400, 1080});
  // The control keeps its design size and grows by its scale alone, so its children go on working
  // in design coordinates.
  EXPECT_EQ(control.size(), LandscapeLayout::DESIGN_SIZE);
  EXPECT_FLOAT_EQ(control.scale(), 1.2f);
  EXPECT_EQ(control.position(), (Vec2{240, 0}));
  CanvasPlacement placement{LandscapeLayout::fit_rect({0, 0, 2400, 1080})};
  // The far corner of the canvas: 1600 × 1.2 + 240 = 2160 and 900 × 1.2 = 1080.
  EXPECT_EQ(placement.to_window({1600, 900}), (Vec2{2160, 1080}));
  // The offset comes off before the division by the scale: (360 - 240) / 1.2 = 100 and 60 / 1.2 =
  // 50.
  Vec2 back = *placement.to_canvas({240 + 120, 60});
  EXPECT_NEAR(back.x, 100, 1e-3);
  EXPECT_NEAR(back.y, 50, 1e-3);
}

TEST(CanvasWindow, FollowsTheWindowSizeAndTellsOfEachChange) {
  HeadlessWindow w(1600, 900);
  int notices = 0;
  w.window->size_changed.connect([&] { ++notices; });
  w.resize(2400, 1080);
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(w.window->placement().rect, (Rect{240, 0, 1920, 1080}));
  EXPECT_FLOAT_EQ(w.window->surround()->right_bar().w, 240);
  w.window->relayout();
  EXPECT_EQ(notices, 1);  // nothing moved
  // Input maps pointers with the same rect that the canvas is drawn in, or presses would miss what
  // is on screen.
  EXPECT_EQ(w.loop->input().placement().rect, w.window->placement().rect);

  // Minimised: nothing fitted, no pointer mapped, and a frame still draws and presents.
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  // The event names its window by id, so it has to carry the id of this one.
  e.window.windowID = SDL_GetWindowID(w.window->window());
  e.window.event = SDL_WINDOWEVENT_MINIMIZED;
  w.loop->handle_event(e);
  EXPECT_TRUE(w.window->placement().rect.empty());
  EXPECT_EQ(notices, 2);
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  EXPECT_FALSE(w.loop->input().translate(motion).has_value());
  // Nothing is expected of this frame except that it gets through with an empty placement.
  w.loop->run_frame();
  e.window.event = SDL_WINDOWEVENT_RESTORED;
  w.loop->handle_event(e);
  // Restoring fits the canvas again from the window's size, with no resize event in between.
  EXPECT_EQ(w.window->placement().rect, (Rect{240, 0, 1920, 1080}));
  EXPECT_EQ(notices, 3);
}

TEST(FrameCornerButton, FollowsTheTopRightCornerOfItsFrame) {
  SceneTree tree;
  auto* page = tree.root().make_child<Control>("Page");
  page->set_position({100, 50});
  page->set_scale(0.5f);
  auto* frame = page->make_child<Control>("Frame");
  frame->set_rect({200, 100, 400, 300});
  auto* holder = tree.root().make_child<Control>("Holder");
  holder->set_position({10, 10});
  // The path starts at the button: one step up is the holder, two are the root, and from there it
  // goes down to the frame.
  auto* button = holder->make_child<FrameCornerButton>("../../Page/Frame");

  // The frame and the button have different parents, so the corner goes through global coordinates
  // into the holder's space, where the button's position is measured.
  auto corner_in_holder = [&] {
    Vec2 corner = frame->global_transform().apply(Vec2{frame->size().x, 0});
    return holder->global_transform().inverse(corner);
  };
  EXPECT_EQ(button->position(), (Vec2{}));  // placed at the end of the frame
  tree.step(0, 0);
  EXPECT_EQ(button->position(), corner_in_holder() + FrameCornerButton::OFFSET);
  // Once placed, the button follows a change at once, without another step of the tree.
  frame->set_size({500, 300});
  EXPECT_EQ(button->position(), corner_in_holder() + FrameCornerButton::OFFSET);
  page->set_position({0, 0});  // the frame moves with its parent
  EXPECT_EQ(button->position(), corner_in_holder() + FrameCornerButton::OFFSET);
  // The same place by hand: the frame's right edge is at 200 + 500 = 700, halved by the page's
  // scale to 350, less the holder's 10 and the offset of 52, which gives 288. Downwards it is 50 -
  // 10 - 12 = 28.
  EXPECT_EQ(button->position(), (Vec2{0.5f * 700 - 10 - 52, 0.5f * 100 - 10 - 12}));
}

}  // namespace
}  // namespace wf::ui
