#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/game_engine.h"
#include "modals/gameplay_notice.h"
#include "replay/replay_toolbar.h"
#include "rival/rival_simulator.h"
#include "session/game_session.h"
#include "session/replay_player.h"
#include "shell/session_modal_flow.h"
#include "shell_rig.h"
#include "toolkit/button.h"
#include "toolkit/label.h"
#include "toolkit/message_box.h"

namespace wf {
namespace {

using shell_testing::ShellRig;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A rival that is behind for a number of pumps and may have failed.
struct FakeRival : RivalSimulator {
  int behind_for = 0;
  Err failure = Err::OK;
  Err error() const override { return failure; }
  bool is_behind(const GameEngine&) const override { return behind_for > 0; }
  void pump(GameEngine&, int64_t) override { --behind_for; }
  void prepare(GameEngine&) override {}
  Array take_news() override { return {}; }
  Dict checkpoints() const override { return {}; }
};

// The shell with the stored-recording player attached, as the main scene
// does it, over fixture runs whose every advance completes a step.
struct Replays : ::testing::Test {
  std::shared_ptr<FakeRival> rival = std::make_shared<FakeRival>();
  ShellRig rig{"shell_replays", [this](fixtures::SessionRig& game) {
                 game.advance_then = [](GameEngine& engine) { ++engine.state.completed_steps; };
                 game.f.scripted(Id("talent.iron_skin")).display_name = "铁皮";
                 game.f.rules->rival_simulator_factory = [this] { return rival; };
               }};
  GameSession& session = rig.game.session();
  ReplayPlayer player{session, rig.store.get(), "test", &rig.game.clock};
  ScreenNavigator& nav = rig.start();

  void SetUp() override { nav.attach_replays(*rig.store, player); }
  // As the main scene does: the navigator lets go before the player goes.
  ~Replays() override { nav.detach(); }

