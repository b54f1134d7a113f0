// The rival traveller's whole run over the shipped catalog, headless, with an
// unlimited budget: a host one step ahead of it each time, from its start to
// the first clash, the second clash and the final (no duels are fought). It
// prints the total time, the commands and tasks, and per command the median,
// 95th percentile and slowest of each part: the view, each planner (over the
// answers that asked it), the execution, the capture and the hash, with the
// mean of each and the hash's share of execution, capture and hash; and the
// process's resident high-water mark over the run, with the simulator's
// window of checkpoints full.
//
// And the battle advisor's worst cases on the rival at its final with about
// 30 owned actions. And the T140 loop: a potion seeker at the apothecary with gold for many
// potions, which fills its healing stock, buys one more, drinks the surplus
// and buys again while the gold and the shelf last; every command of the loop
// asked of the autopilot and executed to idle.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench_memory.h"
#include "engine/game_engine.h"
#include "fixtures/shipped_catalog.h"
#include "model/definitions/content_definition.h"
#include "model/records/rule_effect.h"
#include "platform/value_codec.h"
#include "rival/battle_advisor.h"
#include "rival/event_policy.h"
#include "rival/record_parts.h"
#include "rival/rival_autopilot.h"
#include "rival/rival_simulator.h"
#include "rival/trace_timers.h"
#include "run/event_controller.h"
#include "run/event_instance.h"
#include "run/journey_state.h"
#include "session/game_command.h"

