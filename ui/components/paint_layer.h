// A part of a widget that only draws, by a function of its size: it lets the
// pointer through to the widget beneath.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "toolkit/control.h"
#include "toolkit/painter.h"

namespace wf {

class PaintLayer : public ui::Control {
 public:
  using Paint = std::function<void(ui::Painter&, ui::Vec2)>;
  PaintLayer(std::string name, Paint paint) : Control(std::move(name)), paint_(std::move(paint)) {
    set_mouse_filter(ui::MouseFilter::IGNORE);
  }
  void draw(ui::Painter& painter) override { paint_(painter, size()); }

 private:
  Paint paint_;
};

}  // namespace wf