  ReplayToolbar& toolbar() { return *nav.replay_toolbar(); }
  // A run of that many advances; its recording's id.
  std::string record(int commands) {
    rig.start_run();
    for (int i = 0; i < commands; ++i) {
      EXPECT_EQ(session.advance(), Err::OK);
      rig.game.run_frames();
    }
    return rig.recorder->current_summary().at("id").as_string();
  }
  // Frames of the program: the session's step, the player's, the interface's.
  void frames(int count = 1) {
    for (int i = 0; i < count; ++i) {
      rig.game.timers.poll(rig.game.clock.now_usec());
      if (session.wants_frames()) session.frame();
      player.process(1.0);
      rig.frame();
    }
  }
  void press(ui::Button& button) {
    ASSERT_TRUE(button.is_visible_in_tree());
    const ui::Rect r = button.global_rect();
    rig.window.click({r.x + r.w / 2, r.y + r.h / 2});
  }
  std::vector<std::string> shown_alerts() {
    std::vector<std::string> out;
    for (ui::MessageBox* box : nav.alerts())
      out.push_back(box->title_label()->text() + ": " + box->message_label()->text());
    return out;
  }
  // Which of the toolbar's buttons are enabled, in its order.
  std::string enabled(ReplayToolbar& bar) {
    std::string out;
    for (ui::Button* b :
         {&bar.pause_button(), &bar.previous_button(), &bar.step_button(), &bar.exit_button()})
      out += b->is_disabled() ? '-' : b->name()[0];
    return out;
  }
  // The player's run as the rival's latest checkpoint, so the mirror view can open.
  void give_rival_a_run(Value latest = Value(), Value opening = Value()) {
    Dict record = session.engine()->state.rival.get();
    record.set("checkpoint", latest.is_null() ? session.checkpoint() : latest);
    if (!opening.is_null()) record.set("opening", opening);
    record.set("commands", Array{});
    session.engine()->state.rival = std::move(record);
  }
};

TEST_F(Replays, TheToolbarShowsWhileAReplayPlaysAndFollowsItsPlayer) {
  const std::string id = record(3);
  nav.open_screen("start");
  rig.frame();
  EXPECT_FALSE(toolbar().is_visible());

  ASSERT_EQ(nav.play_replay(id), Err::OK);
  frames();
  EXPECT_EQ(nav.page()->scene_path(), "screens/journey");
  EXPECT_TRUE(toolbar().is_visible());
  EXPECT_EQ(toolbar().progress().text(), "回播 0 / 3");
  EXPECT_EQ(toolbar().pause_button().text(), "播放");
  EXPECT_EQ(toolbar().action().text(), "已暂停");
  EXPECT_EQ(toolbar().selected_speed(), 2);
  EXPECT_FALSE(toolbar().restart_button().is_visible());
  EXPECT_EQ(enabled(toolbar()), "P-SE");

  // A step seeks: everything but the way out waits, the speed may still change.
  press(toolbar().step_button());
  ASSERT_TRUE(player.is_seeking());
  EXPECT_EQ(enabled(toolbar()), "---E");
  press(toolbar().speed_button(5));
  EXPECT_EQ(player.speed(), 8.0);
  EXPECT_DOUBLE_EQ(nav.presentation_clock().rate(), 8.0);
  EXPECT_TRUE(nav.presentation_clock().paused());
  for (int i = 0; i < 100 && player.is_seeking(); ++i) frames();
  EXPECT_EQ(toolbar().progress().text(), "回播 1 / 3");
  EXPECT_EQ(toolbar().selected_speed(), 5);  // kept through the state change

  // Playing shows the command, and the end pauses with its message.
  press(toolbar().pause_button());
  EXPECT_EQ(toolbar().pause_button().text(), "暂停");
  EXPECT_FALSE(nav.presentation_clock().paused());
  for (int i = 0; i < 200 && player.position() < 2; ++i) frames();
  EXPECT_FALSE(player.action_text().empty());
  EXPECT_EQ(toolbar().action().text(), player.action_text());
  for (int i = 0; i < 400 && !player.paused(); ++i) frames();
  EXPECT_EQ(toolbar().progress().text(), "回播 3 / 3");
  EXPECT_EQ(toolbar().action().text(), "已播放完毕");
  EXPECT_EQ(enabled(toolbar()), "-P-E");  // at the last step only Previous and Exit

  // A speed off the list selects none.
  player.set_speed(3.0);
  EXPECT_EQ(toolbar().selected_speed(), -1);

  press(toolbar().exit_button());
  EXPECT_EQ(nav.page()->scene_path(), "screens/replays");
  EXPECT_FALSE(toolbar().is_visible());
  EXPECT_FALSE(session.replay_mode);
  EXPECT_DOUBLE_EQ(nav.presentation_clock().rate(), 1.0);
  EXPECT_FALSE(nav.presentation_clock().paused());
}

// Playback holds at a notice and the bar says so; the run's result keeps the
// bar out of the way of its own buttons until it closes.
TEST_F(Replays, TheBarSaysPlaybackWaitsAtANoticeAndStepsAsideForTheResult) {
  const std::string id = record(3);
  ASSERT_EQ(nav.play_replay(id), Err::OK);
  frames();
  player.toggle_pause();
  nav.scenes.add(std::string(SessionModalFlow::NOTICE), [] { return std::make_unique<GameplayNoticeModal>(); });
  nav.open_modal(SessionModalFlow::NOTICE, Dict{{"text", "铃声"}});
  const int64_t at = player.position();
  frames(20);
  EXPECT_EQ(player.position(), at);
  EXPECT_EQ(toolbar().action().text(), ReplayToolbar::NOTICE_WAIT);
  // The bar's own buttons still act over the notice; a press elsewhere closes it.
  press(toolbar().speed_button(6));
  EXPECT_EQ(player.speed(), 16.0);
  EXPECT_TRUE(nav.has_modal(SessionModalFlow::NOTICE));
  rig.window.click({800, 300});
  frames(2);
  EXPECT_FALSE(nav.has_modal(SessionModalFlow::NOTICE));
  EXPECT_NE(toolbar().action().text(), ReplayToolbar::NOTICE_WAIT);

  nav.open_modal(SessionModalFlow::RESULT);
  frames();
  EXPECT_FALSE(toolbar().is_visible());
  nav.dismiss(SessionModalFlow::RESULT);
  frames();
  EXPECT_TRUE(toolbar().is_visible());
  nav.exit_replay();
}

TEST_F(Replays, TheViewersOwnModalPausesPlaybackAndABadRecordingShowsWhy) {
  const std::string id = record(2);
  ASSERT_EQ(nav.play_replay(id), Err::OK);
  player.toggle_pause();
  ASSERT_FALSE(player.paused());
  nav.open_settings();
  EXPECT_TRUE(player.paused());
  EXPECT_EQ(toolbar().pause_button().text(), "播放");
  nav.close_modal();
  nav.exit_replay();

  EXPECT_NE(nav.play_replay("no-such-recording"), Err::OK);
  EXPECT_EQ(nav.page()->scene_path(), "screens/replays");
  EXPECT_THAT(shown_alerts(), ElementsAre("回播记录: " + player.message()));
  EXPECT_FALSE(toolbar().is_visible());
}

TEST_F(Replays, TheMirrorViewShowsTheRivalsRunOverTheHiddenPage) {
  rig.start_run();
  nav.open_screen("journey");
  rig.frame();
  UIScreen* own = nav.page();
  nav.toggle_rival_view();  // no rival checkpoint yet: nothing
  EXPECT_FALSE(nav.rival_view_open());
  EXPECT_FALSE(nav.rival_sync_pending());

  give_rival_a_run();
  nav.toggle_rival_view();
  ASSERT_TRUE(nav.rival_view_open());
  rig.frame();
  UIScreen* mirror = nav.rival_page();
  ASSERT_NE(mirror, nullptr);
  EXPECT_EQ(mirror->session, nav.rival_session());
  EXPECT_EQ(Value(mirror->payload), Value(Dict{{"rival_view", true}}));
  EXPECT_TRUE(nav.rival_session()->replay_mode);
  EXPECT_EQ(nav.page(), own);
  EXPECT_FALSE(own->is_visible());
  EXPECT_FALSE(own->can_process());
  ReplayToolbar& bar = *nav.rival_toolbar();
  EXPECT_TRUE(bar.is_visible());
  EXPECT_TRUE(bar.rival_mode());
  EXPECT_TRUE(bar.restart_button().is_visible());
  EXPECT_TRUE(bar.latest_button().is_visible());
  EXPECT_EQ(bar.exit_button().text(), "返回旅途");
  EXPECT_EQ(bar.theme_type_variation(), "RivalToolbar");
  EXPECT_FALSE(toolbar().is_visible());

  // Its modals show the rival's run, read only.
  UIScreen* modal = nav.open_modal("ui/modals/other", Dict{{"tab", 1}});
  EXPECT_EQ(modal->session, nav.rival_session());
  EXPECT_EQ(Value(modal->payload), Value(Dict{{"tab", 1}, {"read_only", true}}));
  nav.close_modal();

  // Leaving ends whatever it was showing.
  nav.set_presentation_busy(true);
  press(bar.exit_button());
  EXPECT_FALSE(nav.rival_view_open());
  EXPECT_FALSE(nav.presentation_busy());
  EXPECT_EQ(nav.rival_page(), nullptr);
  EXPECT_TRUE(own->is_visible());
  EXPECT_TRUE(own->can_process());
  rig.frame();
  EXPECT_EQ(nav.find("RivalMirror"), nullptr);
  EXPECT_EQ(nav.overlay_surface()->child_count(), 1u);  // the replay toolbar alone

  // Opening a screen closes it too.
  nav.toggle_rival_view();
  ASSERT_TRUE(nav.rival_view_open());
  nav.open_screen("start");
  EXPECT_FALSE(nav.rival_view_open());
  EXPECT_THAT(shown_alerts(), IsEmpty());
}

TEST_F(Replays, ARivalThatCannotBeShownSaysSo) {
  rig.start_run();
  nav.open_screen("journey");
  rig.frame();
  // A checkpoint that names a run but does not restore.
  give_rival_a_run(Dict{{"run", Dict{{"character_id", "character.hero"}}}});
  nav.toggle_rival_view();
  EXPECT_FALSE(nav.rival_view_open());
  EXPECT_THAT(shown_alerts(), ElementsAre("残镜: 无法恢复对手旅途。"));
  EXPECT_EQ(nav.find("RivalMirror"), nullptr);

  // A catch-up that fails: two presses ask once, and the failure is shown.
  give_rival_a_run();
  rival->failure = Err::INVALID_DATA;
  nav.toggle_rival_view();
  EXPECT_TRUE(nav.rival_sync_pending());
  nav.toggle_rival_view();
  frames(3);
  EXPECT_FALSE(nav.rival_sync_pending());
  EXPECT_FALSE(nav.rival_view_open());
  EXPECT_THAT(shown_alerts(), ElementsAre("残镜: 无法恢复对手旅途。", "残镜: 无法同步对手旅途。"));
}

TEST_F(Replays, AModalOpenedWhileTheRivalCatchesUpKeepsTheViewShut) {
  rig.start_run();
  nav.open_screen("journey");
  rig.frame();
  give_rival_a_run();
  rival->behind_for = 3;
  nav.toggle_rival_view();
  ASSERT_TRUE(nav.rival_sync_pending());
  nav.open_settings();
  frames(5);
  EXPECT_FALSE(nav.rival_sync_pending());
  EXPECT_FALSE(nav.rival_view_open());
  // Once caught up, the next press opens it at once.
  nav.close_modal();
  nav.toggle_rival_view();
  EXPECT_TRUE(nav.rival_view_open());
}

TEST_F(Replays, ABlockingRivalDrawShowsTheDrawModalUntilItNoLongerBlocks) {
  rig.start_run();
  nav.open_screen("journey");
  rig.frame();
  GameEngine& engine = *session.engine();
  const Value opening = session.checkpoint();
  engine.state.draw.candidates = {Id("talent.iron_skin")};
  const Value drawing = session.checkpoint();
  engine.state.draw.candidates.clear();
  give_rival_a_run(drawing, opening);
  nav.toggle_rival_view();
  ASSERT_TRUE(nav.rival_view_open());
  frames(2);
  ASSERT_THAT(rig.modal_names(), ElementsAre("draw_modal"));
  EXPECT_EQ(rig.top_modal()->session, nav.rival_session());
  EXPECT_EQ(Value(rig.top_modal()->payload), Value(Dict{{"rival_replay", true}, {"read_only", true}}));
  // Back at the rival's opening nothing blocks: the modal goes.
  nav.rival_replay()->restart();
  frames(2);
  EXPECT_THAT(rig.modal_names(), IsEmpty());
}

}  // namespace
}  // namespace wf
