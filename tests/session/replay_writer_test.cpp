/*
 * Tests the replay writer and its store on a temporary directory, with small made-up checkpoints
 * and views in place of a session. A writer starts with begin or with a resume from an exported
 * record, takes one append per command, and ends when a view shows the run won or lost. The store
 * then reads the replay back as a header and frames, and lists the runs whose metadata is
 * finished. Writers made through the fixture share its store, its clock and its list of failure
 * messages, so ids differ between them and a failure count covers them all.
 */
#include "session/replay_writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "model/definitions/content_definition.h"
#include "platform/files.h"
#include "run/journey_state.h"
#include "session/replay_codec.h"
#include "session/replay_store.h"
#include "session/result_error.h"
#include "support/file_size_limit.h"
#include "test_dir.h"

namespace wf {
namespace {

// Each reading of the time moves it on, so every recording id differs.
struct FakeClock : WallClock {
  // Mutable because the const reading below advances it. The first id made in a test therefore
  // ends in 1000.
  mutable int64_t usec = 1000;
  LocalTime now{2026, 12, 31, 9, 5, 7};
  LocalTime local_now() const override { return now; }
  int64_t usec_since_start() const override { return usec++; }
};

// Checkpoints differ in their step count alone, so each step has its own checksum.
Value checkpoint_at(int64_t steps) {
  return Value(Dict{{"run", Dict{{"completed_steps", steps}}}});
}

// The state "complete" sets the journey's phase and "dead" clears the player's alive flag; other
// text leaves the run going. An action comes first among the owned entries, so a talent has to be
// found by its kind and not by its position.
Value view_of(int64_t steps, const char* state = "going", const char* talent = nullptr) {
  Array owned;
  owned.push_back(Dict{{"kind", static_cast<int64_t>(ContentDefinition::Kind::ACTION)}, {"name", "斩"}});
  if (talent)
    owned.push_back(Dict{{"kind", static_cast<int64_t>(ContentDefinition::Kind::TALENT)}, {"name", talent}});
  const bool complete = std::string(state) == "complete";
  const bool dead = std::string(state) == "dead";
  return Value(
      Dict{{"completed_steps", steps},
           {"level", 2},
           {"owned", std::move(owned)},
           {"journey", Dict{{"phase", static_cast<int64_t>(complete ? JourneyState::Phase::COMPLETE
                                                                    : JourneyState::Phase::TRAVEL)}}},
           {"actors", Dict{{"player", Dict{{"alive", !dead}}}}}});
}

Value command(const char* op) {
  return Value(Dict{{"op", op}});
}

struct Replays : ::testing::Test {
  TestDir dir;
  FakeClock clock;
  ReplayStore store{dir.file("replays"), clock};
  std::vector<std::string> failures;

