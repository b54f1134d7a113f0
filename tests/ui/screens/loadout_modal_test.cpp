/*
 * Drives the loadout modal and the equipment requirement body with simulated clicks, then checks
 * both the widgets and the engine state behind them. The fixture settles seven actions and a wheel
 * limit of 10 onto a fresh journey. A loadout test first sets the wheel with wheel(), then calls
 * open() for the modal's body and presses its rows, pager and buttons. A press changes the loadout
 * only after the session's frames have run, so tests call run_frames() before reading loadout(),
 * and rig.frame() before reading redrawn text.
 */
#include "modals/loadout_modal.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/game_engine.h"
#include "modals/equipment_required.h"
#include "modals/page_bar.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/equipment_definition.h"
#include "screens_rig.h"
#include "session/game_session.h"
#include "toolkit/button.h"
#include "toolkit/grid_container.h"
#include "toolkit/label.h"

namespace wf {
namespace {

using screens_testing::ScreensRig;
using ::testing::ElementsAre;

// Ids count from 1, so row 0 of the first page holds wheel_action(1).
std::string wheel_action(int i) {
  return "action.wheel" + std::to_string(i);
}

// Six actions of capacity 2 and a seventh of 1; a plain piece of equipment.
void loadout_content(fixtures::SessionRig& game) {
  for (int i = 1; i <= 7; ++i) {
    auto& action = game.f.content.define<ActionDefinition>(Id(wheel_action(i)));
    action.display_name = "招式" + std::to_string(i);
    // The first six cost 12 together, already over the limit of 10 set in SetUp; the seventh would
    // bring the wheel to 13.
    action.base_capacity = i == 7 ? 1 : 2;
  }
  game.f.content.define<EquipmentDefinition>(Id("item.wheel.ring")).display_name = "铁环";
}

struct LoadoutSheet : ::testing::Test {
  ScreensRig rig{"loadout_modal", loadout_content};
  GameSession* session = nullptr;

  void SetUp() override {
    rig.start_journey();
    session = &rig.game.session();
    rig.game.settle_bare([](GameEngine& engine) {
      // The hero brings no wheel capacity of its own, so this growth is the whole limit the panel
      // shows, as in "4 / 10".
      engine.state.player().stats.grow(Id("roulette_capacity"), 10);
      for (int i = 1; i <= 7; ++i)
        engine.state.instances.push_back(engine.state.make_numbered(Id(wheel_action(i)), Id("player")));
      // Run after the stat and the instances are in place, so what the engine derives from them
      // takes both into account.
      engine.rebuild();
    });
  }
  // Replaces the wheel with the given actions in the given order. It writes the state directly,
  // past the session's checks, which is how a test can start over capacity.
  void wheel(std::vector<int> on) {
    rig.game.settle_bare([on](GameEngine& engine) {
      engine.state.loadout.clear();
      for (int i : on) engine.state.loadout.push_back(Id(wheel_action(i)));
    });
    rig.frame();
  }
  // Null when no modal is on top, or when the top one has no LoadoutPanel at Center/Body; callers
  // assert on it before use.
  LoadoutPanel* open() {
    rig.navigator->open_modal(LoadoutPanel::SCENE);
    rig.frame();
    UIScreen* top = rig.top_modal();
    return top ? dynamic_cast<LoadoutPanel*>(top->find("Center/Body")) : nullptr;
  }
  std::vector<Id> loadout() { return session->engine()->state.loadout; }
};

TEST_F(LoadoutSheet, PagesTheActionsSixAtATimeAndInspectsTheFirstOfAPage) {
  wheel({1});
  LoadoutPanel* panel = open();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->rows().size(), 6u);
  EXPECT_EQ(panel->inspected(), Id(wheel_action(1)));
  EXPECT_TRUE(panel->rows()[0].second->is_pressed());
  EXPECT_EQ(panel->pager().label().text(), "1 / 2");
  rig.click(*panel->rows()[2].second);
  EXPECT_EQ(panel->inspected(), Id(wheel_action(3)));
  // Seven actions at six a page leave one row on the second page.
  rig.click(panel->pager().next());
  ASSERT_EQ(panel->rows().size(), 1u);
  EXPECT_EQ(panel->inspected(), Id(wheel_action(7))) << "a new page inspects its first action";
  EXPECT_EQ(panel->capacity_value().text(), "1");
}

TEST_F(LoadoutSheet, EquipsAndUnequipsOnlyWhatTheSessionWouldTake) {
  wheel({1, 2});
  LoadoutPanel* panel = open();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->capacity().text(), "轮盘容量  4 / 10");
  // On the wheel: it may come off, not go on again.
  EXPECT_TRUE(panel->equip_button().is_disabled());
  EXPECT_FALSE(panel->unequip_button().is_disabled());
  // Row 4 is action 5, which is off the wheel. It costs 2, so 4 + 2 = 6 stays within 10 and it may
  // go on.
  rig.click(*panel->rows()[4].second);
  EXPECT_FALSE(panel->equip_button().is_disabled());
  EXPECT_TRUE(panel->unequip_button().is_disabled());
  rig.click(panel->equip_button());
  // The click only sends the command. These frames let it take effect, and the next one lets the
  // panel show the result.
  rig.game.run_frames();
  rig.frame();
  EXPECT_THAT(loadout(), ElementsAre(Id(wheel_action(1)), Id(wheel_action(2)), Id(wheel_action(5))))
      << "appended at the end";
  EXPECT_EQ(panel->capacity().text(), "轮盘容量  6 / 10");
  EXPECT_EQ(panel->inspected(), Id(wheel_action(5))) << "the inspection survives the settle";
  rig.click(panel->unequip_button());
  rig.game.run_frames();
  EXPECT_THAT(loadout(), ElementsAre(Id(wheel_action(1)), Id(wheel_action(2))));
}

