// Takes the navigator's details calls until the details popup exists: it
// keeps the text and where it was asked for, and whether it is shown.
#pragma once

#include <string>

#include "toolkit/control.h"

namespace wf {

class DetailsStandIn : public ui::Control {
 public:
  DetailsStandIn() : Control("Details") {
    set_mouse_filter(ui::MouseFilter::IGNORE);
    set_visible(false);
  }
  // The anchor in canvas coordinates; the bounds are the canvas's size.
  void exhibit(std::string message, const ui::Rect& anchor, ui::Vec2 bounds) {
    message_ = std::move(message);
    anchor_ = anchor;
    bounds_ = bounds;
    set_visible(true);
  }
  void hide() { set_visible(false); }

  const std::string& message() const { return message_; }
  const ui::Rect& anchor() const { return anchor_; }

 private:
  std::string message_;
  ui::Rect anchor_;
  ui::Vec2 bounds_;
};

}  // namespace wf
