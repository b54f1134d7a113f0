#include "modals/equipment_required.h"

#include <cmath>
#include <string>
#include <vector>

#include "components/icon_slot.h"
#include "components/record_fields.h"
#include "modals/modal_sheet.h"
#include "modals/page_bar.h"
#include "model/definitions/content_definition.h"
#include "platform/printf_format.h"
#include "presentation/journey_display.h"
#include "session/game_session.h"
#include "shell/panel_modal.h"
#include "toolkit/box_container.h"
#include "toolkit/grid_container.h"
#include "toolkit/image_icons.h"
#include "toolkit/label.h"

namespace wf {

std::unique_ptr<UIScreen> EquipmentRequiredPanel::make_scene() {
  auto modal = std::make_unique<PanelModal>("EquipmentRequired", "卸下装备后开战", "Center/Body");
  const ui::Rect body = ModalSheet::frame_panel(*modal, {760, 520});
  modal->find("Center")->make_child<EquipmentRequiredPanel>()->set_rect(body);
  return modal;
}

EquipmentRequiredPanel::EquipmentRequiredPanel() : SessionPanel("Body") {
  rows_ = make_child<ui::VBoxContainer>("Rows");
  rows_->add_constant_override("separation", 14);
  capacity_ = rows_->make_child<ui::Label>("", "Capacity");
  capacity_->add_font_size_override("font_size", 22);
  items_ = rows_->make_child<ui::GridContainer>(6, "Items");
  for (const char* key : {"h_separation", "v_separation"}) items_->add_constant_override(key, 12);
  items_->set_v_size_flags(ui::SIZE_EXPAND_FILL);
  pager_ = rows_->make_child<PageBar>();
  pager_->turned.connect([this](int direction) {
    page_ += direction;
    render();
  });
}

void EquipmentRequiredPanel::on_resized() {
  SessionPanel::on_resized();
  rows_->set_rect({0, 0, size().x, size().y});
}

void EquipmentRequiredPanel::render() {
  std::vector<Dict> worn;
  for (const Value& entry : fields::array(current, "owned"))
    if (entry.is_dict() &&
        fields::whole(entry.as_dict(), "kind") == int64_t(ContentDefinition::Kind::EQUIPMENT) &&
        fields::flag(entry.as_dict(), "equipped"))
      worn.push_back(entry.as_dict());
  capacity_->set_text(
      printf_format("装备 %d / %d\u3000点击卸下多余装备", int64_t(worn.size()),
                    int64_t(std::trunc(fields::real(fields::dict(current, "stats"), "equipment_slots")))));
  pages_ = PageBar::count(worn.size(), PAGE_SIZE);
  page_ = PageBar::clamp(page_, pages_);
  ui::ImageIcons::clear(*items_);
  const PageBar::Span shown = PageBar::span(page_, PAGE_SIZE, worn.size());
  for (size_t i = shown.begin; i < shown.end; ++i) {
    const Dict& entry = worn[i];
    const Dict details = session->content_details(Id(fields::text(entry, "id")));
    auto* slot = items_->make_child<IconSlot>("Item");
    slot->set_custom_minimum_size({80, 80});
    slot->set_theme_type_variation("ItemSlot");
    slot->stamped = true;
    slot->art_inset = 6;
    slot->configure_lazy(
        IconSlot::picture_of(navigation, details),
        [this, details, entry] { return JourneyDisplay::item_description(details, entry, *session); },
        navigation, {}, true);
    const std::string uid = fields::text(entry, "uid");
    slot->pressed.connect([this, uid] {
      if (session && !fields::flag(current, "busy")) session->set_equipped(uid, false);
    });
  }
  update_enabled();
}

void EquipmentRequiredPanel::update_enabled() {
  const bool busy = fields::flag(current, "busy");
  for (const std::unique_ptr<ui::Node>& child : items_->children())
    if (auto* slot = dynamic_cast<IconSlot*>(child.get())) slot->set_disabled(busy || !slot->texture());
  pager_->show(page_, pages_, busy);
}

}  // namespace wf
