/*
 * Lists the worn equipment from the snapshot's "owned" entries and takes a piece off when its slot
 * is pressed. The paging and the slots come from ItemPickPanel; render() supplies the filtered
 * entries and the press handler, which does nothing without a session or while it is busy.
 */
#include "modals/equipment_required.h"

#include <cmath>
#include <string>
#include <vector>

#include "components/record_fields.h"
#include "modals/modal_sheet.h"
#include "model/definitions/content_definition.h"
#include "platform/printf_format.h"
#include "session/game_session.h"
#include "shell/panel_modal.h"
#include "toolkit/label.h"

namespace wf {

std::unique_ptr<UIScreen> EquipmentRequiredPanel::make_scene() {
  auto modal = std::make_unique<PanelModal>("EquipmentRequired", "卸下装备后开战", "Center/Body");
  const ui::Rect body = ModalSheet::frame_panel(*modal, {760, 520});
  modal->find("Center")->make_child<EquipmentRequiredPanel>()->set_rect(body);
  return modal;
}

void EquipmentRequiredPanel::render() {
  std::vector<Dict> worn;
  for (const Value& entry : fields::array(current, "owned"))
    if (entry.is_dict() &&
        fields::whole(entry.as_dict(), "kind") == int64_t(ContentDefinition::Kind::EQUIPMENT) &&
        fields::flag(entry.as_dict(), "equipped"))
      worn.push_back(entry.as_dict());
  // The stat is a real number and only whole slots count: 3.7 is shown as 3.
  const double slots = std::trunc(fields::real(fields::dict(current, "stats"), "equipment_slots"));
  capacity().set_text(
      printf_format("装备 %d / %d\u3000点击卸下多余装备", int64_t(worn.size()), int64_t(slots)));
  show_items(worn, [this](const std::string& uid) {
    if (session && !fields::flag(current, "busy")) session->set_equipped(uid, false);
  });
  // The slots were just made anew, so their enabled state has to be set again.
  update_enabled();
}

void EquipmentRequiredPanel::update_enabled() {
  enable_items(true);
}

}  // namespace wf
