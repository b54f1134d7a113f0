/*
 * Turns the snapshot in current into what the journey page shows, and presses into session calls
 * or signals. A render reads the snapshot through the fields helpers and fills the controls built
 * in the constructor; the battle panel and the dock end theirs by working out which buttons are
 * enabled. Between renders the page can push single amounts or wheel draws straight into a panel,
 * and the next render puts the snapshot's values back. The battle panel's presenting_ flag marks
 * the span in which no automatic spin is armed. Initialize comes before render, since several
 * renders use session and navigation.
 */
#include "screens/journey_panel_stand_ins.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "battle/battle_state.h"
#include "components/enemy_action_strip.h"
#include "components/enemy_nameplate.h"
#include "components/hit_illustration.h"
#include "components/icon_slot.h"
#include "components/record_fields.h"
#include "components/resource_bar.h"
#include "components/revival_flash.h"
#include "components/shield_bar.h"
#include "components/status_strip.h"
#include "components/wheel_view.h"
#include "platform/printf_format.h"
#include "presentation/journey_display.h"
#include "session/game_session.h"
#include "shell/audio_director.h"
#include "shell/screen_navigator.h"
#include "toolkit/button.h"
#include "toolkit/image_icons.h"
#include "toolkit/label.h"
#include "toolkit/painter.h"

