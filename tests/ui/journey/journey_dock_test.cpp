// The action dock over canned snapshots: what each context offers on which
// slot, the two taps of choices among several, the imprint pages, and the
// content errors of a full or doubly claimed dock. The commands only record.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "battle/battle_state.h"
#include "components/icon_slot.h"
#include "components/merchant_panel.h"
#include "e2e/window_presses.h"
#include "engine/game_engine.h"
#include "journey_rig.h"
#include "session/game_command.h"
#include "screens/journey_action_dock.h"
#include "screens/journey_screen.h"
#include "shell/details_popup.h"
#include "shell/screen_navigator.h"

namespace wf {
namespace {

using journey_testing::journey_snapshot;
using journey_testing::JourneyRig;
using journey_testing::with;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Every op the dock sends, recorded with its first argument.
struct DockRig {
  // The handlers go in before the screen opens, and the dock is fetched from the screen
  // afterwards. Problems reported while the screen opens come before the hook below and are not
  // collected.
  DockRig() : rig("journey_dock") {
    for (const char* op : {"body", "body_imprint", "claim_battle", "courtyard_fight", "courtyard_leave",
                           "choice", "leave", "restock", "advance", "boss", "event", "confirm"}) {
      // The handler captures this, so a DockRig must stay where it was built. The op is captured
      // as a pointer to a string literal, which outlives the loop.
      rig.game.table->set_handler(Id(op), [this, op](GameEngine& engine, const Array& args) {
        // A command the engine refuses returns its error before anything is recorded, so sent
        // lists accepted commands only.
        if (Err err = engine.start_command(Id(op)); err != Err::OK) return CommandResult{err, ""};
        // Strings are written as they are and booleans as words; an argument of another type
        // becomes "?".
        std::string line = op;
        if (!args.empty())
          line += " " + (args[0].is_string() ? args[0].as_string()
                         : args[0].is_bool() ? (args[0].as_bool() ? "true" : "false")
                                             : "?");
        sent.push_back(line);
        return CommandResult{};
      });
    }
    rig.open();
    dock = &rig.screen->dock();
    dock->report_problem = [this](const std::string& message) { problems.push_back(message); };
  }

  void show(Value snapshot) { rig.show(snapshot); }
  // A tap as the player's click delivers it, then the session's settle.
  void tap(int slot) {
    // A failed assertion here leaves only this helper, and the calling test runs on to its next
    // check.
    ASSERT_TRUE(rig.click(dock->slot(slot)));
    rig.settle();
  }
  // Taking also empties the list, so each check sees only the commands sent since the previous
  // one.
  std::vector<std::string> take() { return std::exchange(sent, {}); }
  // What the dock offers: "slot text" with a "-" before an unusable one.
  std::vector<std::string> offered() const {
    std::vector<std::string> out;
    for (int i = 0; i < ActionDockPanel::SLOTS; ++i) {
      // An empty operation marks a slot without an offer. The text cannot serve for that, since an
      // event entry may show only an icon and is then listed as "1 " with nothing after the
      // number.
      if (dock->slot_operation(i).empty()) continue;
      out.push_back(std::to_string(i) + (dock->slot_usable(i) ? " " : " -") + dock->slot_text(i));
    }
    return out;
  }

