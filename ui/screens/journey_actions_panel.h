// The short view of the wheel's loadout on the journey page: its first four
// actions as stamped slots with their counters, and Edit, which opens the
// loadout modal. The slots are kept while their action stays among the four,
// and their details are composed when shown, so they follow the current build.
#pragma once

#include <map>
#include <string_view>

#include "platform/id.h"
#include "shell/session_panel.h"

namespace wf::ui {
class Button;
class HBoxContainer;
}  // namespace wf::ui

namespace wf {

class IconSlot;

class ActionsPanel : public SessionPanel {
 public:
  static constexpr std::string_view EDIT_MODAL = "ui/modals/loadout_modal";
  static constexpr size_t SHOWN = 4;

  ActionsPanel();
  void initialize(GameSession& session, ScreenNavigator& navigation) override;
  void render() override;
  void update_enabled() override;
  void draw(ui::Painter& painter) override;

  ui::HBoxContainer& row() const { return *row_; }
  ui::Button& edit_button() const { return *edit_; }
  // The slot of a shown action, or null.
  IconSlot* slot(Id action) const;

 private:
  IconSlot* make_slot(Id action);

  ui::HBoxContainer* row_;
  ui::Button* edit_;
  std::map<Id, IconSlot*> slots_;
};

}  // namespace wf
