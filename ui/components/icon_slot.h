// The one square picture button of the interface: owned items, loadout
// actions, talents, rewards, statuses, enemy actions and goods. It shows a
// picture with an optional count, a worn marker and an unavailable shade, and
// its details through the navigator on hover, focus, press or long press; a
// lazy slot composes its details only when they are shown, so lists of many
// slots compose nothing that nobody reads. Callers set a style ("StampSlot",
// "ItemSlot", "MerchantSlot") before adding the slot; a worn item takes
// "EquippedItemSlot" and gives it back when no longer worn.
#pragma once

#include <SDL.h>

#include <functional>
#include <string>
#include <utility>

#include "components/quality_seal.h"
#include "platform/value.h"
#include "presentation/journey_display.h"
#include "toolkit/button.h"
#include "toolkit/painter.h"

namespace wf::ui {
class FitLabel;
}

namespace wf {

class ScreenNavigator;

class IconSlot : public ui::Button {
 public:
  static constexpr ui::Color CROSS_COLOR = ui::Color::rgb(0x29271c);
  static constexpr ui::Color PASSIVE_FRAME_COLOR = ui::Color::rgb(0x4a817b);
  static constexpr float CROSS_HALF = 6;

  explicit IconSlot(std::string name = "IconSlot");

  // Set before the slot enters the tree.
  float art_inset = 0;
  bool empty_cross = false;      // an empty slot draws a small cross
  bool stamped = false;          // the relief shows
  ui::TextureDraw art_material;  // how the picture is drawn (its inset is art_inset)
  bool inspect_on_press = false;
  bool hover_details = true;

  // Without a picture the slot is disabled.
  void configure(SDL_Texture* texture, std::string details, ScreenNavigator* navigation,
                 const std::string& quantity = {}, bool worn = false);
  void configure_lazy(SDL_Texture* texture, std::function<std::string()> details_source,
                      ScreenNavigator* navigation, const std::string& quantity = {}, bool worn = false);
  void set_count(const std::string& text);
  // The count as a counter (enemy actions), with a frame for a passive one.
  void use_counter_style(bool passive);
  void set_unavailable(bool on);
  bool unavailable() const { return unavailable_; }

  // The quality stamped beside the details (a talent's or an item's); set
  // after configure, which clears it.
  void set_quality(QualityMark mark) { quality_ = std::move(mark); }
  const QualityMark& quality() const { return quality_; }
  // What show_details shows: the lazy source's answer, else the fixed text.
  std::string details_text() const;
  void show_details();

  // The picture of content details (its path, icon or item picture), null
  // while the navigator has no pictures.
  static SDL_Texture* picture(ScreenNavigator* navigation, const JourneyDisplay::IconKey& icon);
  static SDL_Texture* picture_of(ScreenNavigator* navigation, const Dict& details);

  SDL_Texture* texture() const { return texture_; }
  ScreenNavigator* navigation() const { return navigation_; }
  const std::string& base_style() const { return base_style_; }
  ui::Control& art() const { return *art_; }
  ui::FitLabel& count() const { return *count_; }
  ui::Control& marker() const { return *marker_; }
  ui::Control& unavailable_shade() const { return *shade_; }
  ui::Control& relief() const { return *relief_; }

  std::string_view theme_type() const override { return "IconSlot"; }
  std::string_view theme_base_type() const override { return "Button"; }
  void draw(ui::Painter& painter) override;

 protected:
  void on_enter() override;
  void on_resized() override;
  void on_disabled_changed() override;
  // The picture's look now (an enemy action on cooldown has its own).
  virtual ui::TextureDraw current_art() const { return art_material; }
  void update_shade();
  // The rectangle the picture fills.
  ui::Rect art_rect() const;

 private:
  SDL_Texture* texture_ = nullptr;
  ScreenNavigator* navigation_ = nullptr;
  std::string details_;
  std::function<std::string()> details_source_;
  QualityMark quality_;
  std::string base_style_;
  bool unavailable_ = false;
  bool counter_style_ = false;
  bool entered_once_ = false;
  ui::Control* art_;
  ui::Control* shade_;
  ui::Control* relief_;
  ui::Control* marker_;
  ui::FitLabel* count_;
};

// An enemy action: the icon slot with a cooldown number, the cooldown look
// and the mark of the action the enemy will use next.
class EnemyActionSlot : public IconSlot {
 public:
  static constexpr ui::Color SHADE_COLOR{16, 14, 10, 150};

  explicit EnemyActionSlot(std::string name = "EnemyActionSlot");

  // Above 0: the number and the shade show and the picture turns grey.
  void set_cooldown(int64_t turns);
  int64_t cooldown() const { return cooldown_; }
  void set_intent(bool on);

  ui::FitLabel& cooldown_label() const { return *cooldown_label_; }
  ui::Control& cooldown_shade() const { return *cooldown_shade_; }
  ui::Control& intent_mark() const { return *intent_; }

 protected:
  void on_resized() override;
  ui::TextureDraw current_art() const override;

 private:
  int64_t cooldown_ = 0;
  ui::FitLabel* cooldown_label_;
  ui::Control* cooldown_shade_;
  ui::Control* intent_;
};

}  // namespace wf
