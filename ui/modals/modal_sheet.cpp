#include "modals/modal_sheet.h"

#include "shell/screen_navigator.h"
#include "shell/ui_screen.h"
#include "toolkit/box_container.h"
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

void ModalSheet::close_later(UIScreen& modal) {
  if (!modal.tree()) return;
  modal.tree()->call_deferred([self = modal.ref<UIScreen>()] {
    if (UIScreen* open = self.get(); open && open->navigation) open->navigation->remove_modal(open);
  });
}

}  // namespace wf
