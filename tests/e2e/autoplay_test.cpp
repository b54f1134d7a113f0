// The automatic player as a test player, on the shipped catalog: the tool's
// whole run of every character, its recording as the replays screen finds and
// plays it; the tool's options; and the short form of the soak, with saves,
// loads, continues, restarts, playbacks and seeks on the way.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "autoplay_driver.h"
#include "autoplay_options.h"
#include "autoplay_run.h"
#include "autoplay_session.h"
#include "autoplay_soak.h"
#include "engine/game_engine.h"
#include "fixtures/shipped_catalog.h"
#include "platform/value.h"
#include "rival/rival_simulator.h"
#include "session/player_progress.h"
#include "session/replay_store.h"
#include "test_dir.h"

namespace wf {
namespace {

std::vector<std::string> listed_ids(const ReplayStore& store) {
  std::vector<std::string> ids;
  for (const Value& entry : store.entries()) ids.push_back(entry["id"].as_string());
  return ids;
}

TEST(AutoplayTool, PlaysEveryCharacterToItsEndingAndTheGameReplaysTheRecordingVerified) {
  const ContentRegistry& registry = fixtures::shipped_catalog();
  TestDir dir;
  SoakOptions listing;
  listing.directory = dir.path();
  const std::vector<Id> roster = AutoplaySoak(registry, listing).roster();
  ASSERT_GE(roster.size(), 10u);
  for (Id character : roster) {
    SCOPED_TRACE(character.str());
    const AutoplayRequest request{
        .character = character, .seed = 1, .data_directory = dir.file(character.str())};
    const AutoplayReport report = autoplay(registry, request);
    ASSERT_TRUE(report.ended) << report.problem;
    EXPECT_NE(report.ending.kind, RunEnding::Kind::NONE);
    EXPECT_GT(report.commands, 0);
    EXPECT_GE(report.level, 1);
    const std::vector<std::string> lines = report_lines(request, report);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find(report.ending.text()), std::string::npos) << lines[0];

    // A new session on the directory, as the game starts on it: the
    // recording is listed and plays to its end with every checksum checked.
    PlayerProgress progress;
    AutoplaySession game(registry, AutoplayFiles::under(request.data_directory), progress);
    EXPECT_EQ(listed_ids(game.store()), std::vector<std::string>{report.recording_id});
    std::string error;
    const std::vector<std::string> replayed = game.play_back(report.recording_id, error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(static_cast<int64_t>(replayed.size()), report.commands);
  }
}

// Runs whose automatic player once answered, before a fight, a wheel that
// its next answer changed back, and so on without end: each now comes to its
// ending well within the soak's command limit.
TEST(AutoplayTool, ComesToTheEndingWhereTwoWheelsOnceAskedForEachOther) {
  const ContentRegistry& registry = fixtures::shipped_catalog();
  TestDir dir;
  const struct {
    const char* character;
    int64_t seed;
  } cases[] = {{"character.traveler", 705}, {"character.gambler", 934}, {"character.ghoul", 950}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.character) + " seed " + std::to_string(c.seed));
    AutoplayDriver driver(registry, AutoplayFiles::under(dir.file(c.character)));
    ASSERT_EQ(driver.start(Id(c.character), c.seed), Err::OK);
    EXPECT_EQ(driver.play_out(3000), AutoplayDriver::Step::ENDED) << driver.stop_reason();
  }
}

std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The player's own run, left to continue in the data directory, stays as it
// was: the test player's autosave goes elsewhere.
TEST(AutoplayTool, LeavesTheRunThePlayerLeftToContinue) {
  const ContentRegistry& registry = fixtures::shipped_catalog();
  TestDir dir;
  PlayerProgress progress;
  std::string resume;
  {
    AutoplaySession game(registry, AutoplayFiles::under(dir.path()), progress);
    ASSERT_EQ(game.new_run(Id("character.apprentice"), 3), Err::OK);
    game.slots().autosave_now();
    ASSERT_TRUE(game.slots().can_continue());
    resume = game.slots().resume_path();
  }
  const std::string before = file_bytes(resume);
  ASSERT_FALSE(before.empty());
  const AutoplayReport report =
      autoplay(registry, {.character = Id("character.apprentice"), .seed = 1, .data_directory = dir.path()});
  ASSERT_TRUE(report.ended) << report.problem;
  EXPECT_EQ(file_bytes(resume), before);
}

