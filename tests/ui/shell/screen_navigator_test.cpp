/*
 * Tests the navigator, which holds one page, a stack of modals over it, the settings, the alerts
 * and the flow that opens session modals. Tests start a ShellRig, act through the navigator or
 * emit session signals, and call rig.frame() where the flow should run, since requests for it are
 * gathered until the end of a frame. Calls such as open_screen and remove_modal act at once. The
 * rig's log records screens as they enter, leave and refresh, so tests empty it with take_log()
 * just before the step they check.
 */
#include "shell/screen_navigator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/check.h"
#include "presentation/compact_mode.h"
#include "session/game_session.h"
#include "shell/audio_director.h"
#include "shell/touch_interaction.h"
#include "shell_rig.h"
#include "toolkit/audio_mixer.h"
#include "toolkit/button.h"
#include "toolkit/image_button.h"
#include "toolkit/label.h"
#include "toolkit/message_box.h"

namespace wf {
namespace {

using shell_testing::ProbeScreen;
using shell_testing::ShellRig;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// The shape of an entry in feedback_ready that the flow queues; it goes by the kind.
Value notice(const char* text) {
  return Dict{{"kind", "notice"}, {"text", text}};
}

// The event goes straight to the dispatcher, so the action name is filled in here along with the
// key.
ui::InputEvent cancel_key() {
  ui::InputEvent key;
  key.kind = ui::InputEvent::Kind::KEY;
  key.key = SDLK_ESCAPE;
  key.pressed = true;
  key.action = "cancel";
  return key;
}

// A left click at the centre of a control, as the mouse makes it.
void click(ShellRig& rig, const ui::Control& control) {
  // A global rect of {100, 100, 120, 48} gives a click at (160, 124). Press and release are both
  // sent, at the same point.
  const ui::Rect r = control.global_rect();
  for (auto kind : {ui::InputEvent::Kind::POINTER_PRESS, ui::InputEvent::Kind::POINTER_RELEASE}) {
    ui::InputEvent event;
    event.kind = kind;
    event.position = event.window_position = {r.x + r.w / 2, r.y + r.h / 2};
    rig.window.loop->input().dispatch(event);
  }
}

TEST(ScreenNavigator, StartupLoadsTheSettingsMakesTheServicesAndOpensTheFirstPage) {
  ShellRig rig;
  // The temporary stream closes at the end of this statement, so the text is on disk before
  // start() reads it.
  std::ofstream(rig.settings_path) << "[audio]\nmuted=true\n";
  ScreenNavigator& nav = rig.start();
  EXPECT_NE(nav.find("TouchInteraction"), nullptr);
  EXPECT_NE(nav.find("Audio"), nullptr);
  EXPECT_TRUE(nav.settings().muted);
  EXPECT_EQ(nav.settings().volume, SettingsStore::DEFAULT_VOLUME);
  for (std::string_view bus : ui::AudioMixer::BUSES) EXPECT_TRUE(nav.audio().mixer().bus_muted(bus)) << bus;
  EXPECT_EQ(nav.page()->scene_path(), "screens/start");
  EXPECT_EQ(nav.page()->navigation, &nav);
  EXPECT_EQ(nav.page()->saves, rig.slots.get());
  EXPECT_THAT(rig.take_log(), ElementsAre("enter start"));
  // Every screen and flow modal must be registered before the first page opens.
  nav.screens.erase("replays");
  EXPECT_THROW(nav.initialize(rig.game.session(), *rig.slots), CheckFailure);
}

TEST(ScreenNavigator, AnUnreadableSettingsFileIsLoggedAndTheDefaultsStay) {
  ShellRig rig("shell_settings");
  std::filesystem::create_directories(rig.settings_path);  // a folder where the file should be
  ScreenNavigator& nav = rig.start(false);
  EXPECT_FALSE(nav.settings().muted);
  ASSERT_EQ(rig.log.size(), 1u);
  EXPECT_THAT(rig.log[0], HasSubstr("log 无法读取设置："));
  ASSERT_EQ(nav.alerts().size(), 1u);
  EXPECT_EQ(nav.alerts()[0]->title_label()->text(), "设置");
  EXPECT_THAT(nav.alerts()[0]->message_label()->text(), HasSubstr("设置文件无法读取"));
}

TEST(ScreenNavigator, ADamagedSettingsFileKeepsWhatParsesAndTheWindowSaysWhereTheOriginalWent) {
  ShellRig rig("shell_settings_damaged");
  std::filesystem::create_directories(std::filesystem::path(rig.settings_path).parent_path());
  // "loud" is no number, so exactly one line counts as unreadable, while muted=true before it is
  // kept.
  std::ofstream(rig.settings_path) << "[audio]\nmuted=true\nvolume=loud\n";
  ScreenNavigator& nav = rig.start(false);
  EXPECT_TRUE(nav.settings().muted);
  ASSERT_EQ(nav.alerts().size(), 1u);
  const std::string told = nav.alerts()[0]->message_label()->text();
  EXPECT_THAT(told, HasSubstr("有 1 行无法读取"));
  EXPECT_THAT(told, HasSubstr(rig.settings_path + ".damaged"));
}

TEST(ScreenNavigator, OpeningAScreenClosesEveryModalTopFirstAndStartsAFreshFlow) {
  ShellRig rig;
  ScreenNavigator& nav = rig.start();
  nav.open_modal(SessionModalFlow::REWARD);
  nav.open_modal("ui/modals/other", Dict{{"key", 1}});
  EXPECT_EQ(Value(rig.top_modal()->payload), Value(Dict{{"key", 1}}));
  // No frame runs before open_screen(), so this notice is still queued when the screen changes and
  // must be dropped there.
  nav.modal_flow().queue_notice(notice("旧页的提示"));
  rig.take_log();
  nav.open_screen("journey");
  // The old page leaves after the modals that stood over it, and the new page enters only when all
  // of them are gone.
  EXPECT_THAT(rig.take_log(),
              ElementsAre("leave other", "leave reward_modal", "leave start", "enter journey"));
  EXPECT_FALSE(nav.has_open_modal());
  EXPECT_THAT(nav.modal_flow().notices(), IsEmpty());
  // Unknown names and closing with an empty stack count as errors in the caller: they throw and
  // are not ignored.
  EXPECT_THROW(nav.open_screen("nowhere"), CheckFailure);
  EXPECT_THROW(nav.close_modal(), CheckFailure);
  EXPECT_THROW(nav.open_modal("ui/modals/nowhere"), CheckFailure);
}

TEST(ScreenNavigator, RequestsWithinOneFrameGiveOneFlowRunAtItsEnd) {
  ShellRig rig;
  ScreenNavigator& nav = rig.start_journey();
  // Three separate triggers follow: a snapshot, feedback and a removed modal. The count must stay
  // the same until the frame ends and then rise by one, not by three.
  const uint64_t runs = nav.flow_runs();
  GameSession& session = rig.game.session();
  session.changed.emit(session.snapshot());
  session.feedback_ready.emit(Array{notice("一"), Dict{{"kind", "damage"}}});
  nav.remove_modal(nav.open_modal("ui/modals/other"));
  EXPECT_EQ(nav.flow_runs(), runs);
  rig.frame();
  EXPECT_EQ(nav.flow_runs(), runs + 1);
  EXPECT_THAT(rig.modal_names(), ElementsAre("gameplay_notice"));
  EXPECT_EQ(rig.top_modal()->payload["text"], Value("一"));
  // Other kinds are left to the journey screen.
  EXPECT_THAT(nav.modal_flow().notices(), IsEmpty());
}

TEST(ScreenNavigator, OnlyTheTopModalProcessesAndClosingOneInTheMiddleHandsItsFocusOn) {
  ShellRig rig;
  ScreenNavigator& nav = rig.start();
  ui::InputDispatcher& input = rig.window.loop->input();
  auto focusable = [](ui::Node& parent) { return parent.make_child<ui::Control>("Field"); };
  ui::Control* on_page = focusable(*nav.page());
  input.grab_focus(on_page);
  UIScreen* first = nav.open_modal("ui/modals/other");
  EXPECT_EQ(input.focus_owner(), nullptr);  // the page takes no keys under a modal
  ui::Control* in_first = focusable(*first);
  input.grab_focus(in_first);
  UIScreen* middle = nav.open_modal("ui/modals/other");
  input.grab_focus(focusable(*middle));
  UIScreen* top = nav.open_modal("ui/modals/other");
  EXPECT_FALSE(on_page->can_process());
  EXPECT_FALSE(in_first->can_process());
  EXPECT_TRUE(top->can_process());

  // The top modal had remembered the middle one's field as the place to return focus to. That
  // field goes away with its modal, so the top one takes over what the middle one had remembered,
  // in_first. Closing then hands focus from the top modal to in_first, and from there to on_page.
  nav.remove_modal(middle);
  EXPECT_TRUE(top->can_process());
  EXPECT_FALSE(in_first->can_process());
  nav.remove_modal(middle);  // no longer on the stack: ignored
  EXPECT_EQ(nav.modals().size(), 2u);
  // The top one now remembers what the middle one did.
  nav.close_modal();
  EXPECT_EQ(input.focus_owner(), in_first);
  EXPECT_TRUE(in_first->can_process());
  nav.close_modal();
  EXPECT_EQ(input.focus_owner(), on_page);
  EXPECT_TRUE(on_page->can_process());
  EXPECT_FALSE(nav.find("Modals")->is_visible());
}

// Counts the frames it processes.
struct FrameCounter : ui::Node {
  void process(double) override { ++frames; }
  int frames = 0;
};

TEST(ScreenNavigator, ThePageUnderAModalNeitherProcessesNorTakesThePointer) {
  ShellRig rig;
  ScreenNavigator& nav = rig.start();
  auto* counter = nav.page()->make_child<FrameCounter>();
  auto* button = nav.page()->make_child<ui::Button>("出发");
  button->set_rect({100, 100, 120, 48});
  int presses = 0;
  button->pressed.connect([&] { ++presses; });
  UIScreen* modal = nav.open_modal("ui/modals/other");
  modal->set_mouse_filter(ui::MouseFilter::IGNORE);  // a modal that covers only part of the page
  // Compared relative to this value, because frames may have been processed earlier. One frame
  // passes under the modal and adds nothing; one after the close adds exactly 1.
  const int before = counter->frames;
  rig.frame();
  click(rig, *button);
  EXPECT_EQ(counter->frames, before);
  EXPECT_EQ(presses, 0);
  nav.close_modal();
  rig.frame();
  click(rig, *button);
  EXPECT_EQ(counter->frames, before + 1);
  EXPECT_EQ(presses, 1);
}

TEST(ScreenNavigator, TheCancelKeyClosesOnlyAClosableTopModal) {
  ShellRig rig;
  ScreenNavigator& nav = rig.start();
  ui::InputEvent key = cancel_key();
  // dispatch() tells whether the key was used. With only a page open it is not, so the key remains
  // free for others.
  EXPECT_FALSE(rig.window.loop->input().dispatch(key));
  nav.open_modal("ui/modals/other");
  UIScreen* fixed = nav.open_modal("ui/modals/other");
  fixed->closable = false;
  key = cancel_key();
  // A top modal that may not close also shields the closable one beneath it: the key does not pass
  // down the stack, which stays at 2.
  EXPECT_FALSE(rig.window.loop->input().dispatch(key));
  EXPECT_EQ(nav.modals().size(), 2u);
  fixed->closable = true;
  key = cancel_key();
  EXPECT_TRUE(rig.window.loop->input().dispatch(key));
  EXPECT_EQ(nav.modals().size(), 1u);
}

TEST(ScreenNavigator, TheFlowWaitsForARunAnIdleSessionAPresentationAndTheForeground) {
  ShellRig rig;
  ScreenNavigator& nav = rig.start();
  nav.open_screen("journey");
  GameSession& session = rig.game.session();
  // Sent before any run exists. The notice is held, not lost: it opens after start_run() without
  // being sent again.
  session.feedback_ready.emit(Array{notice("还没有旅途")});
  rig.frame();
  EXPECT_FALSE(nav.has_open_modal());
  rig.start_run();
  ASSERT_THAT(rig.modal_names(), ElementsAre("gameplay_notice"));
  nav.close_modal();
  // A busy session: the notice waits for the settle's snapshot.
  ASSERT_EQ(session.advance(), Err::OK);
  session.feedback_ready.emit(Array{notice("忙")});
  rig.frame();
  EXPECT_FALSE(nav.has_open_modal());
  // Two different pumps are needed: this one settles the session, and rig.frame() then lets the
  // flow run on the result.
  rig.game.run_frames();
  rig.frame();
  ASSERT_THAT(rig.modal_names(), ElementsAre("gameplay_notice"));
  nav.close_modal();
  rig.frame();

  nav.set_background_suspended(true);
  EXPECT_TRUE(nav.presentation_clock().suspended());
  rig.game.session().feedback_ready.emit(Array{notice("背景里的提示")});
  rig.frame();
  EXPECT_FALSE(nav.has_open_modal());
  // Set before the suspension is lifted, so that one of the two always holds the flow back and the
  // next check tests the presentation alone.
  nav.set_presentation_busy(true);
  nav.set_background_suspended(false);
  rig.frame();
  EXPECT_FALSE(nav.has_open_modal());
  // The end of the presentation lets it through.
  nav.set_presentation_busy(false);
  rig.frame();
  EXPECT_THAT(rig.modal_names(), ElementsAre("gameplay_notice"));
  // A page without session modals never runs the flow.
  nav.open_screen("start");
  rig.game.session().feedback_ready.emit(Array{notice("首页")});
  rig.frame();
  EXPECT_FALSE(nav.has_open_modal());
}

TEST(ScreenNavigator, ASuccessfulRestoreDropsQueuedNoticesAndClosesTheNoticeModal) {
  ShellRig rig;
  ScreenNavigator& nav = rig.start_journey();
  GameSession& session = rig.game.session();
  session.feedback_ready.emit(Array{notice("一"), notice("二")});
  rig.frame();
  ASSERT_THAT(rig.modal_names(), ElementsAre("gameplay_notice"));
  // The first notice is open and the second still queued. A failed restore leaves the old run in
  // place, so the queue keeps its 1; the successful one below clears the queue and closes the
  // modal at once, without a frame.
  session.reported.emit(Id("restore"), Err::INVALID_DATA, std::string("坏档"));
  EXPECT_EQ(nav.modal_flow().notices().size(), 1u);
  session.reported.emit(Id("restore"), Err::OK, std::string());
  EXPECT_FALSE(nav.has_open_modal());
  EXPECT_THAT(nav.modal_flow().notices(), IsEmpty());
}

TEST(ScreenNavigator, CompactNumbersRenderThePageAndEveryModalAgainButVolumeDoesNot) {
  // Declared before the rig and therefore destroyed after it, once the shell that switches compact
  // numbers on is gone.
  CompactMode restore(false);
  ShellRig rig;
  ScreenNavigator& nav = rig.start_journey();
  nav.open_modal(SessionModalFlow::REWARD);
  nav.open_modal("ui/modals/other");
  auto* page = dynamic_cast<ProbeScreen*>(nav.page());
  const int renders = page->panel->renders;
  rig.take_log();
  nav.show_details("造成1234567点伤害", {10, 10, 50, 50});
  nav.settings().set_volume(0.5);
  EXPECT_THAT(rig.take_log(), IsEmpty());
  EXPECT_TRUE(nav.details().is_visible());
  // The refresh goes from the page up through the modals, bottom first. The open details are
  // hidden as well, since their text was formatted under the old setting.
  nav.settings().set_compact_numbers(true);
  EXPECT_THAT(rig.take_log(), ElementsAre("refresh journey", "refresh reward_modal", "refresh other"));
  EXPECT_EQ(page->panel->renders, renders + 1);
  EXPECT_FALSE(nav.details().is_visible());
  nav.show_details("造成1234567点伤害", {10, 10, 50, 50});
  // 1234567 / 1000 = 1234.567, rounded to 1235 and marked with k. The text around the number is
  // unchanged.
  EXPECT_EQ(nav.details().message(), "造成1235k点伤害");
  EXPECT_EQ(nav.details().anchor(), (ui::Rect{10, 10, 50, 50}));
  // Nothing is shown while the application is away.
  nav.hide_details();
  nav.set_background_suspended(true);
  nav.show_details("x", {});
  EXPECT_FALSE(nav.details().is_visible());
}

TEST(ScreenNavigator, GoingHomeWaitsForTheSessionAndWritesTheAutosaveFirst) {
  ShellRig rig;
  ScreenNavigator& nav = rig.start_journey();
  GameSession& session = rig.game.session();
  ASSERT_EQ(session.advance(), Err::OK);
  // The session is busy after advance(), so the page stays. The test asks again once the session
  // has settled.
  nav.go_home();
  EXPECT_EQ(nav.page()->scene_path(), "screens/journey");
  rig.game.run_frames();
  // Removes any autosave written so far, so the file found at the end must come from the second
  // go_home().
  std::filesystem::remove(rig.slots->resume_path());
  nav.go_home();
  EXPECT_EQ(nav.page()->scene_path(), "screens/start");
  EXPECT_TRUE(std::filesystem::exists(rig.slots->resume_path()));
}

TEST(ScreenNavigator, FailuresThePlayerMustKnowOfShowAnAlert) {
  ShellRig rig;
  // A plain file stands where the path needs a folder, so reading the settings fails at startup
  // and so does each later save. The path has to be changed before start().
  std::ofstream(rig.root + "/blocker") << "a file, not a folder";
  rig.settings_path = rig.root + "/blocker/settings.cfg";
  ScreenNavigator& nav = rig.start();
  rig.take_log();
  auto shown = [&] {
    std::vector<std::string> out;
    for (ui::MessageBox* box : nav.alerts())
      out.push_back(box->title_label()->text() + ": " + box->message_label()->text());
    return out;
  };
  rig.slots->autosave_failed.emit(std::string("无法更新临时存档：磁盘已满"));
  nav.show_recording_error("这局记录使用了不同的规则或内容版本");
  // A failed settings write: one alert while it stands, however often it fails.
  nav.settings().set_volume(0.5);
  nav.settings().set_volume(0.6);
  // Five failures give four alerts, in the order they happened: the two failed saves share one.
  EXPECT_THAT(shown(),
              ElementsAre(HasSubstr("设置: 设置文件无法读取"), "临时存档: 无法更新临时存档：磁盘已满",
                          "回播记录: 这局记录使用了不同的规则或内容版本", HasSubstr("设置: 无法保存设置：")));
  EXPECT_EQ(rig.take_log().size(), 2u);  // both failures are logged
  // The failed write does not undo the change: the new volume stays in effect in memory.
  EXPECT_EQ(nav.settings().volume, 0.6);
  rig.frame();
  // The last alert is the one for saving. Once it is confirmed, 3 remain, and the next failed save
  // may raise a new one, which makes 4 again.
  click(rig, *nav.alerts().back()->confirm_button());
  rig.frame();
  EXPECT_EQ(nav.alerts().size(), 3u);
  nav.settings().set_muted(true);
  EXPECT_EQ(nav.alerts().size(), 4u);
  // Alerts stand beside the stack: the flow and the modals go on.
  EXPECT_FALSE(nav.has_open_modal());
}

TEST(ScreenNavigator, ButtonsUnderTheNavigatorPlayTheirPressSound) {
  ShellRig rig;
  ScreenNavigator& nav = rig.start();
  std::vector<std::string> played;
  nav.audio().played.connect([&](Id id, const std::string&, Id) { played.push_back(id.str()); });
  // Buttons of every kind: picture buttons, text buttons and toggles.
  auto button = [](ui::Node& parent, ui::Control* made, float x) {
    parent.add_child(std::unique_ptr<ui::Control>(made));
    made->set_rect({x, 100, 80, 40});
    return made;
  };
  ui::Control* plain = button(*nav.page(), new ui::ImageButton, 100);
  ui::Control* coins = button(*nav.page(), new ui::Button("金币"), 300);
  coins->set_meta("sound_cue", "ui.coins");
  ui::Control* silent = button(*nav.page(), new ui::CheckBox("静音"), 500);
  silent->set_meta("sound_cue", "");
  ui::Control* outside = button(rig.window.tree.root(), new ui::Button("外"), 700);
  // Four clicks give two sounds: the plain button plays the default and the coins button its own
  // cue. The one added to the window's root lies outside the navigator and is not heard.
  for (ui::Control* b : {plain, coins, silent, outside}) {
    rig.window.clock.advance(500000);
    click(rig, *b);
  }
  EXPECT_THAT(played, ElementsAre("ui.confirm", "ui.coins"));
  // A button that enters again keeps one connection.
  auto moved = nav.page()->remove_child(plain);
  // A second connection made on entering again would play the sound twice for the click below; the
  // list must grow from 2 entries to 3.
  nav.page()->add_child(std::move(moved));
  rig.window.clock.advance(500000);
  click(rig, *plain);
  EXPECT_THAT(played, ElementsAre("ui.confirm", "ui.coins", "ui.confirm"));
}

TEST(ScreenNavigator, TheReplayGateWaitsForPresentationsTheFlowAndNotices) {
  ShellRig rig;
  ScreenNavigator& nav = rig.start_journey();
  EXPECT_TRUE(nav.ready_for_replay_command());
  nav.set_presentation_busy(true);
  EXPECT_FALSE(nav.ready_for_replay_command());
  nav.set_presentation_busy(false);
  EXPECT_FALSE(nav.ready_for_replay_command());  // the flow runs first
  rig.frame();
  EXPECT_TRUE(nav.ready_for_replay_command());
  // Playback goes on under the flow's own modals, and waits under any other.
  nav.open_modal(SessionModalFlow::REWARD);
  rig.frame();
  EXPECT_TRUE(nav.ready_for_replay_command());
  // Any other modal shuts the gate at once, without waiting for a frame, and removing it is
  // checked together with the notice that follows.
  UIScreen* other = nav.open_modal("ui/modals/other");
  EXPECT_FALSE(nav.ready_for_replay_command());
  nav.remove_modal(other);
  // The notice is the exception among the flow's modals: playback holds until it is closed.
  nav.open_modal(SessionModalFlow::NOTICE);
  rig.frame();
  EXPECT_FALSE(nav.ready_for_replay_command());
}

}  // namespace
}  // namespace wf
