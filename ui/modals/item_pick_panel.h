// A caption over a page of owned items as slots, twelve a page, one of which
// the player presses: the base of the item target and equipment requirement
// bodies.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "shell/session_panel.h"

namespace wf::ui {
class GridContainer;
class Label;
class VBoxContainer;
}  // namespace wf::ui

namespace wf {

class PageBar;

class ItemPickPanel : public SessionPanel {
 public:
  static constexpr size_t PAGE_SIZE = 12;

  ItemPickPanel();

  int page() const { return page_; }
  ui::Label& capacity() const { return *capacity_; }
  ui::GridContainer& items() const { return *items_; }
  PageBar& pager() const { return *pager_; }

 protected:
  // The page of these owned entries as slots; a press hands over the entry's uid.
  void show_items(const std::vector<Dict>& entries, const std::function<void(const std::string&)>& press);
  // Slots are pressable when not busy and `usable`.
  void enable_items(bool usable);
  void on_resized() override;

 private:
  int page_ = 0;
  int pages_ = 1;
  ui::VBoxContainer* rows_;
  ui::Label* capacity_;
  ui::GridContainer* items_;
  PageBar* pager_;
};

}  // namespace wf
