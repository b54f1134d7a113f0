/*
 * Checks the journey page's list of owned things: what it shows, what Apply sends for the ticked
 * actions, and what pressing an item does. SetUp gives the hero two items, a talent and two
 * actions, binds a panel placed directly on the page, and records each accepted command. The
 * "loadout" handler is replaced by one without a capacity check, so the tests can compare the
 * command sent with the ticks made. Commands take effect over later frames, hence run_frames()
 * before state is read and rig.frame() before lines() reads the widgets.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/game_engine.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/consumable_definition.h"
#include "model/definitions/equipment_definition.h"
#include "screens/journey/owned_list_panel.h"
#include "screens_rig.h"
#include "session/game_session.h"
#include "toolkit/box_container.h"
#include "toolkit/button.h"
#include "toolkit/label.h"

namespace wf {
namespace {

using screens_testing::ScreensRig;
using ::testing::ElementsAre;
using Kind = ContentDefinition::Kind;

void owned_list_content(fixtures::SessionRig& game) {
  game.f.content.define<EquipmentDefinition>(Id("item.list.sword"));
  game.f.content.define<ConsumableDefinition>(Id("item.list.tonic"));
  for (const char* id : {"A1", "A2"}) game.f.content.define<ActionDefinition>(Id(id));
  game.f.content.talent({.id = Id("T.list.star")});
  // The fixture hero has no wheel capacity: this wheel takes any list, so the
  // test reads what was sent.
  game.table->set_handler(Id("loadout"), [](GameEngine& engine, const Array& args) {
    // A command the engine will not start now is turned down with its own error, before the
    // arguments are read.
    if (Err err = engine.start_command(Id("loadout")); err != Err::OK) return CommandResult{err, ""};
    std::vector<Id> ids;
    // The command has one argument, the whole list of ids, so the ids sit one array deeper than
    // args.
    for (const Value& id : args[0].as_array()) ids.push_back(id.as_id());
    // The wheel changes when the task runs, not when the command is accepted. The ids are captured
    // by copy because the local list is gone by then.
    engine.push_task([&engine, ids] { engine.state.loadout = ids; });
    return CommandResult{};
  });
}

struct OwnedList : ::testing::Test {
  ScreensRig rig{"owned_list", owned_list_content};
  OwnedListPanel* panel = nullptr;
  std::vector<Value> accepted;

  void SetUp() override {
    rig.start_journey();
    GameSession& session = rig.game.session();
    rig.game.settle_bare([](GameEngine& engine) {
      // Instances are pushed as sword, tonic, star, A1, A2. The tests rely on the rows they give:
      // items at 0 and 1, the talent at 2, the actions from 3.
      auto sword = engine.state.make_numbered(Id("item.list.sword"), Id("player"));
      sword->equipped = true;
      auto tonic = engine.state.make_numbered(Id("item.list.tonic"), Id("player"));
      tonic->quantity = 3;
      auto star = engine.state.make_numbered(Id("T.list.star"), Id("player"));
      for (const auto& made : {sword, tonic, star}) engine.state.instances.push_back(made);
      for (const char* id : {"A1", "A2"})
        engine.state.instances.push_back(engine.state.make_numbered(Id(id), Id("player")));
    });
    panel = rig.navigator->page()->make_child<OwnedListPanel>();
    panel->set_rect({40, 40, 400, 800});
    panel->bind(session, *rig.navigator);
    // Connected after the setup has settled, so a test's record holds only commands accepted from
    // here on.
    session.command_accepted.connect([this](const Value& command) { accepted.push_back(command); });
    rig.frame();
  }
  // Turns each row into text, with a prefix for the kind of widget and a tick for a pressed box,
  // so one comparison covers order, kind and state.
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    for (const auto& child : panel->owned().children()) {
      // CheckBox is tried before Button, so a tick box is reported as an action even where it also
      // passes as a button.
      if (auto* box = dynamic_cast<ui::CheckBox*>(child.get())) {
        out.push_back("Action:" + box->text() + (box->is_pressed() ? " ✓" : ""));
      } else if (auto* button = dynamic_cast<ui::Button*>(child.get())) {
        out.push_back("Item:" + button->text());
      } else if (auto* label = dynamic_cast<ui::Label*>(child.get())) {
        out.push_back("Talent:" + label->text());
      }
    }
    return out;
  }
  // For item rows only: the cast result is dereferenced unchecked, and a talent row is a label.
  ui::Button& line(size_t i) const { return *dynamic_cast<ui::Button*>(panel->owned().children()[i].get()); }
  std::vector<Id> loadout() { return rig.game.session().engine()->state.loadout; }
};

TEST_F(OwnedList, ListsTheActionsOnTheWheelTheItemsAndTheTalents) {
  // Goes through the session rather than a tick, so the tick on A2 must come from the state.
  ASSERT_EQ(rig.game.session().set_loadout({Id("A2")}), Err::OK);
  rig.game.run_frames();
  rig.frame();
  EXPECT_THAT(lines(), ElementsAre("Item:测试item.list.sword × 1（装备中）", "Item:测试item.list.tonic × 3",
                                   "Talent:测试T.list.star", "Action:测试A1", "Action:测试A2 ✓"));
  EXPECT_EQ(panel->draw_button().text(), "抽天赋（0）");
  EXPECT_TRUE(panel->draw_button().is_disabled()) << "no draw to open";
}

TEST_F(OwnedList, ApplySendsTheTickedActionsInListOrderAndAnEmptyWheelToo) {
  // Skips the two items and the talent: box(0) is child 3, A1, and box(1) is child 4, A2. The row
  // is looked up on each call, so no pointer is kept across a settle that may rebuild the list.
  auto box = [this](size_t i) { return dynamic_cast<ui::CheckBox*>(panel->owned().children()[3 + i].get()); };
  ASSERT_NE(box(1), nullptr);
  // Ticked last first, sent in the list's order.
  rig.click(*box(1));
  rig.click(*box(0));
  EXPECT_TRUE(accepted.empty()) << "ticking alone sends nothing";
  rig.click(panel->apply_button());
  rig.game.run_frames();
  ASSERT_EQ(accepted.size(), 1u);
  // The outer array is the argument list, the inner one its single argument.
  EXPECT_EQ(accepted[0], Value(Dict{{"op", "loadout"}, {"args", Array{Array{"A1", "A2"}}}, {"reason", ""}}));
  rig.frame();
  // Both actions are on the wheel after the first Apply, so these presses clear the ticks and the
  // next Apply sends an empty list.
  rig.click(*box(0));
  rig.click(*box(1));
  rig.click(panel->apply_button());
  rig.game.run_frames();
  EXPECT_EQ(accepted.back(), Value(Dict{{"op", "loadout"}, {"args", Array{Array{}}}, {"reason", ""}}))
      << "an empty wheel is the session's to refuse";
}

TEST_F(OwnedList, PressingAnItemTakesItOffOrUsesIt) {
  std::vector<Value> sent;
  // The name of the last command heard of, or an empty string when there was none.
  auto op = [&sent] { return sent.empty() ? std::string() : sent.back().as_dict().find("op")->as_string(); };
  // A reported command is wrapped under the same "op" key as an accepted one, so op() reads both
  // alike.
  rig.game.session().reported.connect([&sent](Id op, Err, const std::string&) {
    sent.push_back(Dict{{"op", op.str()}});
  });
  rig.game.session().command_accepted.connect([&sent](const Value& command) { sent.push_back(command); });
  rig.click(line(0));
  rig.game.run_frames();
  rig.frame();
  EXPECT_EQ(op(), "equip");
  EXPECT_EQ(lines()[0], "Item:测试item.list.sword × 1") << "worn, pressed, taken off";
  rig.click(line(1));
  // Only the sending of "use" is checked for the tonic, not its effect or the quantity left.
  rig.game.run_frames();
  EXPECT_EQ(op(), "use");
}

}  // namespace
}  // namespace wf
