// The apothecary loop of the consumable talents: at a stall that sells a
// healing potion, buy one and drink it while the gold lasts, each command run
// to idle with the checkpoint encoded and digested after it, as the session
// does. Over the shipped catalog, with the player holding T140 (strength for
// every HP potion consumed, its penalties at every build) beside a player
// holding no talent, and beside one holding every trade talent (each purchase
// through the family's price, purchase and merchant hooks, its gifts taken).
// Instruction counts of one visit's commands, undisturbed
// by the machine's load:
//   valgrind --tool=callgrind --toggle-collect='*run_command*' wf_apothecary_bench
//       --benchmark_min_time=0.001 --benchmark_filter=T140
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "bench_recorded_command.h"
#include "bench_shipped.h"
#include "model/definitions/event_definition.h"
#include "model/definitions/merchant_definition.h"
#include "run/merchant_controller.h"
#include "run/reward_controller.h"
#include "session/game_command.h"

namespace wf {
namespace {

constexpr double PRICE = 30;
constexpr int PURCHASES = 64;  // per visit
const Id HERO("bench.apothecary_hero");
const Id POTION("P001");

const ContentRegistry& apothecary_content() {
  static ContentRegistry registry = [] {
    std::vector<std::unique_ptr<ContentDefinition>> list = bench::shipped_definitions();
    auto stall = std::make_unique<MerchantDefinition>();
    stall->id = "bench.apothecary";
    stall->display_name = "药铺";
    stall->portrait_path = "assets/portraits/stall.png";
    stall->offers.emplace_back(Id("offer.potion"), POTION, PRICE, 1'000'000);
    list.push_back(std::move(stall));
    auto market = std::make_unique<EventDefinition>();
    market->id = "bench.apothecary_street";
    market->display_name = "药街";
    market->nodes[Id("start")] = EventNode::make("药街。");
    market->nodes[Id("start")]->merchant_id = "bench.apothecary";
    list.push_back(std::move(market));
    return bench::committed_with_hero(std::move(list), HERO);
  }();
  return registry;
}

// Kept out of line, so that callgrind can count the commands alone.
[[gnu::noinline]] bool run_command(GameEngine& engine, const CommandTable& table, const Value& command,
                                   Bytes& encoded) {
  return bench::play_recorded(engine, command, table, encoded);
}

// The hero at the stall, outside battle, with the talents.
std::unique_ptr<GameEngine> at_the_stall(const std::vector<Id>& talents) {
  const StatMap stats = {{"hp_max", 1000.0}, {"mp_max", 100.0}, {"atk", 100.0}, {"inventory_slots", 1e6}};
  std::unique_ptr<GameEngine> engine = bench::hero_engine(apothecary_content(), 1, HERO, stats, {});
  GameState& state = engine->state;
  state.player().hp = 1000;
  state.journey.stage = 1;
  EffectList acquisitions;
  for (Id talent : talents) {
    acquisitions.push_back(RuleEffect::acquire(talent));
    acquisitions.back()->actor_id = Id("player");
  }
  if (!acquisitions.empty() && engine->start_command() == Err::OK) {
    engine->push_task([&engine = *engine, acquisitions] { engine.enqueue(acquisitions); });
    while (engine->is_busy()) engine->pump();
  }
  // A draw the acquisitions opened (T260's) would keep the stall shut.
  state.draw.candidates.clear();
  auto event = std::make_shared<EventInstance>();
  event->uid = state.next_uid();
  event->definition_id = "bench.apothecary_street";
  event->node = "start";
  state.events.instances = {event};
  state.events.active_uid = event->uid;
  engine->rebuild();
  MerchantController::prepare(*engine, *event);
  return engine;
}

void apothecary_loop(benchmark::State& state, const std::vector<Id>& talents) {
  std::unique_ptr<GameEngine> engine = at_the_stall(talents);
  const std::shared_ptr<CommandTable> table = CommandTable::standard();
  const std::string stall = MerchantController::current(*engine)->uid;
  Bytes encoded;
  int64_t purchases = 0;
  for (auto _ : state) {
    state.PauseTiming();
    engine->state.player().gold = PRICE * PURCHASES;
    engine->state.player().hp = 1;
    state.ResumeTiming();
    // Buy and drink while the gold lasts.
    while (run_command(*engine, *table, GameCommand::make("buy", {stall, "offer.potion"}), encoded)) {
      const std::string bought = engine->state.item_order.back();
      if (!run_command(*engine, *table, GameCommand::make("use", {bought, ""}), encoded)) {
        state.SkipWithError(engine->error_message.empty() ? "use refused" : engine->error_message.c_str());
        return;
      }
      ++purchases;
      // A gift of a purchase waits in the reward window until taken.
      if (RewardController::has_pending(*engine) &&
          !(run_command(*engine, *table, GameCommand::make("claim_all", {}), encoded) &&
            run_command(*engine, *table, GameCommand::make("rewards_done", {}), encoded))) {
        state.SkipWithError("a purchase's gift could not be taken");
        return;
      }
    }
  }
  // Discounts stretch the gold over more potions, never fewer.
  if (purchases < PURCHASES * static_cast<int64_t>(state.iterations()))
    state.SkipWithError("a visit bought fewer potions than its gold pays for");
  state.counters["purchases_per_visit"] =
      static_cast<double>(purchases) / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
  // Seconds per purchase and drink, each command with its checkpoint.
  state.counters["per_purchase"] = benchmark::Counter(
      static_cast<double>(purchases), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["strength"] = engine->state.player().stats.value(Id("strength"));
}

void BM_ApothecaryVisit_T140(benchmark::State& state) {
  apothecary_loop(state, {Id("T140")});
}
BENCHMARK(BM_ApothecaryVisit_T140)->Unit(benchmark::kMicrosecond);

void BM_ApothecaryVisit_NoTalent(benchmark::State& state) {
  apothecary_loop(state, {});
}
BENCHMARK(BM_ApothecaryVisit_NoTalent)->Unit(benchmark::kMicrosecond);

void BM_ApothecaryVisit_EveryTradeTalent(benchmark::State& state) {
  std::vector<Id> trade;
  for (const ContentDefinition* talent : apothecary_content().by_kind(ContentDefinition::Kind::TALENT))
    if (!talent->tags.empty() && talent->tags.front() == Id("trade")) trade.push_back(talent->id);
  apothecary_loop(state, trade);
  state.counters["talents"] = static_cast<double>(trade.size());
}
BENCHMARK(BM_ApothecaryVisit_EveryTradeTalent)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace wf
