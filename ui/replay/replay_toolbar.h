// The floating bar that drives a replay player: the step count, the player's
// status or the command being played, play and pause, a step back and forth,
// the speed, and the way out. In rival mode (the mirror view) it is tinted
// with the rival view's paper, can also seek to the rival run's opening and
// latest step, and its way out returns to the journey. It shows exactly while
// its player is active; the enabled states follow the player every frame.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "toolkit/container.h"

namespace wf::ui {
class Button;
class Label;
}  // namespace wf::ui

namespace wf {

class ReplayPlayer;
class ScreenNavigator;

class ReplayToolbar : public ui::PanelContainer {
 public:
  static constexpr std::array<double, 7> SPEEDS{0.25, 0.5, 1.0, 2.0, 4.0, 8.0, 16.0};
  static constexpr int DEFAULT_SPEED = 2;
  // The bar lies under the journey page's centre column, between the buttons
  // at the bottom of the side columns, so it hides none of the page's controls.
  static constexpr float COLUMN_LEFT = 360;
  static constexpr float COLUMN_WIDTH = 880;
  static constexpr float BOTTOM_GAP = 16;  // from the canvas's bottom edge
  // The command being played takes what the controls leave, at least this;
  // cut short, it shows whole under the pointer.
  static constexpr float ACTION_MIN_WIDTH = 80;
  // What the bar says while playback waits for the viewer to close a notice.
  static constexpr const char* NOTICE_WAIT = "回播暂候：点击提示继续";

  explicit ReplayToolbar(std::string name = "ReplayToolbar");
  ~ReplayToolbar() override;

  // Without an opponent it drives the navigator's replay player; with one,
  // that player in rival mode.
  void initialize(ScreenNavigator& navigation, ReplayPlayer* opponent = nullptr);
  // Forgets the player (before it goes).
  void release();
  void apply_refresh();
  void update_enabled();

  ReplayPlayer* player() const { return player_; }
  bool rival_mode() const { return rival_; }
  ui::Label& progress() const { return *progress_; }
  ui::Label& action() const { return *action_; }
  ui::Button& pause_button() const { return *pause_; }
  ui::Button& previous_button() const { return *previous_; }
  ui::Button& step_button() const { return *step_; }
  ui::Button& restart_button() const { return *restart_; }
  ui::Button& latest_button() const { return *latest_; }
  ui::Button& exit_button() const { return *exit_; }
  ui::Button& speed_button(size_t index) const { return *speeds_.at(index); }
  // The selected speed entry, -1 for none.
  int selected_speed() const;

  void process(double delta) override;

 private:
  void connect_controls();
  void place();
  void show_action_details();
  bool wanted() const;
  bool waits_at_notice() const;

  ScreenNavigator* navigation_ = nullptr;
  ReplayPlayer* player_ = nullptr;
  bool rival_ = false;
  uint64_t state_link_ = 0;
  ui::Label* progress_;
  ui::Button* pause_;
  ui::Button* previous_;
  ui::Button* step_;
  ui::Button* restart_;
  ui::Button* latest_;
  ui::Label* action_;
  std::vector<ui::Button*> speeds_;
  ui::Button* exit_;
  bool waiting_ = false;
};

}  // namespace wf
