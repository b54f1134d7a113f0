// The journey page's presentation gating over a session whose spins only
// record: canned snapshots put the page in a battle, the page's own controls
// send the commands, and each settle brings a canned batch of events in the
// session's order.
#include "screens/journey_screen.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "components/event_check_overlay.h"
#include "components/gameplay_feedback.h"
#include "components/hit_illustration.h"
#include "components/icon_slot.h"
#include "components/player_defeat_overlay.h"
#include "components/presentation_blocker.h"
#include "components/record_fields.h"
#include "components/resource_bar.h"
#include "components/revival_flash.h"
#include "components/wheel_view.h"
#include "journey_rig.h"
#include "replay/replay_toolbar.h"
#include "screens/journey_action_dock.h"
#include "screens/journey_battle_panel.h"
#include "screens/journey_character_panel.h"
#include "screens/journey_header_panel.h"
#include "session/game_session.h"
#include "shell/audio_director.h"
#include "shell/session_modal_flow.h"
#include "toolkit/base_button.h"
#include "toolkit/box_container.h"
#include "toolkit/button.h"
#include "toolkit/input_event.h"
#include "toolkit/label.h"
#include "toolkit/progress_bar.h"

namespace wf {
namespace {

using journey_testing::BattleView;
using journey_testing::damage_event;
using journey_testing::journey_snapshot;
using journey_testing::JourneyRig;
using journey_testing::text_event;
using journey_testing::wheel_event;
using journey_testing::with;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Plays a JourneyScreen inside a JourneyRig and checks when the page holds back a snapshot, blocks
// presses and lets go of both. A test shows a canned snapshot, queues a batch, presses a control
// or emits a session signal, settles, and steps the rig's clock while listeners note the state at
// given moments. The snapshot comes first because it decides which controls are there, and the
// batch must be queued before the settle that brings it. A player's bar at 10 and a page out of
// battle mark the session's own run, which follows a settle.
Value luck_check(bool success) {
  return Dict{{"kind", "event_check"},
              {"probability", 60},
              {"success", success},
              {"choice", "推开石门"},
              {"probability_text", "幸运检定成功率60%"},
              {"success_label", "成功"},
              {"failure_label", "失败"}};
}

// The constructor body runs after both members are set, so the seeds reach the page that open()
// has already made. With a fixed seed for the wheel and the feedback layer, what they draw at
// random repeats from test to test.
struct JourneyScreenTest : ::testing::Test {
  JourneyScreenTest() {
    screen.battle().wheel().seed_presentation(1);
    screen.feedback().seed_presentation(1);
  }
  ScreenNavigator& nav() { return *rig.navigator; }
  bool battle_shown() const { return screen.battle().is_visible(); }
  // Spin through the page's button; the settle brings `batch`.
  void spin(Array batch) {
    rig.next_feedback = std::move(batch);
    ASSERT_TRUE(rig.click(screen.battle().spin_button()));
    rig.settle();
  }
  // Advance through the dock; the settle brings `batch`.
  void advance(Array batch) {
    // The dock is hidden in a battle, so a plain journey snapshot is shown before its slot is
    // looked up. The slot is found by its label and not by a fixed index; a missing label fails
    // the check below instead of reaching slot() with a negative index.
    rig.show(journey_snapshot());
    rig.next_feedback = std::move(batch);
    const int slot = screen.dock().slot_of("前进");
    ASSERT_GE(slot, 0);
    ASSERT_TRUE(rig.click(screen.dock().slot(slot)));
    rig.settle();
  }
  // Steps the clock until the presentation ends and hands back the time that took, from the moment
  // of the call. Tests compare it with 0 to tell a release from a limit that ran out, and with
  // sums of durations to pin the length.
  double until_released(double limit = 12) {
    return rig.time.until([this] { return !screen.presenting(); }, limit);
  }

