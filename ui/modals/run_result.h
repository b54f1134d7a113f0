// The end of a run: the verdict, who travelled and where it ended, the
// highlights and the wealth, and three tabs (the final attributes, the build
// and the journey's history). It shows the moment it opened and sends no
// command; its buttons close it or leave the run.
#pragma once

#include <array>
#include <string>

#include "platform/value.h"
#include "shell/ui_screen.h"

namespace wf::ui {
class Button;
class Control;
class GridContainer;
class Label;
class RichTextLabel;
class VBoxContainer;
}  // namespace wf::ui

namespace wf {

class PageBar;
class ScenePicture;

class RunResultModal : public UIScreen {
 public:
  static constexpr const char* SCENE = "ui/modals/run_result";
  static constexpr size_t BUILD_PAGE_SIZE = 32;
  static constexpr size_t HISTORY_PAGE_SIZE = 6;
  static constexpr float OUTCOME_TEXT_HEIGHT = 180;

  RunResultModal();

  void enter() override;
  void refresh_preferences() override;
  // The snapshot and the run summary to show, kept until the modal goes.
  void show(Dict snapshot, Dict overview);
  void change_page(int direction);
  void select_tab(int index);
  void select_build_kind(int index);
  void select_history_kind(int index);

  int tab() const { return tab_; }
  int page() const { return page_; }

 protected:
  void on_resized() override;

 private:
  void show_heading();
  void render();
  void show_attributes();
  void show_build();
  void show_history();
  void add_build_entry(const Dict& entry);
  void fit_shade();

  Dict current_;
  Dict overview_;
  int tab_ = 0;
  int page_ = 0;
  int build_kind_ = 0;
  int history_kind_ = 0;

  ui::Control* shade_;
  ui::Label* verdict_;
  ui::Label* character_;
  ui::Label* place_;
  ScenePicture* illustration_;
  ui::RichTextLabel* outcome_;
  ui::RichTextLabel* highlights_;
  ui::Label* wealth_;
  std::array<ui::Button*, 3> tabs_{};
  std::array<ui::Control*, 3> pages_{};
  ui::GridContainer* major_stats_;
  ui::GridContainer* other_stats_;
  std::array<ui::Button*, 4> build_kinds_{};
  ui::Label* build_count_;
  ui::GridContainer* build_grid_;
  std::array<ui::Button*, 3> history_kinds_{};
  ui::VBoxContainer* history_rows_;
  PageBar* pager_;
  ui::Button* close_;
  ui::Button* menu_;
};

}  // namespace wf
