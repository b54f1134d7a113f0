// The rival traveller's cost to the host, on the whole fixture run of the
// walker whose rival is the walker (the pair), beside the walker's own run:
// (a) capture, encoding, checksum and the autosave's work before the file (encode,
// compress, digest) of the host checkpoint, its rival record at late-run size
// (the fixture rival's commands repeated to 3,000, with its six checkpoints);
// the checksum leaves the record's catch-up keys out, so it should cost about
// what a run without a rival does; (b) the longest single pump of the rival
// against the session's 1,000 us idle budget, over the whole run caught up
// after every command; (c) the synchronous catch-up of a rival k steps behind,
// as the settle chain of an engine that is not live runs it, 2,000 us a call;
// (d) the duel's steps that no budget bounds, on the duelist's run at its
// clash duel: the rival's adoption as the enemy, the duel result's diff, and
// its application to the rival's run with the commit, the last with the
// record at its own size and grown to late-run size.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/game_engine.h"
#include "fixtures/fixture_whole_run.h"
#include "platform/digest.h"
#include "platform/value_codec.h"
#include "rival/rival_rules.h"
#include "rival/rival_simulator.h"
#include "run/run_controller.h"
#include "session/checkpoint_file.h"
#include "session/game_command.h"
#include "session/replay_codec.h"

