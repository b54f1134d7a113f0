// The journey page's attributes: a card for each primary attribute, whose
// details tell what one point of it yields for the run's identity, and the
// five combat values. "更多" opens the attributes modal with every labelled
// stat. It sends no command, so nothing on it waits for the session.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/id.h"
#include "shell/session_panel.h"

namespace wf::ui {
class Button;
class GridContainer;
class HBoxContainer;
class Painter;
}  // namespace wf::ui

namespace wf {

class SceneLibrary;

class AttributesPanel : public SessionPanel {
 public:
  static constexpr std::string_view ATTRIBUTES_MODAL = "ui/modals/attributes_modal";
  static constexpr std::array<const char*, 3> ATTRIBUTE_STATS{"strength", "agility", "intelligence"};
  static constexpr std::array<const char*, 5> COMBAT_STATS{"atk", "armor", "crit_chance", "crit_multiplier",
                                                           "evade_chance"};

  AttributesPanel();
  void initialize(GameSession& session, ScreenNavigator& navigation) override;
  void render() override;
  void draw(ui::Painter& painter) override;

  // "每点力量提供：" and one line per derived stat, as the card's details show.
  std::string yields_text(Id stat, const Dict& labels, const Dict& units) const;

  ui::HBoxContainer& primary() const { return *primary_; }
  ui::GridContainer& values() const { return *values_; }
  ui::Button& more() const { return *more_; }

 private:
  ui::HBoxContainer* primary_;
  ui::GridContainer* values_;
  ui::Button* more_;
  bool wired_ = false;
};

// A yield per point as the cards write it: at most three decimals, with
// trailing zeros dropped, "+2%" for 0.02 of a ratio and "+0.1" otherwise.
std::string attribute_yield_text(double per_point, bool ratio);

// The attributes modal: a panel modal whose body is the stat list.
void register_attributes_modal(SceneLibrary& scenes);

}  // namespace wf
