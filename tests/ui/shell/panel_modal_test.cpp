/*
 * Tests the modals that wrap a panel: how they bind the body to the session, show reports and busy
 * state, close on request and drop the frame around a card. The fixture registers scene factories
 * with the navigator. Tests set closing_body or card_visible before opening a modal, because the
 * factories read those fields when they run. A close asked for by the body or the button takes
 * effect at the next rig frame.
 */
#include "shell/panel_modal.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "session/game_session.h"
#include "shell_rig.h"
#include "toolkit/button.h"
#include "toolkit/container.h"
#include "toolkit/label.h"

namespace wf {
namespace {

using shell_testing::ProbePanel;
using shell_testing::ShellRig;

// A body that may ask to close while it renders.
class ClosingBody : public ProbePanel {
 public:
  // The base counts the render first. The signal then fires from inside render(), which first runs
  // while the modal is still being bound, so the modal must not go away under this call.
  void render() override {
    ProbePanel::render();
    if (close_on_render) close_requested.emit();
  }
  bool close_on_render = false;
};

// The order of the members matters: nav is started from the rig and session refers to its game, so
// the rig must be built first.
struct Panels : ::testing::Test {
  ShellRig rig{"shell_panels"};
  ScreenNavigator& nav = rig.start();
  GameSession& session = rig.game.session();
  bool closing_body = false;
  bool card_visible = false;

