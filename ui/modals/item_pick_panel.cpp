/*
 * Shows one page of the entries a derived panel hands over, as a grid of slots with a page bar
 * below. A derived render() calls show_items(), which fixes the page and builds the slots, and
 * then enable_items(), which relies on both. Turning a page runs the derived render() again.
 */
#include "modals/item_pick_panel.h"

#include "components/icon_slot.h"
#include "components/quality_seal.h"
#include "components/record_fields.h"
#include "modals/page_bar.h"
#include "presentation/journey_display.h"
#include "session/game_session.h"
#include "toolkit/box_container.h"
#include "toolkit/grid_container.h"
#include "toolkit/image_icons.h"
#include "toolkit/label.h"

namespace wf {

ItemPickPanel::ItemPickPanel() : SessionPanel("Body") {
  rows_ = make_child<ui::VBoxContainer>("Rows");
  rows_->add_constant_override("separation", 14);
  capacity_ = rows_->make_child<ui::Label>("", "Capacity");
  capacity_->add_font_size_override("font_size", 22);
  items_ = rows_->make_child<ui::GridContainer>(6, "Items");
  for (const char* key : {"h_separation", "v_separation"}) items_->add_constant_override(key, 12);
  items_->set_v_size_flags(ui::SIZE_EXPAND_FILL);
  pager_ = rows_->make_child<PageBar>();
  pager_->turned.connect([this](int direction) {
    // The page may leave the valid range here; show_items() clamps it during the render that
    // follows.
    page_ += direction;
    render();
  });
}

void ItemPickPanel::on_resized() {
  SessionPanel::on_resized();
  rows_->set_rect({0, 0, size().x, size().y});
}

void ItemPickPanel::show_items(const std::vector<Dict>& entries,
                               const std::function<void(const std::string&)>& press) {
  pages_ = PageBar::count(entries.size(), PAGE_SIZE);
  // Also brings the page back when the list has shrunk since the last render.
  page_ = PageBar::clamp(page_, pages_);
  ui::ImageIcons::clear(*items_);
  const PageBar::Span shown = PageBar::span(page_, PAGE_SIZE, entries.size());
  for (size_t i = shown.begin; i < shown.end; ++i) {
    const Dict& entry = entries[i];
    const Dict details = session->content_details(Id(fields::text(entry, "id")));
    auto* slot = items_->make_child<IconSlot>("Item");
    slot->set_custom_minimum_size({80, 80});
    slot->set_theme_type_variation("ItemSlot");
    slot->stamped = true;
    slot->art_inset = 6;
    // The description is built later, so the callback keeps its own copies of details and entry;
    // the caller's vector may be gone by then.
    slot->configure_lazy(
        IconSlot::picture_of(navigation, details),
        [this, details, entry] { return JourneyDisplay::item_description(details, entry, *session); },
        navigation, {}, fields::flag(entry, "equipped"));
    slot->set_quality(QualitySeal::of(details));
    const std::string uid = fields::text(entry, "uid");
    slot->pressed.connect([press, uid] { press(uid); });
  }
}

void ItemPickPanel::enable_items(bool usable) {
  const bool busy = fields::flag(current, "busy");
  for (const std::unique_ptr<ui::Node>& child : items_->children())
    if (auto* slot = dynamic_cast<IconSlot*>(child.get()))
      slot->set_disabled(busy || !usable || !slot->texture());
  // Only busy is passed on, so an unusable item does not itself block the page bar.
  pager_->show(page_, pages_, busy);
}

}  // namespace wf
