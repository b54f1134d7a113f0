// The gate before a confirmed battle while more equipment is worn than its
// slots allow: the worn pieces, twelve a page; pressing one takes it off.
#pragma once

#include <memory>

#include "shell/session_panel.h"

namespace wf::ui {
class GridContainer;
class Label;
class VBoxContainer;
}  // namespace wf::ui

namespace wf {

class PageBar;
class UIScreen;

class EquipmentRequiredPanel : public SessionPanel {
 public:
  static constexpr const char* SCENE = "ui/modals/equipment_required";
  static constexpr size_t PAGE_SIZE = 12;

  static std::unique_ptr<UIScreen> make_scene();

  EquipmentRequiredPanel();

  void render() override;
  void update_enabled() override;

  ui::Label& capacity() const { return *capacity_; }
  ui::GridContainer& items() const { return *items_; }
  PageBar& pager() const { return *pager_; }

 protected:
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
