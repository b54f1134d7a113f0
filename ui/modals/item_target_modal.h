// Using a consumable that acts on a piece of equipment: the equipment it can
// act on, twelve a page; pressing one uses the consumable on it.
#pragma once

#include <memory>
#include <string>

#include "shell/session_panel.h"

namespace wf::ui {
class GridContainer;
class Label;
class VBoxContainer;
}  // namespace wf::ui

namespace wf {

class PageBar;
class UIScreen;

class ItemTargetPanel : public SessionPanel {
 public:
  static constexpr const char* SCENE = "ui/modals/item_target_modal";
  static constexpr size_t PAGE_SIZE = 12;

  static std::unique_ptr<UIScreen> make_scene();

  ItemTargetPanel();

  void render() override;
  void update_enabled() override;
  void select(const std::string& target_uid);

  int page() const { return page_; }
  ui::Label& capacity() const { return *capacity_; }
  ui::GridContainer& items() const { return *items_; }
  PageBar& pager() const { return *pager_; }

 protected:
  void on_resized() override;

 private:
  int page_ = 0;
  int pages_ = 1;
  bool use_available_ = false;
  ui::VBoxContainer* rows_;
  ui::Label* capacity_;
  ui::GridContainer* items_;
  PageBar* pager_;
};

}  // namespace wf
