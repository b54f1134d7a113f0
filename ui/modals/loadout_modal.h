// Which learned actions sit on the wheel: the owned actions six a page, the
// details of one at a time, and Equip or Unequip, always against a preview of
// the loadout that would result, so that only loadouts the session would take
// are sent. The same body serves the player's own modal and the requirement
// before a confirmed battle.
#pragma once

#include <SDL.h>

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/id.h"
#include "shell/session_panel.h"
#include "toolkit/theme.h"

namespace wf::ui {
class Button;
class Label;
class RichTextLabel;
class VBoxContainer;
}  // namespace wf::ui

namespace wf {

class PageBar;
class QualitySeal;
class UIScreen;

class LoadoutPanel : public SessionPanel {
 public:
  static constexpr const char* SCENE = "ui/modals/loadout_modal";
  static constexpr const char* REQUIRED_SCENE = "ui/modals/loadout_required";
  static constexpr size_t PAGE_SIZE = 6;

  static std::unique_ptr<UIScreen> make_scene();
  static std::unique_ptr<UIScreen> make_required_scene();

  LoadoutPanel();

  void render() override;
  void update_enabled() override;
  void change_page(int direction);
  void inspect(Id id);
  void equip_selection();
  void unequip_selection();

  Id inspected() const { return inspected_; }
  int page() const { return page_; }
  bool can_equip() const { return can_equip_; }
  bool can_unequip() const { return can_unequip_; }
  // The row buttons of the page, in order.
  const std::vector<std::pair<Id, ui::Button*>>& rows() const { return rows_; }
  ui::Label& capacity() const { return *capacity_; }
  ui::Control& details() const { return *details_; }
  ui::Label& state() const { return *state_; }
  ui::Label& capacity_value() const { return *capacity_value_; }
  ui::RichTextLabel& description() const { return *description_; }
  PageBar& pager() const { return *pager_; }
  ui::Button& equip_button() const { return *equip_; }
  ui::Button& unequip_button() const { return *unequip_; }

 protected:
  void on_enter() override;
  void on_resized() override;

 private:
  void build_rows(const std::vector<Id>& ids);
  void refresh_preview();
  void render_details();
  void mark_equipped(ui::Button& row, bool on);
  std::vector<Id> with(Id id) const;
  std::vector<Id> without(Id id) const;
  int64_t cooldown_of(Id id) const;

  int page_ = 0;
  int pages_ = 1;
  std::vector<Id> selected_;
  std::vector<std::pair<Id, ui::Button*>> rows_;
  std::vector<bool> marked_;
  Id inspected_;
  Dict preview_;
  bool can_equip_ = false;
  bool can_unequip_ = false;
  std::array<ui::StyleBox, 3> equipped_styles_{};

  ui::VBoxContainer* actions_;
  PageBar* pager_;
  ui::Label* capacity_;
  ui::Control* details_;
  ui::Control* icon_;
  ui::Label* name_;
  QualitySeal* quality_;
  ui::Label* state_;
  ui::Label* capacity_value_;
  ui::Label* weight_value_;
  ui::Control* cost_;
  ui::Label* cost_value_;
  ui::Control* cooldown_;
  ui::Label* cooldown_value_;
  ui::RichTextLabel* description_;
  ui::Button* equip_;
  ui::Button* unequip_;
  SDL_Texture* picture_ = nullptr;
};

}  // namespace wf