namespace wf {
namespace {

constexpr int64_t SEED = 23;
constexpr size_t LATE_RUN_COMMANDS = 5000;  // a late run's, with the window full
constexpr int64_t IDLE_BUDGET_USEC = 1000;

const ContentRegistry& pair_content() {
  return fixtures::rival_pair_content();
}

int64_t now_usec() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Plays the whole run of the character; after each command, `between` runs.
template <class Between>
std::unique_ptr<GameEngine> whole_run(const char* character, bool live, Between between) {
  auto host = std::make_unique<GameEngine>(pair_content(), SEED);
  host->live = live;
  const CommandTable& table = RivalSimulator::command_table();
  fixtures::WholeRunPlayer player;
  Value command = GameCommand::make("start", {character});
  for (int i = 0; i < 300 && GameCommand::execute(*host, command, table).error == Err::OK; ++i) {
    while (host->is_busy()) host->pump();
    between(*host);
    if (RunController::is_finished(*host)) break;
    command = player.next_command(*host);
  }
  return host;
}

void catch_up(GameEngine& host) {
  RivalSimulator& rival = *host.rival_simulator;
  while (rival.error() == Err::OK && rival.is_behind(host)) rival.pump(host, INT64_MAX / 4);
}

// The host checkpoint at the end of the run; with the rival, its record grown
// to late-run size.
const Value& end_checkpoint(bool with_rival) {
  static const Value made[2] = {
      whole_run(fixtures::WHOLE_WALKER, true, [](GameEngine&) {})->capture_checkpoint(), [] {
        std::unique_ptr<GameEngine> host = whole_run(fixtures::WHOLE_PAIR, true, catch_up);
        Value checkpoint = host->capture_checkpoint();
        Array& commands = checkpoint["run"]["rival"]["commands"].as_array();
        const Array played = commands;
        while (commands.size() < LATE_RUN_COMMANDS)
          commands.push_back(played[commands.size() % played.size()]);
        return checkpoint;
      }()};
  return made[with_rival ? 1 : 0];
}

void label(benchmark::State& state, const Value& checkpoint) {
  state.SetLabel(state.range(0) ? "with rival" : "without");
  state.counters["encoded_bytes"] = static_cast<double>(encode_value(checkpoint).size());
}

// The checkpoint as a value (what every settled command captures: the
// record's body is shared, not copied), and encoded (what a save writes).
void BM_CaptureAtTheEnd(benchmark::State& state) {
  auto host = std::make_unique<GameEngine>(pair_content(), SEED);
  const Value& checkpoint = end_checkpoint(state.range(0) != 0);
  if (host->load_checkpoint(checkpoint) != Err::OK)
    return state.SkipWithError("the checkpoint does not load");
  for (auto _ : state) benchmark::DoNotOptimize(host->capture_checkpoint());
  label(state, checkpoint);
}
BENCHMARK(BM_CaptureAtTheEnd)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_EncodeAtTheEnd(benchmark::State& state) {
  auto host = std::make_unique<GameEngine>(pair_content(), SEED);
  const Value& checkpoint = end_checkpoint(state.range(0) != 0);
  if (host->load_checkpoint(checkpoint) != Err::OK)
    return state.SkipWithError("the checkpoint does not load");
  for (auto _ : state) {
    Bytes bytes;
    host->encode_checkpoint(bytes);
    benchmark::DoNotOptimize(bytes.data());
  }
  label(state, checkpoint);
}
BENCHMARK(BM_EncodeAtTheEnd)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_ChecksumAtTheEnd(benchmark::State& state) {
  const Value& checkpoint = end_checkpoint(state.range(0) != 0);
  for (auto _ : state) benchmark::DoNotOptimize(ReplayCodec::checksum(checkpoint));
  label(state, checkpoint);
}
BENCHMARK(BM_ChecksumAtTheEnd)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_AutosaveBeforeTheFileAtTheEnd(benchmark::State& state) {
  const Value& checkpoint = end_checkpoint(state.range(0) != 0);
  for (auto _ : state) {
    const Bytes body = zstd_compress(encode_value(checkpoint));
    benchmark::DoNotOptimize(CheckpointFile::body_digest(body));
  }
  label(state, checkpoint);
}
BENCHMARK(BM_AutosaveBeforeTheFileAtTheEnd)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Every pump of the rival over the whole run, each timed on its own.
void BM_LongestPump(benchmark::State& state) {
  int64_t longest = 0;
  int64_t pumps = 0;
  int64_t total = 0;
  for (auto _ : state) {
    whole_run(fixtures::WHOLE_PAIR, true, [&](GameEngine& host) {
      RivalSimulator& rival = *host.rival_simulator;
      while (rival.error() == Err::OK && rival.is_behind(host)) {
        const int64_t start = now_usec();
        rival.pump(host, IDLE_BUDGET_USEC);
        const int64_t spent = now_usec() - start;
        longest = std::max(longest, spent);
        total += spent;
        ++pumps;
      }
    });
  }
  state.counters["longest_pump_us"] = static_cast<double>(longest);
  state.counters["budget_us"] = static_cast<double>(IDLE_BUDGET_USEC);
  state.counters["mean_pump_us"] = pumps ? static_cast<double>(total) / static_cast<double>(pumps) : 0.0;
}
BENCHMARK(BM_LongestPump)->Unit(benchmark::kMillisecond)->Iterations(5);

// A host whose rival kept up until k steps before the end, then none.
const Value& lagging_checkpoint(int64_t k) {
  static std::vector<Value> made(8);
  if (made[k].is_null()) {
    int64_t last_steps = 0;
    std::unique_ptr<GameEngine> end = whole_run(fixtures::WHOLE_PAIR, true, [](GameEngine&) {});
    last_steps = end->state.completed_steps;
    made[k] = whole_run(fixtures::WHOLE_PAIR, true, [&](GameEngine& host) {
                if (host.state.completed_steps <= last_steps - k) catch_up(host);
              })->capture_checkpoint();
  }
  return made[k];
}

void BM_SynchronousCatchUp(benchmark::State& state) {
  const int64_t k = state.range(0);
  const Value& checkpoint = lagging_checkpoint(k);
  int64_t calls = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto host = std::make_unique<GameEngine>(pair_content(), SEED);
    if (host->load_checkpoint(checkpoint) != Err::OK)
      return state.SkipWithError("the checkpoint does not load");
    RivalSimulator& rival = *host->rival_simulator;
    state.ResumeTiming();
    calls = 0;
    while (rival.settle(*host)) ++calls;
    if (host->is_failed()) return state.SkipWithError("the catch-up failed");
  }
  state.counters["settle_calls"] = static_cast<double>(calls);
}
BENCHMARK(BM_SynchronousCatchUp)->DenseRange(1, 5)->Unit(benchmark::kMicrosecond);

// The duelist's host checkpoint once its first duel is under way; grown, the
// rival record's commands repeated to late-run size.
const Value& duel_checkpoint(bool grown) {
  static const std::array<Value, 2> made = [] {
    Value at_duel;
    whole_run(fixtures::WHOLE_DUELIST, false, [&](GameEngine& host) {
      if (at_duel.is_null() && host.state.battle.is_active() && host.state.battle.encounter.rival_duel)
        at_duel = host.capture_checkpoint();
    });
    Value late = at_duel;
    if (late.is_null()) return std::array<Value, 2>{};
    Array& commands = late["run"]["rival"]["commands"].as_array();
    const Array played = commands;
    while (!played.empty() && commands.size() < LATE_RUN_COMMANDS)
      commands.push_back(played[commands.size() % played.size()]);
    return std::array<Value, 2>{at_duel, late};
  }();
  return made[grown ? 1 : 0];
}

std::unique_ptr<GameEngine> host_at_duel(bool grown) {
  auto host = std::make_unique<GameEngine>(pair_content(), SEED);
  const Value& checkpoint = duel_checkpoint(grown);
  if (checkpoint.is_null() || host->load_checkpoint(checkpoint) != Err::OK) return nullptr;
  return host;
}

void BM_Adopt(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<GameEngine> host = host_at_duel(false);
    if (!host) return state.SkipWithError("no duel to load");
    ActorState enemy(Id("enemy"));
    state.ResumeTiming();
    RivalRules::adopt(*host, enemy);
    benchmark::DoNotOptimize(enemy.actions.data());
  }
}
BENCHMARK(BM_Adopt)->Unit(benchmark::kMicrosecond);

void BM_DuelResult(benchmark::State& state) {
  std::unique_ptr<GameEngine> host = host_at_duel(false);
  if (!host) return state.SkipWithError("no duel to load");
  for (auto _ : state) benchmark::DoNotOptimize(RivalRules::duel_result(*host));
}
BENCHMARK(BM_DuelResult)->Unit(benchmark::kMicrosecond);

// Rebuilding the rival from the record, the result command and the commit.
void BM_ApplyDuelResult(benchmark::State& state) {
  const bool grown = state.range(0) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<GameEngine> host = host_at_duel(grown);
    if (!host) return state.SkipWithError("no duel to load");
    state.ResumeTiming();
    host->rival_simulator->apply_duel_result(*host, Dict{{"gold", 1.0}});
    if (host->is_failed()) return state.SkipWithError("the result was not applied");
  }
  state.SetLabel(grown ? "late-run record" : "record at the duel");
}
BENCHMARK(BM_ApplyDuelResult)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace wf