  std::unique_ptr<ReplayWriter> writer(const std::string& identity = "build-a") {
    auto made = std::make_unique<ReplayWriter>(store, identity);
    made->failed.connect([this](const std::string& message) { failures.push_back(message); });
    return made;
  }
  // A run of the given number of commands after its opening.
  std::unique_ptr<ReplayWriter> recorded(int commands, const std::string& identity = "build-a") {
    auto made = writer(identity);
    made->begin(checkpoint_at(0), view_of(0), Dict{{"seed", 42}});
    for (int i = 1; i <= commands; ++i)
      made->append(command("advance"), checkpoint_at(i), view_of(i, "going", "天赋"));
    return made;
  }
  std::string id_of(const ReplayWriter& w) { return w.summary_record().at("id").as_string(); }
};

TEST_F(Replays, ARunIsItsOpeningCheckpointAndOneFramePerCommand) {
  auto w = recorded(3);
  const Dict summary = w->summary_record();
  const std::string id = summary.at("id").as_string();
  // The id is the local time followed by the clock's microsecond count.
  EXPECT_EQ(id, "2026-12-31T09-05-07-1000");
  EXPECT_TRUE(ReplayStore::valid_id(id));
  EXPECT_EQ(summary.at("operations").as_int(), 3);
  // The summary's checksum follows the last command, not the opening.
  EXPECT_EQ(summary.at("checksum").as_string(), ReplayCodec::checksum(checkpoint_at(3)));
  EXPECT_EQ(summary.at("identity").as_string(), "build-a");
  const Dict& metadata = summary.at("metadata").as_dict();
  EXPECT_EQ(metadata.at("created").as_string(), "2026-12-31T09-05-07");
  EXPECT_EQ(metadata.at("steps").as_int(), 3);
  EXPECT_EQ(metadata.at("initial_talent").as_string(), "天赋");
  EXPECT_EQ(metadata.at("seed").as_int(), 42);
  EXPECT_EQ(metadata.at("result").as_string(), "未结束");

  Dict read = store.read(id);
  ASSERT_EQ(error_of(read), Err::OK);
  EXPECT_TRUE(identical(read.at("header")["checkpoint"], checkpoint_at(0)));
  EXPECT_EQ(read.at("header")["identity"].as_string(), "build-a");
  const Array& frames = read.at("commands").as_array();
  ASSERT_EQ(frames.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(frames[i]["command"]["op"].as_string(), "advance");
    EXPECT_EQ(frames[i]["checksum"].as_string(), ReplayCodec::checksum(checkpoint_at(i + 1)));
  }
  // The second argument limits the frames read: 0 gives the header alone, 2 the first two of
  // three.
  EXPECT_TRUE(store.read(id, 0).at("commands").as_array().empty());
  EXPECT_EQ(store.read(id, 2).at("commands").as_array().size(), 2u);

  Dict exported = w->export_recording();
  ASSERT_EQ(error_of(exported), Err::OK);
  EXPECT_EQ(exported.at("recording")["history"]["commands"].as_array().size(), 3u);
  EXPECT_TRUE(store.entries().empty()) << "an unfinished run is not listed";
  EXPECT_TRUE(failures.empty());
}

TEST_F(Replays, TheMetadataIsWrittenOnceTheResultIsFinalAndTheRecordingEnds) {
  auto w = recorded(1);
  // The command that ends the run still gets its frame. The append after it is ignored, so the
  // file stays at two frames and the metadata at two operations.
  w->append(command("attack"), checkpoint_at(2), view_of(2, "dead"));
  const std::string id = id_of(*w);
  EXPECT_FALSE(w->recording());
  w->append(command("advance"), checkpoint_at(3), view_of(3));
  EXPECT_EQ(store.read(id).at("commands").as_array().size(), 2u);
  Array entries = store.entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0]["result"].as_string(), "已战败");
  EXPECT_EQ(entries[0]["operations"].as_int(), 2);

  // Finished at its opening: listed at once, no frames later.
  auto done = writer();
  done->begin(checkpoint_at(9), view_of(9, "complete"));
  done->append(command("advance"), checkpoint_at(10), view_of(10, "complete"));
  EXPECT_TRUE(store.read(id_of(*done)).at("commands").as_array().empty());
  EXPECT_EQ(store.entries().size(), 2u);
  // Metadata goes through a temporary file, which must be gone once the run is listed.
  EXPECT_FALSE(file_exists(store.directory() + "/" + id_of(*done) + ".json.tmp"));
}

// Programs started one after another within a second read the same time and
// count their microseconds from zero again: each run keeps its own recording.
TEST_F(Replays, ARecordingNeverTakesTheIdOfOneTheDirectoryHolds) {
  struct RestartedClock : WallClock {
    LocalTime local_now() const override { return {2026, 12, 31, 9, 5, 7}; }
    int64_t usec_since_start() const override { return 0; }
  } restarted;
  std::vector<std::string> ids;
  for (const char* ending : {"dead", "complete", "dead"}) {
    // Clock and directory are the same in each round, so each new store arrives at the same first
    // id. The number at the end is raised past the ids already there: 0, then 1, then 2.
    ReplayStore again(dir.file("replays"), restarted);  // a new program on the directory
    ReplayWriter w(again, "build-a");
    w.begin(checkpoint_at(0), view_of(0));
    // Ends the run at its first command, so each round leaves a listed recording with one frame.
    w.append(command("attack"), checkpoint_at(1), view_of(1, ending));
    ids.push_back(w.summary_record().at("id").as_string());
  }
  EXPECT_EQ(ids, (std::vector<std::string>{"2026-12-31T09-05-07-0", "2026-12-31T09-05-07-1",
                                           "2026-12-31T09-05-07-2"}));
  EXPECT_EQ(store.entries().size(), 3u);
  for (const std::string& id : ids) EXPECT_EQ(store.read(id).at("commands").as_array().size(), 1u) << id;
}

