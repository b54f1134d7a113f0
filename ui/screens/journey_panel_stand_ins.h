// Stand-ins for the journey page's panels until each real panel lands, under
// the real names and node names, with the operations the page drives: the
// character's portrait, bars and revival flash; the header's enemy picture
// and nameplate; the battle's wheels, bars, strips and buttons; a dock that
// offers what the run offers next; and plain panels that only show whether
// they would be visible. Each goes when its panel is built.
#pragma once

#include <SDL.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "components/presentation_tweens.h"
#include "platform/id.h"
#include "platform/signal.h"
#include "platform/value.h"
#include "shell/session_panel.h"
#include "toolkit/control.h"

namespace wf::ui {
class Button;
class Label;
}  // namespace wf::ui

namespace wf {

class EnemyActionStrip;
class EnemyNameplate;
class HitIllustration;
class ResourceBar;
class RevivalFlash;
class ShieldBar;
class StatusStrip;
class WheelView;
struct WheelEntry;

// A picture by asset path, shown whole or cut to fill its rectangle.
class PortraitPicture : public ui::Control {
 public:
  explicit PortraitPicture(std::string name = "Print") : Control(std::move(name)) {
    set_mouse_filter(ui::MouseFilter::IGNORE);
  }
  void set_picture(std::string path, SDL_Texture* texture, bool crop);
  const std::string& picture() const { return path_; }
  void draw(ui::Painter& painter) override;

 private:
  std::string path_;
  SDL_Texture* texture_ = nullptr;  // the navigator's
  bool crop_ = false;
};

class CharacterPanel : public SessionPanel {
 public:
  static constexpr const char* DEFAULT_PORTRAIT = "assets/ui/icons/portrait.png";
  CharacterPanel();
  void render() override;
  void show_resource(Id resource, double amount, double maximum);
  void present_revival(ui::PresentationClock& clock);
  void clear_revival();
  PortraitPicture& portrait_image() const { return *print_; }
  ResourceBar& hp() const { return *hp_; }
  ResourceBar& mp() const { return *mp_; }
  RevivalFlash& revival() const { return *revival_; }

 private:
  PortraitPicture* print_;
  ui::Label* name_;
  ui::Label* level_;
  ui::Label* gold_;
  ResourceBar* hp_;
  ResourceBar* mp_;
  ResourceBar* xp_;
  RevivalFlash* revival_;
};

class HeaderPanel : public SessionPanel {
 public:
  HeaderPanel();
  void render() override;
  HitIllustration& illustration() const { return *illustration_; }

 private:
  ui::Label* region_;
  EnemyNameplate* nameplate_;
  HitIllustration* illustration_;
  std::string shown_picture_;  // the asset path the illustration shows
};

class BattlePanel : public SessionPanel {
 public:
  BattlePanel();
  void initialize(GameSession& session, ScreenNavigator& navigation) override;
  void render() override;
  void update_enabled() override;
  void process(double delta) override { tweens_.step(delta); }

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

  bool auto_battle() const { return auto_battle_; }
  bool presenting() const { return presenting_; }
  WheelView& wheel() const { return *wheel_; }
  WheelView& rival_wheel() const { return *rival_wheel_; }
  ui::Button& spin_button() const { return *spin_; }
  ui::Button& auto_button() const { return *auto_; }
  ui::Button& configure_button() const { return *configure_; }
  ui::Button& escape_button() const { return *escape_; }
  ResourceBar& enemy_hp() const { return *enemy_hp_; }
  ResourceBar& enemy_mp() const { return *enemy_mp_; }

  Signal<> spin_requested;
  Signal<> wheel_landed;
  Signal<> configure_requested;

 private:
  std::vector<WheelEntry> player_entries() const;
  void layout_wheels();
  void toggle_auto();
  void arm_auto();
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

// The dock's six slots, one tap each: what the run offers next, in the order
// of the contexts the real dock has (loot, a pending enemy, the open event's
// choices, the step's entries, the advance and the boss).
class ActionDockPanel : public SessionPanel {
 public:
  static constexpr int SLOTS = 6;
  ActionDockPanel();
  void render() override;
  void update_enabled() override;
  ui::Button& slot(int index) const { return *slots_[size_t(index)]; }
  // The slot that offers this text, or -1.
  int slot_of(const std::string& text) const;

 private:
  struct Entry {
    int slot = 0;
    std::string text;
    std::function<void()> operation;
    bool available = true;
  };
  std::vector<Entry> collect() const;

  std::array<ui::Button*, SLOTS> slots_{};
  std::array<std::function<void()>, SLOTS> operations_;
  std::array<bool, SLOTS> usable_{};
};

// A panel not built yet: its frame and name while the snapshot would show it.
class PlainPanel : public SessionPanel {
 public:
  using Shown = std::function<bool(const Dict& snapshot)>;
  PlainPanel(std::string name, Shown shown = nullptr);
  void render() override;
  void draw(ui::Painter& painter) override;

 private:
  Shown shown_;
  ui::Label* caption_;
};

}  // namespace wf
