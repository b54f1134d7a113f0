/*
 * Shows the state of a replay player and turns button presses into calls on it. initialize ties
 * the bar to a player and follows its state_changed signal, which runs apply_refresh. process adds
 * a look at each frame, for changes such as a modal opening or closing. The bar holds a plain
 * pointer to the player and a connection on it, so release must run while the player still exists;
 * the destructor calls it for a bar that is still tied.
 */
#include "replay/replay_toolbar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/printf_format.h"
#include "session/replay_player.h"
#include "shell/screen_navigator.h"
#include "shell/session_modal_flow.h"
#include "toolkit/base_button.h"
#include "toolkit/box_container.h"
#include "toolkit/button.h"
#include "toolkit/label.h"
#include "toolkit/landscape_layout.h"

namespace wf {
namespace {

constexpr int ROW_SEPARATION = 4;

ui::Button* tool_button(ui::Control& row, const char* name, const char* text) {
  auto* button = row.make_child<ui::Button>(text, name);
  button->set_theme_type_variation("ToolbarButton");
  return button;
}

// The %g format drops needless zeros: 0.25 gives "0.25×" and 1.0 gives "1×".
std::string speed_text(double speed) {
  char number[32];
  std::snprintf(number, sizeof number, "%g", speed);
  return std::string(number) + "×";
}

}  // namespace

ReplayToolbar::ReplayToolbar(std::string name) : PanelContainer(std::move(name)) {
  set_theme_type_variation("ReplayToolbar");
  set_visible(false);
  auto* row = make_child<ui::HBoxContainer>("Row");
  row->add_constant_override("separation", ROW_SEPARATION);
  progress_ = row->make_child<ui::Label>("", "Progress");
  progress_->set_theme_type_variation("ToolbarLabel");
  progress_->set_v_size_flags(ui::SIZE_SHRINK_CENTER);
  pause_ = tool_button(*row, "Pause", "播放");
  pause_->set_custom_minimum_size({52, 0});
  previous_ = tool_button(*row, "Previous", "上一步");
  step_ = tool_button(*row, "Step", "下一步");
  restart_ = tool_button(*row, "Restart", "从头");
  latest_ = tool_button(*row, "Latest", "最新");
  action_ = row->make_child<ui::Label>("", "Action");
  action_->set_theme_type_variation("ToolbarLabel");
  action_->set_overrun(ui::TextOverrun::ELLIPSIS);
  action_->set_custom_minimum_size({ACTION_MIN_WIDTH, 0});
  action_->set_h_size_flags(ui::SIZE_EXPAND_FILL);
  action_->set_v_size_flags(ui::SIZE_SHRINK_CENTER);
  action_->set_mouse_filter(ui::MouseFilter::STOP);
  auto* speed = row->make_child<ui::HBoxContainer>("Speed");
  speed->add_constant_override("separation", 2);
  auto group = std::make_shared<ui::ButtonGroup>();
  // Buttons are added in the order of SPEEDS, so one index serves both lists; the press handlers
  // and apply_refresh rely on this.
  for (double value : SPEEDS) {
    auto* entry = speed->make_child<ui::Button>(speed_text(value));
    entry->set_theme_type_variation("SpeedButton");
    entry->set_button_group(group);
    speeds_.push_back(entry);
  }
  // DEFAULT_SPEED is an index and not a rate: entry 2 is 1.0, shown as "1×".
  speeds_[DEFAULT_SPEED]->set_pressed(true);
  exit_ = tool_button(*row, "Exit", "退出回播");
  connect_controls();
  minimum_size_changed.connect([this] { place(); });
}

ReplayToolbar::~ReplayToolbar() {
  release();
}

// Disconnects before the pointer is cleared, as the link can only be dropped through the player. A
// second call does nothing.
void ReplayToolbar::release() {
  if (player_) player_->state_changed.disconnect(state_link_);
  player_ = nullptr;
}

void ReplayToolbar::initialize(ScreenNavigator& navigation, ReplayPlayer* opponent) {
  // The old link goes before player_ is overwritten; otherwise the former player would keep
  // refreshing this bar.
  release();
  navigation_ = &navigation;
  rival_ = opponent != nullptr;
  player_ = opponent ? opponent : navigation.replay_player();
  if (!player_) return;
  state_link_ = player_->state_changed.connect([this] { apply_refresh(); });
  restart_->set_visible(rival_);
  latest_->set_visible(rival_);
  if (rival_) {
    set_theme_type_variation("RivalToolbar");
    exit_->set_text("返回旅途");
  }
  navigation.bind_touch_details(*action_, [this] { show_action_details(); });
  speeds_[DEFAULT_SPEED]->set_pressed(true);
  apply_refresh();
}

// Runs once, from the constructor. The handlers look up player_ and navigation_ at the moment of
// the press, so they follow a change of player and do nothing after release.
void ReplayToolbar::connect_controls() {
  auto to_player = [this](ui::Button& button, void (ReplayPlayer::*call)()) {
    button.pressed.connect([this, call] {
      if (player_) (player_->*call)();
    });
  };
  to_player(*pause_, &ReplayPlayer::toggle_pause);
  to_player(*previous_, &ReplayPlayer::previous);
  to_player(*step_, &ReplayPlayer::step);
  to_player(*restart_, &ReplayPlayer::restart);
  to_player(*latest_, &ReplayPlayer::seek_latest);
  exit_->pressed.connect([this] {
    if (!navigation_) return;
    if (rival_)
      navigation_->toggle_rival_view();
    else
      navigation_->exit_replay();
  });
  for (size_t i = 0; i < speeds_.size(); ++i)
    speeds_[i]->pressed.connect([this, i] {
      if (player_) player_->set_speed(SPEEDS[i]);
    });
  action_->mouse_entered.connect([this] { show_action_details(); });
  action_->mouse_exited.connect([this] {
    if (navigation_) navigation_->hide_details();
  });
}

void ReplayToolbar::show_action_details() {
  if (player_ && navigation_) navigation_->show_details(player_->action_text(), action_->global_rect());
}

int ReplayToolbar::selected_speed() const {
  for (size_t i = 0; i < speeds_.size(); ++i)
    if (speeds_[i]->is_pressed()) return int(i);
  return -1;
}

bool ReplayToolbar::wanted() const {
  // The run's result lies over the bar's place: the bar steps aside so the
  // result's own buttons stay in reach, and comes back when it closes.
  return player_ && player_->active() &&
         !(navigation_ && navigation_->has_modal(SessionModalFlow::RESULT));
}

// A paused player does not count as waiting, so the bar then keeps its usual text even with a
// notice open.
bool ReplayToolbar::waits_at_notice() const {
  return player_ && !player_->paused() && navigation_ && navigation_->has_modal(SessionModalFlow::NOTICE);
}

void ReplayToolbar::apply_refresh() {
  const bool shown = wanted();
  set_visible(shown);
  // Past this point player_ is set, since wanted() is false without one. A hidden bar keeps its
  // old texts until it is shown again.
  if (!shown) return;
  waiting_ = waits_at_notice();
  progress_->set_text(
      printf_format("回播 %d / %d", player_->position(), static_cast<int64_t>(player_->commands().size())));
  pause_->set_text(player_->paused() ? "播放" : "暂停");
  if (waiting_)
    action_->set_text(NOTICE_WAIT);
  else
    action_->set_text(player_->message().empty() ? player_->action_text() : player_->message());
  bool known = false;
  // The table holds powers of two, which a double stores exactly, so plain equality works. A speed
  // outside the table, say 3, matches no entry and leaves them all unpressed.
  for (size_t i = 0; i < speeds_.size(); ++i)
    if (SPEEDS[i] == player_->speed()) {
      speeds_[i]->set_pressed(true);
      known = true;
    }
  if (!known)
    for (ui::Button* entry : speeds_) entry->set_pressed(false);
  update_enabled();
}

// With 10 commands, position 0 disables Previous and Restart, and position 10 disables Step and
// Latest, along with Pause if the player is paused. With no commands the position 0 is both start
// and end.
void ReplayToolbar::update_enabled() {
  if (!player_) return;
  const int64_t count = static_cast<int64_t>(player_->commands().size());
  const bool at_end = player_->position() == count;
  const bool at_start = player_->position() == 0;
  // A busy session blocks the buttons only while paused; during playback the way out and the step
  // back stay open.
  const bool busy = player_->paused() && player_->session_busy();
  const bool seeking = player_->is_seeking();
  exit_->set_disabled(busy);
  pause_->set_disabled(seeking || (player_->paused() && at_end));
  step_->set_disabled(seeking || at_end);
  previous_->set_disabled(busy || seeking || at_start);
  restart_->set_disabled(busy || seeking || count == 0 || at_start);
  latest_->set_disabled(busy || seeking || at_end);
}

// The full refresh runs only when the visibility or the wait at a notice differs from what the bar
// shows; the enabled states are renewed in each frame in which it is visible.
void ReplayToolbar::process(double) {
  if (wanted() != is_visible() || (is_visible() && waits_at_notice() != waiting_)) apply_refresh();
  if (is_visible()) update_enabled();
}

// Centres the bar on the column and lets it grow past both sides if its contents need more. A
// minimum width of 700 gives 880 at x 360; 905 gives 905 at 347.5, floored to 347 to stay on a
// whole unit.
void ReplayToolbar::place() {
  const ui::Vec2 canvas = ui::LandscapeLayout::DESIGN_SIZE;
  const ui::Vec2 own = minimum_size();
  const float width = std::max(own.x, COLUMN_WIDTH);
  set_rect({std::floor(COLUMN_LEFT + (COLUMN_WIDTH - width) / 2), canvas.y - own.y - BOTTOM_GAP, width, own.y});
}

}  // namespace wf
