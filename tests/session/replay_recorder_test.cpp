/*
 * Drives a live session with a recorder attached and checks the replay files it leaves in a
 * temporary directory. The fixture attaches the recorder before a run starts, so the opening
 * checkpoint and each advanced command reach the store, where the tests read them back and compare
 * checksums with the session's own checkpoint. Restores go in two steps: prepare_restore looks at
 * the saved recording, then the session's restore makes the switch. Messages from the recorder's
 * failed signal gather in one list.
 */
#include "session/replay_recorder.h"

#include <gtest/gtest.h>

#include "platform/files.h"
#include "session/replay_codec.h"
#include "session/session_rig.h"
#include "session/result_error.h"
#include "test_dir.h"

namespace wf {
namespace {

struct Recording : ::testing::Test {
  TestDir dir;
  fixtures::SessionRig rig;
  ReplayStore store{dir.file("replays")};
  // Declared after the rig and the store it is built on, so it is destroyed before both.
  std::unique_ptr<ReplayRecorder> recorder;
  std::vector<std::string> failures;

  GameSession& s() { return rig.session(); }
  void SetUp() override {
    recorder = std::make_unique<ReplayRecorder>(s(), store, "build-a");
    recorder->failed.connect([this](const std::string& message) { failures.push_back(message); });
  }
  // Begins a run with seed 7 and settles it before the commands. Frames are run after each
  // advance, so one command is finished before the next is issued.
  void start(int commands) {
    ASSERT_EQ(s().new_run(Id("character.hero"), 7), Err::OK);
    rig.run_frames();
    for (int i = 0; i < commands; ++i) {
      ASSERT_EQ(s().advance(), Err::OK);
      rig.run_frames();
    }
  }
  // Looks the id up on each call, so after a restore it follows the recorder to its new file.
  Dict read_current() { return store.read(recorder->current_summary().at("id").as_string()); }
  // The checkpoint a slot save stores: the session's, with the exported recording.
  Value slot_save() {
    Value checkpoint = s().checkpoint();
    Dict exported = recorder->export_recording();
    EXPECT_EQ(error_of(exported), Err::OK);
    checkpoint.as_dict().set("recording", exported.at("recording"));
    return checkpoint;
  }
};

TEST_F(Recording, StartAndThreeCommandsGiveTheOpeningAndThreeFrames) {
  start(0);
  // Taken before the first command, because the recording's header must hold this state and not a
  // later one.
  const Value opening = s().checkpoint();
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(s().advance(), Err::OK);
    rig.run_frames();
  }
  Dict read = read_current();
  ASSERT_EQ(error_of(read), Err::OK);
  EXPECT_EQ(ReplayCodec::checksum(read.at("header")["checkpoint"]), ReplayCodec::checksum(opening));
  const Array& frames = read.at("commands").as_array();
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[2]["checksum"].as_string(), ReplayCodec::checksum(s().checkpoint()));
  EXPECT_EQ(frames[0]["command"]["op"].as_string(), "advance");
  const Dict summary = recorder->current_summary();
  EXPECT_EQ(summary.at("metadata")["seed"].as_int(), 7);
  EXPECT_EQ(summary.at("checksum").as_string(), ReplayCodec::checksum(s().checkpoint()));
  EXPECT_TRUE(failures.empty());
}

TEST_F(Recording, TheSettledChecksumAnswersForTheDeliveredCheckpointOnly) {
  start(0);
  std::vector<bool> matches;
  // Both comparisons run while the signal is being delivered. The first asks about the delivered
  // checkpoint, the second about one whose step count was changed to 99, which must not get the
  // first one's checksum. Expecting exactly two entries also shows that one advance settles once.
  s().command_settled.connect([&](const Value&, const Value& checkpoint) {
    matches.push_back(recorder->settled_checksum(checkpoint) == ReplayCodec::checksum(checkpoint));
    Value other = checkpoint;
    other["run"].as_dict().set("completed_steps", 99);
    matches.push_back(recorder->settled_checksum(other) == ReplayCodec::checksum(other));
  });
  ASSERT_EQ(s().advance(), Err::OK);
  rig.run_frames();
  EXPECT_EQ(matches, (std::vector<bool>{true, true}));
}

