// The running battle: the player's wheel (and in a duel the rival's), the
// enemy's bars, actions, mechanism state and the player's battle statuses, and
// the buttons Spin, Auto, Configure and Escape. It never sends the spin: it
// asks the page, which also drives it through a spin's presentation (free
// spin, landings, flashes, the enemy's balances) and ends it. Automatic battle
// asks for the next spin on a timer while the battle waits for one.
#pragma once

#include <string>
#include <vector>

#include "components/presentation_tweens.h"
#include "platform/id.h"
#include "platform/signal.h"
#include "platform/value.h"
#include "shell/session_panel.h"

namespace wf::ui {
class Button;
class Label;
}  // namespace wf::ui

namespace wf {

class EnemyActionStrip;
class ResourceBar;
class ShieldBar;
class StatusStrip;
class WheelView;
struct WheelEntry;

class BattlePanel : public SessionPanel {
 public:
  static constexpr double AUTO_PERIOD = 0.45;

  BattlePanel();
  void initialize(GameSession& session, ScreenNavigator& navigation) override;
  void render() override;
  void update_enabled() override;
  void process(double delta) override { tweens_.step(delta); }
  bool wants_frames() const override { return tweens_.running(); }

  void set_presentation_clock(ui::PresentationClock* clock);
  void start_spin();
  void halt_wheel();
  void begin_presentation();
  void end_presentation();
  void play_draw(const Value& draw);
  void flash(Id id, Id actor_id);
  void show_enemy_resource(Id resource, double amount, double maximum);
  void stop_auto();
  bool awaiting_duel_start() const;
  void halt();
  // The line a segment's details end with: its cooldown, else why the
  // action cannot be used now; empty when it can.
  static std::string state_line(int64_t cooldown, const Dict& availability);
  // What the Escape button's details say.
  std::string escape_details() const;

  bool auto_battle() const { return auto_battle_; }
  bool presenting() const { return presenting_; }
  bool duel_layout() const { return duel_layout_; }
  bool auto_timer_running() const { return is_running(auto_timer_); }
  WheelView& wheel() const { return *wheel_; }
  WheelView& rival_wheel() const { return *rival_wheel_; }
  ui::Button& spin_button() const { return *spin_; }
  ui::Button& auto_button() const { return *auto_; }
  ui::Button& configure_button() const { return *configure_; }
  ui::Button& escape_button() const { return *escape_; }
  ResourceBar& enemy_hp() const { return *enemy_hp_; }
  ResourceBar& enemy_mp() const { return *enemy_mp_; }
  ShieldBar& enemy_shield() const { return *enemy_shield_; }
  EnemyActionStrip& enemy_actions() const { return *enemy_actions_; }
  StatusStrip& player_statuses() const { return *statuses_; }
  ui::Label& mechanism_state() const { return *mechanism_; }

  Signal<> spin_requested;
  Signal<> wheel_landed;
  Signal<> configure_requested;

 private:
  WheelEntry player_entry(Id id, double weight) const;
  std::vector<WheelEntry> player_entries() const;
  std::vector<WheelEntry> drawn_entries(const std::vector<WheelEntry>& shown, const Value& draw) const;
  std::vector<WheelEntry> rival_entries(const Array& ids, const Array& weights, const Value& cooldowns,
                                        bool with_effects) const;
  std::string player_description(Id id, const Dict& details, int64_t cooldown, const Value& mark) const;
  void set_duel_layout(bool on);
  void layout_wheels();
  void toggle_auto();
  void arm_auto();
  void show_escape_details();
  bool unavailable() const;

  WheelView* wheel_;
  WheelView* rival_wheel_;
  ui::Button* spin_;
  ui::Button* auto_;
  ui::Button* configure_;
  ui::Button* escape_;
  ResourceBar* enemy_hp_;
  ResourceBar* enemy_mp_;
  ShieldBar* enemy_shield_;
  EnemyActionStrip* enemy_actions_;
  StatusStrip* statuses_;
  ui::Label* mechanism_;
  bool auto_battle_ = false;
  bool presenting_ = false;
  bool duel_layout_ = false;
  ui::WeakRef<ui::Tween> auto_timer_;
  PresentationTweens tweens_;
};

}  // namespace wf
