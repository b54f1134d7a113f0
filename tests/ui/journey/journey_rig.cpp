/*
 * Builds a journey page in a headless window and drives it by hand. Setup writes the sound
 * catalog, defines a few actions and enemies, and replaces three command handlers with ones that
 * record their op; opening then attaches a navigator, starts a run and shows the page. After that,
 * canned snapshots go straight out on the session's change signal, while canned feedback waits for
 * the next log change. Teardown detaches the navigator first, while the session and save slots it
 * was initialized with still exist.
 */
#include "journey_rig.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "battle/battle_state.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/enemy_definition.h"
#include "presentation/audio_catalog.h"
#include "screens/interface_scenes.h"
#include "screens/journey_screen.h"
#include "toolkit/canvas_window.h"
#include "toolkit/control.h"
#include "toolkit/input_event.h"

namespace wf::journey_testing {

void write_program_sounds(const std::string& root) {
  namespace fs = std::filesystem;
  // The directories come first because an ofstream doesn't create missing ones.
  fs::create_directories(root + "/assets/audio");
  ui::testing::write_tone(root + "/assets/tone.wav", 40);
  std::ofstream catalog(root + "/assets/audio/catalog.json");
  catalog << R"({"cues": [)";
  bool first = true;
  // Every cue points at the same tone file. Two cues a and b give one array of two objects, with
  // the comma written before b only. The ids go in unescaped, so they must hold no quote or
  // backslash.
  for (const auto& [id, role] : AudioCatalog::program_cues()) {
    catalog << (first ? "" : ",") << R"({"id": ")" << id.str()
            << R"(", "loop": false, "group": "ui", "variants": [{"path": "assets/tone.wav", "role": ")"
            << role.str() << R"("}]})";
    first = false;
  }
  catalog << "]}";
}

void HandTime::step(double seconds) {
  // Rounded rather than truncated, so a product that lands a hair under a whole microsecond
  // doesn't lose it. The clock moves first because the tree is handed the new time.
  clock.advance(int64_t(std::llround(seconds * 1e6)));
  tree.step(seconds, clock.now_usec());
}

void HandTime::run(double seconds, double dt) {
  // The last step is cut to what remains: 0.005 s at 0.002 runs 0.002, 0.002 and 0.001. The 1e-9
  // slack stops rounding in t from adding one more, nearly empty step.
  for (double t = 0; t < seconds - 1e-9; t += dt) step(std::min(dt, seconds - t));
}

// The condition is tested before any step, so one that already holds returns 0. The limit is
// checked before stepping, so the last step may pass it: with limit 0 and dt 0.001 one step still
// runs before -1 is returned.
double HandTime::until(const std::function<bool()>& done, double limit, double dt) {
  double t = 0;
  while (!done()) {
    if (t > limit) return -1;
    step(dt);
    t += dt;
  }
  return t;
}

Value BattleView::snapshot() const {
  Array loadout, weights;
  // Ids and weights are filled in step, so index i in both arrays means the same segment. The
  // default wheel gives weights 3 and 1 for cut and guard.
  for (const Segment& s : wheel) {
    loadout.emplace_back(s.id);
    weights.emplace_back(s.weight);
  }
  const Dict enemy_stats{{"hp_max", enemy_hp_max}, {"mp_max", 10.0}};
  return Dict{
      {"character_id", "character.hero"},
      {"busy", false},
      {"level", 3},
      {"gold", 120},
      {"experience", 20},
      {"next_level", 50},
      {"stats", Dict{{"hp_max", player_hp_max}, {"mp_max", 20.0}}},
      {"actors", Dict{{"player", Dict{{"hp", player_hp},
                                      {"mp", 12.0},
                                      {"pending_damage", 0},
                                      {"battle_statuses", player_statuses}}},
                      {"enemy", Dict{{"definition_id", JourneyRig::WOLF},
                                     {"hp", enemy_hp},
                                     {"mp", 6.0},
                                     {"shield", enemy_shield},
                                     {"stats", enemy_stats}}}}},
      {"loadout", std::move(loadout)},
      {"battle", Dict{{"phase", int64_t(BattleState::Phase::READY)},
                      {"encounter", Dict{{"rival_duel", rival_duel}}},
                      {"cooldowns", cooldowns},
                      {"action_marks", Dict{{"player", marks}}},
                      {"rival_awaiting_start", awaiting_start}}},
      {"roulette", Dict{{"weights", std::move(weights)}, {"overlays", overlays}, {"rival_weights", Array{}}}},
      {"escape", Dict{{"allowed", true}, {"available", true}, {"probability", 50}}},
      {"journey", Dict{{"completed_steps", 6}, {"route_steps", 6}, {"remaining_steps", 2}}},
      {"events", Dict{{"entries", Array{}}, {"current", Dict{}}}},
      {"draw", Dict{{"blocks_play", false}}},
  };
}