  JourneyRig rig;
  ActionDockPanel* dock = nullptr;
  std::vector<std::string> sent;
  std::vector<std::string> problems;
};

// By default a choice costs nothing, can be taken and asks for no confirmation.
Value choice(const char* id, const char* text, int slot, bool available = true, Dict extra = {}) {
  Dict out{{"id", id},          {"text", text},           {"icon", "assets/ui/icons/compass.png"},
           {"description", ""}, {"enemy_id", ""},         {"confirmation_required", false},
           {"slot", slot},      {"available", available}, {"costs", Dict{}}};
  // The extras are set last, so they may replace any default as well as add keys.
  for (const auto& [key, value] : extra) out.set(key, value);
  return out;
}

// Puts one open event in the snapshot and leaves the step's own entries empty, so the dock is
// offered the choices and, where allowed, the leave.
Value event_snapshot(Array choices, bool allow_leave = false, Dict merchant = {}) {
  Value s = journey_snapshot();
  s.as_dict().set("events", Dict{{"entries", Array{}},
                                 {"current", Dict{{"uid", "e1"},
                                                  {"id", "event.rig.shrine"},
                                                  {"node", "start"},
                                                  {"title", "古祠"},
                                                  {"text", "祠前积雪。"},
                                                  {"choices", std::move(choices)},
                                                  {"allow_leave", allow_leave}}}});
  // An empty dictionary means that the base snapshot's merchant part is left as it is.
  if (!merchant.empty()) s.as_dict().set("merchant", std::move(merchant));
  return s;
}

// With no current event the dock falls back to the entries of the step. A place in the array is a
// slot for events, so one at index 2 is tapped on slot 2, whereas the boss at index 4 appears on
// slot 5.
Value entries_snapshot(Array entries, bool can_boss) {
  Value s = journey_snapshot();
  s.as_dict().set("events", Dict{{"entries", std::move(entries)}, {"current", Dict{}}});
  // The journey part is copied, changed and put back, so its other fields keep their values.
  Dict journey = s.as_dict().find("journey")->as_dict();
  journey.set("can_challenge_boss", can_boss);
  s.as_dict().set("journey", std::move(journey));
  return s;
}

// A step's entries: the boss, and an event.
Dict boss() { return Dict{{"kind", "boss"}, {"name", "山君"}}; }
Dict event_e7() { return Dict{{"kind", "event"}, {"uid", "e7"}, {"icon", "assets/ui/icons/event.png"}}; }

// The base is a body that fits and may be refused; the given keys override it.
Value body_offer(Dict offer) {
  Dict base{{"name", "山魈"}, {"available", true}, {"required", false}, {"advanced", false}};
  for (const auto& [key, value] : offer) base.set(key, value);
  return with(journey_snapshot(), "body_offer", base);
}

Value imprints(int count) {
  Array ids;
  const char* pool[] = {JourneyRig::CUT, JourneyRig::GUARD, JourneyRig::JAB, JourneyRig::BITE};
  // The four ids repeat when more are asked for, so the same imprint can stand in several places:
  // of seven, the last has index 6 and is pool[2], the JAB.
  for (int i = 0; i < count; ++i) ids.emplace_back(pool[i % 4]);
  return body_offer(Dict{{"choosing_imprint", true}, {"imprints", std::move(ids)}});
}

TEST(ActionDock, EachContextOffersItsEntriesOnTheirSlots) {
  DockRig d;
  const Dict boss_entry = boss(), event_entry = event_e7();
  struct Row {
    const char* context;
    Value snapshot;
    std::vector<std::string> offered;
  };
  // The first rows differ by one flag each. A required body can be taken even though available is
  // false and has no refusal beside it, while an optional one that does not fit shows its slot as
  // unusable and keeps the refusal. The last two rows show that an event beside the boss removes
  // the advance.
  const Row rows[] = {
      {"a required body", body_offer(Dict{{"required", true}, {"available", false}}), {"3 夺舍"}},
      {"a body that does not fit", body_offer(Dict{{"available", false}}), {"3 -夺舍", "4 保留当前躯体"}},
      {"a body after advancing", body_offer(Dict{{"advanced", true}}), {"3 夺舍", "4 不屑"}},
      {"loot to take",
       with(journey_snapshot(), "battle", Dict{{"phase", 0}, {"pending_rewards", Array{Dict{{"id", "x"}}}}}),
       {"0 获取战利品"}},
      {"spoils waiting in the reward list",
       with(with(journey_snapshot(), "battle",
                 Dict{{"phase", 0}, {"reward_summary", Dict{{"pending", true}}}}),
            "rewards", Array{Dict{{"uid", "r1"}}}),
       {"0 领取战利品"}},
      {"a courtyard floor not yet open",
       with(journey_snapshot(), "courtyard",
            Dict{{"previewing", true}, {"enemy_id", JourneyRig::WOLF}, {"can_challenge", false}}),
       {"4 -本步已完成遭遇，前进后可挑战", "5 返回旅途"}},
      {"a courtyard cleared",
       with(journey_snapshot(), "courtyard", Dict{{"previewing", true}, {"enemy_id", ""}}),
       {"5 返回旅途"}},
      {"an enemy waiting", with(journey_snapshot(), "pending_battle", JourneyRig::WOLF), {"4 迎战敌人"}},
      {"an event's choices and its leave",
       event_snapshot(Array{choice("a", "祈福", 0), choice("b", "离去", 2, false)}, true),
       {"0 祈福", "2 -离去", "5 返回旅途"}},
      {"a free restock",
       event_snapshot(
           Array{}, true,
           Dict{{"uid", "m1"}, {"refresh_available", true}, {"refresh_cost", 0}, {"can_refresh", true}}),
       {"4 刷新货架", "5 离开"}},
      {"a paid restock out of reach",
       event_snapshot(
           Array{}, true,
           Dict{{"uid", "m1"}, {"refresh_available", true}, {"refresh_cost", 30}, {"can_refresh", false}}),
       {"4 -刷新货架 30G", "5 离开"}},
      {"a step holding only the boss",
       entries_snapshot(Array{Dict{}, Dict{}, Dict{}, Dict{}, boss_entry}, true),
       {"4 前进", "5 直面Boss"}},
      {"a step with an event beside the boss",
       entries_snapshot(Array{Dict{}, event_entry, Dict{}, Dict{}, boss_entry}, false),
       {"1 ", "5 -山君"}},
  };
  // One dock goes through all the contexts in turn, so an entry left over from the previous row
  // would also show up as a mismatch.
  for (const Row& row : rows) {
    d.show(row.snapshot);
    EXPECT_EQ(d.offered(), row.offered) << row.context;
    // A slot is disabled exactly when it offers nothing or its offer cannot be used.
    for (int i = 0; i < ActionDockPanel::SLOTS; ++i)
      EXPECT_EQ(d.dock->slot(i).is_disabled(), d.dock->slot_operation(i).empty() || !d.dock->slot_usable(i))
          << row.context << " slot " << i;
  }
  // None of these contexts may count as a content error.
  EXPECT_THAT(d.problems, IsEmpty());
}

TEST(ActionDock, EachSlotRunsItsCommandAndTheRewardSlotOpensTheRewardModal) {
  DockRig d;
  const Value boss_step =
      entries_snapshot(Array{Dict{}, Dict{}, Dict{}, Dict{}, Dict{{"kind", "boss"}, {"name", "山君"}}}, true);
  const Value shop = event_snapshot(
      Array{}, true,
      Dict{{"uid", "m1"}, {"refresh_available", true}, {"refresh_cost", 5}, {"can_refresh", true}});
  // Each settle brings the session's own snapshot: the canned one comes first.
  const std::pair<Value, int> taps[] = {
      {body_offer(Dict{}), 4},
      {entries_snapshot(Array{Dict{}, Dict{}, Dict{{"kind", "event"}, {"uid", "e7"}}, Dict{}, Dict{}}, false),
       2},
      {boss_step, 4},
      {boss_step, 5},
      {shop, 4},
      {shop, 5},
  };
  // The snapshot is shown again before every tap, even where two neighbouring rows share it.
  for (const auto& [snapshot, slot] : taps) {
    d.show(snapshot);
    d.tap(slot);
  }
  // The commands stand in the order of the table. Slot 4 alone gives a refusal, an advance or a
  // restock, depending on the context.
  EXPECT_THAT(d.take(), ElementsAre("body false", "event e7", "advance", "boss", "restock m1", "leave"));
  d.show(with(
      with(journey_snapshot(), "battle", Dict{{"phase", 0}, {"reward_summary", Dict{{"pending", true}}}}),
      "rewards", Array{Dict{{"uid", "r1"}}}));
  d.tap(0);
  // The reward slot is checked through the navigator, because its effect is an open modal and not
  // an entry in the sent list.
  EXPECT_TRUE(d.rig.navigator->has_modal(ActionDockPanel::REWARD_MODAL));
}

TEST(ActionDock, AChoiceAmongSeveralTakesTwoTapsAndALoneOneTakesOne) {
  DockRig d;
  const Value two = event_snapshot(Array{choice("a", "祈福", 0), choice("b", "焚香", 1)});
  d.show(two);
  d.tap(0);
  // The first tap only selects; nothing reaches the session yet.
  EXPECT_THAT(d.take(), IsEmpty());
  EXPECT_EQ(d.dock->selected(), 0);
  EXPECT_TRUE(d.dock->slot(0).is_pressed());
  EXPECT_FALSE(d.dock->slot(1).is_pressed());
  EXPECT_EQ(d.dock->slot(0).art_material.tint, ActionDockPanel::SELECTED_TINT);
  // The callout says what the second tap does and stands above the slot, clear
  // of the choice beside it.
  const DetailsPopup& callout = d.rig.navigator->details();
  EXPECT_TRUE(callout.is_visible());
  EXPECT_EQ(callout.message(), "祈福\n再按一次：选定此项");
  EXPECT_EQ(callout.side(), DetailsPopup::Side::ABOVE);
  // Both rectangles are taken in global coordinates, since the callout belongs to the navigator
  // and not to the dock.
  const ui::Rect neighbour = d.dock->slot(1).global_rect();
  EXPECT_TRUE(callout.global_rect().intersect(neighbour).empty());
  // Another slot moves the selection; the selected one runs on its second tap.
  d.tap(1);
  EXPECT_EQ(d.dock->selected(), 1);
  EXPECT_FALSE(d.dock->slot(0).is_pressed());
  d.tap(1);
  EXPECT_THAT(d.take(), ElementsAre("choice b"));
  // A selection of -1 means none: running the choice also gives it up.
  EXPECT_EQ(d.dock->selected(), -1);
  EXPECT_FALSE(d.dock->slot(1).is_pressed());

  d.show(event_snapshot(Array{choice("a", "祈福", 0)}));
  d.tap(0);
  EXPECT_THAT(d.take(), ElementsAre("choice a"));
  // The confirmation flag brings the second tap back even though there is no other choice to
  // confuse it with.
  d.show(event_snapshot(Array{choice("a", "祈福", 0, true, Dict{{"confirmation_required", true}})}));
  d.tap(0);
  EXPECT_THAT(d.take(), IsEmpty());
  d.tap(0);
  EXPECT_THAT(d.take(), ElementsAre("choice a"));
}

TEST(ActionDock, TheSelectionLastsWhileTheSignatureStaysAndGoesWithTheStep) {
  DockRig d;
  const Value two = event_snapshot(Array{choice("a", "祈福", 0), choice("b", "焚香", 1)});
  d.show(two);
  d.tap(1);
  // The same content again, with only other parts of the run changed.
  d.show(with(two, "gold", 999));
  EXPECT_EQ(d.dock->selected(), 1);
  EXPECT_TRUE(d.dock->slot(1).is_pressed());
  // The choices stay the same and only the step count changes, which is enough to drop the
  // selection: a tap meant for the old step must not confirm something in the new one.
  Value next_step = two;
  Dict journey = next_step.as_dict().find("journey")->as_dict();
  journey.set("completed_steps", 5);
  next_step.as_dict().set("journey", std::move(journey));
  d.show(next_step);
  EXPECT_EQ(d.dock->selected(), -1);
  EXPECT_FALSE(d.dock->slot(1).is_pressed());
  // So does a change of any entry's availability.
  d.tap(1);
  // The entry that changes is the first one while the second is selected, so the comparison covers
  // the whole offer and not just the chosen slot.
  d.show(event_snapshot(Array{choice("a", "祈福", 0, false), choice("b", "焚香", 1)}));
  EXPECT_EQ(d.dock->selected(), -1);
}

TEST(ActionDock, AGoldChoiceOutOfReachIsSelectedForItsDetailsAndNeverRuns) {
  DockRig d;
  // Both choices are unavailable, but only the first has a cost to explain, and that decides which
  // of them can still be pressed.
  d.show(event_snapshot(Array{choice("a", "布施", 0, false, Dict{{"costs", Dict{{"gold", 40}}}}),
                              choice("b", "离去", 1, false)}));
  EXPECT_EQ(d.dock->slot_text(0), "布施\n消耗40金币");
  EXPECT_FALSE(d.dock->slot(0).is_disabled());
  // The slot accepts presses and is still marked as unavailable, so being enabled does not mean
  // that its command can run.
  EXPECT_TRUE(d.dock->slot(0).unavailable());
  EXPECT_TRUE(d.dock->slot(1).is_disabled());  // unavailable and nothing to inspect
  // The second tap would run an ordinary choice. Here it does not, and neither it nor the third
  // one clears the selection.
  for (int tap = 0; tap < 3; ++tap) {
    d.tap(0);
    EXPECT_EQ(d.dock->selected(), 0);
  }
  EXPECT_THAT(d.take(), IsEmpty());
}

TEST(ActionDock, WhileTheDrawBlocksPlayOrTheRunIsBusyNothingCanBePressed) {
  DockRig d;
  // A lone choice runs on its first tap, so a single activation would be enough to reveal a
  // missing guard.
  Value blocked = event_snapshot(Array{choice("a", "祈福", 0)});
  blocked.as_dict().set("draw", Dict{{"blocks_play", true}});
  d.show(blocked);
  for (int i = 0; i < ActionDockPanel::SLOTS; ++i) EXPECT_TRUE(d.dock->slot(i).is_disabled()) << i;
  // Called directly, because a disabled slot would not pass a click on. The dock itself has to
  // refuse as well.
  d.dock->activate(0);
  d.show(with(event_snapshot(Array{choice("a", "祈福", 0)}), "busy", true));
  EXPECT_TRUE(d.dock->slot(0).is_disabled());
  d.dock->activate(0);
  // Settling before the check gives a command that slipped through the time to be recorded.
  d.rig.settle();
  EXPECT_THAT(d.take(), IsEmpty());
  EXPECT_EQ(d.dock->selected(), -1);
}

TEST(ActionDock, ImprintsFillSixSlotsOrPageByFour) {
  DockRig d;
  d.show(imprints(6));
  EXPECT_EQ(d.offered().size(), 6u);
  // The comparison is a prefix test: rfind from position 0 returns 0 only when the text begins
  // with the words for the previous page.
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(d.dock->slot_text(i).rfind("上一页", 0) != 0) << i;
  // The seventh imprint switches to paging. Two slots go to the page buttons, so a page holds four
  // actions, and seven split into 4 + 3.
  d.show(imprints(7));
  std::vector<int> actions;
  for (int i = 0; i < ActionDockPanel::SLOTS; ++i)
    if (!d.dock->slot_operation(i).empty() && d.dock->slot_operation(i)[0].as_string() == "imprint")
      actions.push_back(i);
  EXPECT_THAT(actions, ElementsAre(0, 1, 2, 4));
  EXPECT_EQ(d.dock->slot_text(ActionDockPanel::PREVIOUS_SLOT), "上一页");
  // The button keeps its slot and its text on the first page and is merely disabled, so the
  // actions do not shift between pages.
  EXPECT_TRUE(d.dock->slot(ActionDockPanel::PREVIOUS_SLOT).is_disabled());
  EXPECT_EQ(d.dock->slot_text(ActionDockPanel::NEXT_SLOT), "下一页");
  // One tap turns the page; the second holds the last three actions.
  d.tap(ActionDockPanel::NEXT_SLOT);
  // Turning the page needs no second tap, unlike choosing an imprint.
  EXPECT_EQ(d.dock->imprint_page(), 1);
  actions.clear();
  for (int i = 0; i < ActionDockPanel::SLOTS; ++i)
    if (!d.dock->slot_operation(i).empty() && d.dock->slot_operation(i)[0].as_string() == "imprint")
      actions.push_back(i);
  EXPECT_THAT(actions, ElementsAre(0, 1, 2));
  EXPECT_TRUE(d.dock->slot(ActionDockPanel::NEXT_SLOT).is_disabled());
  // The page holds across snapshots; an imprint takes two taps.
  d.show(imprints(7));
  EXPECT_EQ(d.dock->imprint_page(), 1);
  d.tap(2);
  d.tap(2);
  // Slot 2 of the second page is index 4 + 2 = 6 of the list, and 6 % 4 = 2 picks the JAB from the
  // pool.
  EXPECT_THAT(d.take(), ElementsAre(std::string("body_imprint ") + JourneyRig::JAB));
  // A plain offer starts the next choice on its first page.
  d.show(body_offer(Dict{}));
  // The page number belongs to one choice of imprints; if it were kept, the next list would open
  // in the middle.
  EXPECT_EQ(d.dock->imprint_page(), 0);
}

// The window run presses the slot its guide names for a command, as often as
// it says: the dock must run that very command there.
TEST(ActionDock, TheWindowRunsPressForACommandRunsThatCommand) {
  // Each row pairs a command with the line the recorder must show once the named slot has been
  // pressed.
  struct Press {
    const char* context;
    Value snapshot;
    Value command;
    const char* sent;
  };
  // The second choice lies on slot 2, not 1, so a guide that counted choices instead of reading
  // their slot would press the wrong one.
  const Value several = event_snapshot(Array{choice("a", "祈福", 0), choice("b", "焚香", 2)}, true);
  const Press rows[] = {
      {"a body taken", body_offer(Dict{}), GameCommand::make("body", {true}), "body true"},
      {"a body refused", body_offer(Dict{}), GameCommand::make("body", {false}), "body false"},
      {"loot to take",
       with(journey_snapshot(), "battle", Dict{{"phase", 0}, {"pending_rewards", Array{Dict{{"id", "x"}}}}}),
       GameCommand::make("claim_battle"), "claim_battle"},
      {"an enemy waiting", with(journey_snapshot(), "pending_battle", JourneyRig::WOLF),
       GameCommand::make("confirm"), "confirm"},
      {"a lone choice", event_snapshot(Array{choice("a", "祈福", 1)}), GameCommand::make("choice", {"a"}),
       "choice a"},
      {"a lone choice that asks first",
       event_snapshot(Array{choice("a", "祈福", 1, true, Dict{{"confirmation_required", true}})}),
       GameCommand::make("choice", {"a"}), "choice a"},
      {"one of several choices", several, GameCommand::make("choice", {"b"}), "choice b"},
      {"leaving an event", several, GameCommand::make("leave"), "leave"},
      {"an event of the step", entries_snapshot(Array{Dict{}, Dict{}, event_e7(), Dict{}, Dict{}}, false),
       GameCommand::make("event", {"e7"}), "event e7"},
      {"advancing past the boss", entries_snapshot(Array{Dict{}, Dict{}, Dict{}, Dict{}, boss()}, true),
       GameCommand::make("advance"), "advance"},
      {"the boss alone", entries_snapshot(Array{Dict{}, Dict{}, Dict{}, Dict{}, boss()}, true),
       GameCommand::make("boss"), "boss"},
      {"the boss beside an event", entries_snapshot(Array{Dict{}, event_e7(), Dict{}, Dict{}, boss()}, true),
       GameCommand::make("boss"), "boss"},
  };
  // The rig is shared by the rows, and taking the commands after each row keeps them apart.
  DockRig d;
  for (const Press& row : rows) {
    // The guide answers with text of the form "dock 4 1", the slot followed by the number of
    // presses.
    const std::string press = window_presses::dock_press(row.command, row.snapshot);
    int slot = -1, presses = 0;
    // Both numbers have to be read. An empty answer, which means that there is no press, fails
    // here with the row's name and ends the test.
    ASSERT_EQ(std::sscanf(press.c_str(), "dock %d %d", &slot, &presses), 2) << row.context << ": " << press;
    d.show(row.snapshot);
    for (int i = 0; i < presses; ++i) d.tap(slot);
    // Exactly one command is expected however many presses were needed, so a first press that
    // already ran it would fail on the second.
    EXPECT_THAT(d.take(), ElementsAre(row.sent)) << row.context;
  }
  // Under a merchant's shelf the dock stands higher, and the press says so.
  const Value shop = event_snapshot(Array{}, true, Dict{{"uid", "m1"}, {"refresh_available", false}});
  d.show(shop);
  // Confirms on the real dock that slot 5 holds the leave before the guide's text for it is
  // compared.
  ASSERT_EQ(d.dock->slot_operation(5), (Array{"leave"}));
  // The number after "shop" counts the rows of goods, and it is 0 for a merchant without any.
  EXPECT_EQ(window_presses::dock_press(GameCommand::make("leave"), shop), "dock 5 1 shop 0");
  // The shelf grows a row for each eight goods, to a page's three, and the dock stands under it.
  EXPECT_EQ(window_presses::SHELF_COLUMNS, size_t(MerchantPanel::COLUMNS));
  EXPECT_EQ(window_presses::SHELF_ROWS, size_t(MerchantPanel::ROWS));
  // The pairs sit on the edges of a row: 8 goods fill one, the ninth opens a second and the 17th a
  // third. Thirty would need four rows, but a page stops at three.
  for (const auto& [goods, rows] : {std::pair{1, 1}, {8, 1}, {9, 2}, {17, 3}, {24, 3}, {30, 3}}) {
    // The parentheses matter: they ask for that many copies of one offer, where braces would list
    // the two values as elements.
    Array offers(size_t(goods), Dict{{"offer_id", "o"}});
    const Value stocked = event_snapshot(Array{}, true, Dict{{"uid", "m1"}, {"goods", offers}});
    EXPECT_EQ(window_presses::dock_press(GameCommand::make("leave"), stocked),
              "dock 5 1 shop " + std::to_string(rows))
        << goods << " goods";
  }
  // Without a merchant the answer has no shop part at all.
  EXPECT_EQ(window_presses::dock_press(GameCommand::make("leave"), several), "dock 5 1");
  // What the dock does not offer has no press.
  EXPECT_EQ(window_presses::dock_press(GameCommand::make("choice", {"z"}), several), "");
  // The advance has no press here, because the step still holds an event and the boss cannot be
  // challenged.
  EXPECT_EQ(window_presses::dock_press(GameCommand::make("advance"),
                                       entries_snapshot(Array{event_e7(), Dict{}, Dict{}, Dict{}, Dict{}}, false)),
            "");
}

TEST(ActionDock, AFullOrDoublyClaimedDockIsReportedOnceAsAContentError) {
  DockRig d;
  // The restock and a choice on the same slot: one would hide the other.
  const Value clash = event_snapshot(
      Array{choice("a", "问价", 4)}, true,
      Dict{{"uid", "m1"}, {"refresh_available", true}, {"refresh_cost", 0}, {"can_refresh", true}});
  d.show(clash);
  // The same clash is shown a second time on purpose: a problem that persists from snapshot to
  // snapshot must be reported only once.
  d.show(clash);
  EXPECT_THAT(d.problems,
              ElementsAre(std::string(ActionDockPanel::CAPACITY_EXCEEDED) + ": event.rig.shrine"));
  // The array itself gets six choices, one for each slot from 0 to 5; the leave allowed below is
  // the seventh claim.
  Array seven;
  for (int i = 0; i < 6; ++i) seven.push_back(choice(std::to_string(i).c_str(), "路", i));
  d.show(event_snapshot(std::move(seven), true));
  // The count goes from one to two although both events carry the same id, so a new kind of clash
  // is reported again.
  EXPECT_EQ(d.problems.size(), 2u);
}

}  // namespace
}  // namespace wf
