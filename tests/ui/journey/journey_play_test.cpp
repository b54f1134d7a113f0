// A whole fixture run on the standard rules, played through the journey
// page's own controls by scripted clicks: the dock advances, enters events
// and leaves them, faces the boss; the battle's Spin button fights. Every spin
// is presented before its snapshot shows, and every wheel comes to rest on
// the segment that was drawn.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "components/event_check_overlay.h"
#include "components/gameplay_feedback.h"
#include "components/hit_illustration.h"
#include "components/icon_slot.h"
#include "components/player_defeat_overlay.h"
#include "components/record_fields.h"
#include "components/wheel_view.h"
#include "fixtures/content_fixture.h"
#include "fixtures/fixture_whole_run.h"
#include "journey_rig.h"
#include "screens/journey_action_dock.h"
#include "screens/journey_battle_panel.h"
#include "screens/journey_character_panel.h"
#include "screens/journey_header_panel.h"
#include "screens/journey_screen.h"
#include "shell/details_popup.h"
#include "shell/screen_navigator.h"
#include "shell/session_modal_flow.h"
#include "support/session_harness.h"
#include "toolkit/button.h"
#include "toolkit/label.h"

namespace wf {
namespace {

using journey_testing::HandTime;

struct WholeRunThroughThePage : ::testing::Test {
  WholeRunThroughThePage() : root(ui::testing::scratch_directory("journey_play")) {
    fixtures::add_whole_run_fixtures(content);
    journey_testing::write_program_sounds(root);
    harness = std::make_unique<SessionHarness>(content.registry(), root + "/data");
    navigator = &journey_testing::add_navigator(window, root, harness->session, harness->slots);
  }
  ~WholeRunThroughThePage() override { journey_testing::remove_navigator(window, navigator); }

  GameSession& session() { return harness->session; }
  bool quiet() const {
    return !harness->session.is_busy() && !screen->presenting() && !screen->feedback().is_playing() &&
           !navigator->flow_scheduled();
  }
  // The session's frames and the page's time, until both are still.
  void let_it_play() {
    for (int frame = 0; frame < 5000; ++frame) {
      harness->settle();
      time.step(0.02);
      if (quiet()) return;
    }
    ADD_FAILURE() << "the page never came to rest";
  }
  static bool usable(const ui::Button& button) {
    return button.is_visible_in_tree() && !button.is_disabled_in_tree();
  }
  // What a player would press next: the battle's Spin, else the dock's loot, a
  // pending enemy, the boss, the advance, then the first choice or entry.
  const ui::Button* next_control() {
    if (usable(screen->battle().spin_button())) return &screen->battle().spin_button();
    ActionDockPanel& dock = screen->dock();
    for (const char* preferred : {"获取战利品", "迎战敌人", "直面Boss", "前进"}) {
      const int slot = dock.slot_of(preferred);
      if (slot >= 0 && usable(dock.slot(slot))) return &dock.slot(slot);
    }
    for (int i = 0; i < ActionDockPanel::SLOTS; ++i)
      if (usable(dock.slot(i))) return &dock.slot(i);
    return nullptr;
  }

  // What a dock slot offers, by its details text.
  std::string dock_text(const ui::Button& slot) const {
    for (int i = 0; i < ActionDockPanel::SLOTS; ++i)
      if (&screen->dock().slot(i) == &slot) return screen->dock().slot_text(i);
    return slot.text();
  }

