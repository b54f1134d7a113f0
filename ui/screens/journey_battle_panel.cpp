/*
 * Shows the running battle from the session's snapshot and plays wheel draws over it. A render
 * fills the bars, wheels and texts, then ends in update_enabled, which sets the buttons and may
 * arm the automatic spin. The Spin button and the automatic timer both only emit spin_requested,
 * leaving the spin itself to the listener. Between begin_presentation and end_presentation the
 * presenting_ flag blocks new spins, and the closing render catches up with the snapshot.
 */
#include "screens/journey_battle_panel.h"

#include <algorithm>

#include "battle/battle_state.h"
#include "components/enemy_action_strip.h"
#include "components/icon_slot.h"
#include "components/record_fields.h"
#include "components/resource_bar.h"
#include "components/shield_bar.h"
#include "components/status_strip.h"
#include "components/wheel_view.h"
#include "platform/printf_format.h"
#include "presentation/journey_display.h"
#include "screens/journey_panel_parts.h"
#include "session/game_session.h"
#include "shell/audio_director.h"
#include "shell/screen_navigator.h"
#include "toolkit/button.h"
#include "toolkit/label.h"

namespace wf {
namespace {

using journey_parts::battle_phase;
using journey_parts::enemy_of;
using journey_parts::player_of;
using ui::Color;

// The layouts fit above the button row at y 520. Alone, the wheel ends at x 490 and the statuses
// start at 510. In a duel the player's wheel ends at y 456 with the statuses from 462 to 502, and
// the rival's wheel, ending at y 510, takes the space where the solo statuses were.
constexpr ui::Rect SOLO_WHEEL{20, 0, 470, 500};
constexpr ui::Rect DUEL_WHEEL{20, 16, 440, 440};
constexpr ui::Rect RIVAL_WHEEL{500, 210, 360, 300};
// Beside the wheel at mid height, or under the two wheels at the left.
constexpr ui::Rect SOLO_STATUSES{510, 236, 350, 40};
constexpr ui::Rect DUEL_STATUSES{20, 462, 440, 40};

// Joins the names and adds the ending once: hp and gold give "HP、金币不足". An id without a name here
// is shown as it is.
std::string unpaid_text(const Array& unpaid) {
  std::string out;
  for (const Value& resource : unpaid) {
    if (!resource.is_string()) continue;
    const std::string& id = resource.as_string();
    out += (out.empty() ? "" : "、") + std::string(id == "hp"     ? "HP"
                                                   : id == "mp"   ? "MP"
                                                   : id == "gold" ? "金币"
                                                                  : id);
  }
  return out + "不足";
}

bool ready(const Dict& snapshot) {
  return battle_phase(snapshot) == int64_t(BattleState::Phase::READY);
}

}  // namespace

BattlePanel::BattlePanel() : SessionPanel("Battle") {
  set_custom_minimum_size({0, 580});
  wheel_ = make_child<WheelView>("Wheel");
  rival_wheel_ = make_child<WheelView>("RivalWheel");
  // The same id by which play_draw and flash choose this wheel.
  rival_wheel_->wheel_actor = Id("enemy");
  enemy_hp_ = journey_parts::bar_at(*this, "EnemyHP", "生命", {510, 10, 350, 34}, Color::rgb(0x803f43));
  enemy_shield_ = make_child<ShieldBar>("EnemyShield");
  enemy_shield_->set_rect({510, 48, 350, 26});
  enemy_mp_ = journey_parts::bar_at(*this, "EnemyMP", "法力", {510, 78, 350, 34}, Color::rgb(0x315f9b));
  enemy_actions_ = make_child<EnemyActionStrip>("EnemyActions");
  enemy_actions_->set_rect({510, 120, 350, 64});
  mechanism_ = journey_parts::label_at(*this, "MechanismState", {510, 192, 350, 28}, 18);
  statuses_ = make_child<StatusStrip>("PlayerStatuses");
  spin_ = journey_parts::button_at(*this, "Spin", "转动", {20, 520, 200, 60});
  spin_->set_theme_type_variation("SealButton");
  auto_ = journey_parts::button_at(*this, "Auto", "自动战斗", {236, 520, 170, 60});
  configure_ = journey_parts::button_at(*this, "Configure", "配置", {422, 520, 150, 60});
  escape_ = journey_parts::button_at(*this, "Escape", "逃跑", {588, 520, 150, 60});
  // Called directly because set_duel_layout returns early while the flag is unchanged, which would
  // leave the wheels and statuses without their rectangles.
  layout_wheels();
}

void BattlePanel::initialize(GameSession& given, ScreenNavigator& nav) {
  SessionPanel::initialize(given, nav);
  spin_->pressed.connect([this] { spin_requested.emit(); });
  auto_->pressed.connect([this] { toggle_auto(); });
  configure_->pressed.connect([this] { configure_requested.emit(); });
  escape_->pressed.connect([this] {
    // Automatic battle ends before the attempt, so a failed escape leaves the player in control
    // instead of spinning on.
    stop_auto();
    navigation->hide_details();
    session->escape_battle();
  });
  escape_->mouse_entered.connect([this] { show_escape_details(); });
  escape_->mouse_exited.connect([this] { navigation->hide_details(); });
  navigation->bind_touch_details(*escape_, [this] { show_escape_details(); });
  // Both wheels are wired alike, so wheel_landed does not tell its listener which of them landed.
  for (WheelView* w : {wheel_, rival_wheel_}) {
    w->landed.connect([this] { wheel_landed.emit(); });
    w->details_requested.connect(
        [this](const std::string& text, const ui::Rect& anchor) { navigation->show_details(text, anchor); });
    w->details_hidden.connect([this] { navigation->hide_details(); });
    w->tick.connect([this] { navigation->audio().play(Id("ui.confirm"), Id(), -9.0); });
    navigation->bind_touch_details(*w, [w] { w->show_details(); });
  }
}

std::string BattlePanel::escape_details() const {
  const Value& escape = fields::part(current, "escape");
  // This reads "allowed", while update_enabled goes by "available" and the blocked state. The odds
  // can therefore still be read while the button is disabled.
  if (!fields::flag(escape, "allowed")) return "此战无法逃跑。";
  return wf::printf_format("逃跑成功率 %s%%\n失败后敌人行动。",
                           JourneyDisplay::number(fields::number(escape, "probability")));
}

void BattlePanel::show_escape_details() {
  navigation->show_details(escape_details(), escape_->global_rect());
}

void BattlePanel::set_duel_layout(bool on) {
  if (on == duel_layout_) return;
  duel_layout_ = on;
  layout_wheels();
}

void BattlePanel::layout_wheels() {
  wheel_->set_custom_minimum_size({duel_layout_ ? 220.f : 320.f, 0});
  wheel_->set_rect(duel_layout_ ? DUEL_WHEEL : SOLO_WHEEL);
  rival_wheel_->set_rect(RIVAL_WHEEL);
  rival_wheel_->set_visible(duel_layout_);
  statuses_->set_rect(duel_layout_ ? DUEL_STATUSES : SOLO_STATUSES);
}

// Gives at most one reason, and a cooldown goes first: with 2 turns left and resources also
// lacking, only the cooldown is shown. Each text starts with a line break because it is appended
// to a description; any other reason adds nothing.
std::string BattlePanel::state_line(int64_t cooldown, const Dict& availability) {
  const std::string reason = fields::text(availability, "reason");
  if (cooldown > 0) return wf::printf_format("\n剩余冷却 %d转", cooldown);
  if (reason == "prevented") return "\n行动被禁止";
  if (reason == "insufficient_resources")
    return "\n" + unpaid_text(fields::list(availability, "unpaid_resources"));
  return {};
}

std::string BattlePanel::player_description(Id id, const Dict& details, int64_t cooldown,
                                            const Value& mark) const {
  std::string text = JourneyDisplay::description(details, *session);
  if (!mark.is_null()) text += "\n" + fields::text(mark, "label");
  return text + state_line(cooldown, session->action_availability(id));
}

// Builds the player's entry from the snapshot's cooldowns and marks and the session's present
// details and availability. The weight comes from the caller, as a draw may carry a different one
// from the snapshot.
WheelEntry BattlePanel::player_entry(Id id, double weight) const {
  const Value& battle = fields::part(current, "battle");
  const Value& marks = fields::part(fields::part(battle, "action_marks"), "player");
  const Dict details = session->content_details(id);
  const int64_t cooldown = int64_t(fields::number(fields::part(battle, "cooldowns"), id.str().c_str()));
  const Value& mark = fields::part(marks, id.str().c_str());
  return {.id = id,
          .weight = weight,
          .icon = IconSlot::picture_of(navigation, details),
          .cooldown = cooldown,
          .description = player_description(id, details, cooldown, mark),
          .unavailable = !fields::flag(session->action_availability(id), "available"),
          .marked = !mark.is_null()};
}

std::vector<WheelEntry> BattlePanel::player_entries() const {
  std::vector<WheelEntry> entries;
  const Array& loadout = fields::list(current, "loadout");
  const Array& weights = fields::list(fields::part(current, "roulette"), "weights");
  for (size_t i = 0; i < loadout.size() && i < weights.size(); ++i) {
    // Ids and weights pair up by index, so a skipped entry must not shift the rest: A B C with
    // weights 3 0 1 gives A at 3 and C at 1. The negated comparison also rejects NaN.
    if (!loadout[i].is_string() || !weights[i].is_number() || !(weights[i].as_real() > 0)) continue;
    entries.push_back(player_entry(loadout[i].as_id(), weights[i].as_real()));
  }
  return entries;
}

// A landing before this draw may have granted, removed or reweighted actions
// since the snapshot shown: the disc takes the wheel the draw was made on,
// keeping what it shows of the actions it already holds.
std::vector<WheelEntry> BattlePanel::drawn_entries(const std::vector<WheelEntry>& shown,
                                                   const Value& draw) const {
  const Array& ids = fields::list(draw, "ids");
  const Array& weights = fields::list(draw, "weights");
  // A draw that carries no ids leaves the disc as it is.
  if (ids.empty()) return shown;
  std::vector<WheelEntry> entries;
  for (size_t i = 0; i < ids.size() && i < weights.size(); ++i) {
    if (!ids[i].is_string() || !weights[i].is_number() || !(weights[i].as_real() > 0)) continue;
    const Id id = ids[i].as_id();
    const auto known = std::find_if(shown.begin(), shown.end(), [&](const WheelEntry& e) { return e.id == id; });
    // The 0 is a placeholder, since the next line sets the weight for both cases. If A and B are
    // shown and the draw holds B at 3 and C at 1, B keeps its icon and text with weight 3, C is
    // built anew and A drops out.
    entries.push_back(known != shown.end() ? *known : player_entry(id, 0));
    entries.back().weight = weights[i].as_real();
  }
  return entries;
}

// Takes ids and weights as arguments so that it can serve both the snapshot in render and a draw
// in play_draw. Without effects the description is just the action's name.
std::vector<WheelEntry> BattlePanel::rival_entries(const Array& ids, const Array& weights,
                                                   const Value& cooldowns, bool with_effects) const {
  std::vector<WheelEntry> entries;
  for (size_t i = 0; i < ids.size() && i < weights.size(); ++i) {
    if (!ids[i].is_string() || !weights[i].is_number() || !(weights[i].as_real() > 0)) continue;
    const Id id = ids[i].as_id();
    const Dict details = session->content_details(id);
    std::string text = fields::text(details, "name");
    if (with_effects) {
      std::string lines;
      // The effects are asked for with the enemy as the actor, since these actions are the
      // rival's.
      for (const Value& line : session->action_effects(id, Id("enemy")))
        if (line.is_string()) lines += (lines.empty() ? "" : "\n") + line.as_string();
      text += "\n" + lines;
    }
    entries.push_back({.id = id,
                       .weight = weights[i].as_real(),
                       .icon = IconSlot::picture_of(navigation, details),
                       .cooldown = int64_t(fields::number(cooldowns, id.str().c_str())),
                       .description = std::move(text)});
  }
  return entries;
}

void BattlePanel::render() {
  const bool shown = JourneyDisplay::battle_running(current);
  set_visible(shown);
  // Runs before the early return so that leaving a battle also empties the status strip.
  statuses_->show_statuses(shown ? fields::list(player_of(current), "battle_statuses") : Array{}, *session,
                           navigation);
  if (!shown) {
    // Automatic battle must not carry over into the next battle, nor the wheels keep the last
    // one's state.
    stop_auto();
    wheel_->reset();
    rival_wheel_->reset();
    return;
  }
  const Value& battle = fields::part(current, "battle");
  // Has to come before the enemy's actions and the rival wheel are filled, because both depend on
  // duel_layout_.
  set_duel_layout(fields::flag(fields::part(battle, "encounter"), "rival_duel"));
  const Value& enemy = enemy_of(current);
  const Value& enemy_stats = fields::part(enemy, "stats");
  const Dict details = session->enemy_details(fields::id(enemy, "definition_id"));
  enemy_actions_->set_visible(!duel_layout_);
  enemy_actions_->show_actions(details, fields::id(battle, "enemy_intent"), *session, navigation);
  std::string lines;
  for (const Value& line : fields::list(details, "mechanism_state"))
    if (line.is_string()) lines += (lines.empty() ? "" : "，") + line.as_string();
  mechanism_->set_text(lines);
  mechanism_->set_visible(!lines.empty());
  const double hp = fields::number(enemy, "hp"), hp_max = fields::number(enemy_stats, "hp_max");
  enemy_hp_->set_values(hp, hp_max);
  const Value& shield = fields::part(enemy, "shield");
  enemy_shield_->set_values(fields::number(shield, "amount"), int64_t(fields::number(shield, "hits")),
                            hp_max);
  enemy_mp_->set_values(fields::number(enemy, "mp"), fields::number(enemy_stats, "mp_max"),
                        fields::number(enemy_stats, "unlimited_mp") > 0);
  enemy_hp_->set_pending(fields::number(enemy, "pending_damage"), hp, hp_max);
  const Value& roulette = fields::part(current, "roulette");
  const Array& overlays = fields::list(roulette, "overlays");
  wheel_->set_entries(player_entries());
  wheel_->set_overlays(overlays);
  if (duel_layout_) {
    // Effects are listed only in the READY phase; in other phases the rival's entries carry names
    // alone.
    rival_wheel_->set_entries(rival_entries(fields::list(details, "actions"),
                                            fields::list(roulette, "rival_weights"),
                                            fields::part(details, "cooldowns"), ready(current)));
    rival_wheel_->set_overlays(overlays);
  }
  // Only the label changes for a duel that waits to start; the press emits spin_requested either
  // way.
  spin_->set_text(awaiting_duel_start() ? "开始战斗" : "转动");
  update_enabled();
}

bool BattlePanel::unavailable() const {
  return presenting_ || fields::flag(current, "busy") || !ready(current);
}

void BattlePanel::update_enabled() {
  // A hidden panel leaves its buttons alone and arms no timer, so render sets the visibility
  // before it calls this.
  if (!is_visible()) return;
  const bool blocked = unavailable();
  spin_->set_disabled(blocked);
  configure_->set_disabled(blocked);
  // While blocked, automatic battle can be switched off but not on: with auto_battle_ set, the
  // button stays usable during a spin. A duel that waits for its start disables it in both cases.
  auto_->set_disabled(awaiting_duel_start() || (blocked && !auto_battle_));
  escape_->set_disabled(blocked || !fields::flag(fields::part(current, "escape"), "available"));
  // Each refresh tries to arm the timer, which is how automatic battle goes on from one spin to
  // the next.
  arm_auto();
}

// One clock goes to both wheels, so their animations follow the same time.
void BattlePanel::set_presentation_clock(ui::PresentationClock* clock) {
  wheel_->clock = clock;
  rival_wheel_->clock = clock;
}

void BattlePanel::begin_presentation() {
  presenting_ = true;
  // Stops the wait but keeps auto_battle_, so the automatic spins resume once end_presentation
  // renders. The Auto button is left alone, so the player can still stop them.
  stop(auto_timer_);
  configure_->set_disabled(true);
  spin_->set_disabled(true);
  escape_->set_disabled(true);
}

void BattlePanel::start_spin() {
  // Blocks input before the wheel moves, so that a second press cannot ask for another spin.
  begin_presentation();
  wheel_->start_spin();
}

void BattlePanel::halt_wheel() {
  wheel_->halt();
}

void BattlePanel::end_presentation() {
  // Cleared before the render, because update_enabled would otherwise still find the panel blocked
  // and arm no timer. A hidden panel skips the render.
  presenting_ = false;
  if (is_visible()) render();
}

void BattlePanel::play_draw(const Value& draw) {
  if (fields::id(draw, "actor_id") != Id("enemy")) {
    // The entries are set before the draw is played, so the disc already holds the actions and
    // weights that the draw was made on.
    wheel_->set_entries(drawn_entries(wheel_->entries(), draw));
    wheel_->play_draws(Array{draw});
    return;
  }
  // A duel's first rival draw may come before the duel's snapshot was shown.
  set_visible(true);
  set_duel_layout(true);
  // Built from the draw itself, since the snapshot may not know this duel yet; hence no cooldowns
  // and no effects.
  rival_wheel_->set_entries(
      rival_entries(fields::list(draw, "ids"), fields::list(draw, "weights"), Value(), false));
  rival_wheel_->play_draws(Array{draw});
}

void BattlePanel::flash(Id id, Id actor_id) {
  (actor_id == Id("enemy") ? rival_wheel_ : wheel_)->flash(id);
}

// Moves a bar to the amounts given, ahead of the next snapshot. Any resource other than hp goes to
// the MP bar, so callers should pass only those two.
void BattlePanel::show_enemy_resource(Id resource, double amount, double maximum) {
  if (resource == Id("hp")) {
    enemy_hp_->set_values(amount, maximum);
    return;
  }
  // The unlimited flag is not among the arguments, so it is read from the snapshot last shown.
  enemy_mp_->set_values(amount, maximum,
                        fields::number(fields::part(enemy_of(current), "stats"), "unlimited_mp") > 0);
}

void BattlePanel::stop_auto() {
  auto_battle_ = false;
  stop(auto_timer_);
  auto_->set_text("自动战斗");
}

void BattlePanel::toggle_auto() {
  if (auto_battle_) {
    stop_auto();
    return;
  }
  auto_battle_ = true;
  auto_->set_text("停止自动");
  // Starts the first wait at once if the panel is free; otherwise a later update_enabled does it.
  arm_auto();
}

void BattlePanel::arm_auto() {
  // Refreshes come often, so a wait already running is kept: a second timer would ask for two
  // spins, and a restarted one could be put off again and again.
  if (!auto_battle_ || presenting_ || fields::flag(current, "busy") || is_running(auto_timer_) ||
      !ready(current))
    return;
  ui::Tween& timer = tweens_.start(nullptr);
  timer.wait(AUTO_PERIOD);
  timer.callback([this] {
    // Cleared before the signal, as its listener may refresh the panel and arm the next wait from
    // within this call.
    auto_timer_ = {};
    // Things may have changed during the wait, so the conditions are tested again, with busy asked
    // of the session rather than the snapshot. An open modal also holds the spin back.
    if (auto_battle_ && !presenting_ && !session->is_busy() && !navigation->has_open_modal())
      spin_requested.emit();
  });
  auto_timer_ = timer.ref();
}

bool BattlePanel::awaiting_duel_start() const {
  return fields::flag(fields::part(current, "battle"), "rival_awaiting_start");
}

// Breaks off a presentation without the render that end_presentation does. Automatic battle is
// switched off too, so nothing spins again until the player asks.
void BattlePanel::halt() {
  presenting_ = false;
  stop_auto();
  wheel_->halt();
  rival_wheel_->halt();
}

}  // namespace wf
