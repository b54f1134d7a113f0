// The six manual save slots with a summary of the run in each: saves the
// current run into one or loads one (or, when loading, the previous save kept
// beside it). Overwriting a save and loading while a run is going both ask for
// a second press first.
#pragma once

#include <array>
#include <string>

#include "platform/err.h"
#include "platform/id.h"
#include "platform/value.h"
#include "shell/ui_screen.h"

namespace wf::ui {
class Button;
class CheckBox;
class Label;
}  // namespace wf::ui

namespace wf {

class SaveBrowser : public UIScreen {
 public:
  static constexpr const char* SCENE = "ui/modals/save_browser";
  static constexpr int SLOTS = 6;

  SaveBrowser();

  void enter() override;
  void refresh_preferences() override { show_selection(); }

  void reload();
  void select_slot(int index);
  void act();
  void cancel();

  int selected() const { return selected_; }
  bool saving() const { return saving_; }
  bool confirming() const { return confirming_; }
  const Array& entries() const { return entries_; }

 private:
  const Value& slot_entry() const;
  bool backup_shown() const;
  // The slot file, or its backup while Backup is pressed.
  const Value& shown_entry() const;
  void show_selection();
  void on_completed(Id operation, Err error, const std::string& details);

  Array entries_;
  std::array<ui::Button*, SLOTS> slots_{};
  int selected_ = 0;
  bool saving_ = false;
  bool confirming_ = false;
  bool syncing_ = false;
  ui::Label* title_;
  ui::Label* slot_title_;
  ui::Label* summary_;
  ui::Label* result_;
  ui::CheckBox* backup_;
  ui::Button* action_;
  ui::Button* cancel_;
  ui::Button* close_;
};

}  // namespace wf
