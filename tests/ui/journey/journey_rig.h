// The journey page in a headless window, over a fixture session whose spin,
// confirm and escape only record that they were sent and settle at once: a
// test puts the page in a state by emitting canned snapshots, sends commands
// through the page's own controls, and lets the next settle bring a canned
// batch of presentation events, so every signal comes in the session's own
// order. Presentation time moves by hand, without drawing.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "headless.h"
#include "platform/value.h"
#include "session/replay_recorder.h"
#include "session/replay_store.h"
#include "session/save_slots.h"
#include "session/session_rig.h"
#include "shell/screen_navigator.h"

namespace wf {
class JourneyScreen;
}

namespace wf::journey_testing {

// A catalog of short tones for every sound the program names, under `root`.
void write_program_sounds(const std::string& root);

// The navigator as the game places it, under the canvas, with every scene
// that stands, over the session and its save slots; the caller removes it.
ScreenNavigator& add_navigator(ui::testing::ThemedWindow& window, const std::string& root,
                               GameSession& session, SaveSlots& slots);
void remove_navigator(ui::testing::ThemedWindow& window, ScreenNavigator* navigator);
// The frame drawn as it stands, without a frame's processing moving anything
// on, compared with the golden image of that name.
void expect_golden(ui::testing::ThemedWindow& window, const std::string& name);
// A left click at the control's centre, through the input dispatcher.
bool click(ui::testing::ThemedWindow& window, const ui::Control& control);

// Presentation time by hand: the tree processes (timers, nodes, deferred
// calls) without drawing.
struct HandTime {
  ui::SceneTree& tree;
  ManualClock& clock;
  void step(double seconds);
  void run(double seconds, double dt = 0.002);
  // Steps until `done` holds: the time it took, or -1 past the limit.
  double until(const std::function<bool()>& done, double limit = 10, double dt = 0.001);
};

// What the page is shown of a battle.
struct BattleView {
  struct Segment {
    const char* id;
    double weight;
  };
  std::vector<Segment> wheel{{"action.rig.cut", 3}, {"action.rig.guard", 1}};
  Array overlays;
  Dict cooldowns;  // action id: spins left
  Dict marks;      // action id: mark record, on the player's wheel
  Array player_statuses;
  Dict enemy_shield;  // {"amount", "hits"}
  bool rival_duel = false;
  bool awaiting_start = false;
  double player_hp = 40, player_hp_max = 50;
  double enemy_hp = 30, enemy_hp_max = 30;
  Value snapshot() const;
};

// A quiet step of the journey: no battle, an advance offered.
Value journey_snapshot(int64_t completed_steps = 4);
// The record with the key set to the value.
Value with(Value record, const char* key, Value value);

// Events as the session's presentation builds them.
Value wheel_event(const char* id, double fraction, const char* actor = "player");
Value damage_event(const char* target, double amount, double balance_after, double maximum);
Value text_event(const char* kind, const char* text);

class JourneyRig {
 public:
  static constexpr const char* CUT = "action.rig.cut";
  static constexpr const char* GUARD = "action.rig.guard";
  static constexpr const char* JAB = "action.rig.jab";
  static constexpr const char* WOLF = "enemy.rig.wolf";
  static constexpr const char* BITE = "action.rig.bite";  // the wolf's
  static constexpr const char* CROW = "enemy.rig.crow";
  static constexpr const char* RIVAL = "enemy.rival_traveler";

  explicit JourneyRig(const std::string& name = "journey");
  ~JourneyRig();

  // The navigator on the journey page over the hero's run.
  JourneyScreen& open();
  // What a settled command would have shown: applied at once unless held.
  void show(const Value& snapshot);
  // The session's frames until it settles.
  void settle();
  bool click(const ui::Control& control) { return journey_testing::click(window, control); }
  GameSession& session() { return game.session(); }
  std::vector<std::string> take_commands() { return std::exchange(commands, {}); }

  ui::testing::ThemedWindow window;
  fixtures::SessionRig game;
  std::string root;
  std::unique_ptr<ReplayStore> store;
  std::unique_ptr<ReplayRecorder> recorder;
  std::unique_ptr<SaveSlots> slots;
  ScreenNavigator* navigator = nullptr;
  JourneyScreen* screen = nullptr;
  HandTime time{window.tree, window.clock};
  // The ops the recording handlers took, in order.
  std::vector<std::string> commands;
  // Brought by the next settle, where the session emits its feedback.
  Array next_feedback;
  // An error the next settle reports as a failure inside resolution.
  std::string next_failure;
};

}  // namespace wf::journey_testing
