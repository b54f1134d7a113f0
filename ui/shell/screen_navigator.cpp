/*
 * Keeps one page and a stack of modals on a canvas of fixed size and joins them to a game session.
 * initialize() links the session's signals and opens the first page; open_screen() swaps the page
 * and closes the modals, while open_modal() and remove_modal() work on stack_, where the top entry
 * alone gets frames and input. Session changes, closed modals and ended presentations meet in
 * schedule_flow(), whose deferred run_flow() hands the session's snapshot to the modal flow.
 * Screens taken out wait in discarded_ until a deferred call frees them. Sound, touch and settings
 * exist only after the first on_enter().
 */
#include "shell/screen_navigator.h"

#include <algorithm>
#include <cstdio>

#include "platform/check.h"
#include "platform/record.h"
#include "presentation/number_format.h"
#include "replay/replay_toolbar.h"
#include "replay/rival_mirror.h"
#include "session/game_session.h"
#include "session/replay_player.h"
#include "session/save_slots.h"
#include "shell/audio_director.h"
#include "shell/touch_interaction.h"
#include "toolkit/base_button.h"
#include "toolkit/canvas_window.h"
#include "toolkit/frame_loop.h"
#include "toolkit/image_button.h"
#include "toolkit/image_cache.h"
#include "toolkit/image_icons.h"
#include "toolkit/landscape_layout.h"
#include "toolkit/message_box.h"
#include "toolkit/scene_tree.h"