TEST_F(LoadoutSheet, OverCapacityOnlyChangesThatOverflowLessAreOpen) {
  wheel({1, 2, 3, 4, 5, 6});  // 12 of 10
  LoadoutPanel* panel = open();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->capacity().text(), "轮盘容量  12 / 10");
  // Action 1 is inspected on opening; without it the wheel drops from 12 to exactly 10.
  EXPECT_FALSE(panel->unequip_button().is_disabled()) << "taking one off overflows less";
  // The second page inspects action 7, which is off the wheel and would raise 12 to 13.
  rig.click(panel->pager().next());
  EXPECT_TRUE(panel->equip_button().is_disabled()) << "adding overflows more";
}

TEST_F(LoadoutSheet, TheEquipmentRequirementTakesOffWhatIsOverTheSlots) {
  rig.game.settle_bare([](GameEngine& engine) {
    engine.state.player().stats.grow(Id("equipment_slots"), 6);
    // Thirteen worn rings against six slots also overflow a page of twelve, so the pager has a
    // second page to show.
    for (int i = 0; i < 13; ++i) {
      auto ring = engine.state.make_numbered(Id("item.wheel.ring"), Id("player"));
      ring->equipped = true;
      engine.state.item_order.push_back(ring->uid);
      engine.state.instances.push_back(ring);
    }
    engine.rebuild();
  });
  // The flow shows the requirement only before a confirmed battle: the body alone here.
  auto* panel = rig.navigator->page()->make_child<EquipmentRequiredPanel>();
  panel->set_rect({100, 100, 700, 400});
  panel->bind(*session, *rig.navigator);
  rig.frame();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->capacity().text(), "装备 13 / 6\u3000点击卸下多余装备");
  EXPECT_EQ(panel->items().children().size(), 12u);
  EXPECT_EQ(panel->pager().label().text(), "1 / 2");
  // One press takes off one ring: 13 becomes 12, still over 6, so the same request stays on the
  // panel.
  rig.click(*dynamic_cast<ui::Control*>(panel->items().children()[0].get()));
  rig.game.run_frames();
  rig.frame();
  EXPECT_EQ(panel->capacity().text(), "装备 12 / 6\u3000点击卸下多余装备");
}

}  // namespace
}  // namespace wf

namespace wf {
namespace {

// The points tests/e2e/window_run.py presses in this modal at 1600x900: each
// action, on whichever page it stands, goes on the wheel by them.
TEST_F(LoadoutSheet, TheWindowRunsPointsPutEachActionOnTheWheel) {
  const ui::Vec2 next_page{594, 754}, equip{1247, 750};
  // Rows are 64 px apart: row 0 is pressed at y 222, row 5 at y 542.
  const auto row_at = [](int row) { return ui::Vec2{478, 222 + 64 * float(row)}; };
  for (int action = 1; action <= 7; ++action) {
    SCOPED_TRACE(action);
    // The wheel starts with one other action, so the one under test is always free to be equipped.
    // The total is at most 4 of 10.
    wheel({action == 1 ? 2 : 1});
    const Id before = loadout().front();
    LoadoutPanel* panel = open();
    ASSERT_NE(panel, nullptr);
    // Actions 1 to 6 need no page turn. Action 7 gives 6 / 6 = 1 turn, then 6 % 6 = row 0.
    for (int page = 0; page < (action - 1) / 6; ++page) rig.click_at(next_page);
    rig.click_at(row_at((action - 1) % 6));
    EXPECT_EQ(panel->inspected(), Id(wheel_action(action)));
    rig.click_at(equip);
    rig.game.run_frames();
    EXPECT_THAT(loadout(), ElementsAre(before, Id(wheel_action(action))));
    // Closed so that the next round opens the modal anew, on its first page.
    rig.navigator->close_modal();
    rig.frame();
  }
}

}  // namespace
}  // namespace wf