  void SetUp() override {
    nav.scenes.add("ui/modals/panel", [this] {
      // The last argument is the path from the modal to its body, so the child names built below
      // have to match it.
      auto modal = std::make_unique<PanelModal>("PanelModal", "行囊", "Center/Body");
      auto* center = modal->make_child<ui::Control>("Center");
      center->make_child<ClosingBody>()->close_on_render = closing_body;
      return modal;
    });
    nav.scenes.add("ui/modals/content", [this] {
      auto modal = std::make_unique<ContentModal>("ContentModal", "详情", "Center/Frame/Body");
      auto* frame = modal->make_child<ui::Control>("Center")->make_child<ui::PanelContainer>("Frame");
      frame->make_child<ProbePanel>()->make_child<ui::Control>("Card")->set_visible(card_visible);
      return modal;
    });
  }
  // The cast to a reference throws std::bad_cast if the scene is not a PanelModal. The content
  // scene passes through here too.
  PanelModal& open(std::string_view scene = "ui/modals/panel", Dict payload = {}) {
    return dynamic_cast<PanelModal&>(*nav.open_modal(scene, std::move(payload)));
  }
};

TEST_F(Panels, APanelModalBindsItsBodyForItsLifeAndShowsTheLastFailedReport) {
  // Summed before the modal opens, so that connections already there do not count; the end of the
  // test expects exactly this number again.
  const size_t listeners = session.changed.connection_count() + session.busy_changed.connection_count() +
                           session.reported.connection_count();
  PanelModal& modal = open("ui/modals/panel", Dict{{"read_only", true}});
  auto* body = dynamic_cast<ProbePanel*>(modal.panel_body());
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(modal.title_label().text(), "行囊");
  EXPECT_EQ(Value(body->payload), Value(Dict{{"read_only", true}}));
  EXPECT_EQ(body->renders, 1);  // bound: rendered once at once
  EXPECT_TRUE(modal.close_button().is_visible());

  // A refusal of any operation shows; the next success of any kind hides it.
  EXPECT_EQ(session.new_run(Id("character.witch_hunter"), 1), Err::UNAVAILABLE);
  EXPECT_TRUE(modal.message().is_visible());
  // The text is the error's wording, a space, then the detail. No detail came with this refusal,
  // so the space is left at the end.
  EXPECT_EQ(modal.message().text(), "当前不可用 ");
  session.reported.emit(Id("load"), Err::FILE_CORRUPT, std::string("存档一"));
  EXPECT_EQ(modal.message().text(), "文件已损坏 存档一");
  // OK means the run was accepted, not that it is finished: the busy mark stays until run_frames()
  // lets the session settle.
  ASSERT_EQ(session.new_run(Id("character.hero"), 1), Err::OK);
  EXPECT_FALSE(modal.message().is_visible());
  EXPECT_TRUE(modal.busy_mark().is_visible());
  rig.game.run_frames();
  EXPECT_FALSE(modal.busy_mark().is_visible());
  EXPECT_EQ(body->renders, 2);  // the settled snapshot

  // The Close button asks the navigator at the end of the frame.
  modal.close_button().pressed.emit();
  EXPECT_TRUE(nav.has_modal("ui/modals/panel"));
  rig.frame();
  EXPECT_FALSE(nav.has_modal("ui/modals/panel"));
  // Neither the modal nor its body listens any more.
  EXPECT_EQ(session.changed.connection_count() + session.busy_changed.connection_count() +
                session.reported.connection_count(),
            listeners);
}

TEST_F(Panels, ABodyAskingToCloseDuringItsRenderClosesAtTheEndOfTheFrame) {
  closing_body = true;
  PanelModal& modal = open();
  EXPECT_TRUE(nav.has_modal("ui/modals/panel"));
  // The modal is still whole and bound after the request, so the reference from open() may be used
  // until the frame ends.
  EXPECT_EQ(modal.panel_body()->session, &session);
  rig.frame();
  EXPECT_FALSE(nav.has_open_modal());
  // A modal the cancel key may not close shows no Close button.
  closing_body = false;
  nav.scenes.add("ui/modals/fixed", [] {
    auto modal = std::make_unique<PanelModal>("Fixed", "", "Body");
    modal->make_child<ProbePanel>();
    modal->closable = false;
    return modal;
  });
  EXPECT_FALSE(open("ui/modals/fixed").close_button().is_visible());
}

TEST_F(Panels, AContentModalShowsATalentsCardWithoutItsFrame) {
  for (bool card : {true, false}) {
    card_visible = card;
    open("ui/modals/content");
    auto* frame = dynamic_cast<ui::PanelContainer*>(rig.top_modal()->find("Center/Frame"));
    ASSERT_NE(frame, nullptr);
    // A visible card leaves the frame with a style that draws nothing; a hidden one keeps the
    // frame drawn.
    EXPECT_EQ(frame->theme_style("panel").draws_nothing(), card) << card;
    nav.close_modal();
  }
}

TEST_F(Panels, SessionPanelsFollowBusyAndStayDisabledInReplayMode) {
  rig.start_run();
  ProbePanel panel;
  panel.bind(session, nav);
  EXPECT_EQ(panel.current["busy"], Value(false));
  EXPECT_EQ(panel.current["character_id"], Value("character.hero"));
  panel.availability(false);  // the same state again
  EXPECT_EQ(panel.updates, 0);
  // Only a change counts as an update: false repeated the bound state and left 0, the first true
  // makes it 1, and the second adds nothing.
  panel.availability(true);
  panel.availability(true);
  EXPECT_EQ(panel.updates, 1);
  EXPECT_EQ(panel.renders, 1);  // busy changes never render

  session.replay_mode = true;
  // In replay mode the refresh marks the panel busy although the session is idle. A later
  // availability(false) cannot lift that, so updates stays at 1.
  panel.apply_refresh(session.snapshot());
  EXPECT_EQ(panel.current["busy"], Value(true));
  panel.availability(false);
  EXPECT_EQ(panel.current["busy"], Value(true));
  EXPECT_EQ(panel.updates, 1);
  session.replay_mode = false;
  panel.unbind();
  // Sent after unbind(), so it must not reach the panel.
  session.busy_changed.emit(false);
  EXPECT_EQ(panel.updates, 1);

  EXPECT_EQ(panel.names({}), "");
  EXPECT_EQ(panel.names({Id("character.hero"), Id("character.witch_hunter")}),
            "测试character.hero、测试character.witch_hunter");
  EXPECT_EQ(panel.describe(Id("character.witch_hunter")), "测试character.witch_hunter");
}

}  // namespace
}  // namespace wf
