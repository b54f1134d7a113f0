// Everything the player owns in one plain column: the actions as tick boxes
// for the wheel, the equipment and consumables as buttons that equip, unequip
// or use them, and the talents by name, with a draw button and Apply, which
// sets the wheel from the ticked actions. Complete by itself; it sends the
// same commands as the richer panels.
#pragma once

#include <vector>

#include "platform/id.h"
#include "shell/session_panel.h"

namespace wf::ui {
class Button;
class CheckBox;
class VBoxContainer;
}  // namespace wf::ui

namespace wf {

class OwnedListPanel : public SessionPanel {
 public:
  OwnedListPanel();

  void render() override;
  void update_enabled() override;
  // The ticked actions, in list order, as the wheel.
  void apply_loadout();

  ui::VBoxContainer& owned() const { return *owned_; }
  ui::Button& draw_button() const { return *draw_; }
  ui::Button& apply_button() const { return *apply_; }

 protected:
  void on_resized() override;

 private:
  void add_entry(const Dict& entry);
  void describe_on_hover(ui::Control& control, Id id);

  struct ActionBox {
    ui::CheckBox* box;
    Id id;
  };
  ui::VBoxContainer* rows_;
  ui::VBoxContainer* owned_;
  ui::Button* draw_;
  ui::Button* apply_;
  std::vector<ActionBox> actions_;
};

}  // namespace wf
