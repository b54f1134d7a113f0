/*
 * Starts a main scene over a test directory and fixture catalogs, then checks what start-up wires
 * together, in which order, and how it behaves when a part of it fails. The fixture holds the
 * directory, a manual clock, the scene tree and the frame loop; a test hangs a scene in the tree,
 * calls start(), and reads an empty list of messages as success. Commands are then settled by
 * running frames by hand, so a test decides what happens between two frames. The data directory
 * tests at the end use no scene and call the path functions with environments of their own.
 */
#include "main_scene.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <utility>

#include "components/gameplay_feedback.h"
#include "engine/game_engine.h"
#include "model/definitions/character_definition.h"
#include "model/definitions/definition_table.h"
#include "model/records/game_fact.h"
#include "session/game_command.h"
#include "session/replay_recorder.h"
#include "session/save_slots.h"
#include "test_dir.h"
#include "toolkit/frame_loop.h"
#include "toolkit/label.h"
#include "toolkit/message_box.h"
#include "toolkit/scene_tree.h"

namespace wf {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

struct StartupHero : CharacterDefinition {
  StartupHero() {
    id = "character.hero";
    display_name = "旅人";
    selection_order = 1;
  }
};

// The milestone is not in a fresh data directory's progress, so this character has to come out
// locked while the hero, which names none, is open.
struct StartupLocked : CharacterDefinition {
  StartupLocked() {
    id = "character.witch_hunter";
    display_name = "猎巫人";
    selection_order = 2;
    unlock_milestone = Id("witch_defeated");
  }
};

// Fixture commands: "start" gives the run its character, "advance" one task.
std::shared_ptr<CommandTable> startup_commands() {
  std::shared_ptr<CommandTable> table = CommandTable::standard();
  table->set_handler(Id("start"), [](GameEngine& engine, const Array& args) {
    Err err = engine.start_command(Id("start"));
    // The id is copied into the task, because args belongs to this call and the task can run after
    // it has returned.
    if (err == Err::OK)
      engine.push_task([&engine, character = args[0].as_id()] { engine.state.character_id = character; });
    return CommandResult{err, ""};
  });
  // The empty task changes nothing in the state but keeps the session busy until a frame settles
  // the command, which the suspension checks rely on.
  table->set_handler(Id("advance"), [](GameEngine& engine, const Array&) {
    Err err = engine.start_command(Id("advance"));
    if (err == Err::OK) engine.push_task([] {});
    return CommandResult{err, ""};
  });
  return table;
}

// Members are destroyed in reverse order: the loop goes before the tree and clock it refers to,
// and the directory outlives the scene that keeps its files there.
struct Startup : ::testing::Test {
  TestDir dir;
  ManualClock clock;
  ui::SceneTree tree;
  ui::FrameLoop loop{tree, nullptr, clock, false};
  std::vector<std::string> logged;