// Only the completed and route counts follow the argument; the remaining steps stay at 3 whatever
// is passed. There is no enemy actor.
Value journey_snapshot(int64_t completed_steps) {
  return Dict{
      {"character_id", "character.hero"},
      {"busy", false},
      {"stats", Dict{{"hp_max", 50.0}, {"mp_max", 20.0}}},
      {"actors", Dict{{"player", Dict{{"hp", 44.0}, {"mp", 20.0}}}}},
      {"battle", Dict{{"phase", int64_t(BattleState::Phase::INACTIVE)}}},
      {"journey", Dict{{"completed_steps", completed_steps},
                       {"route_steps", completed_steps},
                       {"remaining_steps", 3},
                       {"can_advance", true}}},
      {"events", Dict{{"entries", Array{Dict{}, Dict{}, Dict{}, Dict{}, Dict{}}}, {"current", Dict{}}}},
      {"draw", Dict{{"blocks_play", false}}},
  };
}

Value wheel_event(const char* id, double fraction, const char* actor) {
  return Dict{{"kind", "wheel"}, {"draw", Dict{{"id", id}, {"fraction", fraction}, {"actor_id", actor}}}};
}

// Nothing is computed here: the caller keeps the numbers consistent, as in 6 damage that leaves 24
// of 30.
Value damage_event(const char* target, double amount, double balance_after, double maximum) {
  return Dict{{"kind", "damage"},       {"target_id", target}, {"amount", amount},
              {"critical", false},      {"resource", "hp"},    {"balance_after", balance_after},
              {"resource_max", maximum}};
}

// The record must hold a dictionary.
Value with(Value record, const char* key, Value value) {
  record.as_dict().set(key, std::move(value));
  return record;
}

Value text_event(const char* kind, const char* text) {
  return Dict{{"kind", kind}, {"target_id", "player"}, {"text", text}, {"critical", false}};
}

JourneyRig::JourneyRig(const std::string& name) : root(ui::testing::scratch_directory(name)) {
  write_program_sounds(root);
  auto& cut = game.f.content.define<ActionDefinition>(Id(CUT));
  cut.display_name = "斩击";
  cut.icon_path = "assets/ui/icons/blades.png";
  auto& guard = game.f.content.define<ActionDefinition>(Id(GUARD));
  guard.display_name = "格挡";
  guard.icon_path = "assets/ui/icons/shield.png";
  auto& jab = game.f.content.define<ActionDefinition>(Id(JAB));
  jab.display_name = "刺击";
  jab.icon_path = "assets/ui/icons/sword.png";
  auto& bite = game.f.content.define<ActionDefinition>(Id(BITE));
  bite.display_name = "撕咬";
  bite.icon_path = "assets/ui/icons/paw.png";
  auto& wolf = game.f.content.define<EnemyDefinition>(Id(WOLF));
  wolf.actions = {Id(BITE)};
  wolf.display_name = "灰狼";
  wolf.illustration = "assets/illustrations/enemies/dire_wolf.webp";
  auto& crow = game.f.content.define<EnemyDefinition>(Id(CROW));
  crow.display_name = "寒鸦";
  crow.illustration = "assets/illustrations/enemies/astral_wisp.webp";
  game.f.content.define<EnemyDefinition>(Id(RIVAL)).display_name = "残镜旅人";
  for (const char* op : {"spin", "confirm", "escape"}) {
    game.table->set_handler(Id(op), [this, op](GameEngine& engine, const Array&) {
      // A refused command returns its error before anything is recorded, so commands lists only
      // ops that started.
      if (Err err = engine.start_command(Id(op)); err != Err::OK) return CommandResult{err, ""};
      commands.emplace_back(op);
      // The exchange empties next_failure as the task takes the message, so one setting fails one
      // command and the following ones run normally.
      if (!next_failure.empty())
        engine.push_task([&engine, message = std::exchange(next_failure, {})] { engine.fail(message); });
      return CommandResult{};
    });
  }
  GameSession& s = game.session();
  // The settle's first notice: the canned batch goes out where the session's own would.
  s.log_changed.connect([this] {
    if (next_feedback.empty()) return;
    // Taken out before the emit, so a further log change, even one raised by a listener, finds
    // nothing to send twice.
    const Array batch = std::exchange(next_feedback, {});
    game.session().feedback_ready.emit(batch);
  });
  store = std::make_unique<ReplayStore>(root + "/replays");
  recorder = std::make_unique<ReplayRecorder>(s, *store, "test");
  slots = std::make_unique<SaveSlots>(s, root + "/saves", *recorder);
}

