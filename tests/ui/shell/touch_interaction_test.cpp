/*
 * Feeds pointer events into the shell's input and checks what touch bindings turn them into:
 * clicks, detail reveals, taps and holds. The fixture starts a ShellRig, puts one button on the
 * current page and counts the callbacks that fire. Tests call bind_reveal or bind_actions first,
 * then mix press, move and release with rig.wait, because holding is decided by time that passes
 * between events. Some tests break the touch off midway with a modal, a suspend or a removed
 * control and expect silence.
 */
#include "shell/touch_interaction.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shell_rig.h"
#include "toolkit/image_button.h"

namespace wf {
namespace {

using shell_testing::ShellRig;
using ui::InputEvent;
using ui::Vec2;

struct Touch : ::testing::Test {
  // Declaration order matters: nav comes from starting the rig, and the initialiser of button
  // calls add_button, which already needs nav. Members are built top to bottom, so moving button
  // above nav would use an unset reference.
  ShellRig rig{"shell_touch"};
  ScreenNavigator& nav = rig.start();
  ui::ImageButton* button = add_button({100, 100, 120, 60});
  int clicks = 0;
  int reveals = 0;
  int taps = 0;
  int holds = 0;

  void SetUp() override {
    button->pressed.connect([this] { ++clicks; });
  }