TEST_F(Replays, TheListSkipsUnfinishedForeignAndMisnamedMetadataNewestFirst) {
  ASSERT_EQ(make_directories(store.directory()), Err::OK);
  auto put = [&](const std::string& name, const std::string& text) {
    std::ofstream(store.directory() + "/" + name) << text;
  };
  auto meta = [](const std::string& id, const char* created, const char* result) {
    return std::string("{\"id\":\"") + id + "\",\"created\":\"" + created + "\",\"result\":\"" + result +
           "\"}";
  };
  const std::string a = "2026-01-01T00-00-00-1", b = "2026-01-02T00-00-00-2", c = "2026-01-03T00-00-00-3";
  // Two finished runs and one unfinished. Only the first two may be listed, the later one first,
  // although it is written second.
  put(a + ".json", meta(a, "2026-01-01T00-00-00", "已通关"));
  put(b + ".json", meta(b, "2026-01-02T00-00-00", "已战败"));
  put(c + ".json", meta(c, "2026-01-03T00-00-00", "未结束"));
  // Its created time would put it at the top of the list, but the id inside is not the one in the
  // file name.
  put("2026-01-04T00-00-00-4.json", meta(a, "2026-01-04T00-00-00", "已通关"));  // another file's id
  // Lands beside the replay directory, not in it.
  put("../evil.json", meta("../evil", "2027", "已通关"));
  put("broken.json", "{not json");
  // Holds the same kind of text as a listed file, so the extension alone has to rule it out.
  put("notes.txt", meta(a, "2028", "已通关"));
  Array entries = store.entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0]["id"].as_string(), b);
  EXPECT_EQ(entries[1]["id"].as_string(), a);
  // A directory that does not exist gives an empty list, not an error.
  EXPECT_TRUE(ReplayStore(dir.file("none"), clock).entries().empty());
}

// A FIFO named like a replay or its metadata would stop the reader; the keys
// of a file the list skips, or of a replay that does not read, are not kept.
TEST_F(Replays, ListsAndReadsNeverBlockAndKeepOnlyTheKeysOfWhatTheyTake) {
  ASSERT_EQ(make_directories(store.directory()), Err::OK);
  const std::string fifo = "2026-01-05T00-00-00-5", skipped = "2026-01-06T00-00-00-6";
  // Listing meets the FIFO under .json and read meets it under .replay, so both need one.
  for (const char* suffix : {".json", ".replay"})
    ASSERT_EQ(mkfifo((store.directory() + "/" + fifo + suffix).c_str(), 0600), 0);
  // Files with keys that nothing else has made: their scope is dropped.
  auto craft = [&](const std::string& key) {
    // Covers the keys made while the files are being written, so that they do not count as
    // interned afterwards.
    ProvisionalIds unkept;
    std::ofstream(store.directory() + "/" + skipped + ".json", std::ios::trunc)
        << "{\"id\":\"" << skipped << "\",\"result\":\"未结束\",\"" << key << "\":1}";
    Dict header{{"format", ReplayCodec::FORMAT}};
    header.append(Key(Id::from_file(key)), 1);
    StoredValueFile file;
    ASSERT_EQ(file.open(store.path(skipped)), Err::OK);
    file.store(Value(std::move(header)));
    // The header is acceptable and the frame is not, so the read gets as far as the header's
    // unusual key before it fails as corrupt.
    file.store(Value(Array{1}));  // a frame that is not a record
  };
  // If a reader blocks on the FIFO, the signal ends the process after 30 seconds instead of
  // letting the test hang.
  alarm(30);
  size_t before = 0;
  // The first round lets the readers intern the keys they keep for good. The second has a fresh
  // key and sets the count again after crafting, so growth from there on could come only from the
  // listing and reads.
  for (const char* key : {"replay.test.first", "replay.test.second"}) {
    craft(key);
    before = Id::interned_count();  // the second time: after the readers' own keys
    EXPECT_TRUE(store.entries().empty());
    EXPECT_EQ(error_of(store.read(fifo)), Err::FILE_CANT_OPEN);
    EXPECT_EQ(error_of(store.read(skipped)), Err::FILE_CORRUPT);
  }
  alarm(0);
  EXPECT_EQ(Id::interned_count(), before);
}

// A file size limit stands in for a full disk: a recording or a continuation
// whose creation is cut short leaves no part of its file.
TEST_F(Replays, ACreationCutShortLeavesNoPartialFile) {
  auto old = writer();
  old->begin(checkpoint_at(0), view_of(0));
  // Three notes of 3000 characters make a history of about 9000, well over the 4096-byte limit set
  // below, so copying it into a continuation cannot finish.
  for (int i = 1; i <= 3; ++i)
    old->append(Value(Dict{{"op", "advance"}, {"note", std::string(3000, 'x')}}), checkpoint_at(i),
                view_of(i));
  const Dict record = old->export_recording().at("recording").as_dict();
  // Removes the old recording's file, so whatever the directory holds at the end was left by the
  // two failed creations.
  old->discard();
  const Value big_opening = Dict{{"run", Dict{{"completed_steps", 0}}}, {"padding", std::string(8000, 'p')}};

  auto fresh = writer();
  auto continued = writer();
  Err resumed;
  {
    // The limit lasts for this block, which keeps it away from the checks that follow.
    FileSizeLimit limit(4096);
    // Returns no code here; the failure shows in recording() being false afterwards.
    fresh->begin(big_opening, view_of(0));
    resumed = continued->resume_saved(Value(record), checkpoint_at(3));
  }

  EXPECT_FALSE(fresh->recording());
  EXPECT_EQ(resumed, Err::FILE_CANT_WRITE);
  std::vector<std::string> names;
  ASSERT_EQ(list_directory(store.directory(), names), Err::OK);
  EXPECT_TRUE(names.empty()) << names.front();
}

