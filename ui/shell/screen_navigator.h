// The root of the interface, one for the program's life: it shows one page
// (a screen chosen by id) with a stack of modals above it, and carries the
// shell's services that every screen reaches through it (touch, audio,
// settings, the presentation clock). It listens to the player's session and
// runs the session modal flow at most once per frame, at the frame's end,
// while the page asks for it, a run exists, the session is idle, no
// presentation plays and the application is in the foreground.
//
// Only the top modal processes and takes input. Screens and modals are made
// only by the navigator, which fills in their fields before they enter the
// tree, and disposed of only by it, which calls their `leave` first.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/err.h"
#include "platform/signal.h"
#include "platform/value.h"
#include "presentation/settings_store.h"
#include "shell/details_stand_in.h"
#include "shell/scene_library.h"
#include "shell/session_modal_flow.h"
#include "shell/ui_screen.h"
#include "toolkit/control.h"
#include "toolkit/presentation_clock.h"

struct SDL_Texture;

namespace wf::ui {
class FrameLoop;
class ImageCache;
class ImageIcons;
}  // namespace wf::ui

namespace wf {

class AlertBox;
class AudioDirector;
class GameSession;
class ReplayPlayer;
class ReplayStore;
class SaveSlots;
class TouchInteraction;

class ScreenNavigator : public ui::Control {
 public:
  static constexpr std::array<std::string_view, 4> SCREEN_IDS{"start", "characters", "replays", "journey"};
  static constexpr std::string_view SETTINGS_MODAL = "ui/modals/settings_modal";
  static constexpr std::string_view SAVE_BROWSER = "ui/modals/save_browser";

  ScreenNavigator();
  ~ScreenNavigator() override;

  // Set by the main scene before the navigator enters the tree.
  SceneLibrary scenes;
  std::map<std::string, std::string, std::less<>> screens;  // screen id → scene path
  std::string initial_screen = "start";
  std::string settings_path = SettingsStore::default_path();
  std::string resource_root;     // of the audio catalog and sounds; the one in force when empty
  const Clock* clock = nullptr;  // real time (sound spacing); the steady clock when none
  std::function<void(const std::string&)> log;  // developer messages; standard error when unset

  // The frame loop whose input, focus and timers the shell uses (null: none).
  void use_loop(ui::FrameLoop* loop);

  // Once, at start-up: keeps both, listens to them and opens the first page.
  void initialize(GameSession& session, SaveSlots& saves);
  void attach_replays(const ReplayStore& store, ReplayPlayer& player);
  // Disposes of the page and the modals (they leave first) and forgets what
  // start-up handed over, before it goes.
  void detach();

  void open_screen(std::string_view id);
  UIScreen* open_modal(std::string_view scene, Dict payload = {});
  void remove_modal(UIScreen* modal);
  void close_modal();
  void dismiss(std::string_view scene);
  bool has_modal(std::string_view scene) const;
  bool has_open_modal() const { return !stack_.empty(); }
  // The open modals, bottom first.
  std::vector<UIScreen*> modals() const;
  UIScreen* page() const { return page_.get(); }

  void set_presentation_busy(bool busy);
  void schedule_flow();

  // `anchor` in canvas coordinates (a control's global rectangle).
  void show_details(const std::string& text, const ui::Rect& anchor);
  void hide_details();
  void bind_touch_details(ui::Control& control, std::function<void()> reveal);
  void bind_touch_actions(ui::Control& control, std::function<void()> tap, std::function<void()> hold);

  void open_settings();
  void open_save_browser(bool saving = false);
  Err open_slot(int slot, bool backup = false);
  void continue_journey();
  void go_home();
  void set_background_suspended(bool stopped);
  AlertBox& alert(const std::string& title, const std::string& message);
  std::vector<AlertBox*> alerts() const;
  bool session_busy() const;

