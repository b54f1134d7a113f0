#include "session/save_slots.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "model/definitions/character_definition.h"
#include "platform/digest.h"
#include "platform/files.h"
#include "platform/value_codec.h"
#include "session/checkpoint_file.h"
#include "session/player_progress.h"
#include "session/replay_codec.h"
#include "session/replay_recorder.h"
#include "session/save_schema.h"
#include "session/session_rig.h"
#include "support/file_size_limit.h"
#include "support/memory_limit.h"
#include "test_dir.h"

namespace wf {
namespace {

Err error_of(const Value& result) {
  return static_cast<Err>(result["error"].as_int());
}

Dict supported_metadata(Dict names = {}) {
  names.set("schema", SaveSchema::SCHEMA_VERSION);
  names.set("revision", SaveSchema::CONTENT_REVISION);
  return names;
}

// A save file of any encoded body: the header the writer would give it.
void write_save_of(const std::string& path, const Dict& metadata, const Bytes& raw) {
  Bytes body = zstd_compress(raw);
  Dict header{{"format", CheckpointFile::FORMAT},
              {"metadata", metadata},
              {"raw_size", static_cast<int64_t>(raw.size())},
              {"digest", CheckpointFile::body_digest(body)}};
  Bytes content;
  ASSERT_EQ(append_stored_value(Value(std::move(header)), content), Err::OK);
  ASSERT_EQ(append_stored_value(Value(std::move(body)), content), Err::OK);
  ASSERT_EQ(replace_file(path, content), Err::OK);
}

// An array of count nulls, encoded, without making the array.
Bytes encoded_nulls(uint32_t count) {
  Bytes raw = {0x9a, uint8_t(count >> 24), uint8_t(count >> 16), uint8_t(count >> 8), uint8_t(count)};
  raw.resize(raw.size() + count, 0xf6);
  return raw;
}

struct Saves : ::testing::Test {
  TestDir dir;
  fixtures::SessionRig rig;
  ReplayStore store{dir.file("replays")};
  std::unique_ptr<ReplayRecorder> recorder;
  std::unique_ptr<SaveSlots> slots;
  std::vector<std::string> completed, autosave_failures, recording_failures;
  bool step_on_advance = true;
  bool die_on_advance = false;

