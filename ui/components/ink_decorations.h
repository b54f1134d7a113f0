// Two drawn ornaments of the ink look: a vertical rule of two ink lines
// between columns, and the slanted red banner drawn behind a title.
#pragma once

#include <string>

#include "toolkit/control.h"

namespace wf {

class InkSeparator : public ui::Control {
 public:
  static constexpr ui::Color INK = ui::Color::rgb(0x17160f);

  explicit InkSeparator(std::string name = "InkSeparator");
  void draw(ui::Painter& painter) override;
};

class BannerPlate : public ui::Control {
 public:
  static constexpr ui::Color FILL = ui::Color::rgb(0x6e1b13);
  static constexpr float SLANT = 30;  // the right edge leans in by this much at the bottom

  explicit BannerPlate(std::string name = "BannerPlate");

  void set_emphatic(bool value);
  bool emphatic() const { return emphatic_; }
  // The banner's width along its top edge.
  float banner_width() const;

  void draw(ui::Painter& painter) override;

 private:
  bool emphatic_ = false;
};

}  // namespace wf
