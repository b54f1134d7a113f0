// One of a merchant's goods: its picture with the stock left as the count
// over its price, red when the player cannot pay it. Pressing it opens the
// offer's content modal, where it can be bought; a sold-out offer is shaded
// but still opens, and nothing can be pressed while the session is busy.
#pragma once

#include <string>

#include "platform/value.h"
#include "toolkit/box_container.h"

namespace wf::ui {
class Label;
}

namespace wf {

class GameSession;
class IconSlot;
class ScreenNavigator;

class MerchantOfferTile : public ui::VBoxContainer {
 public:
  static constexpr ui::Color UNAFFORDABLE = ui::Color::rgb(0x8b281c);

  explicit MerchantOfferTile(std::string name = "MerchantOfferTile");

  // An entry of the merchant view's "goods".
  void configure(const Dict& offer, bool busy, GameSession& session, ScreenNavigator* navigation,
                 const std::string& merchant_uid);
  void set_busy(bool busy);

  IconSlot& slot() const { return *slot_; }
  ui::Label& price() const { return *price_; }
  const std::string& offer_id() const { return offer_id_; }

 protected:
  void on_enter() override;

 private:
  void open_offer();

  IconSlot* slot_;
  ui::Label* price_;
  std::string offer_id_;
  std::string merchant_uid_;
  ScreenNavigator* navigation_ = nullptr;
  bool connected_ = false;
};

}  // namespace wf
