#include "components/presentation_blocker.h"

#include "toolkit/input_event.h"

namespace wf {

PresentationBlocker::PresentationBlocker(std::string name) : Control(std::move(name)) {
  set_visible(false);
}

bool PresentationBlocker::has_point(ui::Vec2 local) const {
  if (!Control::has_point(local)) return false;
  const ui::Control* open = pass_through.get();
  return !(open && open->global_rect().contains(global_transform().apply(local)));
}

// Keys go to the focused control before the page's own handlers; while the
// cover is up none of them reaches a control under it. Cancel still closes a
// modal above the page.
void PresentationBlocker::input(ui::InputEvent& event) {
  if (event.kind != ui::InputEvent::Kind::KEY || !is_visible_in_tree() || event.action == "cancel") return;
  event.handled = true;
}

void PresentationBlocker::gui_input(ui::InputEvent& event) {
  event.handled = true;
}

}  // namespace wf
