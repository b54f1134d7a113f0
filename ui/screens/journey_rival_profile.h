// The rival's side of the header in a duel: its attributes and combat values
// beside the picture, and its items, twelve to a page.
#pragma once

#include <initializer_list>
#include <map>
#include <string>

#include "platform/id.h"
#include "platform/value.h"
#include "toolkit/control.h"

namespace wf::ui {
class Button;
class FitLabel;
class GridContainer;
class Label;
}  // namespace wf::ui

namespace wf {

class GameSession;
class ScreenNavigator;

class RivalProfile : public ui::Control {
 public:
  static constexpr int PAGE_SIZE = 12;

  explicit RivalProfile(std::string name = "RivalProfile");

  void configure(const Dict& stats, GameSession& session, ScreenNavigator* navigation);
  // Names whose stats these are: the block sits where the player's own would.
  void show_owner(const std::string& name);
  void change_page(int direction);
  // The rival's item entries, redrawn when they or the page asked for changed.
  void show_items(Array items);

  int page() const { return page_; }
  int shown_page() const { return shown_page_; }
  ui::Label& heading() const { return *heading_; }
  ui::GridContainer& primary() const { return *primary_; }
  ui::GridContainer& combat() const { return *combat_; }
  ui::GridContainer& items() const { return *items_; }
  ui::Control& pager() const { return *pager_; }
  ui::Button& previous() const { return *previous_; }
  ui::Button& next() const { return *next_; }
  // The value label of a stat, null before the first configure.
  ui::FitLabel* value_label(Id stat) const;

 protected:
  void on_enter() override;

 private:
  void add_rows(ui::GridContainer& grid, const Dict& labels, std::initializer_list<const char*> stats);
  void redraw_items();
  void apply_icons();

  GameSession* session_ = nullptr;
  ScreenNavigator* navigation_ = nullptr;
  std::map<Id, ui::FitLabel*> values_;
  Dict units_;
  Array items_list_;
  int page_ = 0;
  int shown_page_ = -1;
  ui::Label* heading_;
  ui::GridContainer* primary_;
  ui::GridContainer* combat_;
  ui::GridContainer* items_;
  ui::Control* pager_;
  ui::Button* previous_;
  ui::Button* next_;
};

}  // namespace wf