TEST_F(Recording, ASlotSaveOfThisBuildContinuesIntoANewFile) {
  start(2);
  const Value saved = slot_save();
  const std::string old_id = saved["recording"]["id"].as_string();
  // Moves the live run past the save: it now has three commands and the saved recording two. The
  // continuation must hold the two saved frames plus the advance made after the restore, three in
  // all.
  ASSERT_EQ(s().advance(), Err::OK);
  rig.run_frames();

  ASSERT_EQ(recorder->prepare_restore(saved), Err::OK);
  ASSERT_EQ(s().restore(saved), Err::OK);
  // The restore uses up the preparation.
  EXPECT_FALSE(recorder->prepared());
  ASSERT_EQ(s().advance(), Err::OK);
  rig.run_frames();
  Dict read = read_current();
  ASSERT_EQ(error_of(read), Err::OK);
  EXPECT_NE(recorder->current_summary().at("id").as_string(), old_id);
  const Array& frames = read.at("commands").as_array();
  ASSERT_EQ(frames.size(), 3u);
  const Array& old_frames = saved["recording"]["history"]["commands"].as_array();
  EXPECT_TRUE(identical(frames[0], old_frames[0]));
  EXPECT_TRUE(identical(frames[1], old_frames[1]));
  EXPECT_TRUE(
      identical(read.at("header")["checkpoint"], saved["recording"]["history"]["header"]["checkpoint"]));
  EXPECT_EQ(frames[2]["checksum"].as_string(), ReplayCodec::checksum(s().checkpoint()));
}

TEST_F(Recording, OtherBuildsUnusableRecordingsAndBareCheckpointsStartANewRecording) {
  start(1);
  Value saved = slot_save();
  // A value no run here produces, so finding it later proves it was carried over from the saved
  // metadata.
  saved["recording"]["metadata"].as_dict().set("initial_talent", "旧天赋");
  struct Case {
    const char* name;
    std::function<void(Value&)> edit;
    const char* origin;
  };
  const Case cases[] = {
      {"another build", [](Value& c) { c["recording"].as_dict().set("identity", "build-b"); }, "玩家"},
      {"not continuable", [](Value& c) { c["recording"].as_dict().set("continuable", false); }, "玩家"},
      {"no recording", [](Value& c) { c.as_dict().erase("recording"); }, "开发检查点"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Value checkpoint = saved;
    c.edit(checkpoint);
    // Preparation succeeds with nothing prepared, and the restore then opens a recording without
    // frames whose header is the restored checkpoint.
    ASSERT_EQ(recorder->prepare_restore(checkpoint), Err::OK);
    EXPECT_FALSE(recorder->prepared());
    ASSERT_EQ(s().restore(checkpoint), Err::OK);
    Dict read = read_current();
    ASSERT_EQ(error_of(read), Err::OK);
    EXPECT_TRUE(read.at("commands").as_array().empty());
    EXPECT_EQ(ReplayCodec::checksum(read.at("header")["checkpoint"]),
              ReplayCodec::checksum(s().checkpoint()));
    const Dict metadata = recorder->current_summary().at("metadata").as_dict();
    EXPECT_EQ(metadata.at("origin").as_string(), c.origin);
    // The third case erased the recording together with its metadata, so there is no talent to
    // carry over.
    if (std::string(c.origin) == "玩家") {
      EXPECT_EQ(metadata.at("initial_talent").as_string(), "旧天赋");
    }
  }
}

TEST_F(Recording, AFailedOrRefusedPreparationLeavesNoFileAndReplayModeRecordsNothing) {
  start(1);
  const Value saved = slot_save();
  std::vector<std::string> before;
  ASSERT_EQ(list_directory(store.directory(), before), Err::OK);

  Value mismatched = saved;
  // Spoils the recording's own checksum and leaves its history alone; that is enough for a
  // refusal.
  mismatched["recording"].as_dict().set("checksum", "0");
  EXPECT_EQ(recorder->prepare_restore(mismatched), Err::INVALID_DATA);
  // A good preparation that is cancelled must leave the directory listing as it was.
  ASSERT_EQ(recorder->prepare_restore(saved), Err::OK);
  recorder->cancel_restore();
  std::vector<std::string> after;
  ASSERT_EQ(list_directory(store.directory(), after), Err::OK);
  EXPECT_EQ(after, before);

  const Dict summary = recorder->current_summary();
  s().replay_mode = true;
  EXPECT_NE(s().advance(), Err::OK);  // refused in replay mode
  s().replay_mode = false;
  EXPECT_TRUE(identical(Value(recorder->current_summary()), Value(summary)));
}

}  // namespace
}  // namespace wf