// Too strong to fall, the rival traveller runs the whole race: both clashes,
// their duels and the final one, to the run's end, the rival's run beside it
// all the way; the recording replays verified, the duels' results with it.
TEST(AutoplayTool, TheRivalTravellerRunsTheWholeRaceThroughBothClashesAndTheFinalDuel) {
  const ContentRegistry& registry = fixtures::sturdy_shipped_catalog();
  TestDir dir;
  AutoplayDriver driver(registry, AutoplayFiles::under(dir.path()));
  ASSERT_EQ(driver.start(Id("character.rival_traveler"), 1), Err::OK);
  ASSERT_EQ(driver.play_out(), AutoplayDriver::Step::ENDED) << driver.stop_reason();
  // Both sides are too strong to fall before it, so the final duel decides:
  // either way the run ends there.
  const RunEnding ending = driver.ending();
  EXPECT_TRUE(ending.kind == RunEnding::Kind::VICTORY ||
              (ending.kind == RunEnding::Kind::DEFEAT && ending.cause == Id("story.rival_traveler.finale")))
      << ending.text();
  const GameEngine& engine = driver.engine();
  for (const char* story : {"story.rival_traveler.first_clash", "story.rival_traveler.first_clash_victory",
                            "story.rival_traveler.late_clash", "story.rival_traveler.late_clash_victory",
                            "story.rival_traveler.finale"})
    EXPECT_TRUE(engine.state.events.experienced.contains(story)) << story;
  ASSERT_TRUE(engine.rival_simulator);
  EXPECT_EQ(engine.rival_simulator->error(), Err::OK);
  EXPECT_GT(RivalSimulator::committed_count(engine.state.rival), 0);

  const std::string id = driver.session().recorder().current_summary().at("id").as_string();
  std::string error;
  const std::vector<std::string> replayed = driver.session().play_back(id, error);
  EXPECT_EQ(error, "");
  EXPECT_EQ(static_cast<int64_t>(replayed.size()), driver.commands());
}

// The line the parser reads of the arguments after a program name, checked
// for its action and for a refusal exactly when it refuses.
template <class Parse>
auto parsed(Parse parse, const std::vector<const char*>& args, OptionAction action) {
  std::vector<const char*> argv = {"program"};
  argv.insert(argv.end(), args.begin(), args.end());
  const auto line = parse(static_cast<int>(argv.size()), argv.data());
  EXPECT_EQ(line.action, action) << line.refusal;
  EXPECT_EQ(line.refusal.empty(), action != OptionAction::REFUSE);
  return line;
}