  struct Played {
    std::map<std::string, int> pressed;
    int enemies_burned = 0;
    int checks = 0;
    int notices = 0;
    bool page_burned = false;
  };
  // The whole run, one press at a time, until its result shows. Notices and
  // the other flow modals still standing in are closed as their player would.
  Played play(Id character) {
    Played run;
    EXPECT_EQ(harness->new_run(character, 23), Err::OK);
    navigator->open_screen("journey");
    screen = dynamic_cast<JourneyScreen*>(navigator->page());
    screen->battle().wheel().seed_presentation(9);
    std::vector<Id> drawn;
    int landed = 0;
    int held = 0;
    screen->feedback().event_started.connect([&](const Value& event) {
      if (fields::text(event, "kind") == "wheel")
        drawn.push_back(fields::id(fields::part(event, "draw"), "id"));
    });
    // Every wheel rests on the drawn segment.
    screen->battle().wheel_landed.connect([&] {
      WheelView& wheel = screen->battle().wheel();
      const int under = wheel.segment_at(wheel.centre() - ui::Vec2{0, wheel.radius() * 0.8f});
      ASSERT_GE(under, 0);
      ASSERT_FALSE(drawn.empty());
      EXPECT_EQ(wheel.entries()[size_t(under)].id, drawn.back());
      ++landed;
    });
    session().changed.connect([&](const Value&) { held += screen->presenting() ? 1 : 0; });
    screen->defeat().finished.connect([&] { run.page_burned = true; });
    screen->header().illustration().defeat_presented.connect([&] { ++run.enemies_burned; });
    screen->check().finished.connect([&] { ++run.checks; });
    let_it_play();
    for (int turn = 0; turn < 150 && !navigator->has_modal(SessionModalFlow::RESULT); ++turn) {
      // A notice goes at a press anywhere, as its player closes it.
      if (navigator->has_modal(SessionModalFlow::NOTICE)) {
        ++run.notices;
        window.click({800, 450});
        let_it_play();
        continue;
      }
      if (navigator->has_open_modal()) {
        navigator->close_modal();
        let_it_play();
        continue;
      }
      const ui::Button* next = next_control();
      if (!next) {
        ADD_FAILURE() << "nothing to press at turn " << turn;
        break;
      }
      const std::string pressed = next->name() == "Spin" ? "spin" : dock_text(*next);
      ++run.pressed[pressed];
      const Value before = session().snapshot();
      EXPECT_TRUE(journey_testing::click(window, *next));
      let_it_play();
      // No press is lost: it ran a command, or opened something to read (a
      // two-press choice's callout, a modal).
      EXPECT_TRUE(!(session().snapshot() == before) || navigator->details().is_visible() ||
                  navigator->has_open_modal())
          << "turn " << turn << ": the press on " << pressed << " did nothing";
      EXPECT_FALSE(screen->message().is_visible()) << screen->message().text();
      // Once still, the page shows the session's own snapshot.
      EXPECT_EQ(fields::number(screen->character().current, "gold"),
                fields::number(session().snapshot(), "gold"));
      // One step count: the page's is the run's, which the log's advances name.
      EXPECT_EQ(screen->steps().text(),
                std::to_string(int64_t(fields::number(session().snapshot(), "completed_steps"))) + "步");
    }
    EXPECT_TRUE(navigator->has_modal(SessionModalFlow::RESULT));
    EXPECT_EQ(landed, int(drawn.size()));
    EXPECT_GE(landed, run.pressed["spin"]);
    // Snapshots came while their presentations played, and were held.
    EXPECT_GT(held, 0);
    EXPECT_EQ(harness->failure(), "");
    return run;
  }

  fixtures::ContentFixture content;
  ui::testing::ThemedWindow window;
  std::string root;
  std::unique_ptr<SessionHarness> harness;
  ScreenNavigator* navigator = nullptr;
  JourneyScreen* screen = nullptr;
  HandTime time{window.tree, window.clock};
};

TEST_F(WholeRunThroughThePage, TheNoviceAdvancesVisitsFightsTheBossAndFallsThroughThePagesControls) {
  const Played run = play(Id(fixtures::WHOLE_NOVICE));
  EXPECT_GE(run.pressed.at("前进"), 3);
  // The region's end brings its boss as a battle waiting to be faced.
  EXPECT_EQ(run.pressed.at("迎战敌人"), 1);
  EXPECT_GE(run.pressed.at("spin"), 2);
  // The fall burned the page, and the run's result opened over it and cleared it.
  EXPECT_TRUE(run.page_burned);
  EXPECT_TRUE(navigator->has_modal(SessionModalFlow::RESULT));
  EXPECT_FALSE(screen->defeat().is_visible());
}

TEST_F(WholeRunThroughThePage, TheWalkerCrossesBothRegionsWithItsFightsLootAndTheChestsLuckCheck) {
  const Played run = play(Id(fixtures::WHOLE_WALKER));
  // Two bosses and the forest's ambush, each burning away.
  EXPECT_GE(run.enemies_burned, 3);
  EXPECT_GE(run.pressed.at("获取战利品"), 2);
  EXPECT_GE(run.checks, 1);
  EXPECT_GE(run.notices, 1);  // closed by a press, and the next press still acts
  EXPECT_FALSE(run.page_burned);
  EXPECT_TRUE(navigator->has_modal(SessionModalFlow::RESULT));
}

}  // namespace
}  // namespace wf
