/*
 * Builds the page's controls, connects them to the session's signals and decides when a snapshot
 * may reach the panels. While animating_ is set, changed keeps the newest snapshot in pending_;
 * otherwise it applies it at once. Events arrive through on_feedback_ready, wait in
 * pending_feedback_ and go to the feedback layer with the next call of changed. As that layer
 * starts an event, on_event_started runs the matching animation and may hold the queue; the
 * animation's end lowers a counter, tries release_presentation and resumes the queue. Once
 * gate_open is false, the release applies what was held, while abort_presentation drops it all and
 * starts again from the session's snapshot.
 */
#include "screens/journey_screen.h"

#include <algorithm>
#include <map>

#include "components/attributes_panel.h"
#include "components/event_check_overlay.h"
#include "components/gameplay_feedback.h"
#include "components/hit_illustration.h"
#include "components/inventory_panel.h"
#include "components/merchant_band.h"
#include "components/merchant_panel.h"
#include "components/player_defeat_overlay.h"
#include "components/presentation_blocker.h"
#include "components/record_fields.h"
#include "components/talents_panel.h"
#include "components/wheel_view.h"
#include "platform/printf_format.h"
#include "presentation/journey_display.h"
#include "screens/journey_action_dock.h"
#include "screens/journey_actions_panel.h"
#include "screens/journey_battle_panel.h"
#include "screens/journey_character_panel.h"
#include "screens/journey_event_panel.h"
#include "screens/journey_exploration_panel.h"
#include "screens/journey_header_panel.h"
#include "session/game_session.h"
#include "shell/audio_director.h"
#include "shell/scene_library.h"
#include "shell/screen_navigator.h"
#include "shell/session_modal_flow.h"
#include "toolkit/box_container.h"
#include "toolkit/button.h"
#include "toolkit/label.h"
#include "toolkit/painter.h"
#include "toolkit/progress_bar.h"

namespace wf {
namespace {

using ui::Color;
using ui::Rect;

constexpr Color PAPER = Color::rgb(0xe8dfc8);
constexpr Color MIRROR_PAPER = Color::rgb(0xc7b8a6);  // JourneyDisplay::PAPER_COLOR
constexpr Color MESSAGE_INK = Color::rgb(0xa4241d);
constexpr Rect NOTICE_RECT{360, 262, 880, 36};

// The page's paper; in the mirror view tinted and crossed by the faint
// streaks of a reflection.
class PaperBackground : public ui::Control {
 public:
  PaperBackground() : Control("Paper") { set_mouse_filter(ui::MouseFilter::IGNORE); }
  void set_mirror(bool on) {
    mirror_ = on;
    queue_redraw();
  }
  bool mirror() const { return mirror_; }
  void draw(ui::Painter& painter) override {
    painter.fill_rect({0, 0, size().x, size().y}, mirror_ ? MIRROR_PAPER : PAPER);
    if (!mirror_) return;
    // Each streak rises from the bottom edge at x to the top edge at x + height, so the first must
    // start one height to the left for the slanted lines to fill the upper left corner. On a page
    // 900 high it runs from (-900, 900) to (0, 0), and the next begins 96 further right.
    for (float x = -size().y; x < size().x; x += 96)
      painter.line({x, size().y}, {x + size().y, 0}, Color{255, 255, 255, 28}, 18);
  }

