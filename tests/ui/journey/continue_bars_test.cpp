// The journey page over the shipped catalog, played as the window run plays
// it: the prologue's fight won by spins and its rewards claimed, into the
// first region, where a slot is saved; then home and continue. The page's HP
// and MP bars show the run's figures before the save and the same after.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "components/gameplay_feedback.h"
#include "components/icon_slot.h"
#include "components/resource_bar.h"
#include "engine/game_engine.h"
#include "fixtures/shipped_catalog.h"
#include "journey_rig.h"
#include "modals/draw_modal.h"
#include "shell/screen_navigator.h"
#include "shell/ui_screen.h"
#include "platform/resource_root.h"
#include "presentation/journey_display.h"
#include "screens/interface_scenes.h"
#include "screens/journey_action_dock.h"
#include "screens/journey_battle_panel.h"
#include "screens/journey_character_panel.h"
#include "screens/journey_screen.h"
#include "support/session_harness.h"
#include "toolkit/button.h"
#include "toolkit/canvas_window.h"
#include "toolkit/label.h"

namespace wf {
namespace {

struct ContinueBars : ::testing::Test {
  ContinueBars() : root(ui::testing::scratch_directory("continue_bars")) {
    harness = std::make_unique<SessionHarness>(fixtures::shipped_catalog(), root + "/data");
    // The game's own sounds and pictures: the shipped content names them.
    auto made = std::make_unique<ScreenNavigator>();
    made->settings_path = root + "/settings.cfg";
    made->resource_root = resource_root();
    made->clock = &window.clock;
    made->log = [](const std::string&) {};
    install_interface_scenes(*made);
    navigator = window.canvas().add_child(std::move(made));
    navigator->use_loop(window.loop.get());
    navigator->initialize(harness->session, harness->slots);
  }
  ~ContinueBars() override { journey_testing::remove_navigator(window, navigator); }

  JourneyScreen& page() { return *dynamic_cast<JourneyScreen*>(navigator->page()); }
  // The session's frames and the page's time, until both are still.
  void let_it_play() {
    for (int frame = 0; frame < 5000; ++frame) {
      harness->settle();
      time.step(0.02);
      if (!harness->session.is_busy() && !page().presenting() && !page().feedback().is_playing() &&
          !navigator->flow_scheduled())
        return;
    }
    ADD_FAILURE() << "the page never came to rest";
  }
  // The battle's Spin, else the first dock slot that can be pressed.
  const ui::Control* next_press() {
    const auto usable = [](const ui::Control& c) { return c.is_visible_in_tree() && !c.is_disabled_in_tree(); };
    if (usable(page().battle().spin_button())) return &page().battle().spin_button();
    for (int i = 0; i < ActionDockPanel::SLOTS; ++i)
      if (usable(page().dock().slot(i))) return &page().dock().slot(i);
    return nullptr;
  }
  DrawPanel* open_draw() const {
    const std::vector<UIScreen*> open = navigator->modals();
    return open.empty() ? nullptr : dynamic_cast<DrawPanel*>(open.back()->find("Center/Body"));
  }
  bool in_prologue() { return harness->session.engine()->state.journey.region_id == Id("region.prologue"); }

  std::string shown() const {
    const CharacterPanel& panel = dynamic_cast<JourneyScreen&>(*navigator->page()).character();
    return "HP " + panel.hp().value().text() + " MP " + panel.mp().value().text();
  }
  std::string held() const {
    const ActorState& player = harness->session.engine()->state.player();
    const auto pair = [](double amount, double maximum) {
      return JourneyDisplay::number(amount) + "/" + JourneyDisplay::number(maximum);
    };
    return "HP " + pair(player.hp, player.stats.value(Id("hp_max"))) + " MP " +
           pair(player.mp, player.stats.value(Id("mp_max")));
  }

  ui::testing::ThemedWindow window;
  std::string root;
  std::unique_ptr<SessionHarness> harness;
  ScreenNavigator* navigator = nullptr;
  journey_testing::HandTime time{window.tree, window.clock};
};

TEST_F(ContinueBars, HomeAndContinueShowTheBarsTheSaveWasMadeWith) {
  // A seed whose prologue fight pays mana, so MP stands below its maximum.
  ASSERT_EQ(harness->new_run(Id("character.apprentice"), 1), Err::OK);
  navigator->open_screen("journey");
  let_it_play();
  for (int press = 0; press < 60 && in_prologue(); ++press) {
    if (DrawPanel* draw = open_draw()) {
      draw->select(0);  // the opening draw must be taken before the prologue goes on
    } else if (navigator->has_open_modal()) {
      navigator->close_modal();
    } else {
      const ui::Control* next = next_press();
      ASSERT_NE(next, nullptr) << "nothing to press at " << press;
      ASSERT_TRUE(journey_testing::click(window, *next));
    }
    let_it_play();
    ASSERT_EQ(shown(), held()) << "after press " << press;
  }
  ASSERT_FALSE(in_prologue());
  const ActorState& player = harness->session.engine()->state.player();
  ASSERT_LT(player.mp, player.stats.value(Id("mp_max")));
  const std::string before = shown();

  ASSERT_EQ(harness->slots.save_slot(0), Err::OK);
  navigator->go_home();
  ASSERT_EQ(dynamic_cast<JourneyScreen*>(navigator->page()), nullptr) << "still on the journey";
  navigator->continue_journey();
  let_it_play();
  EXPECT_EQ(shown(), before);
  EXPECT_EQ(shown(), held());
}

}  // namespace
}  // namespace wf
