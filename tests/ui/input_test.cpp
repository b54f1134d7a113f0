/*
 * Drives the input dispatcher through the route an event takes: translation from SDL, scaling to
 * the canvas, hit testing, focus and the unhandled pass. One test pushes SDL events through a
 * window's loop; the others use a bare scene tree and mostly build their events by hand. Recording
 * nodes keep what reaches them, and the tests read those logs after each dispatch. Handlers share
 * one mutable event, so an event marked handled goes no further. That is why events are rebuilt or
 * copied before they are dispatched again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headless.h"
#include "toolkit/image_button.h"
#include "toolkit/input_dispatcher.h"

namespace wf::ui {
namespace {

using testing::HeadlessWindow;
using Kind = InputEvent::Kind;

// A control that keeps what reaches it.
struct Probe : Control {
  // STOP is the default, so a probe keeps a pointer event from its parent unless a test asks for
  // PASS or IGNORE.
  explicit Probe(std::string name, Rect r, MouseFilter filter = MouseFilter::STOP)
      : Control(std::move(name)) {
    set_rect(r);
    set_mouse_filter(filter);
    mouse_entered.connect([this] { log.push_back("enter"); });
    mouse_exited.connect([this] { log.push_back("exit"); });
  }
  // The event is copied before handled is set, so an entry in got shows the event as it arrived,
  // not as this probe left it.
  void gui_input(InputEvent& e) override {
    got.push_back(e);
    if (handle) e.handled = true;
  }
  std::vector<InputEvent> got;
  std::vector<std::string> log;
  bool handle = false;
};

// Both positions get the same point, which suits a tree without scaling or bars. The window test
// does not use this helper, because there the two must differ.
InputEvent pointer(Kind kind, Vec2 canvas, int device = InputEvent::MOUSE_DEVICE) {
  InputEvent e;
  e.kind = kind;
  e.position = canvas;
  e.window_position = canvas;
  e.device = device;
  return e;
}

TEST(InputDispatcher, ATouchEmulatedEventArrivesWithItsDeviceAtTheScaledCanvasPosition) {
  // 1080 / 900 gives the scale 1.2. The canvas is then 1600 * 1.2 = 1920 wide, and the remaining
  // 480 pixels split into two bars.
  HeadlessWindow w(2400, 1080);  // scale 1.2, bars of 240
  auto* probe = w.canvas().make_child<Probe>("Probe", Rect{700, 400, 200, 100});
  SDL_Event sdl{};
  sdl.type = SDL_MOUSEBUTTONDOWN;
  sdl.button.which = SDL_TOUCH_MOUSEID;
  sdl.button.button = SDL_BUTTON_LEFT;
  sdl.button.state = SDL_PRESSED;
  // Going back, (1200 - 240) / 1.2 = 800 and 540 / 1.2 = 450, which lies inside the probe's
  // 700..900 by 400..500.
  sdl.button.x = 240 + 960;  // canvas (800, 450)
  sdl.button.y = 540;
  sdl.button.windowID = SDL_GetWindowID(w.window->window());
  ASSERT_EQ(SDL_PushEvent(&sdl), 1);
  // SDL_PushEvent copies the event into the queue, so the same struct can be changed and pushed
  // again.
  sdl.type = SDL_MOUSEBUTTONUP;
  sdl.button.state = SDL_RELEASED;
  ASSERT_EQ(SDL_PushEvent(&sdl), 1);
  sdl.type = SDL_MOUSEBUTTONDOWN;
  sdl.button.which = 0;  // the real mouse, in the left bar: outside the canvas
  sdl.button.x = 100;
  ASSERT_EQ(SDL_PushEvent(&sdl), 1);
  w.loop->run_frame();

  // The size of 2 also proves that the third event, in the bar, never arrived. It has to be an
  // ASSERT because the lines below index into got.
  ASSERT_EQ(probe->got.size(), 2u);
  EXPECT_EQ(probe->got[1].kind, Kind::POINTER_RELEASE);
  const InputEvent& e = probe->got[0];
  EXPECT_EQ(e.kind, Kind::POINTER_PRESS);
  EXPECT_EQ(e.device, InputEvent::TOUCH_EMULATION_DEVICE);
  EXPECT_NEAR(e.position.x, 800, 1e-3);
  EXPECT_NEAR(e.position.y, 450, 1e-3);
  // The window position stays in raw pixels, with neither the bar taken off nor the scale applied.
  EXPECT_EQ(e.window_position, (Vec2{1200, 540}));
  EXPECT_FALSE(e.cancelled);
  EXPECT_FALSE(e.synthetic);
}

// Sees every event first and passes touches on as mouse events of its own.
struct TouchRelay : Node {
  explicit TouchRelay(InputDispatcher& d) : Node("TouchRelay"), dispatcher(d) {}
  // Feeding calls this method again before feed returns. The copy carries the mouse device, so the
  // nested call leaves at the early return; with the touch device kept, it would feed itself
  // without end. The copy is taken before handled is set, so it can still travel on to the probe
  // while the touch stops here.
  void input(InputEvent& e) override {
    order.push_back(e.synthetic ? "relay sees fed" : "relay sees touch");
    if (e.device != InputEvent::TOUCH_EMULATION_DEVICE) return;
    InputEvent copy = e;
    copy.device = InputEvent::MOUSE_DEVICE;
    dispatcher.feed(copy);
    order.push_back("feed returned");
    e.handled = true;
  }
  InputDispatcher& dispatcher;
  std::vector<std::string> order;
};

TEST(InputDispatcher, AFedEventReentersDispatchFromInsideAHandler) {
  SceneTree tree;
  InputDispatcher dispatcher(tree);
  auto* probe = tree.root().make_child<Probe>("Probe", Rect{0, 0, 100, 100});
  auto* relay = tree.root().make_child<TouchRelay>(dispatcher);
  InputEvent touch = pointer(Kind::POINTER_PRESS, {10, 10}, InputEvent::TOUCH_EMULATION_DEVICE);
  EXPECT_TRUE(dispatcher.dispatch(touch));
  // The fed entry stands between the other two, which shows that feed dispatches at once and does
  // not queue.
  EXPECT_EQ(relay->order, (std::vector<std::string>{"relay sees touch", "relay sees fed", "feed returned"}));
  ASSERT_EQ(probe->got.size(), 1u);  // only the copy; the touch itself was handled
  EXPECT_EQ(probe->got[0].device, InputEvent::MOUSE_DEVICE);
  EXPECT_TRUE(probe->got[0].synthetic);
}

TEST(InputDispatcher, PointerEventsGoToTheTopControlAndClimbOnlyThroughPass) {
  SceneTree tree;
  InputDispatcher dispatcher(tree);
  auto* back = tree.root().make_child<Probe>("Back", Rect{0, 0, 400, 400});
  auto* panel = back->make_child<Probe>("Panel", Rect{100, 100, 200, 200}, MouseFilter::PASS);
  // The glass fills the panel, 100..300 on the canvas both ways, so the point (150, 150) is over
  // the glass, the panel and the back at once.
  auto* glass = panel->make_child<Probe>("Glass", Rect{0, 0, 200, 200}, MouseFilter::IGNORE);
  auto* overlay = tree.root().make_child<CanvasLayer>(20);
  auto* top = overlay->make_child<Probe>("Top", Rect{0, 0, 50, 50});

  InputEvent e = pointer(Kind::POINTER_MOTION, {150, 150});
  EXPECT_TRUE(dispatcher.dispatch(e));
  EXPECT_EQ(panel->got.size(), 1u);  // the glass lets the pointer through
  EXPECT_EQ(back->got.size(), 1u);   // the panel passed it on
  EXPECT_TRUE(glass->got.empty());
  EXPECT_EQ(dispatcher.hovered(), panel);

  panel->handle = true;
  e = pointer(Kind::POINTER_MOTION, {160, 160});
  dispatcher.dispatch(e);
  EXPECT_EQ(back->got.size(), 1u);  // handled on the panel

  // The point (10, 10) is inside both Top and Back. Top stops it, so Back's count stays at 1.
  e = pointer(Kind::POINTER_MOTION, {10, 10});  // the layer above takes it first
  dispatcher.dispatch(e);
  EXPECT_EQ(top->got.size(), 1u);
  EXPECT_EQ(back->got.size(), 1u);
  EXPECT_EQ(panel->log, (std::vector<std::string>{"enter", "exit"}));
  EXPECT_EQ(top->log, (std::vector<std::string>{"enter"}));

  top->set_visible(false);
  e = pointer(Kind::POINTER_MOTION, {10, 10});
  dispatcher.dispatch(e);
  EXPECT_EQ(dispatcher.hovered(), back);
  dispatcher.pointer_left();
  EXPECT_EQ(dispatcher.hovered(), nullptr);
  // Back has a single enter, from the time it was hovered itself. Receiving a motion passed on by
  // the panel did not count as entering.
  EXPECT_EQ(back->log, (std::vector<std::string>{"enter", "exit"}));
}

TEST(InputDispatcher, APressHoldsThePointerUntilItsRelease) {
  SceneTree tree;
  InputDispatcher dispatcher(tree);
  auto* a = tree.root().make_child<Probe>("A", Rect{0, 0, 100, 100});
  auto* b = tree.root().make_child<Probe>("B", Rect{100, 0, 100, 100});
  // The loop variable is a copy because a braced list holds const elements and dispatch needs an
  // event it can change. A gets the press, the motion at 150 and the release, though the last two
  // lie over B; B gets only the motion at 151.
  for (InputEvent e : {pointer(Kind::POINTER_PRESS, {50, 50}), pointer(Kind::POINTER_MOTION, {150, 50}),
                       pointer(Kind::POINTER_RELEASE, {150, 50}), pointer(Kind::POINTER_MOTION, {151, 50})})
    dispatcher.dispatch(e);
  EXPECT_EQ(a->got.size(), 3u);
  EXPECT_EQ(b->got.size(), 1u);
}

// Records what reaches it through each pass.
struct KeyWatcher : Node {
  KeyWatcher() : Node("Keys") {}
  // Only the unhandled pass is recorded, so a key that the focus owner handles leaves no entry
  // here.
  void unhandled_input(InputEvent& e) override { unhandled.push_back(e.action); }
  std::vector<std::string> unhandled;
};

TEST(InputDispatcher, KeysAreNamedByTheActionMapAndGoToTheFocusOwnerFirst) {
  SceneTree tree;
  InputDispatcher dispatcher(tree);
  auto* watcher = tree.root().make_child<KeyWatcher>();
  auto* field = tree.root().make_child<Probe>("Field", Rect{0, 0, 10, 10});
  int focus_in = 0, focus_out = 0;
  field->focus_entered.connect([&] { ++focus_in; });
  field->focus_exited.connect([&] { ++focus_out; });

  SDL_Event sdl{};
  sdl.type = SDL_KEYDOWN;
  sdl.key.keysym.sym = SDLK_ESCAPE;
  InputEvent escape = *dispatcher.translate(sdl);
  EXPECT_TRUE(escape.is_action("cancel"));
  // The translated event is kept untouched and copied for each dispatch, since a handled mark from
  // one round would spoil the next.
  InputEvent copy = escape;
  dispatcher.dispatch(copy);  // no focus: only the unhandled pass
  EXPECT_EQ(watcher->unhandled, (std::vector<std::string>{"cancel"}));

  dispatcher.grab_focus(field);
  field->handle = true;
  copy = escape;
  EXPECT_TRUE(dispatcher.dispatch(copy));
  EXPECT_EQ(field->got.size(), 1u);
  EXPECT_EQ(watcher->unhandled.size(), 1u);  // handled by the focus owner

  sdl.key.keysym.sym = SDLK_a;
  EXPECT_EQ(dispatcher.translate(sdl)->action, "");
  // A binding takes effect at the next translate, even for the same SDL event.
  dispatcher.actions().bind(SDLK_a, "attack");
  EXPECT_EQ(dispatcher.translate(sdl)->action, "attack");

  // The returned pointer keeps the field alive to the end of the test. Removal clears the focus
  // owner without sending focus_exited, hence the count of 0 below.
  std::unique_ptr<Node> gone = tree.root().remove_child(field);
  EXPECT_EQ(dispatcher.focus_owner(), nullptr);
  EXPECT_EQ(focus_in, 1);
  EXPECT_EQ(focus_out, 0);
}

TEST(ImageButton, PressesOnAReleaseOverItUnlessTheReleaseIsCancelled) {
  SceneTree tree;
  InputDispatcher dispatcher(tree);
  auto* button = tree.root().make_child<ImageButton>();
  button->set_rect({0, 0, 50, 50});
  int presses = 0;
  button->pressed.connect([&] { ++presses; });
  // The press always lands on the button, so the cases differ only in their release. A disabled
  // button must not become held, which the check between the two events covers.
  auto click = [&](Vec2 release_at, bool cancelled) {
    InputEvent press = pointer(Kind::POINTER_PRESS, {10, 10});
    dispatcher.dispatch(press);
    EXPECT_EQ(button->is_held(), !button->is_disabled());
    InputEvent release = pointer(Kind::POINTER_RELEASE, release_at);
    release.cancelled = cancelled;
    dispatcher.dispatch(release);
  };
  click({20, 20}, false);
  EXPECT_EQ(presses, 1);
  click({20, 20}, true);
  click({80, 20}, false);  // released outside
  EXPECT_EQ(presses, 1);
  button->set_disabled(true);
  click({20, 20}, false);
  EXPECT_EQ(presses, 1);
}

}  // namespace
}  // namespace wf::ui

namespace wf::ui {
namespace {

TEST(InputDispatcher, WithoutACanvasPointerEventsGoNowhere) {
  SceneTree tree;
  InputDispatcher dispatcher(tree);
  tree.root().make_child<Probe>("Probe", Rect{0, 0, 1600, 900});
  // An empty area leaves no canvas to map to. The probe covers (10, 10), so the refused feed comes
  // from the placement and not from a miss.
  dispatcher.set_placement(CanvasPlacement{LandscapeLayout::fit_rect({0, 0, 0, 0})});
  SDL_Event sdl{};
  sdl.type = SDL_MOUSEMOTION;
  EXPECT_FALSE(dispatcher.translate(sdl).has_value());
  EXPECT_FALSE(dispatcher.feed(pointer(Kind::POINTER_PRESS, {10, 10})));
  sdl.type = SDL_KEYDOWN;  // keys need no canvas
  EXPECT_TRUE(dispatcher.translate(sdl).has_value());
}

}  // namespace
}  // namespace wf::ui
