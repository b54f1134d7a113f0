/*
 * Lays out the two kinds of modal sheet and removes a modal once it is no longer in use by its
 * caller. One layout stacks heading and body in containers, while the other places a PanelModal's
 * existing parts by fixed offsets and hands back the space for a body.
 */
#include "modals/modal_sheet.h"

#include <cmath>

#include "shell/panel_modal.h"
#include "shell/screen_navigator.h"
#include "shell/ui_screen.h"
#include "toolkit/box_container.h"
#include "toolkit/button.h"
#include "toolkit/container.h"
#include "toolkit/label.h"
#include "toolkit/landscape_layout.h"
#include "toolkit/scene_tree.h"

namespace wf {

ModalSheet ModalSheet::add_to(UIScreen& modal, ui::Vec2 size, std::string title) {
  const ui::Vec2 canvas = ui::LandscapeLayout::DESIGN_SIZE;
  modal.make_child<ui::Veil>()->set_size(canvas);
  ModalSheet sheet;
  sheet.frame = modal.make_child<ui::PanelContainer>("Frame");
  sheet.frame->set_rect({(canvas.x - size.x) / 2, (canvas.y - size.y) / 2, size.x, size.y});
  auto* rows = sheet.frame->make_child<ui::VBoxContainer>("Rows");
  rows->add_constant_override("separation", 18);
  sheet.title = rows->make_child<ui::Label>(std::move(title), "Title");
  sheet.title->set_theme_type_variation("HeaderLabel");
  sheet.body = rows->make_child<ui::VBoxContainer>("Body");
  sheet.body->set_v_size_flags(ui::SIZE_EXPAND_FILL);
  return sheet;
}

ui::Rect ModalSheet::frame_panel(PanelModal& modal, ui::Vec2 size) {
  const ui::Vec2 canvas = ui::LandscapeLayout::DESIGN_SIZE;
  modal.make_child<ui::Veil>()->set_size(canvas);
  auto* center = modal.make_child<ui::Control>("Center");
  center->set_size(canvas);
  // This node covers the whole canvas only to hold the frame and body, so it must not take the
  // mouse itself.
  center->set_mouse_filter(ui::MouseFilter::IGNORE);
  const ui::Rect box{std::floor((canvas.x - size.x) / 2), std::floor((canvas.y - size.y) / 2), size.x,
                     size.y};
  center->make_child<ui::Panel>("Frame")->set_rect(box);
  constexpr float SIDE = 28, HEAD = 80, FOOT = 52;
  modal.title_label().set_rect({box.x + 140, box.y + 16, box.w - 280, 48});
  modal.close_button().set_rect({box.x + box.w - SIDE - 112, box.y + 16, 112, 48});
  modal.message().set_rect({box.x + SIDE, box.y + box.h - FOOT + 8, box.w - 2 * SIDE - 150, 32});
  modal.busy_mark().set_rect({box.x + box.w - SIDE - 140, box.y + box.h - FOOT + 10, 140, 28});
  // Above the frame and the body.
  for (ui::Control* part :
       {static_cast<ui::Control*>(&modal.title_label()), static_cast<ui::Control*>(&modal.close_button()),
        static_cast<ui::Control*>(&modal.message()), &modal.busy_mark()})
    modal.move_child(part, modal.child_count() - 1);
  // A 1120 by 760 frame leaves 1064 by 628: 28 off each side, 80 for the head and 52 for the foot.
  return {box.x + SIDE, box.y + HEAD, box.w - 2 * SIDE, box.h - HEAD - FOOT};
}

void ModalSheet::close_later(UIScreen& modal) {
  if (!modal.tree()) return;
  // The reference is looked up again when the call runs, so a modal that is gone by then, or has
  // no navigation, is left alone.
  modal.tree()->call_deferred([self = modal.ref<UIScreen>()] {
    if (UIScreen* open = self.get(); open && open->navigation) open->navigation->remove_modal(open);
  });
}

}  // namespace wf
