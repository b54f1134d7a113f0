// The gate before a confirmed battle while more equipment is worn than its
// slots allow: the worn pieces, twelve a page; pressing one takes it off.
#pragma once

#include <memory>

#include "modals/item_pick_panel.h"

namespace wf {

class UIScreen;

class EquipmentRequiredPanel : public ItemPickPanel {
 public:
  static constexpr const char* SCENE = "ui/modals/equipment_required";

  static std::unique_ptr<UIScreen> make_scene();

  void render() override;
  void update_enabled() override;
};

}  // namespace wf
