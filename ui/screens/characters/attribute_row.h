// One stat line of the characters screen: a caption, the amount and, for the
// stats that grow with the level, the growth per level in a column of its own
// at the right edge. The primary attribute's line is marked and tinted.
#pragma once

#include <string>

#include "toolkit/control.h"

namespace wf::ui {
class Label;
}

namespace wf {

class AttributeRow : public ui::Control {
 public:
  static constexpr const char* SCENE = "ui/screens/characters/attribute_row";
  static constexpr float GROWTH_WIDTH = 78;
  static constexpr ui::Color PRIMARY_COLOR = ui::Color::rgb(0x6e1b13);

  AttributeRow();

  void configure(const std::string& caption, const std::string& amount, const std::string& growth = "",
                 bool primary = false);

  ui::Label& caption() const { return *caption_; }
  ui::Label& amount() const { return *amount_; }
  ui::Label& growth() const { return *growth_; }

  ui::Vec2 content_minimum_size() const override;

 protected:
  void on_resized() override { place(); }

 private:
  void place();
  void set_look(bool primary);

  ui::Label* caption_;
  ui::Label* amount_;
  ui::Label* growth_;
};

}  // namespace wf