  // Replays: the gate and clock of the replay player. Their toolbar and
  // overlay and the rival mirror view hook in here when they land.
  // Opens a fresh replays page, then the recording on the journey page, or
  // the alert with the player's message over the replays page.
  Err play_replay(const std::string& id);
  void exit_replay(std::string_view screen = "replays");
  void show_recording_error(const std::string& message);
  bool ready_for_replay_command() const;
  void sync_replay_clock();

  void relayout();

  // Pictures of the loop's window, decoded once; null without a window. A
  // refused or missing picture is the placeholder.
  ui::ImageIcons* icons();
  SDL_Texture* picture(std::string_view path);

  SettingsStore& settings() { return settings_; }
  ui::PresentationClock& presentation_clock() { return presentation_clock_; }
  TouchInteraction& touch() { return *touch_; }
  AudioDirector& audio() { return *audio_; }
  DetailsStandIn& details() { return *details_; }
  SessionModalFlow& modal_flow() { return *modal_flow_; }
  // What stops the interface from starting (the audio catalog's problems).
  const std::vector<std::string>& startup_problems() const;

  GameSession* session() const { return session_; }
  SaveSlots* save_slots() const { return saves_; }
  const ReplayStore* replays() const { return replays_; }
  ReplayPlayer* replay_player() const { return replay_player_; }
  bool background_suspended() const { return background_suspended_; }
  bool presentation_busy() const { return presentation_busy_; }
  bool flow_scheduled() const { return flow_scheduled_; }
  // Runs of the flow that reached `present`, for tests and diagnostics.
  uint64_t flow_runs() const { return flow_runs_; }

  Signal<> modal_opened;
  Signal<> modal_closed;

  void unhandled_input(ui::InputEvent& event) override;

 protected:
  void on_enter() override;
  void on_exit() override;

 private:
  struct Stacked {
    ui::WeakRef<UIScreen, ui::Node> modal;
    ui::WeakRef<ui::Control, ui::Node> focus;  // what had the keyboard focus when it opened
  };

  void start();
  UIScreen* create(std::string_view scene, ui::Node& parent, Dict payload, GameSession* session);
  void discard_screen(UIScreen* screen);
  void update_modal_processing();
  void run_flow();
  void on_feedback(const Array& events);
  void on_reported(Id operation, Err error);
  void settings_changed(const std::string& key);
  void settings_write_failed(Err error);
  void on_node_added(ui::Node* node);
  void play_button_sound(const ui::Node& button);
  void say(const std::string& message) const;
  void check_scenes() const;

  SettingsStore settings_;
  ui::PresentationClock presentation_clock_;
  ui::Control* pages_;
  ui::Control* modals_;
  DetailsStandIn* details_;
  TouchInteraction* touch_ = nullptr;
  AudioDirector* audio_ = nullptr;
  ui::FrameLoop* loop_ = nullptr;
  std::unique_ptr<ui::ImageCache> images_;
  std::unique_ptr<ui::ImageIcons> icons_;
  uint64_t loop_ending_link_ = 0;
  uint64_t window_link_ = 0;
  uint64_t node_added_link_ = 0;
  bool started_ = false;
  bool laying_out_ = false;

  GameSession* session_ = nullptr;
  SaveSlots* saves_ = nullptr;
  std::vector<uint64_t> session_links_;
  uint64_t autosave_link_ = 0;
  const ReplayStore* replays_ = nullptr;
  ReplayPlayer* replay_player_ = nullptr;
  uint64_t replay_link_ = 0;

  ui::WeakRef<UIScreen, ui::Node> page_;
  std::vector<Stacked> stack_;  // bottom first
  std::unique_ptr<SessionModalFlow> modal_flow_;
  // Taken out of the tree at once, freed at the end of the frame.
  std::vector<std::unique_ptr<ui::Node>> discarded_;
  ui::WeakRef<AlertBox, ui::Node> settings_alert_;
  bool flow_scheduled_ = false;
  bool presentation_busy_ = false;
  bool background_suspended_ = false;
  uint64_t flow_runs_ = 0;
};

}  // namespace wf
