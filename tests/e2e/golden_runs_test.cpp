// Golden runs: whole recordings made by the test player on the shipped
// catalog, one per character and one through both clashes with the rival and
// the final duel, kept under tests/golden_runs/ as the game writes them (the
// ".replay" and its ".json"), named after the run. Each plays back through the
// game's replay player with every command's checksum checked and must reach
// the ending its metadata holds. A change of the rules or content that moves
// any checksum fails here until the runs are recorded again on purpose:
// WF_UPDATE_GOLDEN=1 plays each run anew and replaces its files, and the
// commit that carries them says in a line why they changed.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "autoplay_run.h"
#include "autoplay_session.h"
#include "autoplay_soak.h"
#include "engine/game_engine.h"
#include "fixtures/shipped_catalog.h"
#include "platform/files.h"
#include "platform/id.h"
#include "platform/value.h"
#include "platform/value_json.h"
#include "session/game_session.h"
#include "session/player_progress.h"
#include "session/replay_store.h"
#include "session/replay_writer.h"
#include "test_dir.h"

namespace wf {
namespace {

namespace fs = std::filesystem;

struct GoldenRun {
  const char* name;  // of its files under tests/golden_runs/
  const char* character;
  int64_t seed;
  std::vector<const char*> stories;  // what the run must have passed through
};

void PrintTo(const GoldenRun& run, std::ostream* out) { *out << run.name; }

const std::vector<GoldenRun>& golden_runs() {
  static const std::vector<GoldenRun> runs = {
      {"apprentice", "character.apprentice", 1, {}},
      {"arrogant_soul", "character.arrogant_soul", 2, {}},  // at 1 a fight has no end
      {"clockmaker", "character.clockmaker", 1, {}},
      {"fate_usurper", "character.fate_usurper", 1, {}},
      {"gambler", "character.gambler", 1, {}},
      {"ghoul", "character.ghoul", 1, {}},
      {"living_armor", "character.living_armor", 1, {}},
      {"ranger", "character.ranger", 1, {}},
      {"rival_traveler", "character.rival_traveler", 1, {}},
      {"traveler", "character.traveler", 1, {}},
      {"white_rabbit", "character.white_rabbit", 1, {}},
      {"rival_traveler_clashes",
       "character.rival_traveler",
       6,
       {"story.rival_traveler.first_clash", "story.rival_traveler.late_clash", "story.rival_traveler.finale"}},
  };
  return runs;
}

fs::path golden_dir() {
  const char* source = std::getenv("WF_SOURCE_DIR");
  return fs::path(source ? source : ".") / "tests/golden_runs";
}

bool updating() {
  const char* update = std::getenv("WF_UPDATE_GOLDEN");
  return update && std::string(update) == "1";
}

// The id the copy of a golden file is opened under: the store opens only
// names of its writer's form.
constexpr const char* PLAYBACK_ID = "2000-01-01T00-00-00-1";

Value json_file(const fs::path& path) {
  std::string text;
  if (read_text_file(path.string(), text) != Err::OK) return Value();
  const JsonResult parsed = parse_json(text);
  return parsed.error == Err::OK ? parsed.value : Value();
}

// Plays the test player's run anew and puts its two files in place of the
// golden ones.
std::string record(const GoldenRun& run, const TestDir& dir) {
  const AutoplayRequest request{
      .character = Id(run.character), .seed = run.seed, .data_directory = dir.file("recorded")};
  const AutoplayReport report = autoplay(fixtures::shipped_catalog(), request);
  if (!report.ended) return "the run did not end: " + report.problem;
  const fs::path from = fs::path(request.data_directory) / "replays" / report.recording_id;
  fs::create_directories(golden_dir());
  for (const char* extension : {".replay", ".json"}) {
    std::error_code error;
    fs::copy_file(from.string() + extension, golden_dir() / (std::string(run.name) + extension),
                  fs::copy_options::overwrite_existing, error);
    if (error) return "cannot write the golden " + std::string(extension) + ": " + error.message();
  }
  return {};
}

// Copies the recording into the directory under the id the store opens;
// its header as the store reads it.
Dict staged(const fs::path& replay, const std::string& replays) {
  fs::create_directories(replays);
  fs::copy_file(replay, fs::path(replays) / (std::string(PLAYBACK_ID) + ".replay"),
                fs::copy_options::overwrite_existing);
  return ReplayStore(replays).read(PLAYBACK_ID, 0);
}

std::string identity_of(const Dict& document) {
  const Value* header = document.find("header");
  const Value* identity = header && header->is_dict() ? header->as_dict().find("identity") : nullptr;
  return identity && identity->is_string() ? identity->as_string() : "";
}

class GoldenRunTest : public ::testing::TestWithParam<GoldenRun> {};

TEST_P(GoldenRunTest, ReplaysWithEveryChecksumToItsRecordedEnding) {
  const GoldenRun& run = GetParam();
  TestDir dir;
  if (updating()) {
    ASSERT_EQ(record(run, dir), "");
  }
  const fs::path replay = golden_dir() / (std::string(run.name) + ".replay");
  const fs::path json = golden_dir() / (std::string(run.name) + ".json");
  ASSERT_TRUE(fs::exists(replay)) << replay << " is missing (WF_UPDATE_GOLDEN=1 records it)";
  const Value metadata = json_file(json);
  ASSERT_TRUE(metadata.is_dict()) << json << " is missing or damaged";

  const std::string replays = dir.file("replays");
  const Dict header = staged(replay, replays);
  ASSERT_EQ(header.at("error"), Value(static_cast<int64_t>(Err::OK))) << replay << " does not read";

  // Played by a session of the build the recording was made with: the build's
  // own identity changes with every edit of a source, while what the golden
  // runs hold to is their checksums.
  PlayerProgress progress;
  AutoplaySession playback(fixtures::shipped_catalog(), {replays, dir.file("saves")}, progress, {},
                           identity_of(header));
  std::string problem;
  playback.play_back(PLAYBACK_ID, problem);
  ASSERT_TRUE(problem.empty()) << "golden run " << replay.filename() << " " << problem;

  // The recorded ending, as the metadata beside the recording keeps it.
  GameEngine* engine = playback.session().engine();
  ASSERT_NE(engine, nullptr);
  const Dict& recorded = metadata.as_dict();
  EXPECT_EQ(recorded.at("character"), header.at("header").as_dict().at("metadata").as_dict().at("character"));
  EXPECT_EQ(Value(ReplayWriter::result_of(engine->view())), recorded.at("result")) << run.name;
  EXPECT_EQ(Value(engine->state.completed_steps), recorded.at("steps")) << run.name;
  EXPECT_EQ(Value(engine->state.level), recorded.at("level")) << run.name;
  for (const char* story : run.stories)
    EXPECT_TRUE(engine->state.events.experienced.contains(story)) << run.name << " never met " << story;
}

INSTANTIATE_TEST_SUITE_P(Shipped, GoldenRunTest, ::testing::ValuesIn(golden_runs()),
                         [](const ::testing::TestParamInfo<GoldenRun>& info) { return std::string(info.param.name); });

// A character added to the roster has no golden run until one is recorded.
TEST(GoldenRuns, CoverEveryCharacterOfTheRoster) {
  TestDir dir;
  SoakOptions listing;
  listing.directory = dir.path();
  std::set<Id> recorded;
  for (const GoldenRun& run : golden_runs()) recorded.insert(Id(run.character));
  for (Id character : AutoplaySoak(fixtures::shipped_catalog(), listing).roster())
    EXPECT_TRUE(recorded.contains(character)) << character.str() << " has no golden run";
}

// One recorded checksum changed in a copy: the playback stops at that command
// and says what it replayed against what was recorded.
TEST(GoldenRuns, AChangedChecksumStopsThePlaybackAtItsCommand) {
  TestDir dir;
  const std::string replays = dir.file("replays");
  const Dict header = staged(golden_dir() / "white_rabbit.replay", replays);
  const Dict document = ReplayStore(replays).read(PLAYBACK_ID);
  ASSERT_EQ(document.at("error"), Value(static_cast<int64_t>(Err::OK)));
  constexpr size_t CHANGED = 10;
  const Array& frames = document.at("commands").as_array();
  ASSERT_GT(frames.size(), CHANGED);
  const std::string recorded = frames[CHANGED].as_dict().at("checksum").as_string();
  std::string altered = recorded;
  altered[0] = altered[0] == '0' ? '1' : '0';

  const std::string path = ReplayStore(replays).path(PLAYBACK_ID);
  Bytes bytes;
  ASSERT_EQ(read_file(path, bytes), Err::OK);
  std::string text(bytes.begin(), bytes.end());
  const size_t at = text.find(recorded);
  ASSERT_NE(at, std::string::npos);
  ASSERT_EQ(text.find(recorded, at + 1), std::string::npos) << "the checksum is not the frame's alone";
  text.replace(at, altered.size(), altered);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;

  PlayerProgress progress;
  AutoplaySession playback(fixtures::shipped_catalog(), {replays, dir.file("saves")}, progress, {},
                           identity_of(header));
  std::string problem;
  playback.play_back(PLAYBACK_ID, problem);
  EXPECT_NE(problem.find("at command " + std::to_string(CHANGED + 1) + " of"), std::string::npos) << problem;
  EXPECT_NE(problem.find("checksum " + recorded + " replayed, " + altered + " recorded"), std::string::npos)
      << problem;
}

}  // namespace
}  // namespace wf