 private:
  bool mirror_ = false;
};

// The kinds that on_feedback_ready adds to pending_defeats_, each answered by one
// on_defeat_presented. A revival counts because it plays the same defeat animation first. A phase
// change is absent since it has its own counter and joins the defeats only when its event starts.
bool counts_as_defeat(Id kind) {
  return kind == Id("enemy_defeated") || kind == Id("player_defeated") || kind == Id("enemy_revived");
}

// The parent takes ownership; the returned pointer and the one in the list merely refer to the
// panel. The order of the calls is the order of the list. Without a rectangle the panel keeps its
// own, as those put into the body container do.
template <class Panel>
Panel* place(std::vector<SessionPanel*>& panels, ui::Control& parent, std::unique_ptr<Panel> panel,
             const Rect* at = nullptr) {
  Panel* added = parent.add_child(std::move(panel));
  if (at) added->set_rect(*at);
  panels.push_back(added);
  return added;
}

}  // namespace

JourneyScreen::JourneyScreen() : UIScreen("JourneyScreen") {
  session_modals = true;
  set_size({1600, 900});
  build();
}

JourneyScreen::~JourneyScreen() = default;

void JourneyScreen::build() {
  paper_ = make_child<PaperBackground>();
  paper_->set_rect({0, 0, 1600, 900});
  const Rect character{16, 16, 328, 290}, attributes{16, 316, 328, 250}, actions{16, 576, 328, 244};
  const Rect header{360, 16, 880, 190}, talents{1256, 16, 328, 430}, inventory{1256, 456, 328, 428};
  body_ = make_child<ui::VBoxContainer>("Body");
  body_->set_rect({360, 252, 880, 584});
  // The order in which they are initialized and handed every snapshot.
  character_ = place(panels_, *this, std::make_unique<CharacterPanel>(), &character);
  place(panels_, *this, std::make_unique<ActionsPanel>(), &actions);
  place(panels_, *this, std::make_unique<AttributesPanel>(), &attributes);
  header_ = place(panels_, *this, std::make_unique<HeaderPanel>(), &header);
  place(panels_, *this, std::make_unique<MerchantBand>(), &header);
  place(panels_, *body_, std::make_unique<ExplorationPanel>());
  place(panels_, *body_, std::make_unique<EventPanel>());
  place(panels_, *body_, std::make_unique<MerchantPanel>());
  battle_ = place(panels_, *body_, std::make_unique<BattlePanel>());
  dock_ = place(panels_, *body_, std::make_unique<ActionDockPanel>());
  place(panels_, *this, std::make_unique<TalentsPanel>(), &talents);
  inventory_ = place(panels_, *this, std::make_unique<InventoryPanel>(), &inventory);

  steps_ = make_child<ui::Label>("", "Steps");
  steps_->set_rect({360, 212, 120, 32});
  stage_progress_ = make_child<ui::ProgressBar>("StageProgress");
  stage_progress_->set_rect({490, 218, 750, 20});
  menu_ = make_child<ui::Button>("旅途菜单", "Menu");
  menu_->set_rect({16, 832, 156, 52});
  activity_log_ = make_child<ui::Button>("日志", "ActivityLog");
  activity_log_->set_rect({188, 832, 156, 52});
  message_ = make_child<ui::Label>("", "Message");
  message_->set_rect({360, 846, 880, 40});
  message_->set_horizontal_alignment(ui::HAlign::CENTER);
  message_->add_color_override("font_color", MESSAGE_INK);
  message_->set_visible(false);
  rival_notice_ = make_child<ui::Label>("", "RivalNotice");
  rival_notice_->set_rect(NOTICE_RECT);
  rival_notice_->set_horizontal_alignment(ui::HAlign::CENTER);
  rival_notice_->add_constant_override("outline_size", 3);
  rival_notice_->set_visible(false);
  notice_origin_y_ = NOTICE_RECT.y;
  player_anchor_ = make_child<ui::Control>("PlayerFeedbackAnchor");
  player_anchor_->set_rect({32, 32, 124, 160});
  player_anchor_->set_mouse_filter(ui::MouseFilter::IGNORE);

  feedback_ = make_child<GameplayFeedback>();
  feedback_->set_rect({0, 0, 1600, 900});
  check_ = make_child<EventCheckOverlay>();
  check_->set_rect({0, 0, 1600, 900});
  // Reads the battle panel's wheel, so the overlay has to be set up after battle_ has been placed.
  check_->first_move_over = battle_->wheel().ref<ui::Control>();
  defeat_ = make_child<PlayerDefeatOverlay>();
  blocker_ = make_child<PresentationBlocker>();
  blocker_->set_rect({0, 0, 1600, 900});
}

HitIllustration& JourneyScreen::illustration() const {
  return header_->illustration();
}

// spinning_ covers the time from an accepted spin until its wheel event is counted, which the
// counters alone would miss. The feedback layer is asked too, because plain events without a
// counter also have to finish before the held snapshot may show.
bool JourneyScreen::gate_open() const {
  return spinning_ || pending_checks_ > 0 || pending_wheels_ > 0 || pending_defeats_ > 0 ||
         pending_phases_ > 0 || feedback_->draining();
}

// Needs session and navigation to be set. The panels are initialized before the first snapshot
// reaches them through changed, and the mirror flags are set before it as well, so that the first
// refresh already sees them.
void JourneyScreen::enter() {
  for (SessionPanel* panel : panels_) panel->initialize(*session, *navigation);
  ui::PresentationClock& clock = navigation->presentation_clock();
  feedback_->clock = &clock;
  check_->clock = &clock;
  check_->icons = navigation->icons();
  battle_->set_presentation_clock(&clock);
  connect_parts();
  blocker_->pass_through = battle_->auto_button().ref<ui::Control>();
  if (fields::flag(payload, "rival_view")) apply_mirror_look();
  changed(session->snapshot());
}

// Runs at every entry. Dropping the old links first keeps a handler from being connected twice;
// the links to the page's own parts are made at the first entry alone, as disconnect_all leaves
// those in place.
void JourneyScreen::connect_parts() {
  disconnect_all();
  // Held weakly: a page the navigator disposes of without leaving (at the
  // program's end) hears nothing more, and never reaches a session gone first.
  GameSession& s = *session;
  const auto self = ref<JourneyScreen>();
  // disconnect_all finds each link by its index here, 0 for command_accepted up to 7 for
  // run_restored. A signal added, removed or moved must change in both places, or a link is
  // dropped from the wrong signal.
  session_links_ = {
      s.command_accepted.connect([self](const Value& command) {
        if (JourneyScreen* screen = self.get()) screen->on_command_accepted(command);
      }),
      s.command_settled.connect([self](const Value& command, const Value&) {
        if (JourneyScreen* screen = self.get()) screen->on_command_settled(command);
      }),
      s.changed.connect([self](const Value& snapshot) {
        if (JourneyScreen* screen = self.get()) screen->changed(snapshot);
      }),
      s.busy_changed.connect([self](bool busy) {
        if (JourneyScreen* screen = self.get()) screen->availability(busy);
      }),
      s.reported.connect([self](Id op, Err error, const std::string& details) {
        if (JourneyScreen* screen = self.get()) screen->on_reported(op, error, details);
      }),
      s.feedback_ready.connect([self](const Array& events) {
        if (JourneyScreen* screen = self.get()) screen->on_feedback_ready(events);
      }),
      s.rival_news.connect([self](const std::vector<std::string>& lines) {
        if (JourneyScreen* screen = self.get()) screen->on_rival_news(lines);
      }),
      s.run_restored.connect([self](const Value&) {
        if (JourneyScreen* screen = self.get()) screen->on_run_restored();
      }),
  };
  // Rival lines that arrive while the page is hidden stay queued, and becoming visible again
  // starts showing them.
  visibility_link_ = visibility_changed.connect([this] { show_next_rival_notice(); });
  modal_link_ = navigation->modal_opened.connect([self] {
    if (JourneyScreen* screen = self.get()) screen->on_modal_opened();
  });
  if (entered_) return;
  // The parts live as long as the page; their signals are wired once.
  entered_ = true;
  battle_->spin_requested.connect([this] { on_spin_requested(); });
  battle_->wheel_landed.connect([this] { on_landed(); });
  battle_->configure_requested.connect([this] { navigation->open_modal(LOADOUT_MODAL); });
  feedback_->event_started.connect([this](const Value& event) { on_event_started(event); });
  feedback_->queue_emptied.connect([this] { release_presentation(); });
  check_->finished.connect([this] { on_check_finished(); });
  check_->sounds_requested.connect([this](const Value& event) { navigation->audio().exhibit(event); });
  // The enemy's illustration and the player's defeat overlay report to the same handler, since
  // both kinds of defeat share one counter.
  illustration().defeat_presented.connect([this] { on_defeat_presented(); });
  defeat_->finished.connect([this] { on_defeat_presented(); });
  menu_->pressed.connect([this] { navigation->open_modal(JOURNEY_MENU); });
  activity_log_->pressed.connect([this] { navigation->open_modal(ACTIVITY_LOG_MODAL); });
}

// Can be called repeatedly: the list is emptied and the two single links return to 0, which stands
// for no link, so a second call finds nothing to disconnect.
void JourneyScreen::disconnect_all() {
  if (session && !session_links_.empty()) {
    GameSession& s = *session;
    s.command_accepted.disconnect(session_links_[0]);
    s.command_settled.disconnect(session_links_[1]);
    s.changed.disconnect(session_links_[2]);
    s.busy_changed.disconnect(session_links_[3]);
    s.reported.disconnect(session_links_[4]);
    s.feedback_ready.disconnect(session_links_[5]);
    s.rival_news.disconnect(session_links_[6]);
    s.run_restored.disconnect(session_links_[7]);
  }
  session_links_.clear();
  if (visibility_link_) visibility_changed.disconnect(visibility_link_);
  visibility_link_ = 0;
  if (navigation && modal_link_) navigation->modal_opened.disconnect(modal_link_);
  modal_link_ = 0;
}

// Draws the current snapshot again. During a presentation changed holds it instead, so new
// preferences reach the panels when the presentation ends.
void JourneyScreen::refresh_preferences() {
  changed(session->snapshot());
}

void JourneyScreen::leave() {
  navigation->audio().stop_all();
  battle_->halt();
  feedback_->clear();
  check_->clear();
  illustration().clear_effects();
  defeat_->clear();
  character_->clear_revival();
  disconnect_all();
}

void JourneyScreen::apply_mirror_look() {
  // The cast holds because build creates paper_ as a PaperBackground.
  static_cast<PaperBackground*>(paper_)->set_mirror(true);
  character_->payload.set("rival_view", true);
  inventory_->payload.set("rival_view", true);
  menu_->set_disabled(true);
  activity_log_->set_disabled(true);
}

void JourneyScreen::changed(const Value& snapshot) {
  if (animating_) {
    // Only the last snapshot is held.
    pending_ = snapshot.is_dict() ? snapshot.as_dict() : Dict{};
    // The events have to start even though the snapshot is held: the counters fall only as their
    // animations end, so waiting for the release would leave the gate open for good.
    if (!pending_feedback_.empty()) play_feedback();
    return;
  }
  const Dict view = snapshot.is_dict() ? snapshot.as_dict() : Dict{};
  const Value& ambience = fields::part(view, "ambience");
  navigation->audio().set_ambience(ambience.is_dict() ? ambience : Value(Dict{}));
  // The body's panels stand closer together during a battle, 2 apart instead of 26.
  body_->add_constant_override("separation", JourneyDisplay::battle_running(view) ? BATTLE_SPACING : SPACING);
  for (SessionPanel* panel : panels_) panel->apply_refresh(view);
  const Value& journey = fields::part(view, "journey");
  // The run's steps, the one count the log, the saves, the replays and the
  // result name; the region's progress is the bar beside it.
  const double completed =
      fields::number(view, "completed_steps", fields::number(journey, "completed_steps"));
  steps_->set_text(wf::printf_format("%d步", int64_t(completed)));
  const double remaining = fields::number(journey, "remaining_steps");
  // The whole route is what has been walked plus what remains: 12 walked and 8 remaining give a
  // range of 20 with the bar at 12. The lower limit of 1 keeps the range from being empty; with
  // both at 0 the bar shows full.
  const double maximum = std::max(1.0, fields::number(journey, "route_steps") + remaining);
  stage_progress_->set_range(0, maximum);
  stage_progress_->set_value(maximum - remaining);
  if (!pending_feedback_.empty()) play_feedback();
}

void JourneyScreen::availability(bool busy) {
  // While a presentation runs the panels learn the busy state from the
  // snapshot applied at its end.
  if (animating_) return;
  for (SessionPanel* panel : panels_) panel->availability(busy);
}

// One request serves two commands: while a duel waits for its start it confirms the battle,
// otherwise it spins. The wheel does not turn yet; that waits for on_command_accepted.
void JourneyScreen::on_spin_requested() {
  if (animating_ || session->is_busy()) return;
  if (battle_->awaiting_duel_start()) {
    session->confirm_battle();
  } else {
    session->spin();
  }
}

// The wheel starts turning on acceptance, before the result is known, and blocking here makes
// changed hold the snapshot that would give the result away. The wheel event later supplies the
// draw to land on.
void JourneyScreen::on_command_accepted(const Value& command) {
  const Id op = fields::id(command, "op");
  if (op == Id("escape")) {
    battle_->stop_auto();
    navigation->hide_details();
  } else if (op == Id("spin")) {
    navigation->hide_details();
    spinning_ = true;
    block_presentation();
    battle_->start_spin();
  }
}

void JourneyScreen::block_presentation() {
  animating_ = true;
  battle_->begin_presentation();
  navigation->set_presentation_busy(true);
  // A replay is watched without the input blocker, though its snapshots are held back like any
  // others.
  if (!session->replay_mode) blocker_->set_visible(true);
}

// Counts the whole batch before queueing any of it, because one gated event decides how all are
// treated. If a damage event comes before a wheel event, the wheel already blocks the page, so the
// damage keeps its balance_after and can step the bar.
void JourneyScreen::on_feedback_ready(const Array& events) {
  for (const Value& event : events) {
    const Id kind = fields::id(event, "kind");
    if (kind == Id("event_check")) ++pending_checks_;
    if (kind == Id("wheel")) ++pending_wheels_;
    if (kind == Id("enemy_phase_changed")) ++pending_phases_;
    if (counts_as_defeat(kind)) ++pending_defeats_;
  }
  const bool gated =
      pending_checks_ > 0 || pending_wheels_ > 0 || pending_phases_ > 0 || pending_defeats_ > 0;
  // A spin has usually blocked the page by now; the check keeps the presentation from being begun
  // a second time.
  if (gated && !animating_) block_presentation();
  for (const Value& event : events) {
    if (animating_ || !fields::has(event, "balance_after")) {
      pending_feedback_.push_back(event);
      continue;
    }
    // Applied at once, the snapshot already shows the final balances; the
    // texts play afterwards without moving the bars.
    Value copy = event;
    copy.as_dict().erase("balance_after");
    pending_feedback_.push_back(std::move(copy));
  }
}

void JourneyScreen::play_feedback() {
  ui::Control* enemy = &illustration();
  feedback_->play(pending_feedback_, {{"player", &character_->portrait_image()}, {"enemy", enemy}},
                  {{"player", player_anchor_}, {"enemy", enemy}});
  // Emptied once handed over, so that the next snapshot does not play the same events again.
  pending_feedback_.clear();
}

// Runs as the feedback layer reaches each event. Where an animation must finish before the next
// event, the queue is held first and the animation started after, so that even an immediate end
// finds a held queue to resume. The defeats, wheels and checks seen here were counted in
// on_feedback_ready and are not counted again.
void JourneyScreen::on_event_started(const Value& event) {
  const Id kind = fields::id(event, "kind");
  if (SessionModalFlow::is_notice(kind)) return;  // the navigator's flow shows them
  ui::PresentationClock* clock = &navigation->presentation_clock();
  // Turns one pending phase change into one pending defeat, because the old phase burns away like
  // a defeated enemy. The counters go from 1 and 0 to 0 and 1, and on_defeat_presented brings the
  // second back to 0.
  if (kind == Id("enemy_phase_changed")) {
    pending_phases_ = std::max(0, pending_phases_ - 1);
    navigation->hide_details();
    ++pending_defeats_;
    feedback_->hold();
    illustration().present_defeat(clock);
  }
  const Id resource = fields::id(event, "resource");
  // Moves a bar to the balance right after this event, ahead of the held snapshot. Events queued
  // outside a presentation have lost balance_after and skip this step.
  if (fields::has(event, "balance_after") && (resource == Id("hp") || resource == Id("mp"))) {
    const double amount = fields::number(event, "balance_after"),
                 maximum = fields::number(event, "resource_max");
    if (fields::id(event, "target_id") == Id("enemy")) {
      battle_->show_enemy_resource(resource, amount, maximum);
    } else {
      character_->show_resource(resource, amount, maximum);
    }
  }
  if (kind == Id("enemy_defeated")) {
    battle_->stop_auto();
    feedback_->hold();
    illustration().present_defeat(clock);
  }
  if (kind == Id("enemy_revived")) {
    feedback_->hold();
    // Read out now and captured by value, since event is only a reference and the callback may run
    // after this call has returned.
    const double hp = fields::number(event, "hp"), hp_max = fields::number(event, "hp_max");
    const double mp = fields::number(event, "mp"), mp_max = fields::number(event, "mp_max");
    illustration().present_defeat(clock, [this, hp, hp_max, mp, mp_max] {
      battle_->show_enemy_resource(Id("hp"), hp, hp_max);
      battle_->show_enemy_resource(Id("mp"), mp, mp_max);
    });
  }
  if (kind == Id("player_defeated")) {
    battle_->stop_auto();
    navigation->hide_details();
    // Copied because remove_modal may change the navigator's own list during the walk, which goes
    // from the last modal to the first.
    const std::vector<UIScreen*> open = navigation->modals();
    for (auto top = open.rbegin(); top != open.rend(); ++top) navigation->remove_modal(*top);
    feedback_->hold();
    defeat_->exhibit(clock);
  }
  if (kind == Id("player_revived")) character_->present_revival(*clock);
  if (kind == Id("wheel")) {
    navigation->hide_details();
    // Set again here because a batch may carry several wheels, or one that no spin of the player
    // started; each landing clears the flag.
    spinning_ = true;
    feedback_->hold();
    battle_->play_draw(fields::part(event, "draw"));
  }
  if (fields::has(event, "wheel_action_id")) {
    const Id actor = fields::id(event, "actor_id");
    battle_->flash(fields::id(event, "wheel_action_id"), actor.empty() ? Id("player") : actor);
  }
  if (kind == Id("event_check")) {
    navigation->hide_details();
    navigation->set_presentation_busy(true);
    feedback_->hold();
    check_->play(event);
  }
  navigation->audio().exhibit(event);
}

// With two wheels announced, the first landing lowers the counter from 2 to 1 and the release does
// nothing. If only feedback is still draining, the release that takes effect comes later, from
// queue_emptied.
void JourneyScreen::on_landed() {
  spinning_ = false;
  pending_wheels_ = std::max(0, pending_wheels_ - 1);
  release_presentation();
  feedback_->resume();
}

void JourneyScreen::on_check_finished() {
  pending_checks_ = std::max(0, pending_checks_ - 1);
  release_presentation();
  feedback_->resume();
}

void JourneyScreen::on_defeat_presented() {
  pending_defeats_ = std::max(0, pending_defeats_ - 1);
  release_presentation();
  feedback_->resume();
}

// Without a wheel event no landing would ever clear spinning_, so the wheel is halted here and the
// gate released. This relies on feedback_ready having counted the wheel before the command
// settles.
void JourneyScreen::on_command_settled(const Value& command) {
  // A spin that brought a wheel event lands the turning wheel on it instead.
  if (fields::id(command, "op") != Id("spin") || !spinning_ || pending_wheels_ != 0) return;
  spinning_ = false;
  battle_->halt_wheel();
  release_presentation();
}

// Called whenever something ends, and does nothing until the last gate has closed. If the page
// never blocked, as after a batch of plain events, there is no snapshot to apply and just the
// navigator's busy flag is lowered.
void JourneyScreen::release_presentation() {
  if (gate_open()) return;
  if (!animating_) {
    navigation->set_presentation_busy(false);
    return;
  }
  // Must be cleared before changed is called below, or that call would put the snapshot back into
  // pending_.
  animating_ = false;
  blocker_->set_visible(false);
  // A presentation always ends after its snapshot arrived; should none have,
  // the session's own is the one to show.
  const Value held = pending_.empty() ? session->snapshot() : Value(std::move(pending_));
  // A moved-from Dict need not be empty, and emptiness is what tells that no snapshot is held.
  pending_ = Dict{};
  changed(held);
  navigation->set_presentation_busy(false);
  battle_->end_presentation();
  // So that the next spin is a key press away.
  if (battle_->is_visible_in_tree()) navigation->grab_focus(battle_->spin_button());
}

// A successful restore ends any presentation of the earlier state, and the snapshot is reapplied
// only if one was running. The flag is passed by value, so resetting animating_ inside the call
// does not affect it. A failure outside a presentation just shows its message.
void JourneyScreen::on_reported(Id operation, Err error, const std::string& details) {
  if (operation == Id("restore") && error == Err::OK) {
    abort_presentation(animating_);
  } else if (error != Err::OK && animating_) {
    abort_presentation();
  }
  if (error == Err::OK) {
    message_->set_text("");
    message_->set_visible(false);
    return;
  }
  message_->set_text(std::string(err_player_text(error)) + " " + details);
  message_->set_visible(true);
}

// Unlike release_presentation it waits for no gate and drops the queued events and the held
// snapshot. The flags, counters and queue are reset before changed runs, so that the session's
// snapshot is applied at once and no old event plays with it.
void JourneyScreen::abort_presentation(bool reapply) {
  battle_->halt();
  check_->clear();
  feedback_->clear();
  illustration().clear_effects();
  defeat_->clear();
  character_->clear_revival();
  pending_feedback_.clear();
  navigation->audio().stop_all(!reapply);
  animating_ = false;
  spinning_ = false;
  pending_checks_ = pending_wheels_ = pending_defeats_ = pending_phases_ = 0;
  navigation->set_presentation_busy(false);
  pending_ = Dict{};
  blocker_->set_visible(false);
  if (reapply) changed(session->snapshot());
}

// Lines queued before the restore are discarded, and the label is hidden here because its fade has
// been stopped midway.
void JourneyScreen::on_run_restored() {
  rival_messages_.clear();
  stop(notice_tween_);
  rival_notice_->set_visible(false);
}

void JourneyScreen::on_modal_opened() {
  battle_->stop_auto();
  // The defeat picture stays up until the result modal is there to replace it; other modals leave
  // it showing.
  if (defeat_->is_visible() && navigation->has_modal(SessionModalFlow::RESULT)) defeat_->clear();
}

void JourneyScreen::on_rival_news(const std::vector<std::string>& messages) {
  rival_messages_.insert(rival_messages_.end(), messages.begin(), messages.end());
  show_next_rival_notice();
}

// Shows one line at a time and calls itself from the tween's last step until the queue is empty. A
// line takes 0.2 to appear, 1.8 to stand and 0.42 to fade, 2.42 in all on the presentation clock.
// Further lines arriving meanwhile just wait in the queue.
void JourneyScreen::show_next_rival_notice() {
  if (!is_visible_in_tree() || is_running(notice_tween_) || rival_messages_.empty()) return;
  rival_notice_->set_text(rival_messages_.front());
  rival_messages_.pop_front();
  // The previous notice ended 18 px higher and fully transparent, so both position and opacity
  // start afresh.
  rival_notice_->set_position({NOTICE_RECT.x, notice_origin_y_});
  rival_notice_->set_opacity(0);
  rival_notice_->set_visible(true);
  ui::Tween& tween = tweens_.start(&navigation->presentation_clock());
  tween.property([this] { return double(rival_notice_->opacity()); },
                 [this](double v) { rival_notice_->set_opacity(float(v)); }, 1, 0.2, ui::Ease::LINEAR);
  tween.wait(1.8);
  // Fading out as it rises 18 px.
  tween.property([] { return 0.0; },
                 [this](double t) {
                   // t runs from 0 to 1. Halfway the label is at half opacity and 9 px up, at y
                   // 253 instead of 262.
                   rival_notice_->set_opacity(float(1 - t));
                   rival_notice_->set_position({NOTICE_RECT.x, notice_origin_y_ - float(18 * t)});
                 },
                 1, 0.42, ui::Ease::LINEAR);
  tween.callback([this] {
    // Forgotten before the next call, whose check for a running tween could otherwise still find
    // this one and leave the remaining lines waiting.
    notice_tween_ = {};
    rival_notice_->set_visible(false);
    show_next_rival_notice();
  });
  notice_tween_ = tween.ref();
}

// Registers a factory, so each request for the scene builds a new page, and adds the attributes
// modal along with it.
void register_journey_scene(SceneLibrary& scenes) {
  scenes.add(std::string(JourneyScreen::SCENE), [] { return std::make_unique<JourneyScreen>(); });
  register_attributes_modal(scenes);
}

}  // namespace wf
