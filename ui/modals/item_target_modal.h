// Using a consumable that acts on a piece of equipment: the equipment it can
// act on, twelve a page; pressing one uses the consumable on it.
#pragma once

#include <memory>
#include <string>

#include "modals/item_pick_panel.h"

namespace wf {

class UIScreen;

class ItemTargetPanel : public ItemPickPanel {
 public:
  static constexpr const char* SCENE = "ui/modals/item_target_modal";

  static std::unique_ptr<UIScreen> make_scene();

  void render() override;
  void update_enabled() override;
  void select(const std::string& target_uid);

 private:
  bool use_available_ = false;
};

}  // namespace wf
