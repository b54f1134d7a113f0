// The journey page's side panels over a fixture session with a few talents,
// items and a scribe whose primary attribute is strength: a test places one
// panel under the canvas, hands it canned snapshots as the page would, and
// reads what it shows; the draw and the courtyard's opening only record that
// they were sent. Snapshot parts are built by the helpers below.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "headless.h"
#include "journey_rig.h"
#include "platform/value.h"
#include "session/replay_recorder.h"
#include "session/replay_store.h"
#include "session/save_slots.h"
#include "session/session_rig.h"
#include "shell/screen_navigator.h"
#include "shell/session_panel.h"

namespace wf::side_panel_testing {

inline constexpr const char* SCRIBE = "character.rig.scribe";
// Talents with their tags: each a tag of its own, then two that share "magic".
inline constexpr const char* TALENTS[] = {"talent.rig.road", "talent.rig.book", "talent.rig.coin",
                                          "talent.rig.star", "talent.rig.moon"};
inline constexpr const char* HELMET = "item.rig.helmet";
inline constexpr const char* SWORD = "item.rig.sword";
inline constexpr const char* TONIC = "item.rig.tonic";
inline constexpr const char* COURTYARD = "courtyard.rig.tower";

Dict talent_entry(const char* id, int uid, bool dormant = false, bool occupies = true);
Dict item_entry(const char* id, int uid, int64_t quantity = 1, bool equipped = false, bool dormant = false);
Dict offer(int index, double price, int64_t remaining = 1, bool affordable = true);
// A quiet step at no merchant, with the parts given laid over it.
Dict side_snapshot(const Dict& parts = {});

class SidePanelRig {
 public:
  explicit SidePanelRig(const std::string& name);
  ~SidePanelRig();

  template <class Panel>
  Panel& add(const ui::Rect& at) {
    Panel* panel = window.canvas().add_child(std::make_unique<Panel>());
    panel->set_rect(at);
    panel->initialize(game.session(), *navigator);
    panels.push_back(panel);
    return *panel;
  }
  void feed(SessionPanel& panel, const Dict& snapshot);
  bool click(const ui::Control& control) { return journey_testing::click(window, control); }
  void frame() { window.frame(); }
  std::vector<std::string> take_commands() { return std::exchange(commands, {}); }

  ui::testing::ThemedWindow window;
  fixtures::SessionRig game;
  std::string root;
  std::unique_ptr<ReplayStore> store;
  std::unique_ptr<ReplayRecorder> recorder;
  std::unique_ptr<SaveSlots> slots;
  ScreenNavigator* navigator = nullptr;
  std::vector<SessionPanel*> panels;
  std::vector<std::string> commands;
  journey_testing::HandTime time{window.tree, window.clock};
};

}  // namespace wf::side_panel_testing