TEST_F(Replays, StaleMetadataReplacementsOfOurOwnGoAtStartUp) {
  ASSERT_EQ(make_directories(store.directory()), Err::OK);
  const std::string id = "2026-01-01T00-00-00-1";
  // One of the four goes: the .json.tmp named by a valid id. The other temporary file has a name
  // that is no id, so it stays, as do the finished metadata and the replay.
  for (const std::string& name :
       {id + ".json.tmp", id + ".json", id + ".replay", std::string("notes.json.tmp")})
    std::ofstream(store.directory() + "/" + name) << "x";
  store.remove_stale_files();
  std::vector<std::string> names;
  ASSERT_EQ(list_directory(store.directory(), names), Err::OK);
  EXPECT_EQ(names, (std::vector<std::string>{id + ".json", id + ".replay", "notes.json.tmp"}));
}

TEST_F(Replays, ReadsRefuseForeignCutAndCraftedFilesWithTheirCodes) {
  auto w = recorded(2);
  const std::string id = id_of(*w);
  // Closed before its bytes are read and the file is rewritten from outside the writer.
  w->close();
  Bytes bytes;
  ASSERT_EQ(read_file(store.path(id), bytes), Err::OK);
  ASSERT_GT(bytes.size(), 2u);
  // Losing two bytes damages the last frame alone. A full read reports corruption, while a read
  // limited to one frame stops before the damage and succeeds.
  bytes.erase(bytes.end() - 2, bytes.end());
  std::ofstream(store.path(id), std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  Dict cut = store.read(id);
  EXPECT_EQ(error_of(cut), Err::FILE_CORRUPT);
  EXPECT_EQ(cut.at("message").as_string(), "回播操作记录损坏");
  EXPECT_EQ(error_of(store.read(id, 1)), Err::OK);

  // An unsupported format number, a header without a format and a header that is not a record all
  // get the same answer.
  for (const Value& header : {Value(Dict{{"format", 2}}), Value(Dict{{"id", id}}), Value(Array{1})}) {
    StoredValueFile file;
    ASSERT_EQ(file.open(store.path(id)), Err::OK);
    file.store(header);
    file.close();
    Dict read = store.read(id);
    EXPECT_EQ(error_of(read), Err::FILE_UNRECOGNIZED);
    EXPECT_EQ(read.at("message").as_string(), "回播格式不受支持");
  }
  // Ids that climb out of the directory, are empty, lack the final number, have a space for the T
  // or carry a trailing letter. Each gives an empty path, and read reports it as not found.
  for (const char* crafted : {"../../etc/passwd", "2026-12-31T09-05-07-1000/../x", "", "2026-12-31T09-05-07-",
                              "2026-12-31 09-05-07-1", "2026-12-31T09-05-07-1x"}) {
    SCOPED_TRACE(crafted);
    EXPECT_EQ(store.path(crafted), "");
    Dict read = store.read(crafted);
    EXPECT_EQ(error_of(read), Err::FILE_NOT_FOUND);
    EXPECT_EQ(read.at("message").as_string(), "无法打开回播");
  }
}

TEST_F(Replays, VerificationNeedsThisBuildAndARecordingThatEndsAtTheCheckpoint) {
  auto w = recorded(2);
  Dict record = w->export_recording().at("recording").as_dict();
  EXPECT_EQ(w->verify_saved(Value(record), checkpoint_at(2)), Err::OK);
  // The record ends at step 2, so the checkpoint of step 1 does not match it.
  EXPECT_EQ(w->verify_saved(Value(record), checkpoint_at(1)), Err::INVALID_DATA);
  // The document passed in carries error 99. Getting INVALID_DATA back instead shows that the
  // differing identity was noticed first.
  auto other = writer("build-b");
  EXPECT_EQ(other->verify(Value(record), checkpoint_at(2), Value(Dict{{"error", int64_t{99}}})),
            Err::INVALID_DATA)
      << "the identity decides before the document is looked at";

  // A history whose last frame is not the saved checkpoint's.
  Dict bad = record;
  // Changes the second of two frames and leaves the record's own checksum right, so the history
  // itself has to be compared.
  bad.at("history")["commands"].as_array()[1].as_dict().set("checksum", "0");
  EXPECT_EQ(w->verify_saved(Value(bad), checkpoint_at(2)), Err::INVALID_DATA);
  Dict beyond = record;
  // Claims three operations where the history has two frames.
  beyond.set("operations", 3);
  EXPECT_EQ(w->verify_saved(Value(beyond), checkpoint_at(2)), Err::INVALID_DATA);
  Dict no_history = record;
  // A missing history is reported as corrupt, unlike the mismatches above, which are invalid data.
  no_history.erase("history");
  EXPECT_EQ(w->verify_saved(Value(no_history), checkpoint_at(2)), Err::FILE_CORRUPT);

  // No frames: the header's checkpoint is the end.
  auto fresh = writer();
  fresh->begin(checkpoint_at(5), view_of(5));
  Dict opening = fresh->export_recording().at("recording").as_dict();
  EXPECT_EQ(fresh->verify_saved(Value(opening), checkpoint_at(5)), Err::OK);
}

TEST_F(Replays, AContinuationRepeatsTheOpeningAndFramesInANewFile) {
  auto old = recorded(2);
  const Dict record = old->export_recording().at("recording").as_dict();
  old->append(command("advance"), checkpoint_at(3), view_of(3));  // after the save: not continued

  // Both ways of resuming must stop at the two frames of the record, although the old file has
  // three by now.
  for (bool from_file : {false, true}) {
    SCOPED_TRACE(from_file);
    auto next = writer();
    const Err err = from_file ? next->resume(Value(record), checkpoint_at(2))
                              : next->resume_saved(Value(record), checkpoint_at(2));
    ASSERT_EQ(err, Err::OK);
    const std::string id = id_of(*next);
    EXPECT_NE(id, record.at("id").as_string());
    // Two repeated frames and this one make the three operations expected below.
    next->append(command("rest"), checkpoint_at(4), view_of(4, "complete"));
    Dict read = store.read(id);
    ASSERT_EQ(error_of(read), Err::OK);
    EXPECT_TRUE(identical(read.at("header")["checkpoint"], checkpoint_at(0)));
    const Array& frames = read.at("commands").as_array();
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_TRUE(identical(frames[1], record.at("history")["commands"].as_array()[1]));
    EXPECT_EQ(frames[2]["command"]["op"].as_string(), "rest");
    const Dict metadata = next->summary_record().at("metadata").as_dict();
    // The creation time stays that of the original run, though the id is new.
    EXPECT_EQ(metadata.at("created").as_string(), record.at("metadata")["created"].as_string());
    EXPECT_EQ(metadata.at("seed").as_int(), 42);
    EXPECT_EQ(metadata.at("operations").as_int(), 3);
  }
  EXPECT_EQ(store.read(record.at("id").as_string()).at("commands").as_array().size(), 3u)
      << "the old file stays";

  // A refused continuation creates no file; a discarded one leaves none.
  auto refused = writer();
  // The record ends at step 2, so step 1 is refused. Discarding afterwards covers a writer that
  // never got a file.
  EXPECT_EQ(refused->resume_saved(Value(record), checkpoint_at(1)), Err::INVALID_DATA);
  refused->discard();
  auto discarded = writer();
  ASSERT_EQ(discarded->resume_saved(Value(record), checkpoint_at(2)), Err::OK);
  const std::string path = store.path(id_of(*discarded));
  ASSERT_TRUE(file_exists(path));
  discarded->discard();
  EXPECT_FALSE(file_exists(path));
}

TEST_F(Replays, AnUnwritableDirectoryIsReportedAndNothingIsRecorded) {
  // A regular file takes the directory's name, so the directory cannot be made.
  std::ofstream(dir.file("replays")) << "a file where the directory should be";
  auto w = writer();
  w->begin(checkpoint_at(0), view_of(0));
  ASSERT_EQ(failures.size(), 1u);
  // Finding the text at position 0 tests for a prefix; what follows it is left open.
  EXPECT_EQ(failures[0].rfind("无法创建本局回播：", 0), 0u);
  EXPECT_FALSE(w->recording());
  // Appending without a recording is ignored quietly: the count stays at one failure.
  w->append(command("advance"), checkpoint_at(1), view_of(1));
  EXPECT_EQ(failures.size(), 1u);
  EXPECT_NE(error_of(w->export_recording()), Err::OK);
}

}  // namespace
}  // namespace wf