namespace wf {
namespace {

constexpr int64_t SEED = 7;
constexpr int64_t UNLIMITED = std::numeric_limits<int64_t>::max() / 4;
constexpr int64_t MAX_HOST_STEPS = 600;
constexpr int64_t PUMP_BUDGET_USEC = 4000;
const Id RIVAL("character.rival_traveler");
constexpr int64_t FIRST_CLASH_STEP = 33;
constexpr int64_t LATE_CLASH_STAGE = 3, LATE_CLASH_STEP = 15;

using Part = RivalAutopilot::Part;
using Step = RivalSimulator::Trace::Step;

using trace_timers::now_nsec;

using bench::reset_high_water;
using bench::status_kb;

// Where the rival stands when a host step is caught up.
struct Mark {
  const char* name;
  const char* key;
  int64_t host_steps = -1;  // -1: not reached
  int64_t nsec = 0;
  int64_t commands = 0;
  int64_t tasks = 0;
};

struct RunFigures {
  std::array<Mark, 3> marks{
      {{"first clash", "first_clash"}, {"second clash", "second_clash"}, {"final", "final"}}};
  int64_t nsec = 0;
  int64_t longest_pump_nsec = 0;
  int64_t checkpoints_held = 0;
  int64_t record_bytes = 0;
  double rss_before_kb = 0, high_water_kb = 0;
  Value final_checkpoint;  // the rival's own, at the end
};

int64_t recorded_commands(const RivalSimulator::Trace& trace) {
  return std::count_if(trace.steps.begin(), trace.steps.end(),
                       [](const Step& step) { return step.recorded; });
}

int64_t tasks_of(const RivalSimulator::Trace& trace) {
  int64_t tasks = trace.start.tasks;
  for (const Step& step : trace.steps) tasks += step.tasks;
  return tasks;
}

bool reached(const GameEngine& host, const GameEngine& rival, size_t mark) {
  const JourneyState& journey = rival.state.journey;
  switch (mark) {
    case 0:
      return rival.state.completed_steps >= FIRST_CLASH_STEP;
    case 1:
      return journey.stage > LATE_CLASH_STAGE ||
             (journey.stage == LATE_CLASH_STAGE && journey.completed_steps >= LATE_CLASH_STEP);
    default:
      return RivalSimulator::is_final_ready(host, host.state.rival.get().at("checkpoint"));
  }
}

// The rival's run caught up host step by host step until it is final-ready.
RunFigures whole_rival_run(RivalSimulator::Trace& trace) {
  RunFigures out;
  auto host = std::make_unique<GameEngine>(fixtures::shipped_catalog(), SEED);
  host->live = true;
  host->log = [](const std::string&) {};
  const CommandTable& table = RivalSimulator::command_table();
  if (GameCommand::execute(*host, GameCommand::make("start", {RIVAL.str()}), table).error != Err::OK)
    return out;
  while (host->is_busy()) host->pump();
  RivalSimulator& simulator = *host->rival_simulator;
  simulator.set_trace(&trace);
  out.rss_before_kb = status_kb("VmRSS");
  reset_high_water();
  size_t next_mark = 0;
  for (int64_t step = host->state.completed_steps + 1; step <= MAX_HOST_STEPS && next_mark < out.marks.size();
       ++step) {
    host->state.completed_steps = step;
    while (simulator.error() == Err::OK && simulator.is_behind(*host)) {
      const int64_t start = now_nsec();
      simulator.pump(*host, UNLIMITED);
      const int64_t spent = now_nsec() - start;
      out.nsec += spent;
      out.longest_pump_nsec = std::max(out.longest_pump_nsec, spent);
    }
    if (simulator.error() != Err::OK || !simulator.opponent()) break;
    for (; next_mark < out.marks.size() && reached(*host, *simulator.opponent(), next_mark); ++next_mark)
      out.marks[next_mark] = {out.marks[next_mark].name, out.marks[next_mark].key, step, out.nsec,
                              recorded_commands(trace),  tasks_of(trace)};
  }
  out.high_water_kb = status_kb("VmHWM");
  out.checkpoints_held = static_cast<int64_t>(simulator.checkpoints().size());
  out.record_bytes = static_cast<int64_t>(encode_value(host->state.rival.value()).size());
  out.final_checkpoint = host->state.rival.get().at("checkpoint");
  simulator.set_trace(nullptr);
  return out;
}

struct Spread {
  size_t n = 0;
  double p50 = 0, p95 = 0, max = 0, mean = 0;
};

// Nearest-rank quantiles, the values divided by the scale.
Spread spread(std::vector<int64_t> values, double scale = 1e3) {
  Spread out;
  out.n = values.size();
  if (values.empty()) return out;
  std::sort(values.begin(), values.end());
  double sum = 0;
  for (int64_t value : values) sum += static_cast<double>(value);
  out.mean = sum / static_cast<double>(values.size()) / scale;
  const auto at = [&](double q) {
    return static_cast<double>(values[static_cast<size_t>(q * static_cast<double>(values.size() - 1))]) /
           scale;
  };
  out.p50 = at(0.5);
  out.p95 = at(0.95);
  out.max = at(1.0);
  return out;
}

int64_t answer_nsec(const Step& step) {
  int64_t sum = 0;
  for (int64_t part : step.choice.nsec) sum += part;
  return sum;
}

// The per-command table: every answer for the autopilot's parts (a planner
// over the answers that asked it), every recorded command for the rest.
void print_table(const RivalSimulator::Trace& trace, benchmark::State& state) {
  static constexpr const char* PART_NAMES[] = {"view",           "draw planner", "inventory",
                                               "battle advisor", "event policy", "journey"};
  struct Row {
    std::string name;
    Spread spread;
  };
  std::vector<Row> rows;
  // An answer asked a part when it reached it; the draw planner, only when it answered.
  const auto asked = [](const Step& step, size_t part) {
    return part == static_cast<size_t>(Part::DRAW) ? step.choice.answered == Part::DRAW
                                                   : step.choice.nsec[part] > 0;
  };
  const auto column = [&](const std::string& name, const std::function<bool(const Step&)>& counts,
                          const std::function<int64_t(const Step&)>& of) {
    std::vector<int64_t> values;
    for (const Step& step : trace.steps)
      if (counts(step)) values.push_back(of(step));
    rows.push_back({name, spread(std::move(values))});
  };
  const auto every = [](const Step&) { return true; };
  const auto recorded = [](const Step& step) { return step.recorded; };
  column("next_command", every, answer_nsec);
  for (size_t part = 0; part < static_cast<size_t>(Part::COUNT); ++part)
    column(
        PART_NAMES[part], [&asked, part](const Step& step) { return asked(step, part); },
        [part](const Step& step) { return step.choice.nsec[part]; });
  column("execution", recorded, [](const Step& step) { return step.execution_nsec; });
  column("capture", recorded, [](const Step& step) { return step.capture_nsec; });
  column("hash", recorded, [](const Step& step) { return step.hash_nsec; });
  column("whole command", recorded, [](const Step& step) {
    return answer_nsec(step) + step.execution_nsec + step.capture_nsec + step.hash_nsec;
  });
  std::array<int64_t, static_cast<size_t>(Part::COUNT)> answered{};
  for (const Step& step : trace.steps) ++answered[static_cast<size_t>(step.choice.answered)];
  std::printf("%-16s %7s %10s %10s %10s %10s %9s\n", "per command", "n", "p50 us", "mean us", "p95 us",
              "max us", "answered");
  for (size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    std::printf("%-16s %7zu %10.1f %10.1f %10.1f %10.1f", row.name.c_str(), row.spread.n, row.spread.p50,
                row.spread.mean, row.spread.p95, row.spread.max);
    if (i >= 1 && i <= answered.size()) std::printf(" %9lld", static_cast<long long>(answered[i - 1]));
    std::printf("\n");
  }
  std::vector<int64_t> tasks;
  for (const Step& step : trace.steps)
    if (step.recorded) tasks.push_back(step.tasks);
  const Spread task_spread = spread(std::move(tasks), 1);
  std::printf("%-16s %7zu %10.0f %10.0f %10.0f  (counts)\n", "tasks", task_spread.n, task_spread.p50,
              task_spread.p95, task_spread.max);
  // The hash's share of what a recorded command costs past its answer.
  const auto row_of = [&rows](const char* name) {
    return std::find_if(rows.begin(), rows.end(), [name](const Row& row) { return row.name == name; })
        ->spread;
  };
  const Spread execution = row_of("execution"), capture = row_of("capture"), hash = row_of("hash");
  const double hash_share_p50 = 100 * hash.p50 / (execution.p50 + capture.p50 + hash.p50);
  const double hash_share_mean = 100 * hash.mean / (execution.mean + capture.mean + hash.mean);
  std::printf("hash share of execution + capture + hash: p50 %.1f %%, mean %.1f %%\n", hash_share_p50,
              hash_share_mean);
  state.counters["hash_share_p50_pct"] = hash_share_p50;
  state.counters["hash_share_mean_pct"] = hash_share_mean;
  state.counters["worst_next_command_us"] = rows[0].spread.max;
  state.counters["worst_command_us"] = rows.back().spread.max;
  state.counters["max_tasks_per_command"] = task_spread.max;
}

void BM_WholeRivalRun(benchmark::State& state) {
  RunFigures figures;
  RivalSimulator::Trace trace;
  for (auto _ : state) {
    trace = RivalSimulator::Trace();
    figures = whole_rival_run(trace);
  }
  const Mark& final_mark = figures.marks.back();
  if (final_mark.host_steps < 0) state.SkipWithError("the rival did not reach its final");
  std::printf("\nwhole rival run: %.1f ms, %lld commands, %lld tasks, %lld legs, commits %.1f ms\n",
              static_cast<double>(figures.nsec) / 1e6, static_cast<long long>(recorded_commands(trace)),
              static_cast<long long>(tasks_of(trace)), static_cast<long long>(trace.legs),
              static_cast<double>(trace.commit_nsec) / 1e6);
  for (const Mark& mark : figures.marks)
    std::printf("  to the %-12s host step %4lld  %8.1f ms  %6lld commands  %8lld tasks\n", mark.name,
                static_cast<long long>(mark.host_steps), static_cast<double>(mark.nsec) / 1e6,
                static_cast<long long>(mark.commands), static_cast<long long>(mark.tasks));
  std::printf(
      "  longest pump %.1f us; resident %.0f kB before, high water %.0f kB over the run; "
      "%lld checkpoints held; record %lld bytes\n",
      static_cast<double>(figures.longest_pump_nsec) / 1e3, figures.rss_before_kb, figures.high_water_kb,
      static_cast<long long>(figures.checkpoints_held), static_cast<long long>(figures.record_bytes));
  print_table(trace, state);
  state.counters["run_ms"] = static_cast<double>(figures.nsec) / 1e6;
  state.counters["commands"] = static_cast<double>(recorded_commands(trace));
  state.counters["tasks"] = static_cast<double>(tasks_of(trace));
  for (const Mark& mark : figures.marks)
    state.counters[std::string(mark.key) + "_ms"] = static_cast<double>(mark.nsec) / 1e6;
  state.counters["pump_budget_us"] = static_cast<double>(PUMP_BUDGET_USEC);
  state.counters["longest_pump_us"] = static_cast<double>(figures.longest_pump_nsec) / 1e3;
  state.counters["rss_before_kB"] = figures.rss_before_kb;
  state.counters["high_water_kB"] = figures.high_water_kb;
  state.counters["checkpoints_held"] = static_cast<double>(figures.checkpoints_held);
}
BENCHMARK(BM_WholeRivalRun)->Unit(benchmark::kMillisecond)->Iterations(1);

// The planners' worst cases on the rival as it stands at its final, owning
// about 30 actions (the shipped ones it lacks added in the registry's order):
// the battle loadout against the reference enemy, one projection and an
// estimate of every owned action; and one answer in that battle near round
// 100. Each prints its mean and its slowest single call.
constexpr int64_t OWNED_ACTIONS = 30;

bool play(GameEngine& engine, const Value& command) {
  if (GameCommand::execute(engine, command, RivalSimulator::command_table()).error != Err::OK) return false;
  while (engine.is_busy()) engine.pump();
  return engine.error_message.empty();
}

const Value& final_rival_checkpoint() {
  static const Value made = [] {
    RivalSimulator::Trace trace;
    return whole_rival_run(trace).final_checkpoint;
  }();
  return made;
}

int64_t owned_actions(const GameEngine& engine) {
  int64_t owned = 0;
  for (const InstanceRef& held : engine.state.instances)
    if (const ContentDefinition* definition = engine.registry.find(held->definition_id))
      owned += held->owned_by(Id("player")) && definition->kind == ContentDefinition::Kind::ACTION;
  return owned;
}

std::unique_ptr<GameEngine> late_rival() {
  auto rival = std::make_unique<GameEngine>(fixtures::shipped_catalog(), SEED);
  rival->log = [](const std::string&) {};
  if (final_rival_checkpoint().is_null() || rival->load_checkpoint(final_rival_checkpoint()) != Err::OK)
    return nullptr;
  GameState& state = rival->state;
  int64_t owned = owned_actions(*rival);
  for (const ContentDefinition* action : rival->registry.by_kind(ContentDefinition::Kind::ACTION)) {
    if (owned >= OWNED_ACTIONS) break;
    const bool held =
        std::any_of(state.instances.begin(), state.instances.end(), [&](const InstanceRef& instance) {
          return instance->owned_by(Id("player")) && instance->definition_id == action->id;
        });
    if (held) continue;
    state.instances.push_back(state.make_numbered(action->id, Id("player")));
    ++owned;
  }
  rival->rebuild();
  return rival;
}

template <class Call>
void late_calls(benchmark::State& state, GameEngine& rival, Call&& call) {
  int64_t worst = 0;
  bool answered = false;
  for (auto _ : state) {
    const int64_t start = now_nsec();
    const Value answer = call(rival);
    worst = std::max(worst, now_nsec() - start);
    answered = answered || (answer.is_dict() && !answer.as_dict().empty());
    benchmark::DoNotOptimize(answer);
  }
  state.counters["worst_call_us"] = static_cast<double>(worst) / 1e3;
  state.counters["answered"] = answered ? 1 : 0;
  state.counters["owned_actions"] = static_cast<double>(owned_actions(rival));
  state.counters["on_wheel"] = static_cast<double>(rival.state.loadout.size());
  int64_t talents = 0;
  for (const InstanceRef& held : rival.state.instances)
    if (const ContentDefinition* definition = rival.registry.find(held->definition_id))
      talents += held->owned_by(Id("player")) && definition->kind == ContentDefinition::Kind::TALENT;
  state.counters["talents"] = static_cast<double>(talents);
}

void BM_LateBattleLoadout(benchmark::State& state) {
  std::unique_ptr<GameEngine> rival = late_rival();
  if (!rival) return state.SkipWithError("the rival's final checkpoint does not load");
  rival->state.pending_battle = BattleAdvisor::REFERENCE_ENEMY;
  late_calls(state, *rival, [](GameEngine& run) { return BattleAdvisor::battle_loadout(run); });
}
BENCHMARK(BM_LateBattleLoadout)->Unit(benchmark::kMicrosecond);

// On the wheel the advisor gives it for the battle, which the trim measures each round.
void BM_LateAnswerNearRound100(benchmark::State& state) {
  std::unique_ptr<GameEngine> rival = late_rival();
  if (!rival) return state.SkipWithError("the rival's final checkpoint does not load");
  rival->state.pending_battle = BattleAdvisor::REFERENCE_ENEMY;
  const Value wheel = BattleAdvisor::battle_loadout(*rival);
  rival->state.pending_battle = Id();
  if (record_parts::filled(wheel) && !play(*rival, wheel))
    return state.SkipWithError("the wheel was refused");
  if (rival->start_battle(BattleAdvisor::REFERENCE_ENEMY) != Err::OK)
    return state.SkipWithError("the battle did not start");
  while (rival->is_busy()) rival->pump(128);
  // The rival's battle waits for its confirmation, as the autopilot gives it.
  if (rival->state.battle.rival_awaiting_start && !play(*rival, GameCommand::make("confirm")))
    return state.SkipWithError("the battle was not confirmed");
  rival->state.battle.round_number = 99;
  rival->state.battle.rival_last_damage_round = 98;
  late_calls(state, *rival, [](GameEngine& run) { return BattleAdvisor::suggest(run); });
  state.counters["round"] = static_cast<double>(rival->state.battle.round_number);
}
BENCHMARK(BM_LateAnswerNearRound100)->Unit(benchmark::kMicrosecond);

const Id GROWING_TALENT("T140");
const Id APOTHECARY_EVENT("event.apothecary");

// A rival's own run, through its first step, holding T140 and the gold, with
// the apothecary open; made once, kept as its checkpoint.
const Value& seeker_at_the_apothecary(double gold) {
  static std::vector<std::pair<double, Value>> made;
  for (const auto& [held, checkpoint] : made)
    if (held == gold) return checkpoint;
  GameEngine rival(fixtures::shipped_catalog(), SEED);
  rival.log = [](const std::string&) {};
  rival.state.rival_simulation = true;
  play(rival, GameCommand::make("start", {RIVAL.str()}));
  for (int i = 0; i < 200; ++i) {
    const Value command = RivalAutopilot::next_command(rival, 1);
    if (!command.is_dict() || command.as_dict().empty() || !play(rival, command)) break;
  }
  EffectList acquisition = {RuleEffect::acquire(GROWING_TALENT)};
  acquisition.back()->actor_id = Id("player");
  if (rival.start_command() == Err::OK) {
    rival.push_task([&rival, acquisition] { rival.enqueue(acquisition); });
    while (rival.is_busy()) rival.pump();
  }
  rival.state.set_gold(gold);
  auto event = std::make_shared<EventInstance>();
  event->uid = rival.state.next_uid();
  event->definition_id = APOTHECARY_EVENT;
  rival.state.events.instances.push_back(event);
  if (rival.start_command(Id("event")) == Err::OK) {
    rival.push_task([&rival, event] { EventController::activate_event(rival, event); });
    while (rival.is_busy()) rival.pump();
  }
  made.emplace_back(gold, rival.capture_checkpoint());
  return made.back().second;
}

// The loop as the rival plays it, at its target: every answer executed to
// idle, until the autopilot ends the leg or the commands run past a leg's.
void BM_T140Loop(benchmark::State& state) {
  const double gold = static_cast<double>(state.range(0));
  const Value& start = seeker_at_the_apothecary(gold);
  int64_t commands = 0, worst_answer = 0, worst_command = 0;
  double strength = 0, strength_before = 0, gold_left = 0;
  bool seeker = false, at_the_shop = false;
  for (auto _ : state) {
    state.PauseTiming();
    GameEngine rival(fixtures::shipped_catalog(), SEED);
    rival.log = [](const std::string&) {};
    if (rival.load_checkpoint(start) != Err::OK) return state.SkipWithError("the checkpoint does not load");
    strength_before = rival.state.player().stats.value(Id("strength"));
    seeker = EventPolicy::potion_seeker(rival);
    const std::shared_ptr<EventInstance> open = EventController::active(rival);
    at_the_shop = open && open->definition_id == APOTHECARY_EVENT;
    state.ResumeTiming();
    commands = 0;
    const int64_t target = rival.state.completed_steps;
    while (commands < RivalSimulator::LEG_COMMANDS * 8) {
      const int64_t asked = now_nsec();
      const Value command = RivalAutopilot::next_command(rival, target);
      const int64_t answered = now_nsec();
      worst_answer = std::max(worst_answer, answered - asked);
      if (!command.is_dict() || command.as_dict().empty() || !play(rival, command)) break;
      benchmark::DoNotOptimize(rival.capture_checkpoint());
      worst_command = std::max(worst_command, now_nsec() - asked);
      ++commands;
    }
    strength = rival.state.player().stats.value(Id("strength"));
    gold_left = rival.state.gold();
  }
  if (!seeker || !at_the_shop) state.SkipWithError("no potion seeker at the apothecary");
  state.counters["commands"] = static_cast<double>(commands);
  state.counters["worst_next_command_us"] = static_cast<double>(worst_answer) / 1e3;
  state.counters["worst_command_us"] = static_cast<double>(worst_command) / 1e3;
  state.counters["strength_gained"] = strength - strength_before;
  state.counters["gold_spent"] = gold - gold_left;
}
BENCHMARK(BM_T140Loop)->Arg(1000)->Arg(100000)->Arg(10000000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wf
