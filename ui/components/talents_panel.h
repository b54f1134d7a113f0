// The player's talents as pages of twelve stamps, with the slots in use
// against the capacity, the three most frequent tags of the active talents
// and the button that opens a talent draw. A stamp opens the content modal;
// a dormant one only tells what lies there. The draw button is enabled by
// the draw's own "can_open", the answer the command gives.
#pragma once

#include <string>
#include <vector>

#include "platform/value.h"
#include "shell/session_panel.h"

namespace wf::ui {
class Button;
class GridContainer;
class Label;
class Painter;
}  // namespace wf::ui

namespace wf {

class IconSlot;

class TalentsPanel : public SessionPanel {
 public:
  static constexpr int PAGE_SIZE = 12;
  static constexpr int COLUMNS = 4;

  TalentsPanel();
  void initialize(GameSession& session, ScreenNavigator& navigation) override;
  void render() override;
  void update_enabled() override;
  void draw(ui::Painter& painter) override;
  void turn_page(int direction);

  // "%s %d" for the three most counted tags, ties in the order first met,
  // and "…" when more were counted.
  static std::string tag_line(const std::vector<std::pair<std::string, int>>& counts);

  int page = 0;
  int pages() const { return pages_; }
  ui::GridContainer& talents() const { return *talents_; }
  IconSlot& slot(int index) const;
  ui::Label& title() const { return *title_; }
  ui::Label& draw_count() const { return *draw_count_; }
  ui::Label& tags() const { return *tags_; }
  ui::Button& draw_button() const { return *draw_button_; }
  // Why the draw cannot be opened now, for a greyed draw button; empty when it can.
  static std::string draw_refusal(const Dict& snapshot);
  ui::Button& previous() const { return *previous_; }
  ui::Button& next() const { return *next_; }

 private:
  ui::GridContainer* talents_;
  ui::Label* title_;
  ui::Label* draw_count_;
  ui::Label* tags_;
  ui::Button* draw_button_;
  ui::Button* previous_;
  ui::Button* next_;
  int pages_ = 1;
  bool wired_ = false;
};

}  // namespace wf
