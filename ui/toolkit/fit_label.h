// A one-line label that scales its text down uniformly until it fits its width:
// counters on slots, cooldown numbers, tight captions. Never larger than the
// theme's size; the text is rasterised at the size it ends up, so it stays crisp.
#pragma once

#include <memory>
#include <string>

#include "toolkit/label.h"

namespace wf::ui {

class FitLabel : public Control {
 public:
  explicit FitLabel(std::string text = {}, std::string name = "FitLabel");

  void set_text(std::string text);
  const std::string& text() const { return text_; }
  void set_horizontal_alignment(HAlign alignment);
  void set_vertical_alignment(VAlign alignment);

  // min(1, width / text width with the outline on both sides).
  float fit_factor() const;
  FontKey font_key() const;

  std::string_view theme_type() const override { return "FitLabel"; }
  std::string_view theme_base_type() const override { return "Label"; }
  Vec2 content_minimum_size() const override;
  void draw(Painter& painter) override;

 protected:
  void on_resized() override { queue_redraw(); }

 private:
  std::shared_ptr<const TextLayout> layout() const;

  std::string text_;
  HAlign h_align_ = HAlign::LEFT;
  VAlign v_align_ = VAlign::CENTER;
};

}  // namespace wf::ui
