/*
 * Wires a GameSession to a manual clock, a timer queue and a command table whose handlers queue
 * small engine tasks. The first session() call installs the handlers, initializes the session and
 * connects signals that append to events; later calls return the same object. Content therefore
 * has to be defined before that call, while advance_tasks, clock_per_task, advance_then and
 * start_region are read when a command runs and may change between commands. The handlers and
 * connections hold the rig's address, so the rig must stay in place.
 */
#include "session/session_rig.h"

#include <gtest/gtest.h>

#include "model/definitions/consumable_definition.h"
#include "platform/value_json.h"
#include "run/journey_controller.h"

namespace wf::fixtures {

SessionRig::SessionRig() {
  hero = &f.content.define<CharacterDefinition>(Id("character.hero"));
  hero->selection_order = 2;
  // A loadout action that is also a starting action is listed once.
  hero->starting_actions = {Id("A1")};
  hero->starting_loadout = {Id("A1"), Id("A2")};
  locked = &f.content.define<CharacterDefinition>(Id("character.witch_hunter"));
  locked->unlock_milestone = Id("witch_defeated");
  // The orders 2, 1, 3 differ from the order of definition, so sorting by selection_order gives
  // another sequence than listing as defined.
  locked->selection_order = 1;
  rival = &f.content.define<CharacterDefinition>(Id("character.rival_traveler"));
  rival->selection_order = 3;
  f.content.define<RegionDefinition>(Id(START_REGION));
}

void SessionRig::define_stone() {
  f.content.define<ConsumableDefinition>(Id("item.rig.stone")).display_name = "石子";
}

void SessionRig::give_stone(GameEngine& engine) {
  InstanceRef stone = engine.state.make_numbered(Id("item.rig.stone"), Id("player"));
  // The uid has to be read before the next line moves the reference away.
  engine.state.item_order.push_back(stone->uid);
  engine.state.instances.push_back(std::move(stone));
}

GameSession& SessionRig::session() {
  if (session_) return *session_;
  table->set_handler(Id("start"), [this](GameEngine& engine, const Array& args) {
    // On failure the error is returned before anything is queued, so a refused start leaves no
    // tasks behind.
    if (Err err = engine.start_command(Id("start")); err != Err::OK) return CommandResult{err, ""};
    const Id character = args[0].as_id();
    if (!start_region.empty())
      engine.push_task([this, &engine] { JourneyController::enter_region(engine, start_region); });
    // The id is captured by value because the task runs after the handler has returned, when args
    // may be gone. It is queued after the region task, so the region is entered first.
    engine.push_task([&engine, character] {
      engine.state.character_id = character;
      engine.state.player().stats.base = {{"hp_max", 10}};
      engine.state.player().hp = 10;
      engine.rebuild();
      engine.publish(
          std::make_shared<GameFact>(Id("gold_gained"), Dict{{"actor_id", "player"}, {"amount", 3}}));
    });
    return CommandResult{};
  });
  table->set_handler(Id("advance"), [this](GameEngine& engine, const Array&) {
    if (Err err = engine.start_command(Id("advance")); err != Err::OK) return CommandResult{err, ""};
    engine.push_task([this, &engine] {
      engine.publish(
          std::make_shared<GameFact>(Id("gold_gained"), Dict{{"actor_id", "player"}, {"amount", 5}}));
      if (advance_then) advance_then(engine);
    });
    // With the default of 3, an advance queues four tasks: the gold gain and three that only move
    // the clock. At clock_per_task 0 they take no time.
    for (int i = 0; i < advance_tasks; ++i) engine.push_task([this] { clock.advance(clock_per_task); });
    return CommandResult{};
  });
  auto rules = f.rules;
  GameSession::Setup setup{.clock = &clock,
                           .timers = &timers,
                           .commands = table,
                           .make_engine = [rules](const ContentRegistry& registry, int64_t seed) {
                             // The lambda keeps its own copy of the rules pointer: a change inside
                             // the rules object reaches engines made later, but replacing f.rules
                             // does not.
                             return std::make_unique<GameEngine>(registry, seed, rules);
                           }};
  session_ = std::make_unique<GameSession>(std::move(setup));
  GameSession& s = *session_;
  // Signals are connected only after this, so whatever initialize emits is not recorded.
  s.initialize(f.content.registry(), &progress);
  s.changed.connect([this](const Value&) { events.push_back("changed"); });
  s.busy_changed.connect([this](bool busy) { events.push_back(busy ? "busy:1" : "busy:0"); });
  s.reported.connect([this](Id op, Err err, const std::string& details) {
    events.push_back("reported:" + op.str() + ":" + std::string(err_text(err)) +
                     (details.empty() ? "" : ":" + details));
  });
  s.feedback_ready.connect([this](const Array&) { events.push_back("feedback"); });
  s.log_changed.connect([this] { events.push_back("log"); });
  s.command_accepted.connect([this](const Value& c) { events.push_back("accepted:" + c["op"].as_string()); });
  s.command_settled.connect([this](const Value& c, const Value& checkpoint) {
    events.push_back("settled:" + c["op"].as_string() + (checkpoint.as_dict().empty() ? ":empty" : ""));
  });
  s.run_restored.connect([this](const Value&) { events.push_back("restored"); });
  s.rival_news.connect([this](const std::vector<std::string>&) { events.push_back("news"); });
  return s;
}

int SessionRig::run_frames(int limit) {
  int frames = 0;
  while (session().wants_frames() && frames < limit) {
    timers.poll(clock.now_usec());
    session().frame();
    ++frames;
  }
  // One more poll, also when no frame ran, fires the timers that came due while the last frame
  // moved the clock.
  timers.poll(clock.now_usec());
  return frames;
}

void SessionRig::settle_bare(std::function<void(GameEngine&)> task) {
  // Needs a run, since the engine pointer is dereferenced unchecked.
  GameEngine& engine = *session().engine();
  ASSERT_EQ(engine.start_command(), Err::OK);
  // Without a task an empty one is still queued, so the cycle has something to run before it
  // settles.
  engine.push_task([&engine, task] {
    if (task) task(engine);
  });
  while (engine.is_busy()) session().frame();
}

std::vector<std::string> SessionRig::take_events() {
  return std::exchange(events, {});
}

}  // namespace wf::fixtures
