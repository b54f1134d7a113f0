// The replay player on a fixture recording of 5,000 commands (fixture
// "start", "advance" and "spin" handlers; every 25th command acquires a talent,
// so the checkpoint grows to 200 instances): (a) verify: every command
// replayed through the session with its checksum compared, waits skipped,
// no presentation: commands per second and the checksum's us per step;
// (b) a seek from anchor 0 to 500 in slices against the 3,000 us budget: the
// worst and mean slice, the worst overrun, commands re-executed per second;
// (c) `previous` from a recent anchor, an immediate restore: us; (d) the
// anchors' memory after all 5,000 commands have played.
#include <benchmark/benchmark.h>
#include <mimalloc.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>

#include "bench_content.h"
#include "engine/game_engine.h"
#include "model/definitions/character_definition.h"
#include "platform/clock.h"
#include "platform/printf_format.h"
#include "platform/value_codec.h"
#include "session/game_session.h"
#include "session/replay_codec.h"
#include "session/replay_player.h"
#include "session/replay_recorder.h"
#include "session/replay_store.h"

namespace wf {
namespace {

constexpr int COMMANDS = 5000;
constexpr int TALENTS = 200;

const ContentRegistry& replay_content() {
  static ContentRegistry registry = bench::talents_and_characters(TALENTS, 1);
  return registry;
}

std::shared_ptr<CommandTable> replay_table() {
  auto table = CommandTable::standard();
  table->set_handler(Id("start"), bench::fixture_start(0));
  table->set_handler(Id("advance"), [](GameEngine& engine, const Array&) {
    Err err = engine.start_command(Id("advance"));
    engine.push_task([&engine] {
      const int64_t steps = ++engine.state.completed_steps;
      if (steps % 25 == 0)
        engine.state.instances.push_back(engine.state.make_numbered(
            Id(wf::printf_format("talent.%03d", static_cast<int>(steps / 25 % TALENTS))), Id("player")));
    });
    for (int i = 0; i < 8; ++i) engine.push_task([] {});
    return CommandResult{err, ""};
  });
  table->set_handler(Id("spin"), [](GameEngine& engine, const Array&) {
    Err err = engine.start_command(Id("spin"));
    engine.push_task([&engine] { engine.state.player().hp -= 1; });
    return CommandResult{err, ""};
  });
  return table;
}

// A session with a recorder and a player over one recording of COMMANDS commands.
struct ReplayBenchRig {
  std::string directory;
  TimerQueue timers;
  std::unique_ptr<GameSession> session;
  std::unique_ptr<ReplayStore> store;
  std::unique_ptr<ReplayRecorder> recorder;
  std::unique_ptr<ReplayPlayer> player;
  std::string id;

