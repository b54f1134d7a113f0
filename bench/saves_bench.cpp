// Saves and recordings on a synthetic late-run checkpoint (600 instances, 40
// statuses, 160 steps of history, a rival record of 3,000 commands with its
// nested checkpoint): (a) the checksum (target: at most 1 ms, it runs after
// every settled command); (b) the autosave's work before the file (overview
// aside: encode, compress, digest), target at most 10 ms, beside (c) the whole
// replacement with its syncs; (d) a slot save of a 5,000-frame run, which
// reads the replay back: time and file size; (e) reading and verifying a
// 10,000-frame recording for its continuation: frames per second; (f) the
// late-run settle of an engine with 200, 2,000 or 20,000 instances and that
// rival record: after a small command, the checkpoint captured, its canonical
// encoding and SHA-256, as every recorded command pays (target: at most
// 300 us with 2,000 instances).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench_content.h"
#include "engine/game_engine.h"
#include "platform/clock.h"
#include "platform/digest.h"
#include "platform/files.h"
#include "platform/printf_format.h"
#include "platform/value_codec.h"
#include "session/checkpoint_file.h"
#include "session/replay_codec.h"
#include "session/replay_store.h"
#include "session/replay_writer.h"

namespace wf {
namespace {

Value instance(int i) {
  return Value(Dict{{"uid", wf::printf_format("i%04d", i)},
                    {"definition_id", wf::printf_format("talent.%03d", i % 200)},
                    {"owner", "player"},
                    {"location", 1},
                    {"quantity", 1},
                    {"equipped", i % 3 == 0},
                    {"enhancement", i % 5},
                    {"item_growth", 0.25 * i},
                    {"progress", Dict{{"count", i}, {"charge", 1.5}}},
                    {"action_sources", Array{"a", "b"}}});
}

Value run_record(int instances, int statuses, int history) {
  Array items;
  for (int i = 0; i < instances; ++i) items.push_back(instance(i));
  Array effects;
  for (int i = 0; i < statuses; ++i)
    effects.push_back(Dict{{"uid", wf::printf_format("s%02d", i)},
                           {"definition_id", "status.burn"},
                           {"charges", i},
                           {"clock", 2.0}});
  Array steps;
  for (int i = 0; i < history; ++i)
    steps.push_back(Dict{{"step", i},
                         {"region", "region.hills"},
                         {"event", wf::printf_format("event.%03d", i)},
                         {"choice", "c1"}});
  return Value(Dict{
      {"character_id", "character.hero"},
      {"completed_steps", history},
      {"actors", Array{Dict{{"id", "player"}, {"alive", true}, {"hp", 80.0}, {"effects", std::move(effects)}},
                       Dict{{"id", "enemy"}, {"alive", true}, {"hp", 40.0}, {"effects", Array{}}}}},
      {"instances", std::move(items)},
      {"history", std::move(steps)},
      {"journey", Dict{{"region_id", "region.hills"}, {"location_id", "glade"}, {"phase", 1}}}});
}

// The rival's record of a late run: 3,000 commands and its nested checkpoint.
Dict rival_record(int64_t target = 40) {
  Array commands;
  for (int i = 0; i < 3000; ++i) commands.push_back(Dict{{"op", "spin"}, {"args", Array{i}}});
  return Dict{{"seed", 11},
              {"duel", false},
              {"target", target},
              {"commands", std::move(commands)},
              {"checkpoint", Dict{{"run", run_record(300, 10, 80)}}},
              {"recent", Array{}}};
}

const Value& late_checkpoint() {
  static const Value checkpoint = [] {
    Value run = run_record(600, 40, 160);
    run.as_dict().set("rival", rival_record());
    return Value(
        Dict{{"schema_version", 41}, {"content_revision", 54}, {"rng", "1234567"}, {"run", std::move(run)}});
  }();
  return checkpoint;
}

std::string temp_directory() {
  char pattern[] = "/tmp/wf-saves-bench-XXXXXX";
  return mkdtemp(pattern);
}

void BM_Checksum(benchmark::State& state) {
  const Value& checkpoint = late_checkpoint();
  for (auto _ : state) benchmark::DoNotOptimize(ReplayCodec::checksum(checkpoint));
  state.counters["encoded_bytes"] = static_cast<double>(encode_value(late_checkpoint()).size());
}
BENCHMARK(BM_Checksum)->Unit(benchmark::kMicrosecond);

void BM_AutosaveBeforeTheFile(benchmark::State& state) {
  const Value& checkpoint = late_checkpoint();
  for (auto _ : state) {
    const Bytes raw = encode_value(checkpoint);
    const Bytes body = zstd_compress(raw);
    benchmark::DoNotOptimize(CheckpointFile::body_digest(body));
  }
}
BENCHMARK(BM_AutosaveBeforeTheFile)->Unit(benchmark::kMillisecond);

void BM_AutosaveWithSyncs(benchmark::State& state) {
  const std::string dir = temp_directory();
  const Dict metadata{{"character", "英雄"}, {"steps", 160}};
  for (auto _ : state) CheckpointFile::write(dir + "/resume.save", metadata, late_checkpoint());
  Bytes file;
  read_file(dir + "/resume.save", file);
  state.counters["file_bytes"] = static_cast<double>(file.size());
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_AutosaveWithSyncs)->Unit(benchmark::kMillisecond);

// A recording of that many frames, each naming a small checkpoint's checksum.
struct Recorded {
  std::string dir = temp_directory();
  ReplayStore store{dir};
  ReplayWriter writer{store, "bench"};
  explicit Recorded(int frames) {
    const Value opening(Dict{{"run", run_record(50, 5, 10)}});
    writer.begin(opening, Value(Dict{}));
    for (int i = 1; i <= frames; ++i)
      writer.append(Value(Dict{{"op", "advance"}, {"args", Array{i}}}),
                    Value(Dict{{"run", Dict{{"completed_steps", i}}}}), Value(Dict{{"completed_steps", i}}));
  }
  ~Recorded() { std::filesystem::remove_all(dir); }
  Value last_checkpoint(int frames) const { return Value(Dict{{"run", Dict{{"completed_steps", frames}}}}); }
};

void BM_SlotSaveOf5000Frames(benchmark::State& state) {
  Recorded run(5000);
  for (auto _ : state) {
    Value checkpoint = late_checkpoint();
    checkpoint.as_dict().set("recording", run.writer.export_recording().at("recording"));
    CheckpointFile::write(run.dir + "/slot-0.save", Dict{{"steps", 160}}, checkpoint);
  }
  Bytes file;
  read_file(run.dir + "/slot-0.save", file);
  state.counters["file_bytes"] = static_cast<double>(file.size());
}
BENCHMARK(BM_SlotSaveOf5000Frames)->Unit(benchmark::kMillisecond);

void BM_ReadAndVerify10000Frames(benchmark::State& state) {
  constexpr int FRAMES = 10000;
  Recorded run(FRAMES);
  const Dict record = run.writer.summary_record();
  const Value checkpoint = run.last_checkpoint(FRAMES);
  for (auto _ : state) {
    const Dict document = run.store.read(record.at("id").as_string(), FRAMES);
    if (run.writer.verify(Value(record), checkpoint, Value(document)) != Err::OK)
      state.SkipWithError("unverified");
  }
  state.counters["frames_per_second"] = benchmark::Counter(
      static_cast<double>(FRAMES) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadAndVerify10000Frames)->Unit(benchmark::kMillisecond);

const ContentRegistry& settle_content() {
  static ContentRegistry registry = bench::talents_and_characters(200, 1);
  return registry;
}

void BM_LateRunSettle(benchmark::State& state) {
  GameEngine engine(settle_content(), 7);
  GameState& run = engine.state;
  run.character_id = Id("character.00");
  ActorState& player = run.player();
  player.stats.base = {{"hp_max", 1e9}, {"mp_max", 40}, {"atk", 25}};
  player.hp = 1e9;
  player.initialized = true;
  const int64_t count = state.range(0);
  for (int64_t i = 0; i < count; ++i) {
    InstanceRef talent =
        run.make_numbered(Id(wf::printf_format("talent.%03d", static_cast<int>(i % 200))), Id("player"));
    talent->edit_progress().set("count", i);
    run.instances.push_back(std::move(talent));
  }
  // Its rival is ahead of every step the benchmark takes, so that its made-up
  // commands are never played.
  run.rival = rival_record(1'000'000'000);
  engine.rebuild();

  const Clock& clock = SteadyClock::instance();
  int64_t capture_total = 0;
  int64_t checksum_total = 0;
  int64_t step = 0;
  for (auto _ : state) {
    // A small command: a step, a hit point and one instance's progress.
    engine.start_command(Id("advance"));
    engine.push_task([&engine, &step] {
      GameState& now = engine.state;
      ++now.completed_steps;
      now.player().hp -= 1;
      ContentInstance& touched = *now.instances[static_cast<size_t>(step++) % now.instances.size()];
      touched.edit_progress().set("count", touched.progress.at("count").as_int() + 1);
    });
    while (engine.is_busy()) engine.pump();
    const int64_t start = clock.now_usec();
    const Value checkpoint = engine.capture_checkpoint();
    const int64_t captured = clock.now_usec();
    benchmark::DoNotOptimize(ReplayCodec::checksum(checkpoint));
    capture_total += captured - start;
    checksum_total += clock.now_usec() - captured;
  }
  if (!engine.error_message.empty()) state.SkipWithError(engine.error_message.c_str());
  const double iterations = static_cast<double>(state.iterations());
  state.counters["settle_us"] = static_cast<double>(capture_total + checksum_total) / iterations;
  state.counters["capture_us"] = static_cast<double>(capture_total) / iterations;
  state.counters["checksum_us"] = static_cast<double>(checksum_total) / iterations;
  Bytes bytes;
  engine.encode_checkpoint(bytes);
  state.counters["encoded_bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_LateRunSettle)->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace wf