  ui::ImageButton* add_button(const ui::Rect& r) {
    auto* made = nav.page()->make_child<ui::ImageButton>();
    made->set_rect(r);
    return made;
  }
  void bind_reveal(ui::Control& control) {
    // The callback keeps a reference to the control, not a copy, so the control has to outlive any
    // reveal that can still fire.
    nav.bind_touch_details(control, [this, &control] {
      ++reveals;
      nav.show_details("详情", control.global_rect());
    });
  }
  void bind_actions(ui::Control& control) {
    nav.bind_touch_actions(
        control, [this] { ++taps; }, [this] { ++holds; });
  }
  // The window is the canvas's size: window and canvas positions agree.
  bool send(InputEvent::Kind kind, Vec2 at, int device = InputEvent::TOUCH_EMULATION_DEVICE) {
    // Events go in through the loop's own dispatch. A motion carries button 0, and both position
    // fields get the same point.
    InputEvent event;
    event.kind = kind;
    event.device = device;
    event.button = kind == InputEvent::Kind::POINTER_MOTION ? 0 : SDL_BUTTON_LEFT;
    event.position = event.window_position = at;
    return rig.window.loop->input().dispatch(event);
  }
  void press(Vec2 at, int device = InputEvent::TOUCH_EMULATION_DEVICE) {
    send(InputEvent::Kind::POINTER_PRESS, at, device);
  }
  void release(Vec2 at, int device = InputEvent::TOUCH_EMULATION_DEVICE) {
    send(InputEvent::Kind::POINTER_RELEASE, at, device);
  }
  void move(Vec2 at) { send(InputEvent::Kind::POINTER_MOTION, at); }
  TouchInteraction& touch() { return nav.touch(); }
};

// The button covers x 100 to 220 and y 100 to 160, so this point leaves room to move 19 pixels
// right or down and still be over it.
constexpr Vec2 ON_BUTTON{150, 130};

TEST_F(Touch, ATapOnABoundButtonPressesItOnceAtTheRelease) {
  bind_reveal(*button);
  press(ON_BUTTON);
  EXPECT_FALSE(button->is_held());  // held back
  EXPECT_TRUE(touch().active());
  // Short of the hold time: the press is still undecided, so neither a click nor a reveal may have
  // come.
  rig.wait(0.2);
  EXPECT_EQ(clicks, 0);
  release(ON_BUTTON);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(reveals, 0);
  EXPECT_FALSE(touch().active());
  // Nothing stays hovered after the finger lifts.
  EXPECT_EQ(rig.window.loop->input().hovered(), nullptr);

  // An unbound button takes the press at once, and clicks at the release.
  ui::ImageButton* plain = add_button({400, 100, 120, 60});
  int plain_clicks = 0;
  plain->pressed.connect([&] { ++plain_clicks; });
  press({450, 130});
  EXPECT_TRUE(plain->is_held());
  // Longer than the hold time, yet the unbound button still clicks, since no hold is timed for it.
  rig.wait(0.5);
  release({450, 130});
  EXPECT_EQ(plain_clicks, 1);
  // The mouse never waits on a reveal binding: it hovers instead.
  press(ON_BUTTON, InputEvent::MOUSE_DEVICE);
  EXPECT_TRUE(button->is_held());
  release(ON_BUTTON, InputEvent::MOUSE_DEVICE);
  EXPECT_EQ(clicks, 2);
}

TEST_F(Touch, ALongPressRevealsTheDetailsAndTheyStayUntilTheNextTouch) {
  bind_reveal(*button);
  press(ON_BUTTON);
  // Hovering effects show nothing while the finger rests.
  nav.show_details("悬停", button->global_rect());
  EXPECT_FALSE(nav.details().is_visible());
  // The two waits bracket the hold time: nothing by 0.37 s, the reveal by 0.38 s.
  rig.wait(0.37);
  EXPECT_EQ(reveals, 0);
  rig.wait(0.01);
  EXPECT_EQ(reveals, 1);
  EXPECT_TRUE(touch().revealing());
  EXPECT_EQ(nav.details().message(), "详情");
  release(ON_BUTTON);
  EXPECT_EQ(clicks, 0);
  EXPECT_TRUE(nav.details().is_visible());
  rig.wait(1.0);
  EXPECT_EQ(reveals, 1);  // the timer fires once
  // The next touch hides the details at its press, even far from the button and before its
  // release.
  press({900, 700});
  EXPECT_FALSE(nav.details().is_visible());
  release({900, 700});
}

TEST_F(Touch, APressThatMovesMoreThan18PixelsNeitherClicksNorReveals) {
  bind_reveal(*button);
  struct Case {
    float dx;
    int clicks;
  } cases[] = {{18, 1}, {19, 0}};
  for (const Case& c : cases) {
    clicks = 0;
    press(ON_BUTTON);
    // Both cases end over the button (x 168 and 169), so distance travelled decides, not leaving
    // the control. At 18 the click survives; at 19 the press is lost for good, even after the move
    // back.
    move({ON_BUTTON.x + c.dx, ON_BUTTON.y});
    move(ON_BUTTON);  // coming back does not count again
    release(ON_BUTTON);
    EXPECT_EQ(clicks, c.clicks) << c.dx;
  }
  press(ON_BUTTON);
  move({ON_BUTTON.x, ON_BUTTON.y + 19});
  // Past the hold time, so a timer that outlived the movement would show up as a reveal. The click
  // count is still 0 from the 19 pixel case.
  rig.wait(0.5);
  release({ON_BUTTON.x, ON_BUTTON.y + 19});
  EXPECT_EQ(reveals, 0);
  EXPECT_EQ(clicks, 0);
}

TEST_F(Touch, CustomBindingsTapAndHoldForTouchAndMouseButNotOnADisabledButton) {
  bind_actions(*button);
  for (int device : {InputEvent::TOUCH_EMULATION_DEVICE, InputEvent::MOUSE_DEVICE}) {
    taps = holds = 0;
    press(ON_BUTTON, device);
    release(ON_BUTTON, device);
    EXPECT_EQ(taps, 1) << device;
    press(ON_BUTTON, device);
    // Waiting exactly HOLD_SECONDS is enough for the hold. The release that follows must not also
    // tap, so taps stays at 1 from the first press, and the button's own pressed signal stays
    // quiet throughout.
    rig.wait(TouchInteraction::HOLD_SECONDS);
    release(ON_BUTTON, device);
    EXPECT_EQ(holds, 1) << device;
    EXPECT_EQ(taps, 1) << device;
    EXPECT_EQ(clicks, 0) << device;
    // A release outside the control taps nothing.
    press(ON_BUTTON, device);
    release({600, 600}, device);
    EXPECT_EQ(taps, 1) << device;
  }
  button->set_disabled(true);
  taps = holds = 0;
  press(ON_BUTTON);
  release(ON_BUTTON);
  press(ON_BUTTON);
  rig.wait(TouchInteraction::HOLD_SECONDS);
  release(ON_BUTTON);
  EXPECT_EQ(taps, 0);
  EXPECT_EQ(holds, 0);
}

TEST_F(Touch, APressUnderAModalThatOpenedDuringItDoesNothing) {
  bind_reveal(*button);
  press(ON_BUTTON);
  nav.open_modal("ui/modals/other");
  // The hold time runs out with the modal already open, so the reveal must be dropped then, and
  // the later release must not click either.
  rig.wait(TouchInteraction::HOLD_SECONDS);
  EXPECT_EQ(reveals, 0);
  release(ON_BUTTON);
  EXPECT_EQ(clicks, 0);
}

TEST_F(Touch, GoingToTheBackgroundInTheMiddleOfATouchCancelsItWithoutAClick) {
  bind_reveal(*button);
  ui::ImageButton* plain = add_button({400, 100, 120, 60});
  int plain_clicks = 0;
  plain->pressed.connect([&] { ++plain_clicks; });
  // One press held back, one that went through to its button.
  for (Vec2 at : {ON_BUTTON, Vec2{450, 130}}) {
    press(at);
    // Suspending ends the touch at once. The wait after resuming shows that the hold timer does
    // not pick up again, and the late release finds no press to finish.
    nav.set_background_suspended(true);
    EXPECT_FALSE(touch().active());
    EXPECT_FALSE(plain->is_held());
    nav.set_background_suspended(false);
    rig.wait(TouchInteraction::HOLD_SECONDS);
    release(at);
  }
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(plain_clicks, 0);
  EXPECT_EQ(reveals, 0);
}

TEST_F(Touch, ABoundControlThatLeavesTheTreeDuringItsPressDropsItSilently) {
  bind_reveal(*button);
  press(ON_BUTTON);
  // Keeping the returned pointer leaves the button alive, so the binding goes because the button
  // left the tree, not because it was destroyed.
  std::unique_ptr<ui::Node> gone = nav.page()->remove_child(button);
  EXPECT_FALSE(touch().is_bound(*gone));
  rig.wait(TouchInteraction::HOLD_SECONDS);
  release(ON_BUTTON);
  EXPECT_EQ(reveals, 0);
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(touch().active());
}

}  // namespace
}  // namespace wf