namespace wf {
namespace {

using ui::LandscapeLayout;

// Set on a button once its press is linked to the sound, so that a button entering the tree a
// second time does not sound twice.
constexpr const char* PRESS_SOUND_MARK = "press_sound_connected";

ui::Control* make_container(ui::Control& parent, const char* name) {
  auto* container = parent.make_child<ui::Control>(name);
  container->set_size(LandscapeLayout::DESIGN_SIZE);
  container->set_mouse_filter(ui::MouseFilter::IGNORE);
  return container;
}

}  // namespace

ScreenNavigator::ScreenNavigator() : Control("UI") {
  set_size(LandscapeLayout::DESIGN_SIZE);
  set_mouse_filter(ui::MouseFilter::IGNORE);
  pages_ = make_container(*this, "Pages");
  modals_ = make_container(*this, "Modals");
  modals_->set_visible(false);
  // Above everything, the replay toolbars too: their own details show over them.
  details_ = make_child<ui::CanvasLayer>(DETAILS_LAYER, "DetailsLayer")->make_child<DetailsPopup>();
  modal_flow_ = std::make_unique<SessionModalFlow>();
}

ScreenNavigator::~ScreenNavigator() {
  // The screens leave first, while the session, the loop and the other children still stand.
  // Without a tree no deferred call is made to free them, so they wait in discarded_ until the
  // last line here.
  if (rival_view_open()) close_rival_view();
  detach();
  use_loop(nullptr);
  // The children reach the settings and the clock, which go before them.
  while (child_count() > 0) remove_child(child(child_count() - 1)).reset();
  discarded_.clear();
}

void ScreenNavigator::say(const std::string& message) const {
  if (log) {
    log(message);
  } else {
    std::fprintf(stderr, "%s\n", message.c_str());
  }
}

void ScreenNavigator::on_enter() {
  Control::on_enter();
  // Only the first entry builds the touch layer, the settings and the sound. A later one just
  // renews the two tree links that on_exit() cuts.
  if (!started_) start();
  node_added_link_ = tree()->node_added.connect([this](ui::Node* node) { on_node_added(node); });
  // Closing the game lets the tree go: the screens leave while theirs still
  // stands, for what they free on leaving goes through it.
  closing_link_ = tree()->closing.connect([this] { detach(); });
}

void ScreenNavigator::on_exit() {
  tree()->node_added.disconnect(node_added_link_);
  tree()->closing.disconnect(closing_link_);
  Control::on_exit();
}

void ScreenNavigator::start() {
  started_ = true;
  touch_ = make_child<TouchInteraction>();
  touch_->on_begin = [this] { hide_details(); };
  // use_loop() may have run before this layer existed and could not tell it then.
  touch_->use_loop(loop_);
  relayout();
  // Set before loading, so that load_file() has somewhere to write. The two signals below are
  // linked after it, so loading cannot set off settings_changed() or the alert for failed writes.
  settings_.log = [this](const std::string& message) { say(message); };
  if (Err err = settings_.load_file(settings_path); err != Err::OK) {
    say("无法读取设置：" + std::string(err_text(err)));
    alert("设置", settings_.load_notice());
  }
  settings_.changed.connect([this](const std::string& key) { settings_changed(key); });
  settings_.write_failed.connect([this](Err error) { settings_write_failed(error); });
  AudioDirector::Setup setup;
  setup.resource_root = resource_root;
  setup.clock = clock;
  audio_ = make_child<AudioDirector>(settings_, presentation_clock_, std::move(setup));
}

const std::vector<std::string>& ScreenNavigator::startup_problems() const {
  // Until start() has made the director the list holds this one entry, so a caller who takes an
  // empty list for success is not misled.
  static const std::vector<std::string> NOT_STARTED{"The interface has not started: it is not in the tree."};
  return audio_ ? audio_->problems() : NOT_STARTED;
}

// Takes another loop, the same one again, or null for none. The old loop's links are cut before
// loop_ changes, since afterwards there is no way to reach it. The same loop again renews the
// links and keeps the pictures as long as the window's renderer is the same.
void ScreenNavigator::use_loop(ui::FrameLoop* loop) {
  // The pictures belong to the loop's renderer.
  if (loop != loop_) {
    // The icons go before the cache they were built on.
    icons_.reset();
    images_.reset();
  }
  if (loop_) {
    loop_->ending.disconnect(loop_ending_link_);
    if (loop_->window()) loop_->window()->size_changed.disconnect(window_link_);
  }
  loop_ = loop;
  // Pictures belong to the renderer they were made for.
  SDL_Renderer* renderer = loop_ && loop_->window() ? loop_->window()->renderer() : nullptr;
  if (images_ && (!renderer || images_->renderer() != renderer)) {
    icons_.reset();
    images_.reset();
  }
  if (touch_) touch_->use_loop(loop);
  if (!loop_) return;
  // A loop that ends is let go the same way: links cut, pictures freed and loop_ null, after which
  // relayout() and grab_focus() pass it over.
  loop_ending_link_ = loop_->ending.connect([this] { use_loop(nullptr); });
  if (loop_->window()) window_link_ = loop_->window()->size_changed.connect([this] { relayout(); });
  // The screens stand beside the window's canvas, not under it: they wear its theme.
  if (loop_->window() && loop_->window()->canvas() && !own_theme())
    set_theme(loop_->window()->canvas()->own_theme());
  relayout();
}

void ScreenNavigator::relayout() {
  // The window's size_changed calls this method, so a window that emits it from its own relayout()
  // below would otherwise come back in here without end.
  if (laying_out_) return;
  laying_out_ = true;
  // The toolkit shows the canvas fitted into the window with its surround;
  // the navigator is the canvas.
  set_position({0, 0});
  set_size(LandscapeLayout::DESIGN_SIZE);
  if (loop_ && loop_->window()) loop_->window()->relayout();
  laying_out_ = false;
}

// Goes through the paths the navigator and the flow open by name, so that a missing registration
// fails at initialize() and not when a player first reaches that scene.
void ScreenNavigator::check_scenes() const {
  for (std::string_view id : SCREEN_IDS) {
    auto it = screens.find(id);
    WF_CHECK(it != screens.end(), "Unregistered UI screen: %s", std::string(id));
    WF_CHECK(scenes.has(it->second), "Unregistered UI scene: %s", it->second);
  }
  for (std::string_view scene : SessionModalFlow::MODALS)
    WF_CHECK(scenes.has(scene), "Unregistered UI scene: %s", std::string(scene));
  for (std::string_view scene : {SETTINGS_MODAL, SAVE_BROWSER, CONTENT_MODAL})
    WF_CHECK(scenes.has(scene), "Unregistered UI scene: %s", std::string(scene));
}

void ScreenNavigator::initialize(GameSession& session, SaveSlots& saves) {
  // A second call replaces the session: the old one's screens and links go before the pointers
  // change.
  detach();
  check_scenes();
  session_ = &session;
  saves_ = &saves;
  autosave_link_ =
      saves.autosave_failed.connect([this](const std::string& details) { alert("临时存档", details); });
  // The order matters: detach() disconnects changed, reported, feedback_ready and rival_synced by
  // the indices 0 to 3.
  session_links_ = {
      session.changed.connect([this](const Value&) { schedule_flow(); }),
      session.reported.connect(
          [this](Id operation, Err error, const std::string&) { on_reported(operation, error); }),
      session.feedback_ready.connect([this](const Array& events) { on_feedback(events); }),
      session.rival_synced.connect([this](Err error) { on_rival_synced(error); }),
  };
  open_screen(initial_screen);
}

// Lets go of the session and all that holds it; each part is tested first, so it may run again, as
// it does when the tree closes and the destructor follows. Closing the modals schedules a flow,
// but run_flow() returns as long as there is no page.
void ScreenNavigator::detach() {
  if (rival_view_open()) close_rival_view();
  if (replay_toolbar_) replay_toolbar_->release();
  // The page and the modals hold the session and the save slots: they leave first.
  while (!stack_.empty()) close_modal();
  if (UIScreen* old = page_.get()) discard_screen(old);
  page_ = {};
  if (session_) {
    session_->changed.disconnect(session_links_[0]);
    session_->reported.disconnect(session_links_[1]);
    session_->feedback_ready.disconnect(session_links_[2]);
    session_->rival_synced.disconnect(session_links_[3]);
    session_links_.clear();
  }
  if (saves_) saves_->autosave_failed.disconnect(autosave_link_);
  if (replay_player_) {
    replay_player_->ready_for_command = nullptr;
    replay_player_->state_changed.disconnect(replay_link_);
  }
  session_ = nullptr;
  saves_ = nullptr;
  replays_ = nullptr;
  replay_player_ = nullptr;
}

UIScreen* ScreenNavigator::create(std::string_view scene, ui::Node& parent, Dict payload,
                                  GameSession* session) {
  // The fields are filled before the screen joins the tree and enter() runs after it, so enter()
  // finds both its session and a tree. A null session means the navigator's own.
  std::unique_ptr<UIScreen> made = scenes.instantiate(scene);
  made->session = session ? session : session_;
  made->saves = saves_;
  made->navigation = this;
  made->payload = std::move(payload);
  made->scene_path_ = std::string(scene);
  UIScreen* screen = parent.add_child(std::move(made));
  screen->enter();
  return screen;
}

void ScreenNavigator::discard_screen(UIScreen* screen) {
  // leave() comes while the screen still has its parent and its tree, which it may need for what
  // it frees.
  screen->leave();
  screen->stop_following();
  screen->set_visible(false);
  screen->set_process(false);
  // Out of its container at once; its code may still be on the call stack.
  discard_later(screen->parent()->remove_child(screen));
}

void ScreenNavigator::discard_later(std::unique_ptr<ui::Node> node) {
  // The first node of a batch schedules the clearing and the rest share it: three screens closed
  // in one handler make one deferred call.
  discarded_.push_back(std::move(node));
  if (discarded_.size() == 1 && tree())
    tree()->call_deferred([self = ref<ScreenNavigator>()] {
      if (ScreenNavigator* navigator = self.get()) navigator->discarded_.clear();
    });
}

void ScreenNavigator::open_screen(std::string_view id) {
  rival_sync_pending_ = false;
  if (rival_view_open()) close_rival_view();
  auto it = screens.find(id);
  WF_CHECK(it != screens.end(), "Unregistered UI screen: %s", std::string(id));
  while (!stack_.empty()) close_modal();
  hide_details();
  if (UIScreen* old = page_.get()) discard_screen(old);
  page_ = {};
  // A page left in the middle of a presentation may never report its end, and run_flow() would
  // stay blocked for the next page.
  presentation_busy_ = false;
  // Queued notices and the once-only marks go with the page.
  modal_flow_ = std::make_unique<SessionModalFlow>();
  page_ = create(it->second, *pages_, {}, session_)->ref<UIScreen>();
  schedule_flow();
}

UIScreen* ScreenNavigator::open_modal(std::string_view scene, Dict payload) {
  // A modal of the viewer's own stops a playing replay; the flow's modals do not.
  ReplayPlayer* playing = active_player();
  if (playing && playing->active() && !playing->paused() && !SessionModalFlow::is_flow_modal(scene))
    playing->toggle_pause();
  // The mirror view only shows the rival's run.
  if (rival_view_open()) payload.set("read_only", true);
  hide_details();
  // Read before the modal is made, for its enter() may move the focus. It is kept with the stack
  // entry so that remove_modal() can give it back.
  ui::Control* focus = loop_ ? loop_->input().focus_owner() : nullptr;
  UIScreen* modal =
      create(scene, *modals_, std::move(payload), rival_view_open() ? rival_session() : session_);
  stack_.push_back(
      {modal->ref<UIScreen>(), focus ? focus->ref<ui::Control>() : ui::WeakRef<ui::Control, ui::Node>{}});
  // The page under it takes no keys either.
  if (loop_ && focus && !modal->is_ancestor_of(focus)) loop_->input().release_focus();
  update_modal_processing();
  modal_opened.emit();
  return modal;
}

void ScreenNavigator::remove_modal(UIScreen* modal) {
  auto it =
      std::find_if(stack_.begin(), stack_.end(), [&](const Stacked& s) { return s.modal.get() == modal; });
  // Null is refused because it would match an entry whose screen is already gone. A modal no
  // longer in the stack is ignored, which makes a repeated close request harmless.
  if (!modal || it == stack_.end()) return;
  const bool top = it + 1 == stack_.end();
  ui::WeakRef<ui::Control, ui::Node> focus = it->focus;
  // The modal above inherits the focus to return to. If A was opened from page button P and B from
  // a button in A, closing A first leaves B with P, since A's button goes with A.
  if (!top) (it + 1)->focus = focus;
  stack_.erase(it);
  hide_details();
  discard_screen(modal);
  update_modal_processing();
  // Only closing the top modal moves the focus, and only to a control that still exists, is in the
  // tree and can be seen.
  ui::Control* back = focus.get();
  if (top && back && loop_ && back->is_inside_tree() && back->is_visible_in_tree())
    loop_->input().grab_focus(back);
  modal_closed.emit();
  schedule_flow();
}

void ScreenNavigator::grab_focus(ui::Control& control) {
  if (loop_) loop_->input().grab_focus(&control);
}

void ScreenNavigator::close_modal() {
  WF_CHECK(!stack_.empty(), "close_modal: no modal is open");
  remove_modal(stack_.back().modal.get());
}

void ScreenNavigator::dismiss(std::string_view scene) {
  // modals() returns a copy, so removing entries does not upset the loop, and removed screens stay
  // alive until the deferred clearing.
  for (UIScreen* modal : modals())
    if (modal->scene_path() == scene) remove_modal(modal);
}

bool ScreenNavigator::has_modal(std::string_view scene) const {
  return std::any_of(stack_.begin(), stack_.end(),
                     [&](const Stacked& s) { return s.modal && s.modal->scene_path() == scene; });
}

std::vector<UIScreen*> ScreenNavigator::modals() const {
  std::vector<UIScreen*> out;
  for (const Stacked& s : stack_)
    if (UIScreen* modal = s.modal.get()) out.push_back(modal);
  return out;
}

void ScreenNavigator::update_modal_processing() {
  using ui::ProcessMode;
  // Entries whose screen is gone must go first, since the loop below uses each one without a test.
  // With three modals open, the entries 0 and 1 are then stopped and 2 runs.
  std::erase_if(stack_, [](const Stacked& s) { return !s.modal; });
  modals_->set_visible(!stack_.empty());
  // Whole subtrees: no frames and no input below a modal.
  pages_->set_process_mode(stack_.empty() ? ProcessMode::INHERIT : ProcessMode::DISABLED);
  for (size_t i = 0; i < stack_.size(); ++i)
    stack_[i].modal->set_process_mode(i + 1 == stack_.size() ? ProcessMode::INHERIT : ProcessMode::DISABLED);
}

void ScreenNavigator::unhandled_input(ui::InputEvent& event) {
  if (!event.is_action("cancel") || stack_.empty()) return;
  // The cancel action goes to the top modal alone. If that one may not be closed, nothing beneath
  // it closes in its place and the event stays unhandled.
  UIScreen* top = stack_.back().modal.get();
  if (!top || !top->closable) return;
  close_modal();
  event.handled = true;
}

void ScreenNavigator::schedule_flow() {
  // Many requests in one frame make one run. Without a tree the mark stays unset, so that a later
  // request is not taken for a repeated one.
  if (flow_scheduled_ || !tree()) return;
  flow_scheduled_ = true;
  tree()->call_deferred([self = ref<ScreenNavigator>()] {
    if (ScreenNavigator* navigator = self.get()) navigator->run_flow();
  });
}

void ScreenNavigator::run_flow() {
  // Cleared before anything else, so that what the flow does below can ask for another run. A run
  // turned away here is not remembered: the end of a presentation, the return from suspension and
  // open_screen() each schedule a new one.
  flow_scheduled_ = false;
  UIScreen* page = page_.get();
  if (!is_inside_tree() || background_suspended_ || !page || presentation_busy_) return;
  if (rival_view_open()) {
    run_rival_flow();
    return;
  }
  if (!page->session_modals || !session_ || !session_->has_run() || session_->is_busy()) return;
  ++flow_runs_;
  modal_flow_->present(*this, session_->snapshot());
}

void ScreenNavigator::set_presentation_busy(bool busy) {
  presentation_busy_ = busy;
  // The end of every presentation lets the flow catch up.
  if (!busy) schedule_flow();
}

void ScreenNavigator::on_feedback(const Array& events) {
  for (const Value& event : events) {
    const Value& kind = entry_or_null(event, "kind");
    if (!kind.is_string() || !SessionModalFlow::is_notice(kind.as_id())) continue;
    modal_flow_->queue_notice(event);
    schedule_flow();
  }
}

void ScreenNavigator::on_reported(Id operation, Err error) {
  if (operation != Id("restore") || error != Err::OK) return;
  // The marks and the notice on show belong to the state before the restore, so both are dropped.
  modal_flow_->reset_flow();
  dismiss(SessionModalFlow::NOTICE);
}

void ScreenNavigator::show_details(const std::string& text, const ui::Rect& anchor, const QualityMark& quality,
                                   bool above) {
  if (background_suspended_) return;
  // A finger resting on a control shows nothing until its long press.
  if (touch_ && touch_->active() && !touch_->revealing()) return;
  details_->exhibit(NumberFormat::compact_text(text), anchor, LandscapeLayout::DESIGN_SIZE,
                    above ? DetailsPopup::Side::ABOVE : DetailsPopup::Side::RIGHT, quality);
}

void ScreenNavigator::hide_details() {
  // Parking the pointer after a touch must not hide what its long press revealed.
  if (touch_ && touch_->moving_pointer()) return;
  details_->hide();
}

// Before start-up there is no touch layer, and nothing to press either.
void ScreenNavigator::bind_touch_details(ui::Control& control, std::function<void()> reveal) {
  if (touch_) touch_->bind_reveal(control, std::move(reveal));
}

void ScreenNavigator::bind_touch_actions(ui::Control& control, std::function<void()> tap,
                                         std::function<void()> hold) {
  if (touch_) touch_->bind_actions(control, std::move(tap), std::move(hold));
}

void ScreenNavigator::settings_changed(const std::string& key) {
  if (key != "compact_numbers") return;
  // The popup keeps the text it was given, so it is hidden, while the page, the rival's page and
  // the open modals refresh themselves.
  hide_details();
  if (UIScreen* page = page_.get()) page->refresh_preferences();
  if (UIScreen* page = rival_page_.get()) page->refresh_preferences();
  for (UIScreen* modal : modals()) modal->refresh_preferences();
}

void ScreenNavigator::settings_write_failed(Err error) {
  // A slider moving over a full disk fails at every step: one alert stands for them.
  if (settings_alert_) return;
  settings_alert_ = alert("设置", "无法保存设置：" + std::string(err_player_text(error)) +
                                      "\n更改只在这次游戏中有效，下次启动时不会保留。")
                        .ref<ui::MessageBox>();
}

void ScreenNavigator::on_node_added(ui::Node* node) {
  // The tree reports its other nodes too, such as the window's own; only those below the navigator
  // get the press sound.
  if (!is_ancestor_of(node) || node->has_meta(PRESS_SOUND_MARK)) return;
  Signal<>* pressed = nullptr;
  if (auto* button = dynamic_cast<ui::BaseButton*>(node)) pressed = &button->pressed;
  if (auto* button = dynamic_cast<ui::ImageButton*>(node)) pressed = &button->pressed;
  if (!pressed) return;
  node->set_meta(PRESS_SOUND_MARK, "1");
  // The signal is the button's own, so the plain pointer to the button holds whenever it fires.
  // The navigator may be gone by then and is reached through a weak reference.
  pressed->connect([self = ref<ScreenNavigator>(), node] {
    if (ScreenNavigator* navigator = self.get()) navigator->play_button_sound(*node);
  });
}

void ScreenNavigator::play_button_sound(const ui::Node& button) {
  // A button without the entry gets the confirm sound; one whose entry is empty stays silent.
  const std::string cue = button.get_meta("sound_cue", "ui.confirm");
  if (!cue.empty() && audio_) audio_->play(Id(cue));
}

void ScreenNavigator::open_settings() {
  open_modal(SETTINGS_MODAL);
}

void ScreenNavigator::open_save_browser(bool saving) {
  open_modal(SAVE_BROWSER, Dict{{"saving", saving}});
}

Err ScreenNavigator::open_slot(int slot, bool backup) {
  Err err = saves_->load_slot(slot, backup);
  // On failure the present page stays open and the caller gets the error to show.
  if (err == Err::OK) open_screen("journey");
  return err;
}

void ScreenNavigator::continue_journey() {
  // A failure is shown by the start screen from the save slots' report.
  if (saves_->continue_run() != Err::OK) return;
  // This comes before the notice is queued, because it replaces modal_flow_ and would drop a
  // notice queued earlier. The flow it schedules is deferred, so it still finds the notice.
  open_screen("journey");
  // As the run's own notices show: over a shade, holding the page until it is
  // pressed away, and before anything the restored run asks for.
  if (!saves_->continue_notice().empty())
    modal_flow_->queue_notice(Dict{{"kind", "notice"}, {"text", saves_->continue_notice()}});
}

bool ScreenNavigator::session_busy() const {
  return session_ && session_->is_busy();
}

void ScreenNavigator::go_home() {
  // A running replay is left by its own way out, with no autosave. Otherwise a busy session
  // refuses the request, and nothing changes.
  if (replay_player_ && replay_player_->active()) {
    exit_replay("start");
    return;
  }
  if (session_busy()) return;
  // Saved while the run is still there; the run is closed only after its page has left.
  saves_->autosave_now();
  open_screen("start");
  // A finished run is over once its result is left: the start screen keeps none of it.
  if (session_) session_->close_finished_run();
}

// Both directions drop the touch in progress and the details. While suspended, show_details() and
// run_flow() turn requests away, so the return lays out again and schedules the flow that may have
// been missed.
void ScreenNavigator::set_background_suspended(bool stopped) {
  background_suspended_ = stopped;
  if (touch_) touch_->cancel();
  hide_details();
  presentation_clock_.set_suspended(stopped);
  if (!stopped) {
    relayout();
    schedule_flow();
  }
}

ui::MessageBox& ScreenNavigator::alert(const std::string& title, const std::string& message) {
  // Alerts are children of the navigator and not entries of stack_, so open_screen() and
  // close_modal() leave them standing.
  return *make_child<ui::MessageBox>(title, message);
}

std::vector<ui::MessageBox*> ScreenNavigator::alerts() const {
  std::vector<ui::MessageBox*> out;
  for (const std::unique_ptr<ui::Node>& child : children())
    if (auto* box = dynamic_cast<ui::MessageBox*>(child.get()); box && !box->is_queued_for_deletion())
      out.push_back(box);
  return out;
}

ui::ImageIcons* ScreenNavigator::icons() {
  // Made at the first request. Without a renderer the answer is null and nothing is kept, so a
  // later call tries again once there is a window.
  if (!icons_) {
    SDL_Renderer* renderer = loop_ && loop_->window() ? loop_->window()->renderer() : nullptr;
    if (!renderer) return nullptr;
    images_ = std::make_unique<ui::ImageCache>(renderer);
    icons_ = std::make_unique<ui::ImageIcons>(*images_);
  }
  return icons_.get();
}

ui::SharedPicture ScreenNavigator::picture(std::string_view path) {
  // Called for its effect on images_ as well: when it returns null there may be no cache to ask.
  ui::ImageIcons* made = icons();
  return made ? images_->shared(path) : nullptr;
}

}  // namespace wf