  // The result points into the fixture through the clock and the log callback, so it must not be
  // used beyond the test. The catalog is a file name below the fixtures' catalogs directory.
  StartupOptions options(const std::string& catalog) {
    StartupOptions o;
    o.make_session = [](GameSession::Setup setup) {
      setup.commands = startup_commands();
      return std::make_unique<GameSession>(std::move(setup));
    };
    o.register_definitions = [](DefinitionTable& table) {
      table.add<StartupHero>("startup/hero");
      table.add<StartupLocked>("startup/locked");
    };
    o.content_manifest = std::string(WF_FIXTURES_DIR) + "/catalogs/" + catalog;
    o.data_directory = dir.path();
    o.clock = &clock;
    o.log = [this](const std::string& message) { logged.push_back(message); };
    return o;
  }
  MainScene& scene(const std::string& catalog = "startup_characters.json") {
    auto* made = tree.root().make_child<MainScene>(options(catalog), false);
    made->listen_to(loop);
    return *made;
  }
  // The limit of 100 frames keeps a session that goes on wanting frames from hanging the test; the
  // expectations after it fail instead.
  void settle(GameSession& session) {
    for (int i = 0; i < 100 && session.wants_frames(); ++i) loop.run_frame();
  }
};

TEST_F(Startup, SettledCommandsReachRecorderPlayerAndSaveSlotsInThatOrder) {
  MainScene& main = scene();
  ASSERT_THAT(main.start(), IsEmpty());
  GameSession& session = *main.session();
  EXPECT_FALSE(session.has_run());
  std::vector<std::string> seen;
  // Each entry samples two things at the moment the player hears of a command: how many operations
  // the recorder has counted, and whether the resume file exists. For the start that is 0 and no
  // file, so the save slots have not been reached yet. At the advance the file is still there from
  // the start, so that entry shows the recorder's 1 but says nothing new about the save.
  main.replay_player()->on_command_settled = [&](const Value& command, const Value&) {
    const Dict summary = main.recorder()->current_summary();
    seen.push_back("player " + command["op"].as_string() + " after " +
                   std::to_string(summary.find("operations")->as_int()) + " recorded, autosave " +
                   (std::filesystem::exists(main.save_slots()->resume_path()) ? "written" : "not yet"));
  };
  // The interface does not listen: whatever listens now comes after the save slots.
  session.command_settled.connect([&](const Value& command, const Value&) {
    seen.push_back("last " + command["op"].as_string() + ", autosave " +
                   (std::filesystem::exists(main.save_slots()->resume_path()) ? "written" : "not yet"));
  });
  std::vector<bool> busy_seen_by_player;
  main.replay_player()->after_frame = [&](double) { busy_seen_by_player.push_back(session.is_busy()); };

  ASSERT_EQ(session.new_run(Id("character.hero"), 5), Err::OK);
  settle(session);
  // Drops the frames of the new run, so that the single false expected below belongs to the
  // advance alone.
  busy_seen_by_player.clear();
  ASSERT_EQ(session.advance(), Err::OK);
  settle(session);
  EXPECT_THAT(
      seen,
      ElementsAre("player start after 0 recorded, autosave not yet", "last start, autosave written",
                  "player advance after 1 recorded, autosave written", "last advance, autosave written"));
  // The session's frame step runs before the player's: the one frame that
  // settles the command shows the player a settled session.
  EXPECT_THAT(busy_seen_by_player, ElementsAre(false));
  EXPECT_TRUE(std::filesystem::exists(dir.file("replays")));

  EXPECT_EQ(main.navigator().save_slots(), main.save_slots());
  EXPECT_EQ(main.navigator().replay_player(), main.replay_player()->player());
  EXPECT_EQ(main.navigator().replays(), main.replay_store());
  EXPECT_EQ(main.replay_player()->identity(), main.recorder()->build_identity());
  // The real player, idle, behind the navigator's gate.
  ReplayPlayer* player = main.replay_player()->player();
  ASSERT_NE(player, nullptr);
  EXPECT_FALSE(player->active());
  ASSERT_TRUE(player->ready_for_command);
  EXPECT_TRUE(player->ready_for_command());
  // The first page is open, and the settings live in the data directory.
  ASSERT_NE(main.navigator().page(), nullptr);
  EXPECT_EQ(main.navigator().page()->scene_path(), "ui/screens/start_screen");
  main.navigator().settings().set_muted(true);
  EXPECT_TRUE(std::filesystem::exists(dir.file("settings.cfg")));
  // Without player_progress.cfg only characters without a milestone are open.
  Array characters = session.characters();
  ASSERT_EQ(characters.size(), 2u);
  EXPECT_EQ(characters[0]["unlocked"], Value(true));
  EXPECT_EQ(characters[1]["unlocked"], Value(false));
  EXPECT_THAT(logged, IsEmpty());

  // Suspension reaches the navigator and holds the session's frames back.
  ASSERT_EQ(session.advance(), Err::OK);
  // The advance above is still in flight. The frame that brings the pause leaves it busy, and the
  // frame that brings the resumption settles it, so one frame each is enough to tell held work
  // from finished work.
  loop.post_notice(ui::AppNotice::PAUSED);
  loop.run_frame();
  EXPECT_TRUE(main.navigator().background_suspended());
  EXPECT_TRUE(tree.is_paused());
  EXPECT_TRUE(session.is_busy());
  loop.post_notice(ui::AppNotice::RESUMED);
  loop.run_frame();
  EXPECT_FALSE(main.navigator().background_suspended());
  EXPECT_FALSE(session.is_busy());
  // Recorder failures reach the player as an alert.
  main.recorder()->failed.emit("录像写入失败");
  ASSERT_EQ(main.navigator().alerts().size(), 1u);
  EXPECT_EQ(main.navigator().alerts()[0]->title_label()->text(), "回播记录");
  EXPECT_EQ(main.navigator().alerts()[0]->message_label()->text(), "录像写入失败");
}

TEST_F(Startup, AnAudioCatalogThatCannotBeReadStopsStartUp) {
  StartupOptions o = options("startup_characters.json");
  o.resource_root = dir.path();  // no assets there
  auto* main = tree.root().make_child<MainScene>(std::move(o), false);
  EXPECT_THAT(main->start(),
              ElementsAre("Cannot read the audio catalog assets/audio/catalog.json: file not found"));
  EXPECT_EQ(main->session(), nullptr);
}

TEST_F(Startup, ACatalogWithAValidationMessageStopsBeforeTheSession) {
  MainScene& main = scene("startup_duplicate.json");
  std::vector<std::string> messages = main.start();
  ASSERT_FALSE(messages.empty());
  EXPECT_THAT(messages[0], HasSubstr("character.hero"));
  EXPECT_EQ(main.session(), nullptr);
  EXPECT_EQ(main.recorder(), nullptr);
  EXPECT_EQ(main.save_slots(), nullptr);
  EXPECT_EQ(main.replay_player(), nullptr);
  // The navigator exists even after a failed start and simply has no session.
  EXPECT_EQ(main.navigator().session(), nullptr);
}

TEST_F(Startup, AnUnreadableProgressIsReportedAndStartupGoesOn) {
  // The section header lacks its bracket and the value breaks off in the middle. The stream is a
  // temporary, so the file is closed and written out at the end of this statement, before the
  // scene reads it.
  std::ofstream(dir.file("player_progress.cfg")) << "[milestones\nwitch_defeated=tr";
  MainScene& main = scene();
  ASSERT_THAT(main.start(), IsEmpty());
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_THAT(logged[0], HasSubstr("Cannot load player progress: "));
  EXPECT_FALSE(main.progress().has_milestone(Id("witch_defeated")));
  EXPECT_EQ(main.progress().path(), dir.file("player_progress.cfg"));
  EXPECT_NE(main.session(), nullptr);
  // The player hears of it in the window, in Chinese, with where the file went.
  ASSERT_EQ(main.navigator().alerts().size(), 1u);
  const ui::MessageBox& told = *main.navigator().alerts()[0];
  EXPECT_EQ(told.title_label()->text(), "旅途进度");
  EXPECT_THAT(told.message_label()->text(), HasSubstr("旅途进度（角色解锁等）无法读取"));
  EXPECT_THAT(told.message_label()->text(), HasSubstr(dir.file("player_progress.cfg.damaged")));
}

TEST_F(Startup, ADataDirectoryThatCannotBeUsedIsToldInTheWindow) {
  StartupOptions o = options("startup_characters.json");
  // A plain file takes the place of the directory, so it can neither be used nor created, yet the
  // game still starts.
  std::ofstream(dir.file("data")) << "x";
  o.data_directory = dir.file("data");
  auto* main = tree.root().make_child<MainScene>(std::move(o), false);
  ASSERT_THAT(main->start(), IsEmpty());
  std::vector<std::string> titles;
  for (ui::MessageBox* box : main->navigator().alerts()) titles.push_back(box->title_label()->text());
  EXPECT_THAT(titles, ::testing::Contains("存档目录"));
  EXPECT_NE(main->session(), nullptr);
}

// What a replacement cut off before it finished leaves goes at start-up, only
// under our own names; and from then on the file size limit fails a write
// instead of ending the program.
TEST_F(Startup, StaleReplacementsGoAndTheFileSizeLimitEndsNothing) {
  const std::string replay_tmp = "replays/2026-01-01T00-00-00-1.json.tmp";
  std::filesystem::create_directories(dir.file("saves"));
  std::filesystem::create_directories(dir.file("replays"));
  // Four names follow the patterns of the game's own files with .tmp added; mine.tmp lies in the
  // same directory but matches none of them and has to survive.
  for (const std::string& name :
       {std::string("saves/resume.save.tmp"), std::string("saves/slot-2.save.tmp"), replay_tmp,
        std::string("player_progress.cfg.tmp"), std::string("saves/mine.tmp")})
    std::ofstream(dir.file(name)) << "x";
  struct sigaction before {};
  // With a null new action the call only reads. The disposition belongs to the whole process, so
  // it is kept here and put back at the end for the tests that follow.
  sigaction(SIGXFSZ, nullptr, &before);
  MainScene& main = scene();
  ASSERT_THAT(main.start(), IsEmpty());
  for (const std::string& name : {std::string("saves/resume.save.tmp"), std::string("saves/slot-2.save.tmp"),
                                  replay_tmp, std::string("player_progress.cfg.tmp")})
    EXPECT_FALSE(std::filesystem::exists(dir.file(name))) << name;
  EXPECT_TRUE(std::filesystem::exists(dir.file("saves/mine.tmp")));
  struct sigaction now {};
  sigaction(SIGXFSZ, nullptr, &now);
  // With SIGXFSZ ignored, a write past the limit returns the error EFBIG to its caller, where the
  // default action would end the process.
  EXPECT_EQ(now.sa_handler, SIG_IGN);
  sigaction(SIGXFSZ, &before, nullptr);
}

// The game closes by letting its tree go (the window's close button, the
// system's SIGTERM): the journey page leaves with texts still in the air.
TEST_F(Startup, ClosingWithFeedbackFloatingTearsDownInsideTheTree) {
  // A tree and loop of its own, since the test has to destroy them before it ends and then look at
  // the files.
  auto closing = std::make_unique<ui::SceneTree>();
  auto closing_loop = std::make_unique<ui::FrameLoop>(*closing, nullptr, clock, false);
  auto* main = closing->root().make_child<MainScene>(options("startup_characters.json"), false);
  main->listen_to(*closing_loop);
  ASSERT_THAT(main->start(), IsEmpty());
  GameSession& session = *main->session();
  ASSERT_EQ(session.new_run(Id("character.hero"), 5), Err::OK);
  // The same wait as settle(), which drives the fixture's loop and would not move this one.
  for (int i = 0; i < 100 && session.wants_frames(); ++i) closing_loop->run_frame();
  main->navigator().open_screen("journey");
  closing_loop->run_frame();
  auto* feedback = dynamic_cast<GameplayFeedback*>(main->navigator().page()->find("GameplayFeedback"));
  ASSERT_NE(feedback, nullptr);
  const Value text = Dict{{"kind", "action"}, {"target_id", "player"}, {"text", "斩击"}, {"critical", false}};
  feedback->play(Array{text, text}, {}, {});
  for (int i = 0; i < 5; ++i) {
    clock.advance(20'000);
    closing_loop->run_frame();
  }
  ASSERT_FALSE(feedback->labels().empty());
  // Copied as a string, because main is destroyed with the tree and the path is needed after that.
  const std::string resume = main->save_slots()->resume_path();
  ASSERT_TRUE(std::filesystem::exists(resume));
  std::ifstream before_file(resume, std::ios::binary);
  const std::string before((std::istreambuf_iterator<char>(before_file)), {});
  closing_loop.reset();
  closing.reset();
  std::ifstream after_file(resume, std::ios::binary);
  // Closing must leave the resume save with the same bytes; a teardown that altered the session
  // and saved it would show here.
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(after_file)), {}), before);
}

