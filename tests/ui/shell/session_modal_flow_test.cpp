/*
 * Drives SessionModalFlow with hand-made run snapshots and checks which modals the navigator then
 * holds open. A test fills a RunState, passes its snapshot to the flow through present() and
 * compares the modal names, listed from the bottom of the stack to the top. Notices are queued on
 * the flow first and come up at a later present(), so the usual rhythm is queue, present, dismiss,
 * present. The flow remembers some things between calls, such as a result already shown, until a
 * new journey page brings a new flow.
 */
#include "shell/session_modal_flow.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "run/journey_state.h"
#include "shell_rig.h"

namespace wf {
namespace {

using shell_testing::ShellRig;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Names = std::vector<std::string>;

// A snapshot with only what the flow reads: the parts given, the rest of a
// quiet run in the middle of its journey.
struct RunState {
  bool blocks_play = false;
  int requests = 0;
  bool suspended = false;
  bool opening = false;
  bool can_save_after_level = true;
  bool complete = false;
  bool alive = true;
  bool body_offer = false;
  bool rewards = false;
  bool pending_battle_rewards = false;
  bool battle_confirmed = false;
  int equipped = 0;
  // A real number because the stat may carry a fraction: with 3.9 slots, 3 equipped items fit and
  // 4 do not, so the fraction is not rounded up to another slot.
  double slots = 3;

