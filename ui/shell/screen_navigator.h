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
//
// It also hosts the two ways of watching recorded play: a stored recording
// played into the player's own session under the replay toolbar, and the
// rival mirror view, a second session and player showing the rival's run
// read-only over the player's hidden page (screen_navigator_replay.cpp).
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
#include "shell/details_popup.h"
#include "shell/scene_library.h"
#include "shell/session_modal_flow.h"
#include "shell/ui_screen.h"
#include "toolkit/control.h"
#include "toolkit/presentation_clock.h"
#include "toolkit/shared_picture.h"

struct SDL_Texture;

namespace wf::ui {
class CanvasLayer;
class FrameLoop;
class ImageCache;
class ImageIcons;
class MessageBox;
}  // namespace wf::ui

namespace wf {

class AudioDirector;
class GameSession;
class ReplayPlayer;
class ReplayStore;
class ReplayToolbar;
class RivalMirror;
class SaveSlots;
class TouchInteraction;

class ScreenNavigator : public ui::Control {
 public:
  static constexpr std::array<std::string_view, 4> SCREEN_IDS{"start", "characters", "replays", "journey"};
  static constexpr std::string_view SETTINGS_MODAL = "ui/modals/settings_modal";
  static constexpr std::string_view SAVE_BROWSER = "ui/modals/save_browser";
  static constexpr std::string_view CONTENT_MODAL = "ui/modals/content_modal";
  static constexpr int OVERLAY_LAYER = 20;
  static constexpr int DETAILS_LAYER = 30;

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
  // Gives the control the keyboard focus; nothing without a loop.
  void grab_focus(ui::Control& control);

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

  // `anchor` in canvas coordinates (a control's global rectangle); `above`
  // puts the callout over the anchor where it fits, clear of a row of
  // neighbours beside it. A quality is stamped beside the text as a seal.
  void show_details(const std::string& text, const ui::Rect& anchor, bool above = false) {
    show_details(text, anchor, QualityMark{}, above);
  }
  void show_details(const std::string& text, const ui::Rect& anchor, const QualityMark& quality,
                    bool above = false);
  void hide_details();
  void bind_touch_details(ui::Control& control, std::function<void()> reveal);
  void bind_touch_actions(ui::Control& control, std::function<void()> tap, std::function<void()> hold);

  void open_settings();
  void open_save_browser(bool saving = false);
  Err open_slot(int slot, bool backup = false);
  void continue_journey();
  void go_home();
  void set_background_suspended(bool stopped);
  ui::MessageBox& alert(const std::string& title, const std::string& message);
  std::vector<ui::MessageBox*> alerts() const;
  bool session_busy() const;

  // Replays and the rival mirror view.
  Err play_replay(const std::string& id);
  void exit_replay(std::string_view screen = "replays");
  void toggle_rival_view();
  void show_recording_error(const std::string& message);
  bool ready_for_replay_command() const;
  void sync_replay_clock();
  bool rival_view_open() const { return rival_ != nullptr; }
  bool rival_sync_pending() const { return rival_sync_pending_; }
  // Null while the mirror view is closed.
  GameSession* rival_session() const;
  ReplayPlayer* rival_replay() const;
  UIScreen* rival_page() const { return rival_page_.get(); }
  ReplayToolbar* rival_toolbar() const { return rival_toolbar_; }
  ReplayToolbar* replay_toolbar() const { return replay_toolbar_; }
  // A shown replay bar lies at this canvas point: presses there are the bar's,
  // whatever modal lies under it.
  bool overlay_takes(ui::Vec2 at) const;
  // The full-canvas surface above the canvas that holds the toolbars.
  ui::Control* overlay_surface() const { return overlay_surface_; }

  // Pictures of the loop's window; null without a window. A refused or missing
  // picture is the placeholder. Icons are decoded once; an illustration is held
  // by what shows it and decoded again once nothing does.
  ui::ImageIcons* icons();
  ui::SharedPicture picture(std::string_view path);

  void relayout();

  SettingsStore& settings() { return settings_; }
  ui::PresentationClock& presentation_clock() { return presentation_clock_; }
  TouchInteraction& touch() { return *touch_; }
  AudioDirector& audio() { return *audio_; }
  DetailsPopup& details() { return *details_; }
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
  // Freed at the end of the frame.
  void discard_later(std::unique_ptr<ui::Node> node);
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
  // The player whose playback the clock and the modals follow now.
  ReplayPlayer* active_player() const;
  void make_overlay();
  void on_rival_synced(Err error);
  void open_rival_view();
  void close_rival_view();
  void run_rival_flow();

  SettingsStore settings_;
  ui::PresentationClock presentation_clock_;
  ui::Control* pages_;
  ui::Control* modals_;
  DetailsPopup* details_;
  TouchInteraction* touch_ = nullptr;
  AudioDirector* audio_ = nullptr;
  ui::FrameLoop* loop_ = nullptr;
  std::unique_ptr<ui::ImageCache> images_;
  std::unique_ptr<ui::ImageIcons> icons_;
  uint64_t loop_ending_link_ = 0;
  uint64_t window_link_ = 0;
  uint64_t node_added_link_ = 0;
  uint64_t closing_link_ = 0;
  bool started_ = false;
  bool laying_out_ = false;

  GameSession* session_ = nullptr;
  SaveSlots* saves_ = nullptr;
  std::vector<uint64_t> session_links_;
  uint64_t autosave_link_ = 0;
  const ReplayStore* replays_ = nullptr;
  ReplayPlayer* replay_player_ = nullptr;
  uint64_t replay_link_ = 0;
  ui::CanvasLayer* overlay_layer_ = nullptr;
  ui::Control* overlay_surface_ = nullptr;
  ReplayToolbar* replay_toolbar_ = nullptr;
  RivalMirror* rival_ = nullptr;
  ReplayToolbar* rival_toolbar_ = nullptr;
  ui::WeakRef<UIScreen, ui::Node> rival_page_;
  bool rival_sync_pending_ = false;

  ui::WeakRef<UIScreen, ui::Node> page_;
  std::vector<Stacked> stack_;  // bottom first
  std::unique_ptr<SessionModalFlow> modal_flow_;
  // Taken out of the tree at once, freed at the end of the frame.
  std::vector<std::unique_ptr<ui::Node>> discarded_;
  ui::WeakRef<ui::MessageBox, ui::Node> settings_alert_;
  bool flow_scheduled_ = false;
  bool presentation_busy_ = false;
  bool background_suspended_ = false;
  uint64_t flow_runs_ = 0;
};

}  // namespace wf