  ReplayBenchRig() {
    std::string pattern = (std::filesystem::temp_directory_path() / "wf-replay-bench-XXXXXX").string();
    directory = mkdtemp(pattern.data());
    GameSession::Setup setup;
    setup.timers = &timers;
    setup.commands = replay_table();
    session = std::make_unique<GameSession>(std::move(setup));
    session->initialize(replay_content(), nullptr);
    store = std::make_unique<ReplayStore>(directory + "/replays");
    recorder = std::make_unique<ReplayRecorder>(*session, *store, ReplayCodec::build_identity());
    player = std::make_unique<ReplayPlayer>(*session, store.get(), ReplayCodec::build_identity());
    session->new_run(Id("character.00"), 1);
    drain();
    for (int i = 0; i < COMMANDS; ++i) {
      if (i % 3 == 2)
        session->spin();
      else
        session->advance();
      drain();
    }
    id = recorder->current_summary().at("id").as_string();
  }
  ~ReplayBenchRig() {
    player.reset();
    recorder.reset();
    std::filesystem::remove_all(directory);
  }
  void drain() {
    while (session->wants_frames()) session->frame();
  }
  // One frame of the loop, the waits skipped by a long frame time.
  void frame() {
    if (session->wants_frames()) session->frame();
    player->process(1000.0);
  }
  void play_to_end() {
    player->toggle_pause();
    while (!player->paused()) frame();
  }
  void seek(int64_t index) {
    player->seek_to(index);
    while (player->is_seeking()) frame();
  }
};

// Each benchmark records its own rig and tears it down when it ends, so no
// repetition sees another's session, slots or anchors.
void BM_ReplayVerify(benchmark::State& state) {
  ReplayBenchRig rig;
  const Clock& clock = SteadyClock::instance();
  int64_t checksum_total = 0;
  int64_t steps = 0;
  int64_t total = 0;
  // The probe lives as long as the counters it writes.
  const auto probe = rig.session->command_settled.connect([&](const Value&, const Value& checkpoint) {
    const int64_t start = clock.now_usec();
    benchmark::DoNotOptimize(ReplayCodec::checksum(checkpoint));
    checksum_total += clock.now_usec() - start;
    ++steps;
  });
  for (auto _ : state) {
    rig.player->open(rig.id);
    const int64_t start = clock.now_usec();
    rig.play_to_end();
    total += clock.now_usec() - start;
    if (rig.player->position() != COMMANDS) state.SkipWithError(rig.player->message().c_str());
    rig.player->close();
  }
  rig.session->command_settled.disconnect(probe);
  // The probe's own checksum is left out of the playback's time.
  const double played_usec = static_cast<double>(total - checksum_total);
  state.counters["commands_per_s"] = static_cast<double>(steps) / played_usec * 1e6;
  state.counters["checksum_us_per_step"] = static_cast<double>(checksum_total) / static_cast<double>(steps);
}
BENCHMARK(BM_ReplayVerify)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_SeekFrom0To500(benchmark::State& state) {
  ReplayBenchRig rig;
  const Clock& clock = SteadyClock::instance();
  int64_t worst = 0;
  int64_t slices = 0;
  int64_t total = 0;
  for (auto _ : state) {
    rig.player->open(rig.id);
    rig.player->seek_to(500);
    while (rig.player->is_seeking()) {
      const int64_t start = clock.now_usec();
      rig.player->process(1.0 / 60);
      const int64_t took = clock.now_usec() - start;
      worst = std::max(worst, took);
      total += took;
      ++slices;
    }
    if (rig.player->position() != 500) state.SkipWithError(rig.player->message().c_str());
    rig.player->close();
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["slices"] = static_cast<double>(slices) / iterations;
  state.counters["worst_slice_us"] = static_cast<double>(worst);
  state.counters["mean_slice_us"] = static_cast<double>(total) / static_cast<double>(slices);
  state.counters["worst_overrun_us"] =
      static_cast<double>(std::max<int64_t>(worst - ReplayPlayer::SLICE_BUDGET_USEC, 0));
  state.counters["commands_per_s"] = 500.0 * iterations / static_cast<double>(total) * 1e6;
}
BENCHMARK(BM_SeekFrom0To500)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PreviousFromRecentAnchor(benchmark::State& state) {
  ReplayBenchRig rig;
  rig.player->open(rig.id);
  rig.seek(600);
  // Anchors 577 to 600 now stand; previous and step move between two of them.
  for (auto _ : state) {
    rig.player->previous();
    if (rig.player->is_seeking()) state.SkipWithError("previous was no immediate restore");
    state.PauseTiming();
    rig.drain();  // frees the replaced engine, as the next frame does
    rig.player->step();
    rig.drain();
    state.ResumeTiming();
  }
  rig.player->close();
}
BENCHMARK(BM_PreviousFromRecentAnchor)->Unit(benchmark::kMicrosecond);

// Bytes of the heap blocks in use in a heap, summed per area.
bool count_area(const mi_heap_t*, const mi_heap_area_t* area, void*, size_t, void* total) {
  *static_cast<size_t*>(total) += area->used * area->block_size;
  return true;
}

void BM_AnchorsMemoryAfterFullPlayback(benchmark::State& state) {
  ReplayBenchRig rig;
  for (auto _ : state) {
    rig.player->open(rig.id);
    rig.play_to_end();
  }
  const auto& anchors = rig.player->anchors();
  size_t encoded = 0;
  size_t packed_held = 0;  // a copy would not show spare capacity: counted on the anchors themselves
  for (const auto& [index, anchor] : anchors) {
    encoded += encode_value(ReplayPlayer::checkpoint_of(anchor)).size();
    packed_held += anchor.packed.capacity();
  }
  // A deep copy made in a heap of its own measures what the anchors hold.
  mi_heap_t* heap = mi_heap_new();
  mi_heap_t* previous = mi_heap_set_default(heap);
  auto* copy = new std::map<int64_t, ReplayPlayer::Anchor>(anchors);
  mi_heap_set_default(previous);
  size_t heap_bytes = 0;
  mi_heap_visit_blocks(heap, false, &count_area, &heap_bytes);
  delete copy;
  mi_heap_delete(heap);
  state.counters["anchors"] = static_cast<double>(anchors.size());
  state.counters["encoded_kib"] = static_cast<double>(encoded) / 1024.0;
  state.counters["heap_kib"] = static_cast<double>(heap_bytes) / 1024.0;
  state.counters["packed_held_kib"] = static_cast<double>(packed_held) / 1024.0;
  state.counters["heap_kib_per_anchor"] = static_cast<double>(heap_bytes) / 1024.0 / anchors.size();
  rig.player->close();
}
BENCHMARK(BM_AnchorsMemoryAfterFullPlayback)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace wf
