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

class UIScreen;

struct ModalSheet {
  // Adds "Veil" and "Frame" (of that size, centred) with "Frame/Rows/Title"
  // and "Frame/Rows/Body" to the modal.
  static ModalSheet add_to(UIScreen& modal, ui::Vec2 size, std::string title);
  // Removes the modal after the current frame, so a handler inside it may ask.
  static void close_later(UIScreen& modal);

  ui::PanelContainer* frame = nullptr;
  ui::Label* title = nullptr;
  ui::VBoxContainer* body = nullptr;
};

}  // namespace wf
