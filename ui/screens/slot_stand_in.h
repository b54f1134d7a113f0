// STAND-IN for the icon slot (scene "ui/components/icon_slot") until that
// widget lands: the same settings and `configure`, a picture on the slot's
// plate with its count and worn look, and its details on hover or press.
// Call sites name it `IconSlotStandIn`; each one becomes the real slot.
#pragma once

#include <SDL.h>

#include <string>

#include "toolkit/button.h"

namespace wf {

class ScreenNavigator;

class IconSlotStandIn : public ui::Button {
 public:
  explicit IconSlotStandIn(std::string name = "IconSlot");

  float art_inset = 0;
  bool stamped = false;
  bool inspect_on_press = false;
  bool hover_details = true;

  // Disabled without a texture; the worn look is the "EquippedItemSlot" style.
  void configure(SDL_Texture* texture, std::string details, ScreenNavigator* navigation,
                 std::string quantity = "", bool worn = false);
  void show_details();

  SDL_Texture* texture() const { return texture_; }
  const std::string& details() const { return details_; }
  const std::string& quantity() const { return quantity_; }
  bool worn() const { return worn_; }

  void draw(ui::Painter& painter) override;

 private:
  SDL_Texture* texture_ = nullptr;
  std::string details_;
  std::string quantity_;
  bool worn_ = false;
  std::string base_style_;
  ScreenNavigator* navigation_ = nullptr;
};

}  // namespace wf
