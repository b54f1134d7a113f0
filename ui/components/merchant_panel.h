// A merchant's goods as pages of offer tiles while the player stands at the
// merchant and no battle runs; hidden otherwise. A tile opens the offer's
// content modal, where buying happens: the panel itself sends no command. The
// page is kept while the same merchant stays and starts at the first for a
// merchant met anew.
#pragma once

#include <string>

#include "shell/session_panel.h"

namespace wf::ui {
class Button;
class GridContainer;
class Label;
class Painter;
}  // namespace wf::ui

namespace wf {

class MerchantOfferTile;

class MerchantPanel : public SessionPanel {
 public:
  static constexpr int ROWS = 3;
  static constexpr int COLUMNS = 8;

  MerchantPanel();
  void initialize(GameSession& session, ScreenNavigator& navigation) override;
  void render() override;
  void update_enabled() override;
  void draw(ui::Painter& painter) override;
  void turn_page(int direction);

  int page() const { return page_; }
  int page_count() const { return page_count_; }
  const std::string& merchant_uid() const { return merchant_uid_; }
  ui::Label& title() const { return *title_; }
  ui::GridContainer& goods() const { return *goods_; }
  MerchantOfferTile& tile(int index) const;
  ui::Button& previous() const { return *previous_; }
  ui::Button& next() const { return *next_; }

 private:
  void keep_page_size();

  ui::Label* title_;
  ui::GridContainer* goods_;
  ui::Button* previous_;
  ui::Button* next_;
  std::string merchant_uid_;
  int page_ = 0;
  int page_count_ = 1;
  bool wired_ = false;
};

}  // namespace wf
