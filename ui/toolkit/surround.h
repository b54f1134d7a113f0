// The bars that fill the window left and right of the fitted canvas: black, with
// a gradient from the edge colour at the canvas to black outwards. Drawn in
// window pixels after the canvas is shown; nothing above or below the canvas.
#pragma once

#include "toolkit/control.h"
#include "toolkit/landscape_layout.h"

namespace wf::ui {

class Painter;

class Surround : public Control {
 public:
  static constexpr Color EDGE_COLOR = Color::rgb(0x302e26);
  static constexpr float FADE_WIDTH = 64.0f;

  Surround() : Control("Surround") { set_mouse_filter(MouseFilter::IGNORE); }

  // The window's rectangle and the canvas in it, both in window pixels.
  void refresh(Vec2 window_size, const Rect& canvas_in_window);
  // The two bars in window pixels; a bar of width 0 is absent.
  Rect left_bar() const;
  Rect right_bar() const;

  bool draws_in_window() const override { return true; }
  void draw(Painter& painter) override;

 private:
  Vec2 window_size_;
  Rect canvas_;
};

}  // namespace wf::ui