ScreenNavigator& add_navigator(ui::testing::ThemedWindow& window, const std::string& root,
                               GameSession& session, SaveSlots& slots) {
  // Paths, clock and scenes are set before initialize. The canvas then owns the navigator, and the
  // returned reference holds until remove_navigator.
  auto made = std::make_unique<ScreenNavigator>();
  made->settings_path = root + "/settings.cfg";
  made->resource_root = root;
  made->clock = &window.clock;
  made->log = [](const std::string&) {};
  install_interface_scenes(*made);
  // Under the canvas, as in the game, for its theme and fonts.
  ScreenNavigator* navigator = window.canvas().add_child(std::move(made));
  navigator->use_loop(window.loop.get());
  navigator->initialize(session, slots);
  return *navigator;
}

void remove_navigator(ui::testing::ThemedWindow& window, ScreenNavigator* navigator) {
  // Null when a rig was never opened.
  if (!navigator) return;
  navigator->detach();
  // The child comes back as an owning pointer, and reset destroys it at once.
  window.canvas().remove_child(navigator).reset();
}

void expect_golden(ui::testing::ThemedWindow& window, const std::string& name) {
  window.window->render(window.tree);
  SDL_Surface* frame = window.window->read_canvas();
  ASSERT_NE(frame, nullptr);
  // EXPECT, not ASSERT, so a mismatch still reaches the free below.
  EXPECT_EQ(ui::testing::compare_with_golden(frame, name), "");
  SDL_FreeSurface(frame);
}

// The click goes to a point, not to the control, so whatever the dispatcher finds there receives
// it. A control at 100,40 sized 80 by 20 is pressed at 140,50.
bool click(ui::testing::ThemedWindow& window, const ui::Control& control) {
  const ui::Rect r = control.global_rect();
  bool handled = false;
  for (auto kind : {ui::InputEvent::Kind::POINTER_PRESS, ui::InputEvent::Kind::POINTER_RELEASE}) {
    ui::InputEvent event;
    event.kind = kind;
    event.position = event.window_position = {r.x + r.w / 2, r.y + r.h / 2};
    // Dispatch stands left of the ||; the other way round, a handled press would short-circuit and
    // the release would never be sent.
    handled = window.loop->input().dispatch(event) || handled;
  }
  return handled;
}

JourneyRig::~JourneyRig() {
  remove_navigator(window, navigator);
}

JourneyScreen& JourneyRig::open() {
  navigator = &add_navigator(window, root, game.session(), *slots);
  EXPECT_EQ(game.session().new_run(Id("character.hero"), 3), Err::OK);
  // The run's start is settled before the page opens.
  game.run_frames();
  navigator->open_screen("journey");
  screen = dynamic_cast<JourneyScreen*>(navigator->page());
  EXPECT_NE(screen, nullptr);
  // Lets the tree process once, so work deferred by the opening runs before the test looks at the
  // page.
  time.step(0.01);
  return *screen;
}

void JourneyRig::show(const Value& snapshot) {
  // Reaches the signal's listeners without running a command; the canned values aren't written
  // into the session.
  game.session().changed.emit(snapshot);
}

void JourneyRig::settle() {
  game.run_frames();
}

}  // namespace wf::journey_testing
