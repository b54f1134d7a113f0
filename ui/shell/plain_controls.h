// The few plain controls the shell's own scenes need until the toolkit has
// its labels and panel containers: a text holder and a framed panel.
#pragma once

#include <string>

#include "toolkit/control.h"
#include "toolkit/painter.h"

namespace wf {

// Holds a line of text for whoever shows it; draws nothing of its own yet.
class PlainLabel : public ui::Control {
 public:
  explicit PlainLabel(std::string name = "Label") : Control(std::move(name)) {
    set_mouse_filter(ui::MouseFilter::IGNORE);
  }
  const std::string& text() const { return text_; }
  void set_text(std::string text) { text_ = std::move(text); }

 private:
  std::string text_;
};

// A panel that fills its rectangle, unless its background is switched off.
class PanelFrame : public ui::Control {
 public:
  static constexpr ui::Color FILL = ui::Color::rgb(0xefe6cf);
  static constexpr ui::Color EDGE = ui::Color::rgb(0x524935);

  explicit PanelFrame(std::string name = "Frame") : Control(std::move(name)) {}
  bool background() const { return background_; }
  void set_background(bool on) { background_ = on; }

  void draw(ui::Painter& painter) override {
    if (!background_) return;
    painter.fill_rect({0, 0, size().x, size().y}, FILL);
    painter.frame({0, 0, size().x, size().y}, EDGE, 2);
  }

 private:
  bool background_ = true;
};

}  // namespace wf
