// The player's equipment and consumables as pages of twenty slots, with the
// space in use against the capacity, and one special button. Until the rival
// traveller is revealed it is the bronze bell: it tells the floors of the
// courtyard cleared, opens the courtyard's preview and pulses while a floor
// is due. Once the rival is revealed, and always inside the rival view, it is
// the mirror that opens that view or returns from it.
#pragma once

#include <string>

#include "components/presentation_tweens.h"
#include "shell/session_panel.h"
#include "toolkit/painter.h"

namespace wf::ui {
class Button;
class GridContainer;
class Label;
}  // namespace wf::ui

namespace wf {

class IconSlot;

class InventoryPanel : public SessionPanel {
 public:
  static constexpr int PAGE_SIZE = 20;
  static constexpr int COLUMNS = 4;
  static constexpr ui::Color INK_IDLE{247, 240, 214, 255};  // 0.97, 0.94, 0.84
  static constexpr ui::Color INK_GLOW{255, 204, 110, 255};  // 1.0, 0.80, 0.43
  static constexpr double GLOW_IN = 0.65;
  static constexpr double GLOW_OUT = 0.85;

  InventoryPanel();
  void initialize(GameSession& session, ScreenNavigator& navigation) override;
  void render() override;
  void update_enabled() override;
  void draw(ui::Painter& painter) override;
  void process(double delta) override { tweens_.step(delta); }
  bool wants_frames() const override { return tweens_.running(); }
  void turn_page(int direction);

  int page() const { return page_; }
  int pages() const { return pages_; }
  int capacity() const { return capacity_; }
  bool pulsing() const { return is_running(pulse_); }
  ui::Color bell_ink() const;

  ui::GridContainer& items() const { return *items_; }
  IconSlot& slot(int index) const;
  ui::Label& count() const { return *count_; }
  ui::Button& previous() const { return *previous_; }
  ui::Button& next() const { return *next_; }
  ui::Control& special() const { return *special_; }
  IconSlot& bell() const { return *bell_; }
  ui::Label& bell_title() const { return *bell_title_; }
  ui::Label& courtyard() const { return *courtyard_; }

 private:
  bool mirror_mode() const;
  bool in_rival_view() const;
  void render_special();
  void on_bell();
  void set_bell_pulse(bool enabled);
  void pulse_once();
  void set_glow(double amount);

  ui::GridContainer* items_;
  ui::Label* count_;
  ui::Button* previous_;
  ui::Button* next_;
  ui::Control* special_;
  IconSlot* bell_;
  ui::Label* bell_title_;
  ui::Label* courtyard_;
  int capacity_ = 6;
  int page_ = 0;
  int pages_ = 1;
  double glow_ = 0;
  ui::WeakRef<ui::Tween> pulse_;
  PresentationTweens tweens_;
  bool wired_ = false;
};

}  // namespace wf
