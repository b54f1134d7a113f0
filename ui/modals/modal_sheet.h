// The look of the modals that are screens of their own (saves, settings, the
// journey menu, the log): the page behind under a veil, and a paper sheet in
// the middle of the canvas with its heading on top and its body below.
#pragma once

#include <string>

#include "toolkit/geometry.h"

namespace wf::ui {
class Label;
class PanelContainer;
class VBoxContainer;
}  // namespace wf::ui

namespace wf {

class PanelModal;
class UIScreen;

struct ModalSheet {
  // Adds "Veil" and "Frame" (of that size, centred) with "Frame/Rows/Title"
  // and "Frame/Rows/Body" to the modal.
  static ModalSheet add_to(UIScreen& modal, ui::Vec2 size, std::string title);
  // Removes the modal after the current frame, so a handler inside it may ask.
  static void close_later(UIScreen& modal);
  // The same look for a panel modal: the veil, and "Center/Frame" (of that size,
  // centred) under its own title and close button at the top and its message
  // and busy mark at the foot. Returns the rectangle left for the body, which
  // goes under "Center".
  static ui::Rect frame_panel(PanelModal& modal, ui::Vec2 size);

  ui::PanelContainer* frame = nullptr;
  ui::Label* title = nullptr;
  ui::VBoxContainer* body = nullptr;
};

}  // namespace wf
