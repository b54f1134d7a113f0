// A talent as a large card that takes the whole press: its quality, name,
// picture, tags, effect lines and the recipes it takes part in, printed on a
// face that lifts while pointed at. An owned talent carries a stamp and cannot
// be pressed. The draw modal shows its candidates so; the content modal shows
// an owned talent so.
#pragma once

#include <SDL.h>

#include <optional>
#include <string>

#include "platform/value.h"
#include "toolkit/base_button.h"

namespace wf::ui {
class FitLabel;
class FitRichText;
class Label;
class PanelContainer;
}  // namespace wf::ui

namespace wf {

class GameSession;
class QualitySeal;
class RecipeFormulas;
class ScreenNavigator;

class TalentCard : public ui::BaseButton {
 public:
  static constexpr float LIFT = -10;

  explicit TalentCard(std::string name = "TalentCard");

  // `details` as the session's content_details give them.
  void configure(const Dict& details, GameSession& session, ScreenNavigator* navigation, bool owned);
  // Everything the card draws multiplied by the colour; none: as printed.
  void set_tint(std::optional<ui::Color> tint);
  std::optional<ui::Color> tint() const { return tint_; }

  ui::FitLabel& name_label() const { return *name_; }
  ui::Label& quality_label() const;
  ui::Label& tags_label() const { return *tags_; }
  ui::Control& art() const { return *art_; }
  ui::FitRichText& effects() const { return *effects_; }
  RecipeFormulas& recipes() const { return *recipes_; }
  ui::Control& owned_marker() const { return *owned_; }
  ui::PanelContainer& print() const { return *print_; }
  bool lifted() const { return lifted_; }

 protected:
  void on_enter() override;
  void on_resized() override;

 private:
  void set_lifted(bool on);
  void place();

  ui::PanelContainer* print_;
  QualitySeal* quality_;
  ui::FitLabel* name_;
  ui::Control* art_;
  ui::Label* tags_;
  ui::FitRichText* effects_;
  RecipeFormulas* recipes_;
  ui::Control* owned_;
  ui::Control* tint_layer_;
  SDL_Texture* picture_ = nullptr;
  std::optional<ui::Color> tint_;
  bool lifted_ = false;
  bool connected_ = false;
};

}  // namespace wf