TEST(AutoplayOptions, AreTakenAsGivenAndWhatIsUnknownOrMalformedIsRefused) {
  using Action = OptionAction;
  struct Case {
    std::vector<const char*> args;
    Action action;
    int64_t seed = 0;
    std::string data;
  };
  const Case cases[] = {
      {{"--character", "character.ranger", "--seed", "42"}, Action::RUN, 42, ""},
      {{"--seed", "-7", "--character", "character.ranger", "--data", "/tmp/x"}, Action::RUN, -7, "/tmp/x"},
      {{"--character", "character.ranger", "--seed", "9223372036854775807"}, Action::RUN, INT64_MAX, ""},
      {{"--help", "--bogus"}, Action::HELP, 0, ""},
      {{"--character", "character.ranger", "-h"}, Action::HELP, 0, ""},
      {{"--character", "character.ranger"}, Action::REFUSE, 0, ""},                     // no seed
      {{"--seed", "1"}, Action::REFUSE, 0, ""},                                         // no character
      {{"--character", "character.ranger", "--seed", "12abc"}, Action::REFUSE, 0, ""},  // not a number
      {{"--character", "character.ranger", "--seed", ""}, Action::REFUSE, 0, ""},       // empty
      {{"--character", "character.ranger", "--seed", "9223372036854775808"},
       Action::REFUSE,
       0,
       ""},                                                                    // too large
      {{"--character", "character.ranger", "--seed"}, Action::REFUSE, 0, ""},  // no value
      {{"--character", "", "--seed", "1"}, Action::REFUSE, 0, ""},
      {{"--character", "character.ranger", "--seed", "1", "--data", "relative"}, Action::REFUSE, 0, ""},
      {{"--character", "character.ranger", "--seed", "1", "--frames", "3"},
       Action::REFUSE,
       0,
       ""},  // unknown
      {{"character.ranger"}, Action::REFUSE, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::vector<std::string>(c.args.begin(), c.args.end())));
    const auto line = parsed(parse_autoplay_command_line, c.args, c.action);
    if (c.action != Action::RUN) continue;
    EXPECT_EQ(line.request.character, Id("character.ranger"));
    EXPECT_EQ(line.request.seed, c.seed);
    EXPECT_EQ(line.request.data_directory, c.data);
  }

  // The soak's: seed counts from 1, and a range that stays within the seeds.
  struct SoakCase {
    std::vector<const char*> args;
    Action action;
    int64_t seeds, first;
    size_t characters;
  };
  const SoakCase soak_cases[] = {
      {{}, Action::RUN, 1000, 1, 0},
      {{"--seeds", "3", "--first-seed", "-4", "--character", "a", "--character", "b"}, Action::RUN, 3, -4, 2},
      {{"--seeds", "0"}, Action::REFUSE, 0, 0, 0},
      {{"--seeds", "-2"}, Action::REFUSE, 0, 0, 0},
      {{"--seeds", "2x"}, Action::REFUSE, 0, 0, 0},
      {{"--seeds", "2", "--first-seed", "9223372036854775806"}, Action::REFUSE, 0, 0, 0},
      {{"--character"}, Action::REFUSE, 0, 0, 0},
      {{"--seed", "3"}, Action::REFUSE, 0, 0, 0},
      {{"--seeds", "3", "--help"}, Action::HELP, 0, 0, 0},
  };
  for (const SoakCase& c : soak_cases) {
    SCOPED_TRACE(::testing::PrintToString(std::vector<std::string>(c.args.begin(), c.args.end())));
    const auto line = parsed(parse_soak_command_line, c.args, c.action);
    if (c.action != Action::RUN) continue;
    EXPECT_EQ(line.options.seeds, c.seeds);
    EXPECT_EQ(line.options.first_seed, c.first);
    EXPECT_EQ(line.options.characters.size(), c.characters);
  }
}

// Two seeds of every character, with an interlude after about one command in
// ten, so that each kind of interlude meets most characters.
TEST(AutoplaySoak, ShortFormKeepsEveryRunWholeThroughSavesLoadsRestartsAndSeeks) {
  TestDir dir;
  SoakOptions options;
  options.seeds = 2;
  options.directory = dir.path();
  options.interlude_one_in = 10;
  options.seeks = 3;
  const AutoplaySoak soak(fixtures::shipped_catalog(), options);
  const SoakTally tally = soak.run();
  const std::vector<std::string> table = soak_table(tally);
  const std::string printed = ::testing::PrintToString(table);
  EXPECT_TRUE(tally.clean()) << printed;
  EXPECT_EQ(tally.runs, 2 * static_cast<int64_t>(soak.roster().size()));
  EXPECT_GT(tally.saves, 0) << printed;
  EXPECT_EQ(tally.loads, tally.saves) << printed;
  EXPECT_GT(tally.continues, 0) << printed;
  EXPECT_GT(tally.restarts, 0) << printed;
  EXPECT_GT(tally.seeks, 0) << printed;
  // Each run ends, but where a fight can have no end.
  int64_t ended = 0;
  for (const auto& [character, counts] : tally.endings)
    for (size_t kind = 1; kind < counts.size(); ++kind) ended += counts[kind];
  EXPECT_EQ(ended + static_cast<int64_t>(tally.unfinished.size()), tally.runs);
  for (const std::string& why : tally.unfinished)
    EXPECT_NE(why.find("rounds without an end"), std::string::npos) << why;
}

}  // namespace
}  // namespace wf