  Value snapshot() const {
    using Phase = JourneyState::Phase;
    return Dict{
        {"draw", Dict{{"blocks_play", blocks_play},
                      {"requests", requests},
                      {"suspended", suspended},
                      {"opening", opening}}},
        {"can_save_after_level", can_save_after_level},
        {"journey", Dict{{"phase", static_cast<int64_t>(complete ? Phase::COMPLETE : Phase::TRAVEL)}}},
        {"actors", Dict{{"player", Dict{{"alive", alive}}}}},
        {"body_offer", body_offer ? Dict{{"enemy_id", "enemy.wolf"}} : Dict{}},
        {"rewards", rewards ? Array{Dict{{"uid", "r1"}}} : Array{}},
        {"battle", Dict{{"pending_rewards", pending_battle_rewards ? Array{Dict{{"id", "gold"}}} : Array{}}}},
        {"pending_battle", battle_confirmed ? "enemy.wolf" : ""},
        {"pending_battle_confirmed", battle_confirmed},
        {"inventory", Dict{{"equipment_used", equipped}}},
        {"stats", Dict{{"equipment_slots", slots}}},
    };
  }
};

Value notice(const char* text, Dict flags = {}) {
  Dict event{{"kind", "notice"}, {"text", text}};
  for (const auto& [key, value] : flags) event.set(key, value);
  return event;
}

struct Flow : ::testing::Test {
  // Declared before nav, whose initializer starts this rig; members are built in this order.
  ShellRig rig{"shell_flow"};
  ScreenNavigator& nav = rig.start();
  // Asked from the navigator on each call, since opening a journey page replaces the flow and a
  // stored reference would go stale.
  SessionModalFlow& flow() { return nav.modal_flow(); }
  Names present(const RunState& run) {
    flow().present(nav, run.snapshot());
    return rig.modal_names();
  }
  // The text of the open notice, or empty.
  std::string notice_text() const {
    UIScreen* top = rig.top_modal();
    if (!top || top->scene_path() != SessionModalFlow::NOTICE) return {};
    const Value* text = top->payload.find("text");
    return text && text->is_string() ? text->as_string() : std::string();
  }
  void dismiss_notice() { nav.dismiss(SessionModalFlow::NOTICE); }
};

// Where several states hold at once, the table fixes which one wins: the result over rewards, a
// body offer over rewards and a blocking draw, rewards over a blocking draw, and a blocking draw
// over a confirmed battle.
TEST_F(Flow, TheDesiredModalFollowsTheRunsStateInOrder) {
  struct Case {
    const char* what;
    RunState run;
    Names open;
  };
  const Case cases[] = {
      {"a quiet run", {}, {}},
      {"over by death", {.alive = false, .rewards = true}, {"run_result"}},
      {"over by the journey's end", {.complete = true, .rewards = true}, {"run_result"}},
      {"an open body offer holds everything back",
       {.blocks_play = true, .body_offer = true, .rewards = true},
       {}},
      {"rewards", {.blocks_play = true, .rewards = true}, {"reward_modal"}},
      {"rewards while the battle's are pending", {.rewards = true, .pending_battle_rewards = true}, {}},
      {"a blocking draw", {.blocks_play = true, .battle_confirmed = true}, {"draw_modal"}},
      {"more equipped than the slots hold",
       {.battle_confirmed = true, .equipped = 4, .slots = 3.9},
       {"equipment_required"}},
      {"equipment that fits", {.battle_confirmed = true, .equipped = 3, .slots = 3.9}, {"loadout_required"}},
      {"a pending battle not yet confirmed", {.equipped = 9}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(present(c.run), c.open) << c.what;
    // A modal no longer wanted closes by itself.
    EXPECT_THAT(present(RunState{}), IsEmpty()) << c.what;
    // A flow shows the result once and two cases expect one, so its memory is cleared before the
    // next case.
    flow().reset_flow();
  }
}

TEST_F(Flow, AnOpenBodyOfferClosesTheRewardAndDrawModals) {
  // This modal and the next end up beneath the third, so the flow has to take them out from under
  // the top one.
  nav.open_modal(SessionModalFlow::REWARD);
  nav.open_modal(SessionModalFlow::DRAW);
  nav.open_modal("ui/modals/other");
  EXPECT_THAT(present({.blocks_play = true, .body_offer = true, .rewards = true}), ElementsAre("other"));
}

TEST_F(Flow, TheResultShowsOnceForEachPage) {
  const RunState dead{.alive = false};
  EXPECT_THAT(present(dead), ElementsAre("run_result"));
  EXPECT_THAT(present(dead), ElementsAre("run_result"));  // still open: it stays
  nav.close_modal();
  EXPECT_THAT(present(dead), IsEmpty());
  EXPECT_THAT(present(dead), IsEmpty());
  // A newly opened journey page brings a new flow.
  nav.open_screen("journey");
  EXPECT_THAT(present(dead), ElementsAre("run_result"));
}

TEST_F(Flow, NoticesComeOneAtATimeBeforeAnythingElse) {
  flow().queue_notice(notice("一"));
  flow().queue_notice(notice("二"));
  const RunState dead{.alive = false};
  EXPECT_THAT(present(dead), ElementsAre("gameplay_notice"));
  EXPECT_EQ(notice_text(), "一");
  EXPECT_THAT(present(dead), ElementsAre("gameplay_notice"));  // nothing changes under a notice
  EXPECT_EQ(notice_text(), "一");
  dismiss_notice();
  present(dead);
  EXPECT_EQ(notice_text(), "二");
  dismiss_notice();
  EXPECT_THAT(present(dead), ElementsAre("run_result"));
  // The flow's copy is its own.
  Value event = notice("三");
  // Queued without a present, so it is still there to be looked at; the two earlier notices have
  // left the queue, which makes this one the front.
  flow().queue_notice(event);
  event.as_dict().set("text", "改了");
  EXPECT_EQ(flow().notices().front()["text"], Value("三"));
}

TEST_F(Flow, ALevelSaveNoticeIsQueuedOnceAndDroppedWhenSavingIsNotAllowed) {
  const Dict level_save{{"requires_level_save", true}};
  flow().queue_notice(notice("可以存档", level_save));
  flow().queue_notice(notice("可以存档", level_save));
  flow().queue_notice(notice("普通"));
  EXPECT_EQ(flow().notices().size(), 2u);
  // The level-save notice at the front is thrown away rather than kept for later, and the plain
  // one behind it comes up in the same call.
  present({.can_save_after_level = false});
  EXPECT_EQ(notice_text(), "普通");
  EXPECT_THAT(flow().notices(), IsEmpty());
}

TEST_F(Flow, AnAfterDrawNoticeWaitsForTheDrawWithoutHoldingBackOthers) {
  flow().queue_notice(notice("抽卡之后", {{"after_draw", true}}));
  flow().queue_notice(notice("普通"));
  RunState drawing{.blocks_play = true};
  // The waiting notice is first in the queue, yet the plain one overtakes it. The draw modal opens
  // only after that, as notices go before the draw.
  present(drawing);
  EXPECT_EQ(notice_text(), "普通");
  dismiss_notice();
  EXPECT_THAT(present(drawing), ElementsAre("draw_modal"));
  // Requests still pending hold it too, unless the draw was put off.
  EXPECT_THAT(present({.requests = 1}), IsEmpty());
  EXPECT_EQ(flow().notices().size(), 1u);
  nav.open_modal(SessionModalFlow::DRAW);
  present({.requests = 1, .suspended = true});
  EXPECT_THAT(rig.modal_names(), ElementsAre("gameplay_notice"));  // the draw modal went first
  EXPECT_EQ(notice_text(), "抽卡之后");
}

TEST_F(Flow, HintsFollowTheSetting) {
  // With hints on, the details stand in for the short text and the payload sets paragraph; with
  // hints off the short text stays and the paragraph key is absent, not false.
  const Dict detailed{{"initial_details", "详细的说明"}};
  flow().queue_notice(notice("简短", detailed));
  flow().queue_notice(notice("提示", {{"initial_hint", true}}));
  present({});
  EXPECT_EQ(notice_text(), "详细的说明");
  EXPECT_EQ(rig.top_modal()->payload["paragraph"], Value(true));
  dismiss_notice();
  present({});
  EXPECT_EQ(notice_text(), "提示");
  dismiss_notice();

  nav.settings().set_initial_hints(false);
  flow().queue_notice(notice("提示", {{"initial_hint", true}}));
  flow().queue_notice(notice("简短", detailed));
  present({});
  EXPECT_EQ(notice_text(), "简短");
  EXPECT_EQ(rig.top_modal()->payload.find("paragraph"), nullptr);
  EXPECT_THAT(flow().notices(), IsEmpty());
}

TEST_F(Flow, ANoticeAboutTheDrawLiesOverTheDrawModal) {
  // The context flag lets the draw modal open in the same call, underneath; a plain notice would
  // have come up alone and held the draw back.
  flow().queue_notice(notice("选一张", {{"draw_context", true}}));
  EXPECT_THAT(present({.blocks_play = true}), ElementsAre("draw_modal", "gameplay_notice"));
  dismiss_notice();
  // Without a blocking draw it comes alone.
  flow().queue_notice(notice("选一张", {{"draw_context", true}}));
  nav.dismiss(SessionModalFlow::DRAW);
  EXPECT_THAT(present({}), ElementsAre("gameplay_notice"));
}

TEST_F(Flow, TheOpeningDrawHintComesOnceOverTheDraw) {
  const RunState opening{.blocks_play = true, .opening = true};
  EXPECT_THAT(present(opening), ElementsAre("draw_modal", "gameplay_notice"));
  EXPECT_EQ(notice_text(), SessionModalFlow::OPENING_DRAW_HINT);
  dismiss_notice();
  nav.dismiss(SessionModalFlow::DRAW);
  EXPECT_THAT(present(opening), ElementsAre("draw_modal"));
  EXPECT_TRUE(flow().opening_hint_shown());

  // With hints off the mark is set all the same.
  nav.open_screen("journey");
  // The new page's flow has no mark yet. Showing the draw with hints off uses up the hint, so
  // turning hints on afterwards brings nothing.
  nav.settings().set_initial_hints(false);
  EXPECT_THAT(present(opening), ElementsAre("draw_modal"));
  nav.settings().set_initial_hints(true);
  nav.dismiss(SessionModalFlow::DRAW);
  EXPECT_THAT(present(opening), ElementsAre("draw_modal"));
}

}  // namespace
}  // namespace wf
