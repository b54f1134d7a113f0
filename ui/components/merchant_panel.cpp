/*
 * Lays the open merchant's goods out as a paged grid, which render rebuilds from the current
 * record. Turning a page only moves the page number and calls render, which brings the number back
 * into range, makes the tiles, fixes the grid's size and then sets what can be pressed.
 * update_enabled also works alone, so a change of the busy state needs no new tiles.
 */
#include "components/merchant_panel.h"

#include <algorithm>

#include "components/merchant_offer_tile.h"
#include "components/record_fields.h"
#include "components/side_panel_kit.h"
#include "presentation/journey_display.h"
#include "shell/screen_navigator.h"
#include "toolkit/button.h"
#include "toolkit/grid_container.h"
#include "toolkit/image_icons.h"
#include "toolkit/label.h"

namespace wf {
namespace {

constexpr float GOODS_TOP = 62;
constexpr float MARGIN = 20;

}  // namespace

MerchantPanel::MerchantPanel() : SessionPanel("Merchant") {
  title_ = make_child<ui::Label>("", "Title");
  title_->set_rect({MARGIN, 12, 580, 40});
  title_->add_font_size_override("font_size", 26);
  title_->set_overrun(ui::TextOverrun::ELLIPSIS);
  previous_ = side_panels::pager_button(*this, "Previous", "上一页", {624, 12, 110, 40});
  next_ = side_panels::pager_button(*this, "Next", "下一页", {750, 12, 110, 40});
  goods_ = make_child<ui::GridContainer>(COLUMNS, "Goods");
  goods_->set_position({MARGIN, GOODS_TOP});
  goods_->add_constant_override("h_separation", 28);
  goods_->add_constant_override("v_separation", 10);
  set_visible(false);
}

void MerchantPanel::initialize(GameSession& given, ScreenNavigator& nav) {
  SessionPanel::initialize(given, nav);
  // A second initialize still reaches the base, but must not connect the pagers again, or one
  // press would turn two pages.
  if (wired_) return;
  wired_ = true;
  previous_->pressed.connect([this] { turn_page(-1); });
  next_->pressed.connect([this] { turn_page(1); });
}

// The index counts the tiles on the shown page, not the merchant's offers, and must be below the
// grid's child count. When render skips an entry that is not a dict, the later tiles stand at a
// lower index than the number in their names.
MerchantOfferTile& MerchantPanel::tile(int index) const {
  return *static_cast<MerchantOfferTile*>(goods_->child(size_t(index)));
}

void MerchantPanel::turn_page(int direction) {
  if (fields::flag(current, "busy")) return;
  // The number may leave the range here; render clamps it before using it.
  page_ += direction;
  if (navigation) navigation->hide_details();
  render();
}

void MerchantPanel::render() {
  if (!JourneyDisplay::merchant_open(current)) {
    set_visible(false);
    // Forgetting the uid makes even the same merchant start at the first page when opened again.
    merchant_uid_.clear();
    return;
  }
  set_visible(true);
  const Dict& merchant = fields::dict(current, "merchant");
  title_->set_text(fields::text(merchant, "name"));
  const std::string uid = fields::text(merchant, "uid");
  if (uid != merchant_uid_) {
    merchant_uid_ = uid;
    page_ = 0;
  }
  const Array& offers = fields::array(merchant, "goods");
  const size_t page_size = size_t(goods_->columns()) * ROWS;
  page_count_ = side_panels::page_count(offers.size(), page_size);
  // Needs the new count first: the goods may have shrunk since the page was chosen.
  page_ = side_panels::clamp_page(page_, page_count_);
  previous_->set_visible(page_count_ > 1);
  next_->set_visible(page_count_ > 1);

  ui::ImageIcons::clear(*goods_);
  const bool busy = fields::flag(current, "busy");
  // With eight columns and three rows a page holds 24 offers. Of 30 offers, page 1 starts at index
  // 24 and ends before 30, which leaves six tiles.
  const size_t end = std::min(offers.size(), size_t(page_ + 1) * page_size);
  for (size_t i = size_t(page_) * page_size; i < end; ++i) {
    if (!offers[i].is_dict()) continue;
    auto* tile =
        goods_->make_child<MerchantOfferTile>("Offer" + std::to_string(i - size_t(page_) * page_size));
    tile->configure(offers[i].as_dict(), busy, *session, navigation, merchant_uid_);
  }
  keep_page_size();
  update_enabled();
}

void MerchantPanel::keep_page_size() {
  // Drops the previous minimum first, so that a merchant with a single page is measured by its own
  // tiles and not by the last full page.
  goods_->set_custom_minimum_size({0, 0});
  if (page_count_ > 1 && goods_->child_count() > 0) {
    // A full page's size, so the last page does not shrink the panel.
    const ui::Vec2 tile = static_cast<ui::Control*>(goods_->child(0))->minimum_size();
    const float columns = float(goods_->columns());
    // The first tile stands for all of them. If it measures 80 by 110, the grid gets 8 * 80 + 7 *
    // 28 = 836 across and 3 * 110 + 2 * 10 = 350 down.
    goods_->set_custom_minimum_size(
        {columns * tile.x + (columns - 1) * goods_->theme_constant("h_separation"),
         ROWS * tile.y + (ROWS - 1) * goods_->theme_constant("v_separation")});
  }
  const ui::Vec2 natural = goods_->minimum_size();
  goods_->set_size(natural);
  // A grid 350 high makes the panel ask for 62 + 350 + 20 = 432; the width is left open.
  set_custom_minimum_size({0, GOODS_TOP + natural.y + MARGIN});
}

void MerchantPanel::update_enabled() {
  const bool busy = fields::flag(current, "busy");
  previous_->set_disabled(busy || page_ <= 0);
  next_->set_disabled(busy || page_ >= page_count_ - 1);
  for (size_t i = 0; i < goods_->child_count(); ++i)
    if (auto* offer = dynamic_cast<MerchantOfferTile*>(goods_->child(i))) offer->set_busy(busy);
}

void MerchantPanel::draw(ui::Painter& painter) {
  side_panels::draw_paper(painter, size());
}

}  // namespace wf
