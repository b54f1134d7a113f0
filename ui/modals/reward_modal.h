// The item rewards that wait to be claimed, beside the player's equipment and
// consumables so that room can be made. A hold on a reward claims it, a tap or
// pointing shows it; Claim all takes everything that fits, Leave drops the rest.
// When the last reward goes, a notice tells what this window took.
#pragma once

#include <memory>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "shell/session_panel.h"

namespace wf::ui {
class Button;
class GridContainer;
class Label;
class VBoxContainer;
}  // namespace wf::ui

namespace wf {

class IconSlot;
class PageBar;
class UIScreen;

class RewardPanel : public SessionPanel {
 public:
  static constexpr const char* SCENE = "ui/modals/reward_modal";
  static constexpr size_t PAGE_SIZE = 8;
  static constexpr size_t INVENTORY_PAGE_SIZE = 24;

  static std::unique_ptr<UIScreen> make_scene();

  RewardPanel();

  void render() override;
  void update_enabled() override;

  int page() const { return page_; }
  int inventory_page() const { return inventory_page_; }
  ui::GridContainer& rewards() const { return *rewards_; }
  ui::GridContainer& inventory() const { return *inventory_; }
  PageBar& navigation_bar() const { return *navigation_bar_; }
  PageBar& inventory_bar() const { return *inventory_bar_; }
  ui::Label& count() const { return *count_; }
  ui::Button& leave_button() const { return *leave_; }
  ui::Button& claim_all_button() const { return *claim_all_; }
  // The reward slots of the page, in order.
  std::vector<IconSlot*> reward_slots() const;

 protected:
  void on_resized() override;

 private:
  void add_reward(const Dict& reward);
  void add_item(const Dict& entry);
  void claim(size_t slot, const std::string& uid);
  // What left "rewards" since the last render, unless Leave dropped it.
  void note_taken(const Array& rewards);
  void tell_taken();

  struct Held {
    std::string uid;
    std::string id;
    int64_t quantity;
  };

  int page_ = 0;
  int pages_ = 1;
  int inventory_page_ = 0;
  int inventory_pages_ = 1;
  std::vector<bool> claims_;
  std::vector<Held> held_;                              // the rewards of the last render
  std::vector<std::pair<std::string, int64_t>> taken_;  // item id, units, in the order taken
  bool leaving_ = false;
  bool told_ = false;
  ui::VBoxContainer* rows_;
  ui::GridContainer* rewards_;
  PageBar* navigation_bar_;
  ui::Label* count_;
  ui::GridContainer* inventory_;
  PageBar* inventory_bar_;
  ui::Button* leave_;
  ui::Button* claim_all_;
};

}  // namespace wf