  GameSession& s() { return rig.session(); }
  void SetUp() override {
    rig.start_region = Id(fixtures::SessionRig::START_REGION);
    rig.f.content.define<CharacterDefinition>(Id("character.arrogant_soul")).display_name = "狂妄的灵魂";
    rig.advance_then = [this](GameEngine& engine) {
      if (step_on_advance) ++engine.state.completed_steps;
      if (die_on_advance) engine.state.player().alive = false;
    };
    s();
    recorder = std::make_unique<ReplayRecorder>(s(), store, "build-a");
    recorder->failed.connect([this](const std::string& m) { recording_failures.push_back(m); });
    slots = std::make_unique<SaveSlots>(s(), dir.file("saves"), *recorder);
    slots->completed.connect([this](Id op, Err err, const std::string& details) {
      completed.push_back(op.str() + ":" + std::string(err_text(err)) + ":" + details);
    });
    slots->autosave_failed.connect([this](const std::string& m) { autosave_failures.push_back(m); });
  }
  void start() {
    ASSERT_EQ(s().new_run(Id("character.hero"), 7), Err::OK);
    rig.run_frames();
  }
  void advance(int times = 1) {
    for (int i = 0; i < times; ++i) {
      ASSERT_EQ(s().advance(), Err::OK);
      rig.run_frames();
    }
  }
  std::string resume() const { return slots->resume_path(); }
  int64_t autosaved_steps() {
    Dict read = CheckpointFile::read(resume());
    EXPECT_EQ(error_of(Value(read)), Err::OK);
    return read.at("checkpoint")["run"]["completed_steps"].as_int();
  }
  int64_t steps() { return s().checkpoint()["run"]["completed_steps"].as_int(); }
  size_t frames_of_current() {
    return store.read(recorder->current_summary().at("id").as_string()).at("commands").as_array().size();
  }
};

TEST_F(Saves, TheAutosaveFollowsStartAndNewStepsAndGoesAtDeath) {
  start();
  ASSERT_TRUE(file_exists(resume()));
  EXPECT_EQ(autosaved_steps(), 0);
  Dict header = CheckpointFile::header(resume()).at("header").as_dict();
  EXPECT_EQ(header.at("metadata")["schema"].as_int(), SaveSchema::SCHEMA_VERSION);
  EXPECT_EQ(header.at("metadata")["identity"].as_string(), "build-a");
  advance(2);
  EXPECT_EQ(autosaved_steps(), 2);
  Dict saved = CheckpointFile::read(resume());
  EXPECT_EQ(saved.at("checkpoint")["recording"]["checksum"].as_string(),
            ReplayCodec::checksum(s().checkpoint()));
  EXPECT_FALSE(saved.at("checkpoint")["recording"].as_dict().contains("history"));

  // A command without a new step leaves it alone.
  step_on_advance = false;
  Bytes before, after;
  ASSERT_EQ(read_file(resume(), before), Err::OK);
  advance();
  ASSERT_EQ(read_file(resume(), after), Err::OK);
  EXPECT_EQ(before, after);

  // A new run's start always rewrites it, though the last run had more steps.
  start();
  EXPECT_EQ(autosaved_steps(), 0);
  step_on_advance = true;
  advance();
  EXPECT_EQ(autosaved_steps(), 1);

  std::ofstream(resume() + ".tmp") << "stale";
  die_on_advance = true;
  advance();
  for (const char* suffix : {"", ".tmp", ".bak"}) EXPECT_FALSE(file_exists(resume() + suffix)) << suffix;
  EXPECT_FALSE(slots->can_continue());
  EXPECT_TRUE(autosave_failures.empty());
}

TEST_F(Saves, ASlotSaveLoadsAndItsRecordingContinues) {
  start();
  advance(2);
  ASSERT_EQ(slots->save_slot(2), Err::OK);
  advance();
  ASSERT_EQ(slots->save_slot(2), Err::OK);
  Array entries = slots->entries();
  EXPECT_EQ(entries[2]["backup"]["metadata"]["steps"].as_int(), 2);
  EXPECT_EQ(entries[2]["current"]["metadata"]["steps"].as_int(), 3);
  EXPECT_EQ(entries[0]["current"]["message"].as_string(), "空存档");
  EXPECT_TRUE(identical(entries[2]["current"]["metadata"],
                        CheckpointFile::header(slots->slot_path(2)).at("header")["metadata"]))
      << "the list shows all the metadata a save writes";
  EXPECT_EQ(error_of(entries[0]["backup"]), Err::FILE_NOT_FOUND);

  advance(2);
  ASSERT_EQ(slots->load_slot(2, true), Err::OK);
  EXPECT_EQ(steps(), 2);
  EXPECT_EQ(frames_of_current(), 2u);
  EXPECT_EQ(autosaved_steps(), 2) << "the load writes the autosave";
  advance();
  EXPECT_EQ(frames_of_current(), 3u);
  EXPECT_EQ(autosaved_steps(), 3);
  EXPECT_EQ(completed.back(), "load:ok:已读取");
}

TEST_F(Saves, ContinueUsesTheAutosaveOrItsBackupAndSurvivesALostReplay) {
  start();
  advance(2);
  advance();  // resume.save at 3, its .bak at 2
  ASSERT_EQ(slots->continue_run(), Err::OK);
  EXPECT_EQ(steps(), 3);

  // resume.save damaged: the backup loads and resume.save goes.
  advance();  // 4, .bak 3
  std::ofstream(resume(), std::ios::trunc) << "damaged";
  const std::string backup_run = saved_run_name(slots->continue_entry());
  EXPECT_NE(backup_run.find("已走3步"), std::string::npos) << backup_run;
  ASSERT_EQ(slots->continue_run(), Err::OK);
  EXPECT_EQ(steps(), 3);
  EXPECT_FALSE(file_exists(resume()));
  EXPECT_TRUE(slots->can_continue());
  // Which run came back is said: the backup may be older, or another run.
  EXPECT_EQ(completed.back(), "continue:ok:临时存档已损坏，已改为读取它的备份：" + backup_run + "。");

  // The replay file the autosave names is gone: the run still loads.
  advance();
  const std::string id = CheckpointFile::read(resume()).at("checkpoint")["recording"]["id"].as_string();
  ASSERT_EQ(remove_file(store.path(id)), Err::OK);
  ASSERT_EQ(slots->continue_run(), Err::OK);
  EXPECT_EQ(steps(), 4);
  EXPECT_EQ(completed.back().rfind("continue:ok:已读取（", 0), 0u) << completed.back();
  EXPECT_EQ(frames_of_current(), 0u);
  EXPECT_EQ(autosaved_steps(), 4);
  EXPECT_NE(recorder->current_summary().at("id").as_string(), id);
}

// Headers that read while the runs do not: Continue is offered until it fails,
// then the two files go aside and Continue is no longer offered.
TEST_F(Saves, WhenTheAutosaveAndItsBackupAreBothDamagedContinueGoes) {
  ASSERT_EQ(make_directories(dir.file("saves")), Err::OK);
  for (const std::string& path : {resume(), resume() + ".bak"})
    write_save_of(path, supported_metadata({{"character", "旅人"}}), encoded_nulls(3));
  ASSERT_TRUE(slots->can_continue());
  EXPECT_NE(slots->continue_run(), Err::OK);
  EXPECT_FALSE(s().has_run());
  EXPECT_EQ(completed.back().substr(completed.back().rfind(':') + 1),
            "临时存档与它的备份都已损坏，无法继续旅途。");
  EXPECT_FALSE(slots->can_continue());
  EXPECT_TRUE(file_exists(resume() + ".damaged"));
  EXPECT_TRUE(file_exists(resume() + ".bak.damaged"));
}

TEST_F(Saves, AnUnwritableReplayDirectoryNeverStopsSaving) {
  std::ofstream(dir.file("replays")) << "not a directory";
  start();
  ASSERT_EQ(recording_failures.size(), 1u);
  advance();
  EXPECT_EQ(autosaved_steps(), 1);
  EXPECT_FALSE(CheckpointFile::read(resume()).at("checkpoint")["recording"]["continuable"].as_bool());
  ASSERT_EQ(slots->save_slot(0), Err::OK);
  advance();
  ASSERT_EQ(slots->load_slot(0), Err::OK);
  EXPECT_EQ(steps(), 1);
  ASSERT_EQ(slots->continue_run(), Err::OK);
  EXPECT_TRUE(autosave_failures.empty());
}

TEST_F(Saves, ALoadThatRepairsTheRunBeginsANewRecordingFromTheRepairedState) {
  start();
  advance(2);
  ASSERT_EQ(slots->save_slot(1), Err::OK);
  // An hp stored as an integer is read back as a real: the load changes the run.
  Dict read = CheckpointFile::read(slots->slot_path(1));
  Value edited = read.at("checkpoint");
  edited["run"]["actors"].as_array()[0].as_dict().set("hp", 5);
  const std::string sum = ReplayCodec::checksum(edited);
  edited["recording"].as_dict().set("checksum", sum);
  edited["recording"]["history"]["commands"].as_array()[1].as_dict().set("checksum", sum);
  ASSERT_EQ(CheckpointFile::write(slots->slot_path(1), read.at("header")["metadata"].as_dict(), edited),
            Err::OK);

  ASSERT_EQ(slots->load_slot(1), Err::OK);
  ASSERT_TRUE(s().engine()->load_changed_run());
  EXPECT_EQ(frames_of_current(), 0u);
  const Dict header = store.read(recorder->current_summary().at("id").as_string()).at("header").as_dict();
  EXPECT_EQ(ReplayCodec::checksum(header.at("checkpoint")), ReplayCodec::checksum(s().checkpoint()));
  EXPECT_EQ(CheckpointFile::read(resume()).at("checkpoint")["recording"]["checksum"].as_string(),
            ReplayCodec::checksum(s().checkpoint()));
  advance();
  EXPECT_EQ(frames_of_current(), 1u);
}

TEST_F(Saves, ASaveOfTheArrogantSoulUnlocksTheRivalMilestone) {
  const Value soul(Dict{{"schema_version", 41}, {"run", Dict{{"character_id", "character.arrogant_soul"}}}});
  const Value hero(Dict{{"schema_version", 41}, {"run", Dict{{"character_id", "character.hero"}}}});
  auto metadata = [](Dict names) {
    names.set("schema", SaveSchema::SCHEMA_VERSION);
    names.set("revision", SaveSchema::CONTENT_REVISION);
    return names;
  };
  auto migrated = [&] {
    PlayerProgress progress;
    SaveSlots migrating(s(), dir.file("saves"), *recorder, &progress);
    return progress.has_milestone(Id(PlayerProgress::RIVAL_COMPLETED));
  };
  // Named by the metadata but another character inside: not counted.
  ASSERT_EQ(CheckpointFile::write(slots->slot_path(5),
                                  metadata({{"character_id", "character.arrogant_soul"}}), hero),
            Err::OK);
  EXPECT_FALSE(migrated());
  // A save from before "character_id" names the character by its name.
  ASSERT_EQ(
      CheckpointFile::write(slots->slot_path(4) + ".bak", metadata({{"character", "狂妄的灵魂"}}), soul),
      Err::OK);
  EXPECT_TRUE(migrated());

  // Until the catalog holds the character, the migration is skipped with a log line.
  fixtures::SessionRig bare;
  ReplayRecorder bare_recorder(bare.session(), store, "build-a");
  SaveSlots skipping(bare.session(), dir.file("saves"), bare_recorder);
  std::vector<std::string> lines;
  skipping.log = [&](const std::string& line) { lines.push_back(line); };
  PlayerProgress progress;
  skipping.migrate_rival_milestone(progress);
  EXPECT_FALSE(progress.has_milestone(Id(PlayerProgress::RIVAL_COMPLETED)));
  EXPECT_EQ(lines.size(), 1u);
}

TEST_F(Saves, AFailedFrameWriteNeverStopsSaving) {
  start();
  advance();
  const std::string replay = store.path(recorder->current_summary().at("id").as_string());
  Bytes bytes;
  ASSERT_EQ(read_file(replay, bytes), Err::OK);
  // The replay file may not grow by another frame; save files are smaller.
  {
    FileSizeLimit limit(bytes.size() + 8);
    advance();
  }

  ASSERT_EQ(recording_failures.size(), 1u);
  EXPECT_EQ(recording_failures[0].rfind("回播写入失败：", 0), 0u);
  EXPECT_EQ(autosaved_steps(), 2);
  EXPECT_FALSE(CheckpointFile::read(resume()).at("checkpoint")["recording"]["continuable"].as_bool());
  ASSERT_EQ(slots->save_slot(0), Err::OK);
  advance();
  EXPECT_EQ(autosaved_steps(), 3);
  ASSERT_EQ(slots->load_slot(0), Err::OK);
  EXPECT_EQ(steps(), 2);
  EXPECT_EQ(frames_of_current(), 0u) << "the loaded run records anew";
  advance();
  EXPECT_EQ(frames_of_current(), 1u);
  EXPECT_TRUE(autosave_failures.empty());
}

TEST_F(Saves, RefusalsCarryTheirMessages) {
  start();
  advance();
  ASSERT_EQ(slots->save_slot(1), Err::OK);

  // A history that does not end at the saved checkpoint.
  Dict read = CheckpointFile::read(slots->slot_path(1));
  Value bad = read.at("checkpoint");
  bad["recording"]["history"]["commands"].as_array()[0].as_dict().set("checksum", "0");
  ASSERT_EQ(CheckpointFile::write(slots->slot_path(3), read.at("header")["metadata"].as_dict(), bad),
            Err::OK);
  EXPECT_EQ(slots->load_slot(3), Err::INVALID_DATA);
  EXPECT_EQ(completed.back(), "load:invalid data:存档中的本局日志损坏或与当前游戏版本不同");

  // An older content revision.
  Dict old_metadata = read.at("header")["metadata"].as_dict();
  old_metadata.set("revision", 46);
  ASSERT_EQ(CheckpointFile::write(slots->slot_path(4), old_metadata, read.at("checkpoint")), Err::OK);
  Value entry = Value(slots->entry(slots->slot_path(4)));
  EXPECT_EQ(error_of(entry), Err::FILE_UNRECOGNIZED);
  EXPECT_EQ(entry["message"].as_string(), "游戏版本不同，无法读取");
  EXPECT_EQ(entry["metadata"]["revision"].as_int(), 46);
  const int64_t before = steps();
  EXPECT_EQ(slots->load_slot(4), Err::FILE_UNRECOGNIZED);
  EXPECT_EQ(completed.back(), "load:unrecognized file:游戏版本不同，无法读取");
  EXPECT_EQ(steps(), before);

  s().replay_mode = true;
  EXPECT_EQ(slots->save_slot(0), Err::UNAVAILABLE);
  EXPECT_EQ(completed.back(), "save:unavailable:当前无法存档");
  EXPECT_EQ(slots->load_slot(1), Err::BUSY);
  EXPECT_EQ(completed.back(), "load:busy:请先结束当前操作");
  s().replay_mode = false;
}

// The slot names the place and the count the loaded run's page shows: the
// open event's page title over the location, and the run's steps.
TEST_F(Saves, TheMetadataNamesTheOpenEventsPageAndTheRunsSteps) {
  const Dict journey{{"location_title", "雾隐旧王道"}, {"completed_steps", 0}};
  struct Case {
    const char* what;
    Value current;
    const char* location;
    const char* status;
  };
  const Case cases[] = {
      {"an open event", Dict{{"title", "旧王道"}, {"text", "……"}}, "旧王道", "事件中"},
      {"no event", Dict{}, "雾隐旧王道", "旅途中"},
  };
  for (const Case& c : cases) {
    const Dict view{{"completed_steps", 2},
                    {"journey", journey},
                    {"events", Dict{{"entries", Array{}}, {"current", c.current}}}};
    const Dict metadata = slots->overview(Value(view));
    EXPECT_EQ(metadata.at("location").as_string(), c.location) << c.what;
    EXPECT_EQ(metadata.at("status").as_string(), c.status) << c.what;
    EXPECT_EQ(metadata.at("steps").as_int(), 2) << c.what;
  }
}

// Crafted files: a small frame over twenty million nulls (some 800 MB
// decoded), and a record of new keys that is no run. Each is damaged, the run
// stays as it was, and neither the load nor the slot list keeps a key of them.
TEST_F(Saves, HostileSavesLoadAsDamagedAndKeepNothing) {
  start();
  advance();
  const Bytes before = encode_value(s().checkpoint());
  auto craft = [&](const std::string& key) {
    ProvisionalIds unkept;  // keys no code has made
    Dict metadata = supported_metadata();
    metadata.append(Key(Id::from_file(key + ".header")), 1);
    write_save_of(slots->slot_path(1), metadata, encoded_nulls(20'000'000));
    Dict keys;
    for (int i = 0; i < 1000; ++i) keys.append(Key(Id::from_file(key + std::to_string(i))), i);
    write_save_of(slots->slot_path(2), metadata, encode_value(Value(Dict{{"run", std::move(keys)}})));
  };
  size_t interned = 0;
  for (const char* key : {"save.test.first.", "save.test.second."}) {
    craft(key);
    interned = Id::interned_count();  // the second time: after the loaders' own keys
    EXPECT_EQ(slots->load_slot(1), Err::FILE_CORRUPT);
    EXPECT_EQ(completed.back(), "load:file corrupt:存档数据损坏，无法读取");
    EXPECT_NE(slots->load_slot(2), Err::OK);
    const Array entries = slots->entries();
    EXPECT_EQ(Value(entries[1]["current"]["metadata"]).as_dict().size(), 2u) << "schema and revision";
  }
  EXPECT_EQ(Id::interned_count(), interned);
  EXPECT_EQ(encode_value(s().checkpoint()), before);
}

// A file within every bound can still exhaust what memory there is: the
// load, and the start-up's look into saves, say it is damaged and go on.
TEST_F(Saves, AnAllocationFailureWhileReadingIsADamagedFile) {
  start();
  advance();
  // Incompressible bytes make the budget room for 800,000 nulls (32 MB).
  Bytes noise(60'000);
  uint32_t x = 1;
  for (uint8_t& b : noise) b = static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 24);
  Bytes raw = {0xa2, 0x65, 'n', 'o', 'i', 's', 'e', 0x59, uint8_t(noise.size() >> 8), uint8_t(noise.size())};
  raw.insert(raw.end(), noise.begin(), noise.end());
  raw.insert(raw.end(), {0x63, 'r', 'u', 'n'});
  const Bytes nulls = encoded_nulls(800'000);
  raw.insert(raw.end(), nulls.begin(), nulls.end());
  write_save_of(slots->slot_path(3), supported_metadata({{"character_id", "character.arrogant_soul"}}), raw);
  ASSERT_EQ(error_of(Value(CheckpointFile::read(slots->slot_path(3)))), Err::OK) << "within the budget";
  const Bytes before = encode_value(s().checkpoint());
  if (!MEMORY_LIMIT_AVAILABLE) GTEST_SKIP() << "no address space limit under the sanitizer";
  LimitedRun run = run_with_memory_headroom(16 << 20, [&] {
    PlayerProgress progress;
    SaveSlots at_start_up(s(), dir.file("saves"), *recorder, &progress);
    return slots->load_slot(3) == Err::FILE_CORRUPT && encode_value(s().checkpoint()) == before;
  });
  EXPECT_EQ(run, LimitedRun::PASSED);
}

// Saves whose run holds a list longer than play reaches, written by the
// writer (so the checksums hold), from a sound save of a run carrying a stone.
struct CraftedSaves : Saves {
  void SetUp() override {
    rig.define_stone();
    Saves::SetUp();
    rig.advance_then = [](GameEngine& engine) {
      fixtures::SessionRig::give_stone(engine);
      ++engine.state.completed_steps;
    };
    start();
    advance();
    ASSERT_EQ(slots->save_slot(0), Err::OK);
  }
  // The sound save, with its recording marked as not to be continued: a run
  // changed by hand no longer matches its recording.
  Dict sound_save() {
    Dict read = CheckpointFile::read(slots->slot_path(0));
    read.at("checkpoint")["recording"].as_dict().set("continuable", false);
    return read;
  }
  // The list at the path, made count entries long: copies of its last entry
  // (of the stone's record when it has none), each record under a uid and
  // with a checksum of its own, as play makes them.
  void craft(int slot, const std::vector<const char*>& path, size_t count) {
    Dict read = sound_save();
    Value* list = &read.at("checkpoint");
    for (const char* key : path) list = &(*list)[key];
    const Array& instances = read.at("checkpoint")["run"]["instances"].as_array();
    const Value last = list->as_array().empty() ? instances.back() : list->as_array().back();
    Array& items = list->as_array();
    items.reserve(count);
    while (items.size() < count) {
      Value copy = last;
      const std::string number = std::to_string(1000000 + items.size());
      if (copy.is_dict() && copy.as_dict().find("uid")) copy.as_dict().set("uid", "i9" + number);
      if (copy.is_dict() && copy.as_dict().find("checksum"))
        copy.as_dict().set("checksum", sha256_hex(std::string_view(number)));
      items.push_back(std::move(copy));
    }
    ASSERT_EQ(CheckpointFile::write(slots->slot_path(slot), read.at("header")["metadata"].as_dict(),
                                    read.at("checkpoint")),
              Err::OK);
  }
};

// A file of a hundred thousand copies is small (a few hundred kilobytes, a
// few megabytes of distinct checksums): what its counts claim is refused
// before a run is built, and its read stays within 64 MB. Saves at the
// bounds still load.
TEST_F(CraftedSaves, ARunHoldingMoreThanPlayReachesIsDamaged) {
  struct Case {
    std::vector<const char*> path;
    size_t bound;
  };
  const Case cases[] = {
      {{"run", "instances"}, SaveSchema::MAX_INSTANCES},
      {{"run", "item_order"}, SaveSchema::MAX_ITEMS},
      {{"run", "events", "instances"}, SaveSchema::MAX_EVENTS},
      {{"run", "merchants"}, SaveSchema::MAX_MERCHANTS},
      {{"recording", "history", "commands"}, SaveSchema::MAX_FRAMES},
  };
  const Bytes before = encode_value(s().checkpoint());
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path[0]) + "." + c.path[1]);
    craft(1, c.path, c.bound + 1);
    EXPECT_EQ(slots->load_slot(1), Err::FILE_CORRUPT);
    EXPECT_EQ(completed.back(), "load:file corrupt:存档数据损坏，无法读取");
    EXPECT_EQ(encode_value(s().checkpoint()), before);
    craft(2, c.path, 100'000);
    EXPECT_EQ(slots->load_slot(2), Err::FILE_CORRUPT);
    if (!MEMORY_LIMIT_AVAILABLE) continue;
    // The load takes a failed allocation for damage too: the read is what
    // must stay within the limit.
    EXPECT_EQ(run_with_memory_headroom(64 << 20,
                                       [&] {
                                         const Dict read = CheckpointFile::read(slots->slot_path(2));
                                         return error_of(Value(read)) == Err::FILE_CORRUPT ||
                                                !SaveSchema::within_bounds(read.at("checkpoint"));
                                       }),
              LimitedRun::PASSED);
  }
  // The longest recording a run may hold reads within the same limit.
  craft(1, {"recording", "history", "commands"}, SaveSchema::MAX_FRAMES);
  if (MEMORY_LIMIT_AVAILABLE) {
    EXPECT_EQ(
        run_with_memory_headroom(
            64 << 20, [&] { return error_of(Value(CheckpointFile::read(slots->slot_path(1)))) == Err::OK; }),
        LimitedRun::PASSED);
  }
  EXPECT_EQ(slots->load_slot(1), Err::OK) << completed.back();
  craft(1, {"run", "instances"}, SaveSchema::MAX_INSTANCES);
  EXPECT_EQ(slots->load_slot(1), Err::OK) << completed.back();
  EXPECT_EQ(s().checkpoint()["run"]["instances"].as_array().size(), SaveSchema::MAX_INSTANCES);
}

TEST_F(Saves, AnAutosaveFailureIsAnnouncedOncePerNewFailure) {
  start();
  slots->fault = [](ReplaceStep step) { return step == ReplaceStep::WRITE_TMP; };
  advance(2);
  ASSERT_EQ(autosave_failures.size(), 1u);
  EXPECT_EQ(autosave_failures[0].rfind("无法更新临时存档：", 0), 0u);
  EXPECT_EQ(autosaved_steps(), 0) << "the old autosave stands";
  slots->fault = nullptr;
  advance();
  slots->fault = [](ReplaceStep step) { return step == ReplaceStep::INSTALL; };
  advance();
  EXPECT_EQ(autosave_failures.size(), 2u);
  EXPECT_EQ(autosaved_steps(), 3);
}

}  // namespace
}  // namespace wf
