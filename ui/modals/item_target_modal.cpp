#include "modals/item_target_modal.h"

#include <algorithm>
#include <vector>

#include "components/icon_slot.h"
#include "components/record_fields.h"
#include "modals/modal_sheet.h"
#include "modals/page_bar.h"
#include "presentation/journey_display.h"
#include "session/game_session.h"
#include "shell/panel_modal.h"
#include "shell/screen_navigator.h"
#include "toolkit/box_container.h"
#include "toolkit/grid_container.h"
#include "toolkit/image_icons.h"
#include "toolkit/label.h"

namespace wf {

std::unique_ptr<UIScreen> ItemTargetPanel::make_scene() {
  auto modal = std::make_unique<PanelModal>("ItemTargetModal", "选择目标", "Center/Body");
  const ui::Rect body = ModalSheet::frame_panel(*modal, {760, 520});
  modal->find("Center")->make_child<ItemTargetPanel>()->set_rect(body);
  return modal;
}

ItemTargetPanel::ItemTargetPanel() : SessionPanel("Body") {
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

void ItemTargetPanel::on_resized() {
  SessionPanel::on_resized();
  rows_->set_rect({0, 0, size().x, size().y});
}

void ItemTargetPanel::render() {
  const std::string uid = fields::text(payload, "uid");
  const Dict* source = nullptr;
  for (const Value& entry : fields::array(current, "owned"))
    if (entry.is_dict() && fields::text(entry.as_dict(), "uid") == uid) source = &entry.as_dict();
  if (!source) {
    close_requested.emit();
    return;
  }
  use_available_ = fields::flag(*source, "use_available");
  capacity_->set_text(fields::text(*source, "name") + "：选择装备");
  const Array targets = session->item_targets(uid);
  std::vector<const Dict*> listed;
  for (const Value& entry : fields::array(current, "owned"))
    if (entry.is_dict() &&
        std::find(targets.begin(), targets.end(), fields::at(entry.as_dict(), "uid")) != targets.end())
      listed.push_back(&entry.as_dict());
  pages_ = PageBar::count(listed.size(), PAGE_SIZE);
  page_ = PageBar::clamp(page_, pages_);
  ui::ImageIcons::clear(*items_);
  const PageBar::Span shown = PageBar::span(page_, PAGE_SIZE, listed.size());
  for (size_t i = shown.begin; i < shown.end; ++i) {
    const Dict entry = *listed[i];
    const Dict details = session->content_details(Id(fields::text(entry, "id")));
    auto* slot = items_->make_child<IconSlot>("Item");
    slot->set_custom_minimum_size({80, 80});
    slot->set_theme_type_variation("ItemSlot");
    slot->stamped = true;
    slot->art_inset = 6;
    slot->configure_lazy(
        IconSlot::picture_of(navigation, details),
        [this, details, entry] { return JourneyDisplay::item_description(details, entry, *session); },
        navigation, {}, fields::flag(entry, "equipped"));
    const std::string target = fields::text(entry, "uid");
    slot->pressed.connect([this, target] { select(target); });
  }
  update_enabled();
}

void ItemTargetPanel::update_enabled() {
  const bool busy = fields::flag(current, "busy");
  for (const std::unique_ptr<ui::Node>& child : items_->children())
    if (auto* slot = dynamic_cast<IconSlot*>(child.get()))
      slot->set_disabled(busy || !use_available_ || !slot->texture());
  pager_->show(page_, pages_, busy);
}

void ItemTargetPanel::select(const std::string& target_uid) {
  if (!session || fields::flag(current, "busy")) return;
  if (session->use_item(fields::text(payload, "uid"), target_uid) == Err::OK) close_requested.emit();
}

}  // namespace wf
