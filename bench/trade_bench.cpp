// Trade at a stall of twelve goods that restocks itself with doubling prices:
// a "buy" and a "sell" through the command table, each run to idle with the
// checkpoint encoded and digested after it, and the merchant part of the view.
#include <benchmark/benchmark.h>

#include "engine/game_engine.h"
#include "model/definitions/consumable_definition.h"
#include "model/definitions/event_definition.h"
#include "model/definitions/merchant_definition.h"
#include "platform/digest.h"
#include "platform/printf_format.h"
#include "run/merchant_controller.h"
#include "session/game_command.h"

namespace wf {
namespace {

constexpr int GOODS = 12;

// Built once and shared by both benchmarks. Good i is sold as "offer.i" at a price of 20 + i, so
// prices start at 20 to 31.
const ContentRegistry& trade_content() {
  static ContentRegistry registry = [] {
    std::vector<std::unique_ptr<ContentDefinition>> list;
    auto stall = std::make_unique<MerchantDefinition>();
    stall->id = "bench.stall";
    stall->display_name = "摊位";
    stall->portrait_path = "assets/portraits/stall.png";
    stall->refresh_cost = 10;
    for (int i = 0; i < GOODS; ++i) {
      auto good = std::make_unique<ConsumableDefinition>();
      good->id = Id(wf::printf_format("bench.good.%d", i));
      good->display_name = good->id.str();
      good->stackable = true;
      good->sale_price = 5;
      // Reads the good's id, so it has to come before the good is moved into the list.
      stall->offers.emplace_back(Id(wf::printf_format("offer.%d", i)), good->id, 20 + i, 1);
      list.push_back(std::move(good));
    }
    list.push_back(std::move(stall));
    auto market = std::make_unique<EventDefinition>();
    market->id = "bench.market";
    market->display_name = "集市";
    market->nodes[Id("start")] = EventNode::make("集市。");
    // Ties the event's start node to the stall; stand_at_stall() places the player at that node.
    market->nodes[Id("start")]->merchant_id = "bench.stall";
    list.push_back(std::move(market));
    ContentRegistry made;
    made.commit(std::move(list));
    return made;
  }();
  return registry;
}

// Puts a player into the market event without playing up to it. The event must be listed and
// active, and the player's stats rebuilt, before the merchant is prepared.
void stand_at_stall(GameEngine& engine) {
  ActorState player(Id("player"));
  player.stats.base = {{"hp_max", 100.0},
                       {"inventory_slots", 1e6},
                       {"merchant_refresh_limit", 1e9},
                       {"merchant_auto_restock", 1.0}};
  player.hp = 100;
  // Large enough to outlast the doubling: even 31 doubled 256 times is about 3.6e78.
  player.gold = 1e300;
  player.initialized = true;
  engine.state.set_actor(std::move(player));
  engine.state.journey.stage = 1;
  auto event = std::make_shared<EventInstance>();
  event->uid = engine.state.next_uid();
  event->definition_id = "bench.market";
  event->node = "start";
  engine.state.events.instances = {event};
  engine.state.events.active_uid = event->uid;
  engine.rebuild();
  MerchantController::prepare(engine, *event);
}

// Returns false if the command is refused, leaving the buffer as it was. Otherwise it pumps until
// the engine is idle, so the checkpoint shows the finished command.
bool run_command(GameEngine& engine, const CommandTable& table, const Value& command, Bytes& encoded) {
  if (GameCommand::execute(engine, command, table).error != Err::OK) return false;
  while (engine.is_busy()) engine.pump();
  // The buffer is reused between commands, so it is emptied to keep the previous checkpoint out of
  // the digest.
  encoded.clear();
  engine.encode_checkpoint(encoded);
  benchmark::DoNotOptimize(sha256_hex(encoded));
  return true;
}

void BM_BuyAndSell(benchmark::State& state) {
  GameEngine engine(trade_content());
  stand_at_stall(engine);
  const std::shared_ptr<CommandTable> table = CommandTable::standard();
  // Commands name the stall by its instance uid, not by its definition id.
  const std::string stall = MerchantController::current(engine)->uid;
  Bytes encoded;
  int64_t commands = 0;
  int64_t round = 0;
  for (auto _ : state) {
    // Doublings make a good too dear for the gold after about a thousand
    // restocks: a refresh puts the prices back.
    if (++round % 256 == 0) {
      // Happens every 256th round, untimed and not counted as a command.
      state.PauseTiming();
      engine.state.player().gold = 1e300;
      run_command(engine, *table, GameCommand::make("restock", {stall}), encoded);
      state.ResumeTiming();
    }
    // The round is already 1 here at first, so buying starts at offer.1 and reaches offer.0 in
    // round 12.
    const std::string offer = wf::printf_format("offer.%d", static_cast<int>(round % GOODS));
    if (!run_command(engine, *table, GameCommand::make("buy", {stall, offer}), encoded)) {
      state.SkipWithError(engine.error_message.empty() ? "buy refused" : engine.error_message.c_str());
      // SkipWithError does not leave a running range loop by itself, so the break is needed.
      break;
    }
    // Relies on the purchase being last in the item order. The uid is copied because the sale
    // changes that list. Selling at once keeps goods from piling up over the rounds.
    const std::string sold = engine.state.item_order.back();
    if (!run_command(engine, *table, GameCommand::make("sell", {sold}), encoded)) {
      state.SkipWithError(engine.error_message.empty() ? "sell refused" : engine.error_message.c_str());
      break;
    }
    // Counted only once both commands have succeeded. An iteration's time covers the pair, while
    // the counter below divides by single commands: 2,000 commands in 0.1 s give 50 microseconds.
    commands += 2;
  }
  // Seconds per command, each with its checkpoint.
  state.counters["per_command"] = benchmark::Counter(
      static_cast<double>(commands), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BuyAndSell)->Unit(benchmark::kMicrosecond);

// Views the stall as first prepared, before any trade, so its prices have not been doubled.
void BM_MerchantView(benchmark::State& state) {
  GameEngine engine(trade_content());
  stand_at_stall(engine);
  for (auto _ : state) benchmark::DoNotOptimize(MerchantController::view(engine));
}
BENCHMARK(BM_MerchantView)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace wf