namespace wf {
namespace {

using ui::Color;
using ui::Rect;
using ui::Vec2;

// The pause before an automatic spin, in the time unit of the delta that process passes to the
// tweens.
constexpr double AUTO_PERIOD = 0.45;

// A picture by its asset path, from the navigator's pictures.
SDL_Texture* picture_at(ScreenNavigator* navigation, const std::string& path) {
  // An empty path never reaches the lookup, so callers can pass one to mean no picture, as the
  // header does outside battle.
  return path.empty() ? nullptr
                      : IconSlot::picture(navigation, {JourneyDisplay::IconKey::Source::PATH, path});
}

// The result is a reference, so use it only while the snapshot it was read from is alive and
// unchanged.
const Value& player_of(const Dict& snapshot) {
  return fields::part(fields::part(snapshot, "actors"), "player");
}

const Value& enemy_of(const Dict& snapshot) {
  return fields::part(fields::part(snapshot, "actors"), "enemy");
}

// A snapshot without a phase reads as -1. Callers compare the result with
// BattleState::Phase::READY cast to the same integer type.
int64_t battle_phase(const Dict& snapshot) {
  return int64_t(fields::number(fields::part(snapshot, "battle"), "phase", -1));
}

// The label is created empty as a child of parent, and the panel keeps only the raw pointer,
// filling in the text at render. Text too long for the rectangle ends in an ellipsis instead of
// running into its neighbours.
ui::Label* label_at(ui::Control& parent, const char* name, const Rect& r, int size = 22) {
  auto* label = parent.make_child<ui::Label>("", name);
  label->set_rect(r);
  label->add_font_size_override("font_size", size);
  label->set_overrun(ui::TextOverrun::ELLIPSIS);
  return label;
}

ResourceBar* bar_at(ui::Control& parent, const char* name, const char* caption, const Rect& r, Color ink) {
  auto* bar = parent.make_child<ResourceBar>(name);
  bar->set_rect(r);
  bar->set_caption(caption);
  bar->set_ink(ink);
  return bar;
}

ui::Button* button_at(ui::Control& parent, const char* name, const char* text, const Rect& r) {
  auto* button = parent.make_child<ui::Button>(text, name);
  button->set_rect(r);
  return button;
}

// Scales by one factor, so proportions hold. For a 200 by 100 picture in a 124 by 160 box, the
// ratios are 0.62 and 1.6. Shown whole, it takes the smaller: 124 by 62, 49 down from the top.
// Cropped, it takes the larger: the box then covers a 77.5 by 100 piece of the picture, starting
// 61.25 from its left edge.
void draw_fitted(ui::Painter& painter, SDL_Texture* texture, const Rect& box, bool crop) {
  int w = 0, h = 0;
  // A null texture, a failed query or an empty size draws nothing, which also keeps the divisions
  // below away from zero.
  if (!texture || SDL_QueryTexture(texture, nullptr, nullptr, &w, &h) != 0 || w <= 0 || h <= 0) return;
  const float fit =
      crop ? std::max(box.w / float(w), box.h / float(h)) : std::min(box.w / float(w), box.h / float(h));
  if (!crop) {
    const Vec2 shown{float(w) * fit, float(h) * fit};
    painter.texture(texture,
                    {box.x + (box.w - shown.x) / 2, box.y + (box.h - shown.y) / 2, shown.x, shown.y});
    return;
  }
  // Dividing the box by the scale gives the part of the picture that fills it, in picture pixels,
  // centred on both axes.
  const Rect source{(float(w) - box.w / fit) / 2, (float(h) - box.h / fit) / 2, box.w / fit, box.h / fit};
  // Rounds the cut down to whole pixels; the example above becomes x 61, y 0, width 77, height
  // 100.
  const Rect whole{std::floor(source.x), std::floor(source.y), std::floor(source.w), std::floor(source.h)};
  ui::TextureDraw how;
  // The draw options hold a pointer to the local rectangle, so it has to outlive the texture call.
  how.source = &whole;
  painter.texture(texture, box, how);
}

}  // namespace

// Path and crop together identify what is shown. When both are unchanged the call returns early,
// without taking the texture or asking for a redraw.
void PortraitPicture::set_picture(std::string path, SDL_Texture* texture, bool crop) {
  if (path == path_ && crop == crop_) return;
  path_ = std::move(path);
  texture_ = texture;
  crop_ = crop;
  queue_redraw();
}

// The box starts at 0, 0 because drawing is relative to the control itself, not to its parent.
void PortraitPicture::draw(ui::Painter& painter) {
  draw_fitted(painter, texture_, {0, 0, size().x, size().y}, crop_);
}

CharacterPanel::CharacterPanel() : SessionPanel("Character") {
  auto* identity = make_child<ui::Control>("Identity");
  identity->set_rect({16, 16, 124, 160});
  identity->set_mouse_filter(ui::MouseFilter::IGNORE);
  auto* portrait = identity->make_child<ui::Control>("Portrait");
  portrait->set_rect({0, 0, 124, 160});
  portrait->set_mouse_filter(ui::MouseFilter::IGNORE);
  print_ = portrait->make_child<PortraitPicture>();
  print_->set_rect({0, 0, 124, 160});
  revival_ = identity->make_child<RevivalFlash>();
  // Reaches 8 beyond the portrait on each side: 124 + 16 is 140 wide and 160 + 16 is 176 high.
  revival_->set_rect({-8, -8, 140, 176});
  name_ = label_at(*this, "Name", {152, 18, 152, 32}, 24);
  level_ = label_at(*this, "Level", {152, 56, 152, 28});
  gold_ = label_at(*this, "Gold", {152, 90, 152, 28});
  hp_ = bar_at(*this, "HP", "生命", {16, 180, 296, 34}, Color::rgb(0x803f43));
  mp_ = bar_at(*this, "MP", "法力", {16, 216, 296, 34}, Color::rgb(0x315f9b));
  xp_ = bar_at(*this, "XP", "经验", {16, 252, 296, 34}, Color::rgb(0x8b5c16));
}

// Refills the name, numbers and bars from the snapshot on each call, which also replaces amounts
// that show_resource put there during a presentation. The portrait is the exception and is touched
// only when its path changes.
void CharacterPanel::render() {
  const Dict portrait = session->portrait();
  const std::string path = fields::text(portrait, "path");
  // A session without a portrait path falls back to the default, so the comparison below works on
  // the path really shown.
  const std::string shown = path.empty() ? DEFAULT_PORTRAIT : path;
  // Comparing paths first spares the texture lookup on renders that keep the same portrait.
  if (shown != print_->picture())
    print_->set_picture(shown, picture_at(navigation, shown), fields::flag(portrait, "crop"));
  // In the rival view the name comes from the rival's content record instead of the player's
  // character; the other values still come from the snapshot.
  const bool mirror = fields::flag(payload, "rival_view");
  const Id who = mirror ? Id("enemy.rival_traveler") : fields::id(current, "character_id");
  name_->set_text(fields::text(session->content_details(who), "name"));
  level_->set_text(wf::printf_format("等级 %d", int64_t(fields::number(current, "level"))));
  gold_->set_text("金币  " + JourneyDisplay::number(fields::number(current, "gold")));
  const Value& stats = fields::part(current, "stats");
  const Value& player = player_of(current);
  hp_->set_values(fields::number(player, "hp"), fields::number(stats, "hp_max"));
  // The bar gets the damage still to come along with the health it will be taken from and the
  // maximum that scales both.
  hp_->set_pending(fields::number(player, "pending_damage"), fields::number(player, "hp"),
                   fields::number(stats, "hp_max"));
  mp_->set_values(fields::number(player, "mp"), fields::number(stats, "mp_max"),
                  fields::number(stats, "unlimited_mp") > 0);
  xp_->set_values(fields::number(current, "experience"), fields::number(current, "next_level"));
}

// Sets one bar ahead of the next render. Anything other than hp goes to the mana bar, so a new
// kind of resource needs its own branch here.
void CharacterPanel::show_resource(Id resource, double amount, double maximum) {
  if (resource == Id("hp")) {
    hp_->set_values(amount, maximum);
    return;
  }
  mp_->set_values(amount, maximum, fields::number(fields::part(current, "stats"), "unlimited_mp") > 0);
}

void CharacterPanel::present_revival(ui::PresentationClock& clock) {
  revival_->exhibit(clock);
}

void CharacterPanel::clear_revival() {
  revival_->clear();
}

HeaderPanel::HeaderPanel() : SessionPanel("Header") {
  region_ = label_at(*this, "Region", {20, 18, 600, 40}, 28);
  region_->set_theme_type_variation("HeaderLabel");
  nameplate_ = make_child<EnemyNameplate>("Enemy");
  nameplate_->set_rect({20, 70, 400, 36});
  illustration_ = make_child<HitIllustration>();
  illustration_->set_rect({660, 6, 210, 178});
}

// The title is the current event's, or the region's name when the event has none. The enemy's
// nameplate and illustration are filled only while a battle runs; otherwise the picture path stays
// empty, which clears the illustration.
void HeaderPanel::render() {
  const Value& event = fields::part(fields::part(current, "events"), "current");
  std::string title = fields::text(event, "title");
  const Id region = fields::id(fields::part(current, "journey"), "region_id");
  // With neither an event title nor a region the label is set to empty text, so no old title
  // lingers.
  if (title.empty() && !region.empty()) title = fields::text(session->region_details(region), "name");
  region_->set_text(title);
  std::string picture;
  const bool battle = JourneyDisplay::battle_running(current);
  // Kept so that the two steps at the end can tell a new picture from the one already shown.
  const std::string before = shown_picture_;
  nameplate_->set_visible(battle);
  if (battle) {
    const Dict enemy = session->enemy_details(fields::id(enemy_of(current), "definition_id"));
    nameplate_->configure(enemy);
    picture = fields::text(enemy, "illustration");
  }
  // A burned picture stays until another picture shows or the battle is over.
  if (picture != before || picture.empty()) illustration_->clear_effects();
  // Setting the picture only on a change leaves a running effect on the same enemy alone when the
  // page renders again in mid-battle.
  if (picture != before) illustration_->set_picture(picture_at(navigation, picture));
  shown_picture_ = picture;
}

BattlePanel::BattlePanel() : SessionPanel("Battle") {
  set_custom_minimum_size({0, 580});
  wheel_ = make_child<WheelView>("Wheel");
  rival_wheel_ = make_child<WheelView>("RivalWheel");
  // Marks this wheel as the enemy's; the other keeps the actor that WheelView gives it.
  rival_wheel_->wheel_actor = Id("enemy");
  rival_wheel_->set_visible(false);
  enemy_hp_ = bar_at(*this, "EnemyHP", "生命", {510, 10, 350, 34}, Color::rgb(0x803f43));
  enemy_shield_ = make_child<ShieldBar>("EnemyShield");
  enemy_shield_->set_rect({510, 48, 350, 26});
  enemy_mp_ = bar_at(*this, "EnemyMP", "法力", {510, 78, 350, 34}, Color::rgb(0x315f9b));
  enemy_actions_ = make_child<EnemyActionStrip>("EnemyActions");
  enemy_actions_->set_rect({510, 120, 350, 64});
  mechanism_ = label_at(*this, "MechanismState", {510, 192, 350, 28}, 18);
  statuses_ = make_child<StatusStrip>("PlayerStatuses");
  statuses_->set_rect({510, 450, 350, 40});
  spin_ = button_at(*this, "Spin", "转动", {20, 520, 200, 60});
  spin_->set_theme_type_variation("SealButton");
  auto_ = button_at(*this, "Auto", "自动战斗", {236, 520, 170, 60});
  configure_ = button_at(*this, "Configure", "配置", {422, 520, 150, 60});
  escape_ = button_at(*this, "Escape", "逃跑", {588, 520, 150, 60});
  // duel_layout_ starts false, so this places the single large wheel and hides the rival's until a
  // render or a draw asks for the duel.
  layout_wheels();
}

// The base call comes first because it supplies the session and navigation that the code below
// uses. Run it once per panel: a second run would connect the handlers again, and one press would
// then act twice.
void BattlePanel::initialize(GameSession& given, ScreenNavigator& nav) {
  SessionPanel::initialize(given, nav);
  spin_->pressed.connect([this] { spin_requested.emit(); });
  auto_->pressed.connect([this] { toggle_auto(); });
  configure_->pressed.connect([this] { configure_requested.emit(); });
  // Automatic battle ends before the escape is asked for, so a countdown still running cannot
  // request another spin.
  escape_->pressed.connect([this] {
    stop_auto();
    navigation->hide_details();
    session->escape_battle();
  });
  // Both wheels report through the same wheel_landed signal, so a listener cannot tell from the
  // signal alone which of them stopped.
  for (WheelView* w : {wheel_, rival_wheel_}) {
    w->landed.connect([this] { wheel_landed.emit(); });
    w->details_requested.connect(
        [this](const std::string& text, const ui::Rect& anchor) { navigation->show_details(text, anchor); });
    w->details_hidden.connect([this] { navigation->hide_details(); });
    w->tick.connect([this] { navigation->audio().play(Id("ui.confirm"), Id(), -9.0); });
    // Captures the wheel pointer by value, since the loop variable is gone by the time the touch
    // arrives.
    navigation->bind_touch_details(*w, [w] { w->show_details(); });
  }
}

// Places the wheels for the current duel_layout_. Whoever changes that flag has to call this
// afterwards, as render and play_draw do. The rival's rectangle is left alone in the single
// layout, where that wheel is hidden.
void BattlePanel::layout_wheels() {
  if (duel_layout_) {
    wheel_->set_rect({20, 16, 440, 440});
    rival_wheel_->set_rect({500, 210, 360, 300});
  } else {
    wheel_->set_rect({20, 0, 470, 500});
  }
  rival_wheel_->set_visible(duel_layout_);
}

// Builds the wheel from two parallel lists: weight i belongs to loadout entry i, and the walk ends
// with the shorter list. Cooldowns and marks are looked up by the action's id instead.
std::vector<WheelEntry> BattlePanel::player_entries() const {
  std::vector<WheelEntry> entries;
  const Value& battle = fields::part(current, "battle");
  const Array& loadout = fields::list(current, "loadout");
  const Array& weights = fields::list(fields::part(current, "roulette"), "weights");
  const Value& marks = fields::part(fields::part(battle, "action_marks"), "player");
  for (size_t i = 0; i < loadout.size() && i < weights.size(); ++i) {
    // Leaves out entries that are not an id with a weight above zero. With weights 3, 0 and 1, the
    // first and third actions get a place on the wheel and the second gets none.
    if (!loadout[i].is_string() || !weights[i].is_number() || !(weights[i].as_real() > 0)) continue;
    const Id id = loadout[i].as_id();
    const Dict details = session->content_details(id);
    const Dict availability = session->action_availability(id);
    // An action that cannot be used now still gets its entry, flagged as unavailable, so the wheel
    // keeps its share for it.
    WheelEntry entry{.id = id,
                     .weight = weights[i].as_real(),
                     .icon = IconSlot::picture_of(navigation, details),
                     .cooldown = int64_t(fields::number(fields::part(battle, "cooldowns"), id.str().c_str())),
                     .description = JourneyDisplay::description(details, *session),
                     .unavailable = !fields::flag(availability, "available"),
                     .marked = !fields::part(marks, id.str().c_str()).is_null()};
    // Adds the remaining turns on a line of their own; at zero the description stays as it is.
    if (entry.cooldown > 0) entry.description += wf::printf_format("\n剩余冷却 %d转", entry.cooldown);
    entries.push_back(std::move(entry));
  }
  return entries;
}

// Outside battle the panel hides and drops its battle state. In battle it settles the layout
// first, then fills bars, strips and wheels, and updates the buttons last, because that step may
// also start the automatic countdown.
void BattlePanel::render() {
  const bool shown = JourneyDisplay::battle_running(current);
  set_visible(shown);
  // Automatic battle ends with the fight, and both wheels are reset, so the next battle starts
  // without anything left over from this one.
  if (!shown) {
    statuses_->show_statuses({}, *session, navigation);
    stop_auto();
    wheel_->reset();
    rival_wheel_->reset();
    return;
  }
  const bool duel = fields::flag(fields::part(fields::part(current, "battle"), "encounter"), "rival_duel");
  // The snapshot decides the layout, so a duel layout that play_draw switched on for one draw is
  // undone here if the encounter is not a rival duel.
  if (duel != duel_layout_) {
    duel_layout_ = duel;
    layout_wheels();
  }
  const Value& enemy = enemy_of(current);
  const Value& enemy_stats = fields::part(enemy, "stats");
  const Dict details = session->enemy_details(fields::id(enemy, "definition_id"));
  // Joins the lines with a full-width comma and skips values that are not strings. An empty result
  // hides the label.
  std::string lines;
  for (const Value& line : fields::list(details, "mechanism_state"))
    if (line.is_string()) lines += (lines.empty() ? "" : "，") + line.as_string();
  mechanism_->set_text(lines);
  mechanism_->set_visible(!lines.empty());
  // One maximum scales the health, the pending damage and the shield, so lengths on the two bars
  // can be compared.
  const double hp_max = fields::number(enemy_stats, "hp_max");
  enemy_hp_->set_values(fields::number(enemy, "hp"), hp_max);
  enemy_hp_->set_pending(fields::number(enemy, "pending_damage"), fields::number(enemy, "hp"), hp_max);
  const Value& shield = fields::part(enemy, "shield");
  enemy_shield_->set_values(fields::number(shield, "amount"), int64_t(fields::number(shield, "hits")),
                            hp_max);
  enemy_mp_->set_values(fields::number(enemy, "mp"), fields::number(enemy_stats, "mp_max"),
                        fields::number(enemy_stats, "unlimited_mp") > 0);
  // In a duel the strip gives way to the rival's own wheel.
  enemy_actions_->set_visible(!duel_layout_);
  enemy_actions_->show_actions(details, fields::id(fields::part(current, "battle"), "enemy_intent"), *session,
                               navigation);
  statuses_->show_statuses(fields::list(player_of(current), "battle_statuses"), *session, navigation);
  wheel_->set_entries(player_entries());
  const Array& overlays = fields::list(fields::part(current, "roulette"), "overlays");
  wheel_->set_overlays(overlays);
  rival_wheel_->set_overlays(overlays);
  spin_->set_text(awaiting_duel_start() ? "开始战斗" : "转动");
  update_enabled();
}

// Blocks on a running presentation, on a busy snapshot and on a phase other than READY; one of the
// three is enough.
bool BattlePanel::unavailable() const {
  return presenting_ || fields::flag(current, "busy") ||
         battle_phase(current) != int64_t(BattleState::Phase::READY);
}

// Sets the buttons from the current state, then arms the automatic spin. A hidden panel returns
// early, so it arms nothing.
void BattlePanel::update_enabled() {
  if (!is_visible()) return;
  const bool blocked = unavailable();
  spin_->set_disabled(blocked);
  configure_->set_disabled(blocked);
  // While automatic battle is on, a blocked panel keeps this button enabled, so the player can
  // switch it off in the middle of a spin. Before a duel has started it is disabled either way.
  auto_->set_disabled(awaiting_duel_start() || (blocked && !auto_battle_));
  escape_->set_disabled(blocked || !fields::flag(fields::part(current, "escape"), "available"));
  arm_auto();
}

void BattlePanel::set_presentation_clock(ui::PresentationClock* clock) {
  wheel_->clock = clock;
  rival_wheel_->clock = clock;
}

// Raises the flag and disables the three buttons at once, without waiting for a render. The
// automatic button is left as it is.
void BattlePanel::begin_presentation() {
  presenting_ = true;
  // Cancels the countdown but leaves auto_battle_ on, so automatic battle picks up again when the
  // presentation ends.
  stop(auto_timer_);
  configure_->set_disabled(true);
  spin_->set_disabled(true);
  escape_->set_disabled(true);
}

void BattlePanel::start_spin() {
  begin_presentation();
  wheel_->start_spin();
}

void BattlePanel::halt_wheel() {
  wheel_->halt();
}

// The flag has to fall before the render: update_enabled reads it, and would otherwise leave the
// buttons disabled and the next automatic spin unarmed.
void BattlePanel::end_presentation() {
  presenting_ = false;
  if (is_visible()) render();
}

// A draw by anyone but the enemy plays on the main wheel with the entries from the last render.
// The enemy's draw carries its own ids and weights, so the rival wheel is filled from the draw
// before it plays.
void BattlePanel::play_draw(const Value& draw) {
  if (fields::id(draw, "actor_id") != Id("enemy")) {
    wheel_->play_draws(Array{draw});
    return;
  }
  // Shows the panel and the duel layout whatever the last render decided, since the rival wheel is
  // hidden in the single layout. The next render goes back to the snapshot.
  set_visible(true);
  if (!duel_layout_) {
    duel_layout_ = true;
    layout_wheels();
  }
  std::vector<WheelEntry> entries;
  const Array& ids = fields::list(draw, "ids");
  const Array& weights = fields::list(draw, "weights");
  // Pairs ids with weights by position and drops the unusable ones, as player_entries does. The
  // description is just the name, with no cooldown or mark.
  for (size_t i = 0; i < ids.size() && i < weights.size(); ++i) {
    if (!ids[i].is_string() || !weights[i].is_number() || !(weights[i].as_real() > 0)) continue;
    const Dict details = session->content_details(ids[i].as_id());
    entries.push_back({.id = ids[i].as_id(),
                       .weight = weights[i].as_real(),
                       .icon = IconSlot::picture_of(navigation, details),
                       .description = fields::text(details, "name")});
  }
  rival_wheel_->set_entries(std::move(entries));
  rival_wheel_->play_draws(Array{draw});
}

// Picks the wheel by actor; an id other than enemy means the main one.
void BattlePanel::flash(Id id, Id actor_id) {
  (actor_id == Id("enemy") ? rival_wheel_ : wheel_)->flash(id);
}

// The enemy's counterpart of CharacterPanel::show_resource, with the same rule that anything but
// hp lands on the mana bar. The unlimited flag still comes from the snapshot.
void BattlePanel::show_enemy_resource(Id resource, double amount, double maximum) {
  if (resource == Id("hp")) {
    enemy_hp_->set_values(amount, maximum);
    return;
  }
  enemy_mp_->set_values(amount, maximum,
                        fields::number(fields::part(enemy_of(current), "stats"), "unlimited_mp") > 0);
}

// Does no harm when automatic battle is already off, so render, escape and halt call it without
// checking.
void BattlePanel::stop_auto() {
  auto_battle_ = false;
  stop(auto_timer_);
  auto_->set_text("自动战斗");
}

// Arms at once when switched on, so the first spin does not wait for the next render.
void BattlePanel::toggle_auto() {
  if (auto_battle_) {
    stop_auto();
    return;
  }
  auto_battle_ = true;
  auto_->set_text("停止自动");
  arm_auto();
}

// Starts one countdown towards an automatic spin. It is called after each update of the buttons,
// so the check for a running timer is what keeps repeated renders from stacking spins.
void BattlePanel::arm_auto() {
  if (!auto_battle_ || presenting_ || fields::flag(current, "busy") || is_running(auto_timer_) ||
      battle_phase(current) != int64_t(BattleState::Phase::READY))
    return;
  ui::Tween& timer = tweens_.start(nullptr);
  timer.wait(AUTO_PERIOD);
  timer.callback([this] {
    // Cleared before the signal goes out, because a listener may lead back to arm_auto, where a
    // timer still counted as running would stop the next countdown.
    auto_timer_ = {};
    // The state can change during the wait, so it is checked again, this time asking the session
    // itself. If a modal is open no spin is requested, and the next update_enabled starts a fresh
    // countdown.
    if (auto_battle_ && !presenting_ && !session->is_busy() && !navigation->has_open_modal())
      spin_requested.emit();
  });
  auto_timer_ = timer.ref();
}

bool BattlePanel::awaiting_duel_start() const {
  return fields::flag(fields::part(current, "battle"), "rival_awaiting_start");
}

// Stops everything at once: the presentation flag, automatic battle and both wheels. Unlike
// end_presentation it does not render, so the other buttons keep their state until the next
// update.
void BattlePanel::halt() {
  presenting_ = false;
  stop_auto();
  wheel_->halt();
  rival_wheel_->halt();
}

ActionDockPanel::ActionDockPanel() : SessionPanel("ActionDock") {
  set_custom_minimum_size({0, 112});
  for (int i = 0; i < SLOTS; ++i) {
    const std::string name = "Slot" + std::to_string(i + 1);
    // Slots are 136 wide and 144 apart, which leaves gaps of 8: the first starts at 8 and the
    // sixth at 728.
    slots_[size_t(i)] = button_at(*this, name.c_str(), "", {8 + float(i) * 144, 8, 136, 96});
    // The handler is connected once and looks up the slot's operation at the press, so a render
    // only has to swap the operations. It asks the session as well as the snapshot, because the
    // session may have become busy since the last render.
    slots_[size_t(i)]->pressed.connect([this, i] {
      if (fields::flag(current, "busy") || session->is_busy() || !usable_[size_t(i)] ||
          !operations_[size_t(i)])
        return;
      navigation->hide_details();
      operations_[size_t(i)]();
    });
  }
}

// Contexts are tried in order of urgency, and the first that applies returns alone: loot, a
// pending enemy, the open event, the offered entries, and last the advance. The order matters,
// since a snapshot may satisfy several at once.
std::vector<ActionDockPanel::Entry> ActionDockPanel::collect() const {
  std::vector<Entry> entries;
  // The operations capture this pointer and copies of ids, not references into the snapshot, which
  // may have been replaced by the time of the press.
  GameSession* s = session;
  const Value& battle = fields::part(current, "battle");
  const Value& journey = fields::part(current, "journey");
  const Value& events = fields::part(current, "events");
  const Value& event = fields::part(events, "current");
  if (!fields::list(battle, "pending_rewards").empty()) {
    entries.push_back({0, "获取战利品", [s] { s->claim_battle_rewards(); }});
    return entries;
  }
  if (JourneyDisplay::battle_pending(current)) {
    entries.push_back({4, "迎战敌人", [s] { s->confirm_battle(); }});
    return entries;
  }
  if (event.is_dict() && !event.as_dict().empty()) {
    for (const Value& choice : fields::list(event, "choices")) {
      const Id id = fields::id(choice, "id");
      entries.push_back({int(fields::number(choice, "slot")), fields::text(choice, "text"),
                         [s, id] { s->make_choice(id); }, fields::flag(choice, "available")});
    }
    // Added after the choices, so if a choice also names slot 5, render lets the leave entry
    // replace it.
    if (fields::flag(event, "allow_leave"))
      entries.push_back(
          {5, JourneyDisplay::merchant_open(current) ? "离开" : "返回旅途", [s] { s->leave_event(); }});
    return entries;
  }
  // Offer i goes to slot ENTRY_SLOTS[i], so the fifth offer lands in slot 5. Slot 4 is passed
  // over, and offers beyond the fifth are not shown.
  constexpr std::array<int, 5> ENTRY_SLOTS{0, 1, 2, 3, 5};
  const Array& offered = fields::list(events, "entries");
  bool any = false;
  for (size_t i = 0; i < offered.size() && i < ENTRY_SLOTS.size(); ++i) {
    const std::string kind = fields::text(offered[i], "kind");
    if (kind == "event") {
      any = true;
      const std::string uid = fields::text(offered[i], "uid");
      entries.push_back({ENTRY_SLOTS[i], fields::text(offered[i], "name"), [s, uid] { s->open_event(uid); }});
    } else if (kind == "boss") {
      entries.push_back({ENTRY_SLOTS[i], fields::text(offered[i], "name"), [s] { s->challenge_boss(); },
                         fields::flag(journey, "can_challenge_boss")});
    }
  }
  // A boss alone does not count as an offer: any stays false, its entry is cleared, and the
  // advance is shown, with the boss in slot 5 when it can be challenged.
  if (any) return entries;
  entries.clear();
  entries.push_back({4, "前进", [s] { s->advance(); }, fields::flag(journey, "can_advance")});
  if (fields::flag(journey, "can_challenge_boss"))
    entries.push_back({5, "直面Boss", [s] { s->challenge_boss(); }});
  return entries;
}

// Empties the six slots before filling them, so a slot without a new entry cannot keep an old
// operation. In battle it stops there, leaving the hidden dock with nothing to run.
void ActionDockPanel::render() {
  const bool shown = !JourneyDisplay::battle_running(current);
  set_visible(shown);
  for (int i = 0; i < SLOTS; ++i) {
    slots_[size_t(i)]->set_text("");
    operations_[size_t(i)] = nullptr;
    usable_[size_t(i)] = false;
  }
  if (!shown) return;
  for (Entry& entry : collect()) {
    // Event choices bring their slot number from the data, so one outside 0 to 5 is dropped before
    // it can index the arrays. When two entries name the same slot, the later one wins.
    if (entry.slot < 0 || entry.slot >= SLOTS) continue;
    slots_[size_t(entry.slot)]->set_text(entry.text);
    operations_[size_t(entry.slot)] = std::move(entry.operation);
    usable_[size_t(entry.slot)] = entry.available;
  }
  update_enabled();
}

// A slot is enabled when it has an operation, the entry is available and neither a busy session
// nor a blocking draw holds play.
void ActionDockPanel::update_enabled() {
  const bool blocked =
      fields::flag(current, "busy") || fields::flag(fields::part(current, "draw"), "blocks_play");
  for (int i = 0; i < SLOTS; ++i)
    slots_[size_t(i)]->set_disabled(blocked || !operations_[size_t(i)] || !usable_[size_t(i)]);
}

// Gives the first match and skips slots without an operation, so empty text does not find a
// cleared slot. An offer shown but unavailable is still found.
int ActionDockPanel::slot_of(const std::string& text) const {
  for (int i = 0; i < SLOTS; ++i)
    if (operations_[size_t(i)] && slots_[size_t(i)]->text() == text) return i;
  return -1;
}

// The base takes name first, and the caption receives it by move at the end, so name must not be
// used after that.
PlainPanel::PlainPanel(std::string name, Shown shown) : SessionPanel(name), shown_(std::move(shown)) {
  caption_ = label_at(*this, "Caption", {14, 10, 400, 28}, 18);
  caption_->set_text(std::move(name));
  caption_->set_theme_type_variation("CaptionLabel");
}

// Without a predicate the visibility is left as it was.
void PlainPanel::render() {
  if (shown_) set_visible(shown_(current));
}

// The frame is drawn after the fill, which would otherwise cover its inner edge.
void PlainPanel::draw(ui::Painter& painter) {
  painter.fill_rect({0, 0, size().x, size().y}, Color::rgb(0xefe6cf));
  painter.frame({0, 0, size().x, size().y}, Color::rgb(0xb8ab8f), 2);
}

}  // namespace wf