  // Declared before the screen, whose initialiser calls rig.open(); members are set up in this
  // order, so swapping the two would use the rig before it exists.
  JourneyRig rig;
  JourneyScreen& screen = rig.open();
};

TEST_F(JourneyScreenTest, APlainSnapshotFillsThePanelsAndThePagesOwnParts) {
  rig.show(journey_snapshot(7));
  EXPECT_EQ(screen.steps().text(), "7步");
  {
    // In a later region the page counts the run's steps, as the log, the
    // saves and the result do, not the region's.
    Value later = journey_snapshot(2);
    // Replaces the count at the top of the snapshot and leaves the region's at 2, so the two
    // differ: the label has to read 9 while the bar stays at 2. With equal counts a page that
    // mixed them up would still pass.
    later.as_dict().set("completed_steps", 9);
    rig.show(later);
    EXPECT_EQ(screen.steps().text(), "9步");
    EXPECT_EQ(screen.stage_progress().value(), 2);
  }
  rig.show(journey_snapshot(7));
  EXPECT_EQ(screen.stage_progress().maximum(), 10);
  EXPECT_EQ(screen.stage_progress().value(), 7);
  EXPECT_EQ(screen.body().theme_constant("separation"), JourneyScreen::SPACING);
  EXPECT_FALSE(battle_shown());
  // Fatal, since the loop below would pass over an empty list without checking a thing. A panel
  // added to the page changes this number.
  ASSERT_EQ(screen.panels().size(), 12u);
  for (SessionPanel* panel : screen.panels())
    EXPECT_EQ(fields::number(fields::part(panel->current, "journey"), "completed_steps"), 7) << panel->name();
  rig.show(BattleView{}.snapshot());
  EXPECT_TRUE(battle_shown());
  EXPECT_FALSE(screen.dock().is_visible());
  EXPECT_EQ(screen.body().theme_constant("separation"), JourneyScreen::BATTLE_SPACING);
  EXPECT_NE(screen.header().illustration().picture(), nullptr);  // the wolf's
  EXPECT_EQ(screen.battle().wheel().entries().size(), 2u);
}

TEST_F(JourneyScreenTest, ASpinWithoutAWheelStopsTheFreeSpinAtItsSettleAndShowsTheResult) {
  rig.show(BattleView{}.snapshot());
  ASSERT_TRUE(rig.click(screen.battle().spin_button()));
  EXPECT_THAT(rig.take_commands(), ElementsAre("spin"));
  EXPECT_TRUE(screen.presenting());
  EXPECT_TRUE(screen.blocker().is_visible());
  EXPECT_TRUE(nav().presentation_busy());
  EXPECT_TRUE(screen.battle().wheel().free_spinning());
  EXPECT_TRUE(screen.battle().spin_button().is_disabled());
  rig.time.run(0.3);
  const double turned = screen.battle().wheel().disc_angle();
  EXPECT_GT(turned, 5);
  rig.settle();  // no events: the settle halts the wheel where it stands
  EXPECT_FALSE(screen.battle().wheel().free_spinning());
  // The held snapshot comes once the (empty) feedback has drained.
  EXPECT_FALSE(screen.presenting());
  EXPECT_FALSE(screen.blocker().is_visible());
  EXPECT_FALSE(nav().presentation_busy());
  EXPECT_FALSE(battle_shown());
}

TEST_F(JourneyScreenTest, SeveralWheelsHoldTheSnapshotUntilTheLastHasLandedAndTheBarsStepMeanwhile) {
  rig.show(BattleView{}.snapshot());
  // At each landing: the segment under the pointer, the enemy's bar, and whether the snapshot is still held.
  std::vector<std::string> landings;
  // Written down inside the signal, because by the release the bars and the snapshot have moved on
  // and could no longer show the order.
  screen.battle().wheel_landed.connect([&] {
    WheelView& wheel = screen.battle().wheel();
    // The pointer is at the top and y grows downward, so a point 0.8 of the radius above the
    // centre lies in the segment under it.
    const int under = wheel.segment_at(wheel.centre() - ui::Vec2{0, wheel.radius() * 0.8f});
    landings.push_back(wheel.entries()[size_t(under)].id.str() + " " +
                       std::to_string(int(screen.battle().enemy_hp().bar().value())) +
                       (screen.holds_snapshot() ? " held" : " shown"));
  });
  double player_bar = -1;
  screen.feedback().event_started.connect([&](const Value& event) {
    if (event["kind"].as_string() == "damage") player_bar = screen.character().hp().bar().value();
  });
  spin({wheel_event(JourneyRig::CUT, 0.5), damage_event("enemy", 5, 25, 30),
        wheel_event(JourneyRig::GUARD, 0.5), damage_event("player", 4, 36, 50)});
  EXPECT_EQ(screen.pending_wheels(), 2);
  EXPECT_TRUE(screen.holds_snapshot());
  const double presented = until_released();
  // The wheels have to run one after the other: 2 * 1.05 is 2.1 s, which two wheels turning
  // together could undercut.
  EXPECT_GT(presented, 2 * 1.05);
  // The first landing still reads 30, as the blow for 5 comes after its wheel; the second reads
  // 25, so the bar stepped between the two while the snapshot was still held.
  EXPECT_THAT(landings, ElementsAre("action.rig.cut 30 held", "action.rig.guard 25 held"));
  EXPECT_EQ(player_bar, 36);
  // Then the held snapshot: the session's own run, out of battle.
  EXPECT_EQ(screen.character().hp().bar().value(), 10);
  EXPECT_FALSE(battle_shown());
  EXPECT_FALSE(nav().presentation_busy());
}

TEST_F(JourneyScreenTest, TextsAloneApplyTheSnapshotAtOnceAndLeaveTheBars) {
  bool ever_busy = false;
  bool ever_blocked = false;
  // The event claims a balance of 50 while the settled run stands at 10. The two disagree, so a
  // bar moved by the event would show up as something other than 10.
  advance({with(Dict{{"kind", "recovery"},
                     {"target_id", "player"},
                     {"amount", 6},
                     {"resource", "hp"},
                     {"critical", false}},
                "balance_after", 50),
           text_event("life", "复苏")});
  EXPECT_THAT(rig.take_commands(), IsEmpty());  // the dock's advance is the rig's own handler
  EXPECT_FALSE(screen.presenting());
  EXPECT_FALSE(screen.holds_snapshot());
  // The bar stands at the applied snapshot's balance, and no event moves it.
  std::vector<double> bar;
  screen.feedback().event_started.connect(
      [&](const Value&) { bar.push_back(screen.character().hp().bar().value()); });
  // Sampled at each step, because a gate that closed for a moment and opened again would leave no
  // trace at the end.
  rig.time.until(
      [&] {
        ever_busy = ever_busy || nav().presentation_busy();
        ever_blocked = ever_blocked || screen.blocker().is_visible();
        return !screen.feedback().is_playing();
      },
      3);
  EXPECT_FALSE(ever_busy);
  EXPECT_FALSE(ever_blocked);
  // Each() is satisfied by an empty vector, so the count has to show first that both events were
  // seen.
  EXPECT_GE(bar.size(), 2u);
  EXPECT_THAT(bar, ::testing::Each(10));
  EXPECT_EQ(screen.character().hp().bar().value(), 10);
}

TEST_F(JourneyScreenTest, ALuckCheckGatesThePageUntilItHasClosedAndTheRestHasPlayed) {
  advance({luck_check(true), text_event("action", "推开")});
  EXPECT_TRUE(screen.presenting());
  EXPECT_TRUE(screen.blocker().is_visible());
  EXPECT_TRUE(screen.holds_snapshot());
  EXPECT_EQ(screen.pending_checks(), 1);
  rig.time.run(0.05);
  EXPECT_TRUE(screen.check().is_visible());
  // While the overlay is up the feedback layer is held, which keeps the text behind the check
  // waiting for its turn.
  EXPECT_TRUE(screen.feedback().held());
  const double released = until_released(5);
  // 0.05 s of the check had run before the count started, so it is taken off: 1.05 + 0.77 - 0.05
  // leaves 1.77 s as the least that must remain.
  EXPECT_GT(released, 1.05 + 0.77 - 0.05);
  EXPECT_FALSE(screen.check().is_visible());
  EXPECT_FALSE(screen.blocker().is_visible());
  EXPECT_FALSE(nav().presentation_busy());
}

TEST_F(JourneyScreenTest, ANoticeIsLeftToTheNoticeModalWhileTheSoundsBesideItPlayWhenReached) {
  auto cue = [](const char* id) { return Value(Array{Dict{{"cue", id}}}); };
  std::vector<std::string> played;
  nav().audio().played.connect([&](Id id, const std::string&, Id) { played.push_back(id.str()); });
  // What had played when the layer reached each of the two.
  std::vector<std::string> reached;
  screen.feedback().event_started.connect([&](const Value& event) {
    if (!fields::has(event, "marked")) return;  // not the session's own
    const std::string kind = event["kind"].as_string();
    const bool bell = std::count(played.begin(), played.end(), "journey.bronze_bell") > 0;
    const bool reveal = std::count(played.begin(), played.end(), "ui.talent_reveal") > 0;
    reached.push_back(kind + (bell ? " bell" : "") + (reveal ? " reveal" : ""));
  });
  // Behind a failed check, so the flow's modals wait for the end of the presentation.
  advance({luck_check(false),
           Dict{{"kind", "notice"},
                {"text", "石门之后是一条暗道"},
                {"sounds", cue("ui.talent_reveal")},
                {"marked", true}},
           Dict{{"kind", "sound"}, {"sounds", cue("journey.bronze_bell")}, {"marked", true}}});
  ASSERT_GE(until_released(5), 0);
  // A bare notice means the layer reached it without its cue, and the bell alone beside the sound
  // event means the notice's cue was still unplayed then; it has come by the time the notice modal
  // is open.
  EXPECT_THAT(reached, ElementsAre("notice", "sound bell"));
  rig.time.run(0.1);
  EXPECT_TRUE(nav().has_modal(SessionModalFlow::NOTICE));
  EXPECT_EQ(std::count(played.begin(), played.end(), "ui.talent_reveal"), 1);
}

TEST_F(JourneyScreenTest, ThePlayersDefeatClosesTheModalsBurnsThePageAndStaysUntilTheResult) {
  rig.show(BattleView{}.snapshot());
  rig.next_feedback = {wheel_event(JourneyRig::CUT, 0.3), damage_event("player", 40, 0, 50),
                       Dict{{"kind", "player_defeated"},
                            {"target_id", "player"},
                            {"resource", "hp"},
                            {"balance_after", 0},
                            {"resource_max", 50}}};
  // Below a modal the page stands still, so the modals open as the blow lands,
  // in the step that reaches the defeat.
  screen.feedback().event_started.connect([this](const Value& event) {
    if (event["kind"].as_string() != "damage") return;
    nav().open_modal(JourneyScreen::JOURNEY_MENU);
    nav().open_modal(JourneyScreen::ACTIVITY_LOG_MODAL);
  });
  // Shared: the modals still open when the rig comes down close after the test's own variables are gone.
  auto closed = std::make_shared<int>(0);
  nav().modal_closed.connect([closed] { ++*closed; });
  ASSERT_TRUE(rig.click(screen.battle().spin_button()));
  rig.settle();
  EXPECT_EQ(screen.pending_defeats(), 1);
  ASSERT_GT(rig.time.until([this] { return screen.defeat().is_visible(); }), 0);
  EXPECT_FALSE(nav().has_open_modal());
  // The count tells two modals that were opened and closed from modals that never opened, which
  // the check before it would pass as well.
  EXPECT_EQ(*closed, 2);
  EXPECT_EQ(nav().presentation_clock().slowdown(), PlayerDefeatOverlay::SLOWDOWN);
  // Counted from the step that shows the overlay: 0.8 + 0.82 gives 1.62 s to the release, with a
  // tolerance of 0.01 s.
  EXPECT_NEAR(until_released(), 0.8 + 0.82, 0.01);
  EXPECT_EQ(nav().presentation_clock().slowdown(), 1.0);
  // The release ends the gate and the slowdown but not the picture: the burnt page stays up, here
  // through half a second more, and goes when the result modal opens.
  EXPECT_TRUE(screen.defeat().is_visible());
  EXPECT_EQ(screen.defeat().burn_progress(), PlayerDefeatOverlay::BURNED);
  rig.time.run(0.5);
  EXPECT_TRUE(screen.defeat().is_visible());
  nav().open_modal(SessionModalFlow::RESULT);
  EXPECT_FALSE(screen.defeat().is_visible());
}

TEST_F(JourneyScreenTest, AnErrorMidAnimationStopsEverythingAndShowsTheCurrentRunUntilTheNextSuccess) {
  rig.show(BattleView{}.snapshot());
  spin({wheel_event(JourneyRig::CUT, 0.5), damage_event("enemy", 5, 25, 30), luck_check(false)});
  rig.time.run(0.4);
  // Fatal, because an error after the end of the presentation would satisfy the checks below
  // without proving that it stops one.
  ASSERT_TRUE(screen.presenting());
  rig.session().reported.emit(Id("progress"), Err::FILE_CANT_WRITE, "无法保存解锁进度");
  EXPECT_FALSE(screen.presenting());
  EXPECT_FALSE(screen.blocker().is_visible());
  EXPECT_FALSE(nav().presentation_busy());
  EXPECT_FALSE(screen.feedback().is_playing());
  EXPECT_FALSE(screen.check().is_visible());
  EXPECT_FALSE(battle_shown());  // the session's own snapshot
  EXPECT_FALSE(screen.battle().wheel().is_spinning());
  EXPECT_TRUE(screen.message().is_visible());
  EXPECT_EQ(screen.message().text(),
            std::string(err_player_text(Err::FILE_CANT_WRITE)) + " 无法保存解锁进度");
  // Long enough to show that the abort holds: no part of the dropped batch starts again, and the
  // message does not fade by itself.
  rig.time.run(2.0);
  EXPECT_FALSE(screen.presenting());
  EXPECT_TRUE(screen.message().is_visible());
  advance({});
  EXPECT_FALSE(screen.message().is_visible());
}

TEST_F(JourneyScreenTest, AFailedResolutionDuringTheFreeSpinAbortsIt) {
  rig.show(BattleView{}.snapshot());
  // Makes the coming settle fail in place of bringing a batch. The text ends up behind the
  // INVALID_DATA message, as the detail of the error.
  rig.next_failure = "the rule broke";
  ASSERT_TRUE(rig.click(screen.battle().spin_button()));
  rig.settle();
  EXPECT_FALSE(screen.presenting());
  EXPECT_FALSE(screen.battle().wheel().free_spinning());
  EXPECT_EQ(screen.message().text(), std::string(err_player_text(Err::INVALID_DATA)) + " the rule broke");
}

TEST_F(JourneyScreenTest, RevivalsFlashThePortraitAndRefillTheEnemysBarsAtTheEndOfTheBurn) {
  rig.show(BattleView{}.snapshot());
  // Zero is a value the bar does reach here, so -1 stands for a signal that has not come; the wait
  // below relies on this with its >= 0.
  double hp_when_presented = -1;
  screen.header().illustration().defeat_presented.connect(
      [&] { hp_when_presented = screen.battle().enemy_hp().bar().value(); });
  // The balances follow one another: the player's bar goes to 0, then to 25 by the recovery, and
  // the enemy's goes to 0 before the revival fills it to 30. Changing one of them means fitting
  // the others to it.
  spin({wheel_event(JourneyRig::CUT, 0.5), damage_event("player", 50, 0, 50),
        Dict{{"kind", "player_revived"}, {"interval", 0.18}},
        with(Dict{{"kind", "recovery"}, {"target_id", "player"}, {"amount", 25}, {"resource", "hp"}},
             "balance_after", 25),
        with(damage_event("enemy", 30, 0, 30), "resource_max", 30),
        Dict{{"kind", "enemy_revived"}, {"hp", 30}, {"hp_max", 30}, {"mp", 6}, {"mp_max", 10}}});
  EXPECT_EQ(screen.pending_defeats(), 1);  // the revival of the player is no gate
  ASSERT_GE(rig.time.until([this] { return screen.character().revival().is_visible(); }), 0);
  EXPECT_EQ(screen.character().hp().bar().value(), 0);
  // 0.2 s is just over the 0.18 s interval in the revival event, so the recovery behind it has
  // been reached and the bar reads 25.
  rig.time.run(0.2);
  EXPECT_EQ(screen.character().hp().bar().value(), 25);
  ASSERT_GE(rig.time.until([this] { return screen.header().illustration().presenting_defeat(); }), 0);
  EXPECT_EQ(screen.battle().enemy_hp().bar().value(), 0);
  // The bars refill when the picture is back, 1.16 s into the burn.
  EXPECT_NEAR(rig.time.until([&] { return hp_when_presented >= 0; }), 1.16, 0.02);
  EXPECT_EQ(hp_when_presented, 30);
  EXPECT_GE(until_released(), 0);
}

TEST_F(JourneyScreenTest, APhaseChangeBurnsThePictureAsAGate) {
  rig.show(BattleView{}.snapshot());
  spin({wheel_event(JourneyRig::GUARD, 0.5),
        Dict{{"kind", "enemy_phase_changed"}, {"enemy_id", "enemy.rig.wolf"}}});
  EXPECT_EQ(screen.pending_phases(), 1);
  // The phase turns into a burn when it is reached: its own count drops to 0 and the defeat count
  // stands at 1 in the same step, so the page is still held and opens 0.74 s later.
  ASSERT_GT(rig.time.until([this] { return screen.pending_phases() == 0; }), 0);
  EXPECT_EQ(screen.pending_defeats(), 1);
  EXPECT_TRUE(screen.header().illustration().presenting_defeat());
  EXPECT_NEAR(until_released(), 0.74, 0.01);
}

TEST_F(JourneyScreenTest, OnlyTheAutoButtonTakesPressesDuringAPresentation) {
  rig.show(BattleView{}.snapshot());
  ASSERT_TRUE(rig.click(screen.battle().spin_button()));
  ASSERT_TRUE(screen.blocker().is_visible());
  // Presses elsewhere on the page go nowhere.
  EXPECT_TRUE(rig.click(screen.menu_button()));
  // click() reports true even for a press that the blocker takes, so it is the state checked
  // afterwards that tells whether a button reacted.
  EXPECT_TRUE(rig.click(screen.battle().escape_button()));
  EXPECT_FALSE(nav().has_open_modal());
  EXPECT_FALSE(screen.battle().auto_battle());
  EXPECT_TRUE(rig.click(screen.battle().auto_button()));
  EXPECT_TRUE(screen.battle().auto_battle());
  EXPECT_TRUE(rig.click(screen.battle().auto_button()));
  EXPECT_FALSE(screen.battle().auto_battle());
  // Spinning again is refused by the page itself while it presents.
  screen.battle().spin_requested.emit();
  rig.settle();
  // One spin from the first press; a second entry would mean the request emitted during the
  // presentation had gone through.
  EXPECT_THAT(rig.take_commands(), ElementsAre("spin"));
  EXPECT_FALSE(screen.presenting());

  // Watching a recording, nothing is swallowed.
  rig.session().replay_mode = true;
  rig.session().feedback_ready.emit(Array{wheel_event(JourneyRig::CUT, 0.5)});
  EXPECT_TRUE(screen.presenting());
  EXPECT_FALSE(screen.blocker().is_visible());
  rig.session().replay_mode = false;
}

TEST_F(JourneyScreenTest, AtTheReleaseTheAcceptKeySpinsAgainWhileTheBattleGoesOn) {
  // Sends the key to the window's input with no target named, so it is the focus that decides
  // whether the spin button gets it.
  auto accept = [&] {
    ui::InputEvent key;
    key.kind = ui::InputEvent::Kind::KEY;
    key.action = "accept";
    key.pressed = true;
    rig.window.loop->input().dispatch(key);
  };
  rig.show(BattleView{}.snapshot());
  // The first move's wheel after a confirmed duel, its snapshot still in battle.
  rig.session().feedback_ready.emit(Array{wheel_event(JourneyRig::CUT, 0.5)});
  rig.show(BattleView{}.snapshot());
  EXPECT_FALSE(screen.battle().spin_button().has_focus());
  accept();  // swallowed while it plays
  EXPECT_THAT(rig.take_commands(), IsEmpty());
  ASSERT_GE(until_released(), 0);
  // The spin button gains the focus with the release, and that is what turns the same key into a
  // spin here.
  EXPECT_TRUE(screen.battle().spin_button().has_focus());
  accept();
  EXPECT_THAT(rig.take_commands(), ElementsAre("spin"));
  rig.settle();
}

TEST_F(JourneyScreenTest, ARivalDuelWaitingForItsStartIsConfirmedNotSpun) {
  BattleView duel;
  duel.rival_duel = true;
  duel.awaiting_start = true;
  rig.show(duel.snapshot());
  // The duel waits for its confirmation, so auto battle is out of reach and the same button that
  // spins elsewhere carries another text and sends another command.
  EXPECT_EQ(screen.battle().spin_button().text(), "开始战斗");
  EXPECT_TRUE(screen.battle().auto_button().is_disabled());
  EXPECT_TRUE(screen.battle().rival_wheel().is_visible());
  ASSERT_TRUE(rig.click(screen.battle().spin_button()));
  rig.settle();
  EXPECT_THAT(rig.take_commands(), ElementsAre("confirm"));
  // Nothing gated it: a confirm only presents what its feedback announces.
  EXPECT_FALSE(screen.presenting());
}

TEST_F(JourneyScreenTest, RivalNoticesPlayOneAtATimeWaitWhileThePageIsHiddenAndGoOnARestore) {
  rig.session().rival_news.emit(std::vector<std::string>{"对手抵达了第二阶段", "对手击败了灰狼"});
  EXPECT_TRUE(screen.rival_notice().is_visible());
  EXPECT_EQ(screen.rival_notice().text(), "对手抵达了第二阶段");
  EXPECT_EQ(screen.waiting_rival_lines(), 1u);
  rig.time.run(1.0);
  EXPECT_EQ(screen.rival_notice().opacity(), 1);
  rig.time.run(1.43);
  EXPECT_EQ(screen.rival_notice().text(), "对手击败了灰狼");
  rig.time.run(2.5);
  EXPECT_FALSE(screen.rival_notice().is_visible());

  screen.set_visible(false);
  rig.session().rival_news.emit(std::vector<std::string>{"对手进入了集市"});
  // Longer than the 2.43 s after which one line had given way to the next, so a line that ran
  // while hidden would be lost by now.
  rig.time.run(3.0);
  EXPECT_FALSE(screen.rival_notice().is_visible());
  EXPECT_EQ(screen.waiting_rival_lines(), 1u);
  screen.set_visible(true);
  EXPECT_EQ(screen.rival_notice().text(), "对手进入了集市");

  // Comes while another line is on show, so the restore has both a playing and a waiting line to
  // drop.
  rig.session().rival_news.emit(std::vector<std::string>{"对手休息了"});
  rig.session().run_restored.emit(Value(Dict{}));
  EXPECT_FALSE(screen.rival_notice().is_visible());
  EXPECT_EQ(screen.waiting_rival_lines(), 0u);
}

TEST_F(JourneyScreenTest, TheReplayBarHoldsItsControlsAndCoversNoneOfThePage) {
  // Not attached to a player, the bar shows the rival view's seek buttons too:
  // its widest form; without them, the stored replay's.
  auto* bar = rig.window.canvas().make_child<ReplayToolbar>();
  bar->set_visible(true);
  bar->progress().set_text("回播 1234 / 5678");
  bar->action().set_text("丢弃物品：旅行铁剑，换来一身轻快");
  for (bool rival : {true, false}) {
    bar->restart_button().set_visible(rival);
    bar->latest_button().set_visible(rival);
    for (const Value& view : {journey_snapshot(), BattleView{}.snapshot()}) {
      rig.show(view);
      // Positions are read after a frame, since a changed snapshot or button has to be laid out
      // first.
      rig.window.frame();
      const ui::Rect own = bar->global_rect();
      SCOPED_TRACE(std::string(rival ? "rival " : "stored ") + (battle_shown() ? "battle" : "journey"));
      EXPECT_LE(bar->minimum_size().x, own.w);
      EXPECT_EQ(ui::Rect({0, 0, 1600, 900}).intersect(own), own);
      EXPECT_GE(bar->action().size().x, ReplayToolbar::ACTION_MIN_WIDTH);
      // Nothing the player may press, and none of the centre column's content.
      std::function<void(const ui::Node&)> walk = [&](const ui::Node& node) {
        const auto* control = dynamic_cast<const ui::Control*>(&node);
        // A hidden control ends the walk for its whole subtree; the visibility test looks at the
        // ancestors too, and nodes that are no controls are passed through to their children.
        if (control && !control->is_visible_in_tree()) return;
        if (control && (dynamic_cast<const ui::BaseButton*>(control) || control == &screen.body())) {
          EXPECT_TRUE(own.intersect(control->global_rect()).empty()) << control->name();
        }
        for (const auto& child : node.children()) walk(*child);
      };
      walk(screen);
    }
  }
  bar->queue_free();
}

}  // namespace
}  // namespace wf
