// The session's hot paths on fixture content, with fixture command handlers:
// (a) one command of 20,000 tasks of about 40 us each through the frame step on the steady clock:
// frames used, the worst frame's overrun past the 4,000 us budget, and the
// time per frame spent outside the tasks, through the session and on a bare
// pump of the same tasks; (b) the settle handling of a
// late-run state (log, snapshot build, feedback, notifications), with the
// checkpoint capture shown apart (target: at most 2 ms besides the capture);
// (c) snapshot() from the cache, a deep copy (target: at most 300 us); (d) the
// first characters() call, ten characters' fresh engines run to idle inside
// the query (target: at most 100 ms).
#include <benchmark/benchmark.h>

#include <algorithm>

#include "bench_content.h"
#include "engine/game_engine.h"
#include "model/definitions/character_definition.h"
#include "model/records/game_fact.h"
#include "platform/clock.h"
#include "platform/printf_format.h"
#include "session/game_session.h"

namespace wf {
namespace {

constexpr int TASKS = 20000;
constexpr int TALENTS = 200;
constexpr int FACTS = 400;

const ContentRegistry& content() {
  static ContentRegistry registry = bench::talents_and_characters(TALENTS, 10, 50);
  return registry;
}

// Characters that start with 20 talents each, for the previews of their stats.
const ContentRegistry& preview_content() {
  static ContentRegistry registry = bench::talents_and_characters(TALENTS, 10, 50, 20);
  return registry;
}

// Busy work of about the given microseconds, so the frame budget is what ends
// frames; the time it took is added to spent.
void spin_for(int64_t usec, int64_t& spent) {
  const int64_t start = SteadyClock::instance().now_usec();
  int64_t now = start;
  while (now < start + usec) now = SteadyClock::instance().now_usec();
  spent += now - start;
}

// A session whose "start" owns every talent and whose "advance" runs
// `tasks` tasks of `task_usec` each and publishes `facts` facts.
struct Rig {
  int tasks = 0;
  int64_t task_usec = 0;
  int facts = 0;
  int64_t in_tasks_usec = 0;  // what the tasks took, for the frames' time outside them
  TimerQueue timers;
  std::unique_ptr<GameSession> session;

  Rig() {
    auto table = CommandTable::standard();
    table->set_handler(Id("start"), bench::fixture_start(TALENTS));
    table->set_handler(Id("advance"), [this](GameEngine& engine, const Array&) {
      Err err = engine.start_command(Id("advance"));
      engine.push_task([this, &engine] {
        for (int i = 0; i < facts; ++i)
          engine.publish(
              std::make_shared<GameFact>(Id(i % 2 ? "gold_gained" : "acquired"),
                                         Dict{{"actor_id", "player"},
                                              {"amount", i},
                                              {"id", wf::printf_format("talent.%03d", i % TALENTS)},
                                              {"quantity", 1}}));
      });
      for (int i = 0; i < tasks; ++i) engine.push_task([this] { spin_for(task_usec, in_tasks_usec); });
      return CommandResult{err, ""};
    });
    GameSession::Setup setup;
    setup.timers = &timers;
    setup.commands = table;
    session = std::make_unique<GameSession>(std::move(setup));
    session->initialize(content(), nullptr);
    session->new_run(Id("character.00"), 1);
    drain();
  }
  int drain() {
    int frames = 0;
    while (session->wants_frames()) {
      session->frame();
      ++frames;
    }
    return frames;
  }
};

// The time outside the tasks is the frame's time less what its own tasks
// took, each measured in the same frame: no two busy waits are subtracted.
void BM_FrameStep20kTasks(benchmark::State& state) {
  Rig rig;
  rig.tasks = TASKS;
  rig.task_usec = 40;
  int64_t frames = 0, bare_frames = 0;
  int64_t worst_overrun = 0;
  int64_t session_outside = 0, bare_outside = 0;
  const Clock& clock = SteadyClock::instance();
  for (auto _ : state) {
    rig.session->advance();
    GameEngine& engine = *rig.session->engine();
    while (rig.session->wants_frames()) {
      const int64_t tasks_before = rig.in_tasks_usec;
      const int64_t start = clock.now_usec();
      rig.session->frame();
      const int64_t took = clock.now_usec() - start;
      worst_overrun = std::max(worst_overrun, took - GameSession::SYNC_BUDGET_USEC);
      session_outside += took - (rig.in_tasks_usec - tasks_before);
      ++frames;
    }
    // A bare pump of an equal command for comparison.
    engine.start_command(Id("bare"));
    for (int i = 0; i < TASKS; ++i) engine.push_task([&rig] { spin_for(40, rig.in_tasks_usec); });
    while (engine.is_busy()) {
      const int64_t tasks_before = rig.in_tasks_usec;
      const int64_t start = clock.now_usec();
      engine.pump(GameSession::TASK_LIMIT, GameSession::SYNC_BUDGET_USEC);
      bare_outside += clock.now_usec() - start - (rig.in_tasks_usec - tasks_before);
      ++bare_frames;
    }
    rig.session->frame();
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["frames"] = static_cast<double>(frames) / iterations;
  state.counters["worst_overrun_us"] = static_cast<double>(std::max<int64_t>(worst_overrun, 0));
  state.counters["outside_tasks_us_per_frame"] =
      static_cast<double>(session_outside) / static_cast<double>(std::max<int64_t>(frames, 1));
  state.counters["bare_pump_outside_tasks_us_per_frame"] =
      static_cast<double>(bare_outside) / static_cast<double>(std::max<int64_t>(bare_frames, 1));
}
BENCHMARK(BM_FrameStep20kTasks)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_SettleLateRun(benchmark::State& state) {
  Rig rig;
  rig.facts = FACTS;
  const Clock& clock = SteadyClock::instance();
  int64_t settle_start = 0;
  int64_t settle_total = 0;
  rig.session->log_changed.connect([&] { settle_start = clock.now_usec(); });
  rig.session->command_settled.connect(
      [&](const Value&, const Value&) { settle_total += clock.now_usec() - settle_start; });
  int64_t capture_total = 0;
  for (auto _ : state) {
    rig.session->advance();
    rig.drain();
    const int64_t start = clock.now_usec();
    benchmark::DoNotOptimize(rig.session->checkpoint());
    capture_total += clock.now_usec() - start;
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["settle_us"] = static_cast<double>(settle_total) / iterations;
  state.counters["capture_us"] = static_cast<double>(capture_total) / iterations;
  state.counters["besides_capture_us"] = static_cast<double>(settle_total - capture_total) / iterations;
}
BENCHMARK(BM_SettleLateRun)->Unit(benchmark::kMicrosecond);

void BM_SnapshotFromCache(benchmark::State& state) {
  Rig rig;
  rig.facts = FACTS;
  rig.session->advance();
  rig.drain();
  for (auto _ : state) benchmark::DoNotOptimize(rig.session->snapshot());
}
BENCHMARK(BM_SnapshotFromCache)->Unit(benchmark::kMicrosecond);

void BM_CharactersFirstCall(benchmark::State& state) {
  for (auto _ : state) {
    TimerQueue timers;
    GameSession::Setup setup;
    setup.timers = &timers;
    GameSession session(std::move(setup));
    session.initialize(preview_content(), nullptr);
    benchmark::DoNotOptimize(session.characters());
  }
}
BENCHMARK(BM_CharactersFirstCall)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wf
