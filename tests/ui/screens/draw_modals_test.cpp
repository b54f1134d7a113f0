/*
 * Covers the talent draw: the row of candidate cards, the sheet that gives up an owned talent for
 * a new one, and the view of a rival's draw. Tests write candidates and owned talents straight
 * into the engine through settle_bare, run UI frames so that the modals follow the state, and then
 * press cards or buttons. A press that sends a command needs game frames before its result can be
 * read. The rival's draw comes instead from a checkpoint and a single recorded command placed in
 * the run's record.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "components/recipe_formulas.h"
#include "components/talent_card.h"
#include "engine/game_engine.h"
#include "modals/draw_modal.h"
#include "modals/page_bar.h"
#include "modals/talent_replacement_modal.h"
#include "model/definitions/content_definition.h"
#include "rival/rival_simulator.h"
#include "screens_rig.h"
#include "session/game_session.h"
#include "session/replay_player.h"
#include "shell/panel_modal.h"
#include "toolkit/box_container.h"
#include "toolkit/button.h"
#include "toolkit/fit_label.h"
#include "toolkit/grid_container.h"
#include "toolkit/label.h"
#include "toolkit/rich_text_label.h"

namespace wf {
namespace {

using screens_testing::ScreensRig;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::IsEmpty;
using Quality = ContentDefinition::Quality;

// Upper limit for show_round: a candidate beyond it would have no definition. The list of names
// and the widest row in the layout test have the same length.
constexpr int DRAWN_TALENTS = 7;

std::string drawn_id(int i) {
  return "T.drawn" + std::to_string(i);
}

// Seven drawable talents of rising quality with effect lines, one locked talent
// and plain ones to fill the owned list.
void drawn_talents(fixtures::SessionRig& game) {
  for (int i = 0; i < DRAWN_TALENTS; ++i) {
    auto& talent = game.f.content.define<ContentDefinition>(Id(drawn_id(i)));
    talent.kind = ContentDefinition::Kind::TALENT;
    // The quality starts over after four: talents 0 to 3 rise, and 4 to 6 repeat the first three.
    // Talent 2 is the one expected to read "SSR".
    talent.quality = static_cast<Quality>(i % 4);
    talent.display_name =
        std::vector<std::string>{"行者", "远眺", "商旅", "铜铃", "夜读", "星象", "旧钱"}[size_t(i)];
    talent.tags = {Id("travel")};
    talent.description_text = {"1. 每走 3 步获得 1 点经验", "2. 战斗开始时护甲 +2"};
  }
  // This policy is what makes the replacement sheet list the talent as locked and refuse to select
  // it.
  game.f.content.talent(
      {.id = Id("T.locked"), .removal_policy = ContentDefinition::RemovalPolicy::COMBINATION_ONLY});
  // Twelve is one full page of the replacement sheet, so the locked talent owned after them falls
  // onto the second.
  for (int i = 0; i < 12; ++i) game.f.content.talent({.id = Id("T.kept" + std::to_string(i))});
}

struct DrawSheet : ::testing::Test {
  ScreensRig rig{"draw_modals", drawn_talents};
  GameSession* session = nullptr;

  void SetUp() override {
    rig.start_journey();
    session = &rig.game.session();
    rig.frame();
  }
  // A round on show with these candidates, settled as the rules would.
  void show_round(int count, std::function<void(DrawState&)> more = nullptr) {
    // Replaces the whole row instead of adding to it, and clears suspended so that a draw put away
    // earlier is shown again. The extra callback runs last and can therefore override anything set
    // here, even the order of the candidates.
    rig.game.settle_bare([count, more](GameEngine& engine) {
      DrawState& draw = engine.state.draw;
      draw.candidates.clear();
      for (int i = 0; i < count; ++i) draw.candidates.push_back(Id(drawn_id(i)));
      draw.suspended = false;
      if (more) more(draw);
    });
    rig.frame(2);
  }
  void own(const std::string& id, bool dormant = false) {
    rig.game.settle_bare([id, dormant](GameEngine& engine) {
      auto made = engine.state.make_numbered(Id(id), Id("player"));
      // The location is set before the instance joins the state, so the talent is not seen there
      // as an ordinary owned one first.
      if (dormant) made->location = ContentInstance::Location::DORMANT;
      engine.state.instances.push_back(made);
    });
  }
  // Null when nothing is open or when another modal, such as the replacement sheet, is on top.
  DrawPanel* panel() const {
    UIScreen* top = rig.top_modal();
    return top ? dynamic_cast<DrawPanel*>(top->find("Center/Body")) : nullptr;
  }
  std::vector<bool> shown_cards() const {
    std::vector<bool> out;
    for (TalentCard* card : panel()->cards()) out.push_back(card->is_visible());
    return out;
  }
};

TEST_F(DrawSheet, CardsNarrowAndCloseUpAsMoreAreDrawnAndSurplusCardsOnlyHide) {
  struct Row {
    int count;
    float width;
    float separation;
  };
  // Up to three cards keep 420 with gaps of 40. From four on, the gaps are 20 and the expected
  // widths fit a row of 1504, rounded down: four give (1504 - 60) / 4 = 361, five give 1424 / 5 =
  // 284. Two comes after seven on purpose, to test a row that shrinks.
  for (const Row& row : {Row{1, 420, 40}, Row{3, 420, 40}, Row{4, 361, 20}, Row{5, 284, 20}, Row{6, 234, 20},
                         Row{7, 197, 20}, Row{2, 420, 40}}) {
    SCOPED_TRACE(row.count);
    show_round(row.count);
    ASSERT_NE(panel(), nullptr);
    EXPECT_EQ(panel()->candidates().theme_constant("separation"), row.separation);
    // Runs over the hidden cards too: they must take the new width along with the visible ones.
    for (TalentCard* card : panel()->cards()) EXPECT_EQ(card->custom_minimum_size().x, row.width);
  }
  // The row of seven stays: the last two candidates hide the other five.
  EXPECT_THAT(shown_cards(), ElementsAre(true, true, false, false, false, false, false));
  EXPECT_EQ(panel()->cards()[1]->name_label().text(), "远眺");
}

TEST_F(DrawSheet, ShowsTheChancesTheRedrawsAndTheCandidatesFaces) {
  show_round(3, [](DrawState& draw) {
    draw.chances = 3;
    draw.free_refreshes = 2;
  });
  ASSERT_NE(panel(), nullptr);
  EXPECT_EQ(panel()->budget().text(), "抽卡机会 3");
  // The number adds both sources of a redraw: 3 chances and 2 free refreshes give 5.
  EXPECT_EQ(panel()->refresh_button().text(), "重抽 5次");
  const TalentCard& card = *panel()->cards()[2];
  EXPECT_EQ(card.name_label().text(), "商旅");
  EXPECT_EQ(card.quality_label().text(), "SSR");
  EXPECT_EQ(card.effects().text(), "1. 每走 3 步获得 1 点经验\n2. 战斗开始时护甲 +2");
  EXPECT_FALSE(card.recipes().is_visible()) << "in no recipe";
  EXPECT_TRUE(panel()->back_button().is_visible());

  // The same count, but a redraw the rules would refuse: shown, not pressable.
  const Dict draw = session->snapshot().as_dict().find("draw")->as_dict();
  // Compared with the snapshot's own can_refresh instead of a fixed value, so the button must
  // agree with the rules whatever they decide.
  EXPECT_EQ(panel()->refresh_button().is_disabled(), !draw.find("can_refresh")->as_bool());
  show_round(3, [](DrawState& draw) {
    draw.chances = 0;
    draw.free_refreshes = 0;
    draw.required = true;
  });
  EXPECT_EQ(panel()->refresh_button().text(), "重抽 0次");
  EXPECT_TRUE(panel()->refresh_button().is_disabled());
  EXPECT_FALSE(panel()->back_button().is_visible()) << "a required draw cannot be put away";
}

TEST_F(DrawSheet, AnOwnedCandidateDormantOrNotIsStampedAndCannotBeTaken) {
  // Candidate 0 is owned outright and candidate 2 is dormant; both must look the same, with
  // candidate 1 left as the one that can be pressed.
  own(drawn_id(0));
  own(drawn_id(2), true);
  show_round(3);
  ASSERT_NE(panel(), nullptr);
  std::vector<bool> stamped, pressable;
  for (TalentCard* card : panel()->cards()) {
    stamped.push_back(card->owned_marker().is_visible());
    pressable.push_back(!card->is_disabled());
  }
  EXPECT_THAT(stamped, ElementsAre(true, false, true));
  EXPECT_THAT(pressable, ElementsAre(false, true, false));
}

TEST_F(DrawSheet, TakingACandidateSettlesAndTheEmptyRowClosesTheModal) {
  // Gives the hero free talent slots; without them the press would open the replacement sheet
  // instead of taking the card.
  rig.game.settle_bare([](GameEngine& engine) { engine.state.player().stats.grow(Id("talent_slots"), 4); });
  show_round(3);
  ASSERT_NE(panel(), nullptr);
  // Kept in a named value because the array below is a reference into it; with a temporary it
  // would dangle.
  const Value snapshot = session->snapshot();
  const Array& replacement =
      snapshot.as_dict().find("draw")->as_dict().find("replacement_required")->as_array();
  ASSERT_FALSE(replacement[1].as_bool());
  rig.click(*panel()->cards()[1]);
  rig.game.run_frames();
  rig.frame(2);
  EXPECT_EQ(rig.top_modal(), nullptr);
  EXPECT_TRUE(session->engine()->state.find_owned(Id("player"), Id(drawn_id(1))));
}

TEST_F(DrawSheet, PuttingTheDrawAwayLetsTheFlowDismissIt) {
  show_round(2);
  ASSERT_NE(panel(), nullptr);
  rig.click(panel()->back_button());
  rig.game.run_frames();
  rig.frame(2);
  EXPECT_THAT(rig.modal_names(), IsEmpty());
  // Putting the draw away marks it as suspended in the engine, so the modal's absence follows from
  // the state and not just from a closed window.
  EXPECT_TRUE(session->engine()->state.draw.suspended);
}

TEST_F(DrawSheet, ACandidateThatNeedsASlotFreedOpensTheReplacementInstead) {
  show_round(3);
  ASSERT_NE(panel(), nullptr);
  // The fixture hero has no talent slot: every pick needs one given up.
  rig.click(*panel()->cards()[2]);
  rig.frame();
  EXPECT_THAT(rig.modal_names(), ElementsAre("draw_modal", "talent_replacement_modal"));
  // The payload carries the position and the talent's id together, which lets the sheet notice
  // when another talent has moved to that position.
  EXPECT_EQ(Value(rig.top_modal()->payload), Value(Dict{{"index", 2}, {"id", drawn_id(2)}}));
  EXPECT_FALSE(session->engine()->state.find_owned(Id("player"), Id(drawn_id(2)))) << "nothing sent yet";
}

// A rival that is never behind: its recorded run is whatever the test gives it.
struct CaughtUpRival : RivalSimulator {
  // Each override does nothing or reports that all is well, so neither pumping nor preparing can
  // alter the record the test writes.
  Err error() const override { return Err::OK; }
  bool is_behind(const GameEngine&) const override { return false; }
  void pump(GameEngine&, int64_t) override {}
  void prepare(GameEngine&) override {}
  Array take_news() override { return {}; }
  Dict checkpoints() const override { return {}; }
};

struct RivalDraw : ::testing::Test {
  ScreensRig rig{"draw_rival", [](fixtures::SessionRig& game) {
                   drawn_talents(game);
                   // Installed while the rig's content is set up, ahead of the journey that watch
                   // starts, so that a simulator made for the run is this stub.
                   game.f.rules->rival_simulator_factory = [] {
                     return std::make_shared<CaughtUpRival>();
                   };
                 }};
  std::unique_ptr<ReplayPlayer> player;

  // As the main scene does: the navigator lets go before the player goes.
  ~RivalDraw() override {
    // The body of a destructor runs before the members go, and player, declared after rig, goes
    // first. Without the detach the navigator would outlive a player it is still attached to. The
    // check covers a test that ended before a navigator existed.
    if (rig.navigator) rig.navigator->detach();
  }

  // The rival's run stands at a round of three, its next command `next`.
  DrawPanel* watch(const Dict& next) {
    rig.start_journey();
    GameSession& session = rig.game.session();
    player = std::make_unique<ReplayPlayer>(session, rig.store.get(), "test", &rig.game.clock);
    rig.navigator->attach_replays(*rig.store, *player);
    GameEngine& engine = *session.engine();
    // The round is put into the live engine just long enough to take a checkpoint and is cleared
    // again, so the player's own run is not left standing at a draw.
    engine.state.draw.candidates = {Id(drawn_id(0)), Id(drawn_id(1)), Id(drawn_id(2))};
    engine.state.draw.chances = 4;
    const Value drawing = session.checkpoint();
    engine.state.draw.candidates.clear();
    Dict record = engine.state.rival.get();
    // Checkpoint and opening are the same moment, so the replay begins at the draw and has exactly
    // one command ahead of it.
    record.set("checkpoint", drawing);
    record.set("opening", drawing);
    record.set("commands", Array{Dict{{"command", next}}});
    engine.state.rival = std::move(record);
    rig.navigator->toggle_rival_view();
    if (!rig.navigator->rival_view_open()) return nullptr;
    // Starts the replay from its opening; the loop then alternates game and UI frames, so the
    // replayed state can reach the modal before it is looked up.
    rig.navigator->rival_replay()->restart();
    for (int i = 0; i < 3; ++i) {
      rig.game.run_frames();
      rig.frame();
    }
    UIScreen* top = rig.top_modal();
    return top ? dynamic_cast<DrawPanel*>(top->find("Center/Body")) : nullptr;
  }
  std::vector<bool> dimmed(const DrawPanel& panel) {
    std::vector<bool> out;
    for (TalentCard* card : panel.cards()) out.push_back(card->tint() == DrawPanel::DIMMED_COLOR);
    return out;
  }
};

TEST_F(RivalDraw, ShowsTheCardTheRivalWillTakeAndDimsTheOthers) {
  // The argument is the candidate's index: 1 means the second card, 远眺, which stays bright while
  // cards 0 and 2 are dimmed.
  DrawPanel* panel = watch(Dict{{"op", "select"}, {"args", Array{1}}});
  ASSERT_NE(panel, nullptr);
  const std::string rival = rig.navigator->rival_session()->rival_name();
  EXPECT_EQ(panel->budget().text(), rival + "选择「远眺」");
  EXPECT_THAT(dimmed(*panel), ElementsAre(true, false, true));
  EXPECT_FALSE(panel->refresh_button().is_visible());
  EXPECT_FALSE(panel->back_button().is_visible());
  for (TalentCard* card : panel->cards()) EXPECT_TRUE(card->is_disabled()) << "the rival's to take";
}

TEST_F(RivalDraw, ARedrawNamesTheRivalAndDimsNothing) {
  // A redraw picks no candidate, so there is no card to set apart from the others.
  DrawPanel* panel = watch(Dict{{"op", "refresh"}, {"args", Array{}}});
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->budget().text(), rig.navigator->rival_session()->rival_name() + "重抽");
  EXPECT_THAT(dimmed(*panel), ElementsAre(false, false, false));
}

TEST(RecipeLines, MarkTheSatisfiedTermsAndShowBracketsAsWritten) {
  // Three terms but two marks: a term without a mark counts as not satisfied and stays plain. Of
  // the brackets, just the opening one is escaped, to [lb]; the closing one is expected as
  // written.
  const Dict row{
      {"terms", Array{"[铜铃]", "远眺", "旅人"}}, {"satisfied", Array{true, false}}, {"product", "[合]长路"}};
  EXPECT_EQ(RecipeFormulas::line(row), "[color=#386747][lb]铜铃][/color]+远眺+旅人=[lb]合]长路");
  // As the session marks them: one byte per term.
  const Dict marked{
      {"terms", Array{"铜铃", "远眺", "触发进阶"}}, {"satisfied", Bytes{0, 1, 1}}, {"product", "长路"}};
  EXPECT_EQ(RecipeFormulas::line(marked),
            "铜铃+[color=#386747]远眺[/color]+[color=#386747]触发进阶[/color]=长路");
}

struct ReplacementSheet : DrawSheet {
  void SetUp() override {
    // Has to come first: own and show_round work through the session's running journey.
    DrawSheet::SetUp();
    // Twelve plain talents and a locked one make two pages; a dormant one is not listed.
    for (int i = 0; i < 12; ++i) own("T.kept" + std::to_string(i));
    own("T.locked");
    own(drawn_id(6), true);
    // The round stands before the sheet opens, so the payload's index 1 and id agree with the row.
    // The sheet is opened directly here, without pressing a card in the draw modal.
    show_round(3);
    rig.navigator->open_modal(TalentReplacementPanel::SCENE, Dict{{"index", 1}, {"id", drawn_id(1)}});
    rig.frame();
  }
  TalentReplacementPanel* sheet() const {
    UIScreen* top = rig.top_modal();
    return top ? dynamic_cast<TalentReplacementPanel*>(top->find("Center/Body")) : nullptr;
  }
  std::vector<std::string> listed() const {
    std::vector<std::string> out;
    // A disabled talent ends in " x" and the chosen one in " *", so one string shows the text and
    // both states.
    for (const auto& child : sheet()->talents().children())
      if (auto* button = dynamic_cast<ui::Button*>(child.get()))
        out.push_back(button->text() + (button->is_disabled() ? " x" : "") +
                      (button->is_pressed() ? " *" : ""));
    return out;
  }
  // The index counts within the page on show, not through all owned talents; it must be below the
  // number listed there.
  ui::Button& talent(size_t i) const {
    return *dynamic_cast<ui::Button*>(sheet()->talents().children()[i].get());
  }
};

TEST_F(ReplacementSheet, ListsTheSlottedTalentsTwelveAPageAndKeepsTheChoiceAcrossPages) {
  ASSERT_NE(sheet(), nullptr);
  EXPECT_EQ(sheet()->incoming().text(), "新天赋「远眺」");
  EXPECT_EQ(sheet()->selection().text(), "选择要替换的天赋");
  EXPECT_TRUE(sheet()->confirm_button().is_disabled());
  EXPECT_TRUE(sheet()->pager().is_visible());
  EXPECT_EQ(sheet()->pager().label().text(), "1 / 2");
  EXPECT_EQ(listed().size(), 12u);

  // The chosen talent leaves the screen with the page turn and must carry its mark again on
  // return, so the choice cannot live in the button alone.
  rig.click(talent(3));
  EXPECT_EQ(sheet()->selection().text(), "替换「测试T.kept3」");
  EXPECT_FALSE(sheet()->confirm_button().is_disabled());
  rig.click(sheet()->pager().next());
  EXPECT_THAT(listed(), ElementsAre("测试T.locked（锁定） x")) << "the dormant talent is not listed";
  EXPECT_TRUE(sheet()->pager().next().is_disabled());
  rig.frame();
  rig.hover(talent(0));
  // The reason a locked talent cannot be picked is the last line of its hover details, and it must
  // show although the button is disabled.
  EXPECT_THAT(rig.navigator->details().message(), EndsWith("\n不可替换"));
  rig.click(sheet()->pager().previous());
  EXPECT_EQ(listed()[3], "测试T.kept3 *");
  EXPECT_EQ(sheet()->selection().text(), "替换「测试T.kept3」");
}

// The points tests/e2e/window_run.py presses at 1600x900: three a row, and a
// page of fewer than three shares the row's width among them.
TEST_F(ReplacementSheet, TheWindowRunsPointsPickEachTalentOnEitherPage) {
  ASSERT_NE(sheet(), nullptr);
  const auto point = [](int index, int columns) {
    // Three columns share 944 less two gaps of 13, so each is 306 wide. Index 4 is column 1 of row
    // 1: x = 328 + 319 + 153 = 800, y = 330 + 64 = 394. With a single column the width is 944 and
    // the centre is again x = 800.
    const float width = (944 - float(columns - 1) * 13) / float(columns);
    return ui::Vec2{328 + float(index % 3) * (width + 13) + width / 2, 330 + 64 * float(index / 3)};
  };
  for (int i = 0; i < TalentReplacementPanel::PAGE_SIZE; ++i) {
    rig.click_at(point(i, 3));
    EXPECT_EQ(sheet()->selection().text(), "替换「测试T.kept" + std::to_string(i) + "」") << i;
  }
  rig.click_at({916, 652});  // 下一页
  ASSERT_EQ(sheet()->page(), 1);
  ASSERT_EQ(listed().size(), 1u);
  rig.frame();
  EXPECT_TRUE(talent(0).global_rect().contains(point(0, 1)));
  rig.click_at({916, 652});
  EXPECT_EQ(sheet()->page(), 1) << "the last page does not turn";
}

TEST_F(ReplacementSheet, ConfirmGivesUpTheChosenTalentForTheCandidate) {
  ASSERT_NE(sheet(), nullptr);
  rig.click(talent(0));
  // Copied before the confirmation, because the sheet is gone by the time the uid is looked up.
  const std::string given_up = sheet()->selected_uid();
  rig.click(sheet()->confirm_button());
  rig.game.run_frames();
  rig.frame(2);
  const GameState& state = session->engine()->state;
  EXPECT_TRUE(state.find_owned(Id("player"), Id(drawn_id(1))));
  EXPECT_FALSE(state.find_instance(given_up) &&
               state.find_instance(given_up)->location == ContentInstance::Location::OWNED);
  EXPECT_EQ(rig.top<TalentReplacementPanel>(), nullptr);
  EXPECT_EQ(
      dynamic_cast<TalentReplacementPanel*>(rig.top_modal() ? rig.top_modal()->find("Center/Body") : nullptr),
      nullptr);
}

TEST_F(ReplacementSheet, ClosesWithoutSendingOnceTheRowMovesOn) {
  ASSERT_NE(sheet(), nullptr);
  rig.click(talent(0));
  // Redrawn: another talent now stands at index 1.
  show_round(3, [](DrawState& draw) { std::swap(draw.candidates[1], draw.candidates[2]); });
  EXPECT_THAT(rig.modal_names(), ElementsAre("draw_modal"));
  EXPECT_FALSE(session->engine()->state.find_owned(Id("player"), Id(drawn_id(1))));
  EXPECT_FALSE(session->engine()->state.find_owned(Id("player"), Id(drawn_id(2))));
}

TEST_F(DrawSheet, GoldenFrameOfThreeCandidates) {
  // Makes the middle card an owned one, so the picture also holds its stamp next to two cards that
  // can be taken.
  own(drawn_id(1));
  show_round(3, [](DrawState& draw) {
    draw.chances = 2;
    draw.free_refreshes = 1;
  });
  rig.frame(2);
  SDL_Surface* frame = rig.picture();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(ui::testing::compare_with_golden(frame, "draw_modal"), "");
  SDL_FreeSurface(frame);
}

}  // namespace
}  // namespace wf
