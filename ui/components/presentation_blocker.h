// While a presentation plays on the journey page, this transparent cover takes
// every press on the page except those on one control left open (the Auto
// button, so automatic battle can be switched off), and keeps the keys from
// the controls under it.
#pragma once

#include <string>

#include "toolkit/control.h"

namespace wf {

class PresentationBlocker : public ui::Control {
 public:
  explicit PresentationBlocker(std::string name = "PresentationBlocker");

  ui::WeakRef<ui::Control, ui::Node> pass_through;

  bool has_point(ui::Vec2 local) const override;
  void input(ui::InputEvent& event) override;
  void gui_input(ui::InputEvent& event) override;
};

}  // namespace wf
