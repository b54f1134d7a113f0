// The navigator's replay overlay and rival mirror view.
#include <algorithm>

#include "platform/record.h"
#include "replay/replay_toolbar.h"
#include "replay/rival_mirror.h"
#include "session/game_session.h"
#include "session/replay_player.h"
#include "shell/screen_navigator.h"
#include "toolkit/landscape_layout.h"

namespace wf {

// The surface covers the whole design canvas, so it ignores the mouse: a press outside the
// toolbars must reach the page and the modals below it.
void ScreenNavigator::make_overlay() {
  overlay_layer_ = make_child<ui::CanvasLayer>(OVERLAY_LAYER, "Overlay");
  overlay_surface_ = overlay_layer_->make_child<ui::Control>("Surface");
  overlay_surface_->set_mouse_filter(ui::MouseFilter::IGNORE);
  overlay_surface_->set_size(ui::LandscapeLayout::DESIGN_SIZE);
}

void ScreenNavigator::attach_replays(const ReplayStore& store, ReplayPlayer& player) {
  // A second call replaces the player. The old one is unhooked first, since both of its callbacks
  // capture this navigator; the overlay and its toolbar are built once and only initialized again.
  if (replay_player_) {
    replay_player_->ready_for_command = nullptr;
    replay_player_->state_changed.disconnect(replay_link_);
  }
  replays_ = &store;
  replay_player_ = &player;
  player.ready_for_command = [this] { return ready_for_replay_command(); };
  replay_link_ = player.state_changed.connect([this] { sync_replay_clock(); });
  if (!overlay_surface_) make_overlay();
  if (!replay_toolbar_) replay_toolbar_ = overlay_surface_->make_child<ReplayToolbar>();
  relayout();
  replay_toolbar_->initialize(*this);
}

bool ScreenNavigator::overlay_takes(ui::Vec2 at) const {
  for (const ReplayToolbar* bar : {replay_toolbar_, rival_toolbar_})
    if (bar && bar->is_visible_in_tree() && bar->global_rect().contains(at)) return true;
  return false;
}

GameSession* ScreenNavigator::rival_session() const {
  return rival_ ? &rival_->session() : nullptr;
}

ReplayPlayer* ScreenNavigator::rival_replay() const {
  return rival_ ? &rival_->player() : nullptr;
}

ReplayPlayer* ScreenNavigator::active_player() const {
  return rival_ ? &rival_->player() : replay_player_;
}

Err ScreenNavigator::play_replay(const std::string& id) {
  // A fresh replays page is what the player comes back to, whatever happens.
  open_screen("replays");
  if (!replay_player_) return Err::UNAVAILABLE;
  const Err err = replay_player_->open(id);
  if (err == Err::OK) {
    open_screen("journey");
  } else {
    show_recording_error(replay_player_->message());
  }
  return err;
}

void ScreenNavigator::exit_replay(std::string_view screen) {
  if (session_busy()) return;
  // The page changes before the recording is closed, so the page that showed the replay leaves
  // while its player is still open.
  open_screen(screen);
  if (replay_player_) replay_player_->close();
  presentation_clock_.configure(1.0, false);
}

void ScreenNavigator::show_recording_error(const std::string& message) {
  alert("回播记录", message);
}

bool ScreenNavigator::ready_for_replay_command() const {
  // The flow's own modals don't hold a command back, since a replay has to run through them; a
  // notice or another modal does. A stack entry whose modal is already gone blocks nothing.
  if (presentation_busy_ || flow_scheduled_ || session_busy() || has_modal(SessionModalFlow::NOTICE))
    return false;
  return std::all_of(stack_.begin(), stack_.end(), [](const Stacked& s) {
    return !s.modal || SessionModalFlow::is_flow_modal(s.modal->scene_path());
  });
}

void ScreenNavigator::sync_replay_clock() {
  const ReplayPlayer* player = active_player();
  const bool active = player && player->active();
  // With no active replay the clock goes back to speed 1, running; a replay paused at speed 2
  // gives configure(2, true).
  presentation_clock_.configure(active ? player->speed() : 1.0, active && player->paused());
  if (rival_view_open()) schedule_flow();
}

void ScreenNavigator::toggle_rival_view() {
  hide_details();
  if (rival_view_open()) {
    if (!rival_->session().is_busy()) close_rival_view();
    return;
  }
  if (presentation_busy_ || has_open_modal() || !session_ || session_busy() || session_->replay_mode ||
      rival_sync_pending_)
    return;
  // Set before the call because on_rival_synced ignores a result while the flag is down, and it
  // runs right here when the rival is already synced. Otherwise the flag stays up and turns
  // further presses away until the result arrives.
  rival_sync_pending_ = true;
  if (session_->ensure_rival_synced()) on_rival_synced(Err::OK);
}

void ScreenNavigator::on_rival_synced(Err error) {
  if (!rival_sync_pending_) return;
  rival_sync_pending_ = false;
  if (error != Err::OK) {
    alert("残镜", "无法同步对手旅途。");
    return;
  }
  // The sync may end well after the press, so what could have changed since is tested again; if a
  // modal or presentation has started, the view stays closed without a message.
  if (presentation_busy_ || has_open_modal() || session_busy()) return;
  open_rival_view();
}

void ScreenNavigator::open_rival_view() {
  std::unique_ptr<GameSession> watching = session_->rival_session();
  if (!watching) return;  // the rival has no run to show yet
  auto mirror = std::make_unique<RivalMirror>(std::move(watching), clock);
  // The recording is opened before the mirror joins the tree, so a failure here leaves nothing to
  // undo.
  if (mirror->open(session_->rival_recording()) != Err::OK) {
    // The player pressed for the view: say why nothing opens.
    alert("残镜", "无法恢复对手旅途。");
    return;
  }
  rival_ = add_child(std::move(mirror));
  ReplayPlayer& player = rival_->player();
  player.ready_for_command = [this] { return ready_for_replay_command(); };
  player.state_changed.connect([this] { sync_replay_clock(); });
  rival_toolbar_ = overlay_surface_->make_child<ReplayToolbar>("RivalToolbar");
  rival_toolbar_->initialize(*this, &player);
  // The player's page is hidden and stopped, not discarded: close_rival_view brings the same page
  // back.
  if (UIScreen* page = page_.get()) {
    page->set_process_mode(ui::ProcessMode::DISABLED);
    page->set_visible(false);
  }
  rival_page_ =
      create(screens.at("journey"), *pages_, Dict{{"rival_view", true}}, &rival_->session())->ref<UIScreen>();
  sync_replay_clock();
}

void ScreenNavigator::close_rival_view() {
  while (!stack_.empty()) close_modal();
  // The toolbar and the page listen to the rival's player and session: they go first.
  rival_toolbar_->release();
  rival_toolbar_->set_visible(false);
  rival_toolbar_->queue_free();
  rival_toolbar_ = nullptr;
  if (UIScreen* page = rival_page_.get()) discard_screen(page);
  rival_page_ = {};
  rival_->player().ready_for_command = nullptr;
  // Its code may be on the call stack (a toolbar press).
  discard_later(remove_child(rival_));
  // Cleared before sync_replay_clock runs, which would otherwise still take the rival's player for
  // the active one and keep its speed.
  rival_ = nullptr;
  // Whatever the mirror view was showing is over.
  presentation_busy_ = false;
  if (UIScreen* page = page_.get()) {
    page->set_process_mode(ui::ProcessMode::INHERIT);
    page->set_visible(true);
    page->refresh_preferences();
  }
  sync_replay_clock();
  // With the mirror gone sync_replay_clock no longer schedules the flow, so the run for the
  // player's own session is asked for here.
  schedule_flow();
}

void ScreenNavigator::run_rival_flow() {
  GameSession& rival = rival_->session();
  // Modals stay as they are while the session is busy or the player seeks, so the draw modal isn't
  // opened or dismissed for states passed on the way.
  if (rival.is_busy() || rival_->player().is_seeking()) return;
  const Value snapshot = rival.snapshot();
  const Value& blocks = entry_or_null(entry_or_null(snapshot, "draw"), "blocks_play");
  if (blocks.is_bool() && blocks.as_bool()) {
    // The draw modal reaches the rival's player through rival_replay().
    if (!has_open_modal()) open_modal(SessionModalFlow::DRAW, Dict{{"rival_replay", true}});
  } else {
    dismiss(SessionModalFlow::DRAW);
  }
}

}  // namespace wf
