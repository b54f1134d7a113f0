/*
 * Turns one offer record into a slot and a price label, and keeps the two ids that a press hands
 * to the content modal. Until configure has stored a navigator, a press does nothing.
 */
#include "components/merchant_offer_tile.h"

#include "components/icon_slot.h"
#include "components/record_fields.h"
#include "platform/err.h"
#include "presentation/journey_display.h"
#include "session/game_session.h"
#include "shell/screen_navigator.h"
#include "toolkit/label.h"

namespace wf {

MerchantOfferTile::MerchantOfferTile(std::string name) : VBoxContainer(std::move(name)) {
  add_constant_override("separation", 4);
  set_mouse_filter(ui::MouseFilter::IGNORE);  // the slot takes the press
  slot_ = make_child<IconSlot>("Slot");
  slot_->set_theme_type_variation("MerchantSlot");
  slot_->set_custom_minimum_size({72, 72});
  slot_->set_h_size_flags(ui::SIZE_SHRINK_CENTER);
  price_ = make_child<ui::Label>("", "Price");
  price_->set_theme_type_variation("PriceLabel");
  price_->set_horizontal_alignment(ui::HAlign::CENTER);
}

void MerchantOfferTile::on_enter() {
  VBoxContainer::on_enter();
  slot_->hover_details = false;
  // A tile that enters the tree again keeps its first connection; a second one would open the
  // modal twice for one press.
  if (connected_) return;
  connected_ = true;
  slot_->pressed.connect([this] { open_offer(); });
}

void MerchantOfferTile::configure(const Dict& offer, bool busy, GameSession& session,
                                  ScreenNavigator* navigation, const std::string& merchant_uid) {
  navigation_ = navigation;
  merchant_uid_ = merchant_uid;
  offer_id_ = fields::text(offer, "offer_id");
  const std::string item = fields::text(offer, "item_id");
  const Dict details = item.empty() ? Dict() : session.content_details(Id(item));
  const int64_t stock = fields::whole(offer, "remaining");
  slot_->configure(IconSlot::picture_of(navigation, details), {}, navigation, std::to_string(stock));
  // Has to follow the slot's configure, because set_busy reads the slot's texture: a slot without
  // a picture stays disabled even when the session is idle.
  set_busy(busy);
  slot_->set_unavailable(stock == 0);
  price_->set_text(JourneyDisplay::number(fields::real(offer, "price")) + "G");
  // The colour follows the status stored in the offer; no gold is compared here. With another
  // status the override is removed, so a tile configured again does not keep an earlier red.
  const bool short_of_gold = fields::whole(offer, "status") == int64_t(Err::NOT_ENOUGH);
  if (short_of_gold)
    price_->add_color_override("font_color", UNAFFORDABLE);
  else
    price_->remove_overrides();
}

void MerchantOfferTile::set_busy(bool busy) {
  slot_->set_disabled(busy || !slot_->texture());
}

void MerchantOfferTile::open_offer() {
  if (!navigation_) return;
  navigation_->open_modal(ScreenNavigator::CONTENT_MODAL,
                          Dict{{"merchant_uid", merchant_uid_}, {"offer_id", offer_id_}});
}

}  // namespace wf
