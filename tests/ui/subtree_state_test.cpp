/*
 * Checks how state set on one control reaches everything below it: process mode, opacity,
 * disabling, clipping and the cached drawing of a subtree. The tests build small trees of Swatch
 * controls in a ThemedWindow, run frames by hand and then compare the swatches' counters or read
 * pixels back from the canvas. Counters add up over a whole test, so each expected number includes
 * the frames before it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headless.h"
#include "toolkit/button.h"
#include "toolkit/painter.h"
#include "toolkit/scene_tree.h"

namespace wf::ui {
namespace {

using testing::ThemedWindow;
using Kind = InputEvent::Kind;

// Counts its frames and draws, filling itself in one colour.
struct Swatch : Control {
  Swatch(std::string name, Rect r, Color color) : Control(std::move(name)), color(color) { set_rect(r); }
  void process(double) override { ++frames; }
  void draw(Painter& p) override {
    ++draws;
    p.fill_rect({0, 0, size().x, size().y}, color);
  }
  void gui_input(InputEvent& e) override {
    if (e.is_left_press()) ++presses;
  }
  Color color;
  int frames = 0, draws = 0, presses = 0;
};

// Rows lie pitch bytes apart, which can be more than 4 * width, so the offset has to use pitch.
// Pixel (150, 175) starts at 175 * pitch + 600. Byte 0 is the red channel in the checks below:
// 0x204060 reads back as 0x20. There is no bounds check.
const uint8_t* canvas_pixel(SDL_Surface* s, int x, int y) {
  return static_cast<const uint8_t*>(s->pixels) + y * s->pitch + 4 * x;
}

TEST(SubtreeState, ADisabledSubtreeNeitherProcessesNorTakesInputWhatsoeverThePause) {
  ThemedWindow w;
  auto* page = w.canvas().make_child<Control>("Page");
  page->set_rect({0, 0, 1600, 900});
  // The page covers the canvas, so it has to let presses through to the swatches instead of taking
  // them itself.
  page->set_mouse_filter(MouseFilter::IGNORE);
  auto* under = page->make_child<Swatch>("Under", Rect{0, 0, 400, 400}, Color::rgb(0x336699));
  auto* clock = page->make_child<Swatch>("Clock", Rect{500, 0, 10, 10}, Color::rgb(0x000000));
  clock->set_process_mode(ProcessMode::ALWAYS);  // its own mode holds under a disabled page
  auto* modal = w.canvas().make_child<Swatch>("Modal", Rect{600, 600, 100, 100}, Color::rgb(0x996633));

  page->set_process_mode(ProcessMode::DISABLED);
  w.frame();
  w.pointer(Kind::POINTER_PRESS, {100, 100});
  w.pointer(Kind::POINTER_PRESS, {650, 650});
  EXPECT_EQ(under->frames, 0);
  EXPECT_EQ(under->presses, 0);
  EXPECT_EQ(under->draws, 1);  // still shown
  EXPECT_EQ(clock->frames, 1);
  EXPECT_EQ(modal->presses, 1);
  w.tree.set_paused(true);
  w.frame();
  EXPECT_EQ(clock->frames, 2);
  // Still 1 from the first frame: the second ran while the tree was paused, which Clock's ALWAYS
  // mode ignores.
  EXPECT_EQ(modal->frames, 1);  // pausable by default

  w.tree.set_paused(false);
  page->set_process_mode(ProcessMode::INHERIT);
  w.frame();
  w.pointer(Kind::POINTER_PRESS, {100, 100});
  // One, not three: frames that passed while the page was disabled are not made up for.
  EXPECT_EQ(under->frames, 1);
  EXPECT_EQ(under->presses, 1);
}

TEST(SubtreeState, OpacityMultipliesDownAndDisabledIsInherited) {
  ThemedWindow w;
  auto* outer = w.canvas().make_child<Control>("Outer");
  outer->set_rect({0, 0, 1600, 900});
  auto* inner = outer->make_child<Control>("Inner");
  auto* swatch = inner->make_child<Swatch>("Swatch", Rect{100, 100, 100, 100}, Color::rgb(0x000000));
  outer->set_opacity(0.5f);
  inner->set_opacity(0.5f);
  // 0.5 from Outer times 0.5 from Inner times the swatch's own 1 gives 0.25.
  EXPECT_FLOAT_EQ(swatch->opacity_in_tree(), 0.25f);
  inner->set_opacity(NAN);  // a broken value is opaque, not invisible
  EXPECT_FLOAT_EQ(inner->opacity(), 1.f);
  inner->set_opacity(0.5f);
  w.frame();
  SDL_Surface* canvas = w.window->read_canvas();
  // Black at a quarter over the parchment canvas colour (0 here: black canvas).
  const uint8_t* p = canvas_pixel(canvas, 150, 150);
  const uint8_t* bg = canvas_pixel(canvas, 50, 50);
  EXPECT_NEAR(p[0], bg[0] * 0.75, 2);
  SDL_FreeSurface(canvas);

  outer->set_disabled(true);
  // The control's own flag stays false; only the lookup through its ancestors sees Outer's, so
  // enabling Outer again needs no change to the children.
  EXPECT_TRUE(swatch->is_disabled_in_tree());
  EXPECT_FALSE(swatch->is_disabled());
  outer->set_disabled(false);
  EXPECT_FALSE(swatch->is_disabled_in_tree());
}

TEST(SubtreeState, AClippingControlCutsDrawingAndPointingToItsRectangle) {
  ThemedWindow w;
  auto* frame = w.canvas().make_child<Control>("Frame");
  frame->set_rect({100, 100, 200, 200});
  frame->set_clip_contents(true);
  frame->set_mouse_filter(MouseFilter::IGNORE);
  // Child positions are relative to the frame, so this spans x 50 to 450 and y 150 to 200 on the
  // canvas, while the frame shows x 100 to 300. The points at x 80 and x 320 are inside Wide and
  // are cut by the frame alone.
  auto* wide = frame->make_child<Swatch>("Wide", Rect{-50, 50, 400, 50}, Color::rgb(0xff0000));
  w.frame();
  SDL_Surface* canvas = w.window->read_canvas();
  EXPECT_EQ(canvas_pixel(canvas, 150, 175)[0], 0xff);
  EXPECT_EQ(canvas_pixel(canvas, 80, 175)[0], 0);   // left of the frame
  EXPECT_EQ(canvas_pixel(canvas, 320, 175)[0], 0);  // right of it
  SDL_FreeSurface(canvas);
  EXPECT_EQ(w.loop->input().control_at({150, 175}), wide);
  // Wide reaches this point, but clipping hides it from pointing too, and the frame itself ignores
  // the mouse, so nothing is hit.
  EXPECT_EQ(w.loop->input().control_at({320, 175}), nullptr);
}

TEST(SubtreeState, AKeptSubtreeIsDrawnOnceUntilSomethingInItChanges) {
  ThemedWindow w;
  auto* page = w.canvas().make_child<Control>("Page");
  page->set_rect({0, 0, 800, 600});
  page->set_draw_cached(true);
  auto* a = page->make_child<Swatch>("A", Rect{10, 10, 100, 100}, Color::rgb(0x204060));
  auto* live = w.canvas().make_child<Swatch>("Live", Rect{900, 10, 100, 100}, Color::rgb(0x604020));
  for (int i = 0; i < 3; ++i) {
    // Without this the later frames might have nothing to draw, and a count of 1 for A would not
    // show that the page came from its cache.
    live->queue_redraw();  // a change outside the kept page draws the frame
    w.frame();
  }
  EXPECT_EQ(a->draws, 1);
  EXPECT_EQ(live->draws, 3);
  SDL_Surface* kept = w.window->read_canvas();
  EXPECT_EQ(canvas_pixel(kept, 50, 50)[0], 0x20);  // the picture shows what was drawn

  a->color = Color::rgb(0xa0c0e0);
  a->queue_redraw();  // a custom draw tells of its change
  w.frame();
  EXPECT_EQ(a->draws, 2);
  a->set_position({20, 20});  // moving a child is a change as well
  w.frame();
  EXPECT_EQ(a->draws, 3);
  // A new sibling makes the whole kept picture out of date, so A is drawn again though it did not
  // change itself.
  page->make_child<Swatch>("B", Rect{300, 10, 50, 50}, Color::rgb(0xffffff));
  w.frame();
  EXPECT_EQ(a->draws, 4);
  page->set_opacity(0.5f);  // see-through: drawn live
  w.frame();
  live->queue_redraw();
  w.frame();
  // Two more than before: at half opacity the page is not kept, so A is drawn in both frames, even
  // the one where only Live asked for a redraw.
  EXPECT_EQ(a->draws, 6);
  SDL_FreeSurface(kept);
}

}  // namespace
}  // namespace wf::ui