TEST_F(Startup, TheSessionMustBeMade) {
  StartupOptions o = options("startup_characters.json");
  o.make_session = [](GameSession::Setup) { return std::unique_ptr<GameSession>(); };
  auto* main = tree.root().make_child<MainScene>(std::move(o), false);
  EXPECT_FALSE(main->start().empty());
  EXPECT_EQ(main->recorder(), nullptr);
}

TEST(UserDataDirectory, TheXdgDataHomeOrItsDefaultUnderHome) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* account;
    const char* expected;
  };
  // Null stands for an unset variable and an empty string for one set to nothing; both are passed
  // over like a relative path. For example, XDG_DATA_HOME set to relative with HOME /home/a gives
  // /home/a/.local/share/wayfarer, and HOME set to here falls through to the account's /home/b.
  const Case cases[] = {
      {"/data", "/home/a", "/home/b", "/data/wayfarer"},
      {"", "/home/a", "/home/b", "/home/a/.local/share/wayfarer"},
      {"relative", "/home/a", "/home/b", "/home/a/.local/share/wayfarer"},  // not absolute: ignored
      {nullptr, "/home/a", "/home/b", "/home/a/.local/share/wayfarer"},
      // Without an absolute HOME, never under the directory the game was started from.
      {nullptr, nullptr, "/home/b", "/home/b/.local/share/wayfarer"},
      {nullptr, "", "/home/b", "/home/b/.local/share/wayfarer"},
      {nullptr, "here", "/home/b", "/home/b/.local/share/wayfarer"},
  };
  for (const Case& c : cases) {
    auto env = [&](const char* name) { return std::string(name) == "XDG_DATA_HOME" ? c.xdg : c.home; };
    DataDirectory found = user_data_directory(env, [&] { return std::string(c.account); });
    EXPECT_EQ(found.path, c.expected);
    EXPECT_EQ(found.notice, "");
  }
}

TEST(UserDataDirectory, WithNoHomeAtAllAPrivateTemporaryDirectoryAndTheWindowSaysSo) {
  TestDir dir;
  const std::string tmp = dir.path();
  // The notice names what was wrong with HOME: unset, or set but relative.
  const std::pair<const char*, const char*> cases[] = {{nullptr, "未设置 HOME"},
                                                       {"here", "HOME 不是绝对路径"}};
  for (const auto& [home, told] : cases) {
    auto env = [&](const char* name) {
      const std::string variable = name;
      return variable == "TMPDIR" ? tmp.c_str() : variable == "HOME" ? home : nullptr;
    };
    DataDirectory found = user_data_directory(env, [] { return std::string(); });
    // rfind with position 0 tests for a prefix; what follows the dash is left open.
    EXPECT_EQ(found.path.rfind(tmp + "/wayfarer-", 0), 0u) << found.path;
    EXPECT_TRUE(std::filesystem::is_directory(found.path));
    EXPECT_THAT(found.notice, HasSubstr(told));
    EXPECT_THAT(found.notice, HasSubstr(found.path));
  }
}

TEST(DataDirectoryProblem, AMissingDirectoryIsMadeAndOneThatCannotBeIsNamed) {
  TestDir dir;
  // An empty string means no problem. Two levels are asked for, so the parent a has to be made as
  // well.
  EXPECT_EQ(data_directory_problem(dir.file("a/b")), "");
  EXPECT_TRUE(std::filesystem::is_directory(dir.file("a/b")));
  std::ofstream(dir.file("taken")) << "x";
  EXPECT_THAT(data_directory_problem(dir.file("taken")), HasSubstr("无法建立存档目录 " + dir.file("taken")));
}

}  // namespace
}  // namespace wf
