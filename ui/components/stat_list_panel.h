// Every labelled stat of the player with its value, sixteen to a page, as
// the attributes modal's body. The page survives the snapshots that arrive
// while the modal is open and starts at the first each time it opens.
#pragma once

#include "shell/session_panel.h"

namespace wf::ui {
class Button;
class GridContainer;
class Label;
}  // namespace wf::ui

namespace wf {

class StatListPanel : public SessionPanel {
 public:
  static constexpr int PAGE_SIZE = 16;

  StatListPanel();
  void initialize(GameSession& session, ScreenNavigator& navigation) override;
  void render() override;

  int page = 0;
  int pages() const { return pages_; }
  ui::GridContainer& stats() const { return *stats_; }
  ui::Label& page_label() const { return *page_label_; }
  ui::Button& previous() const { return *previous_; }
  ui::Button& next() const { return *next_; }

 private:
  void turn(int direction);

  ui::GridContainer* stats_;
  ui::Label* page_label_;
  ui::Button* previous_;
  ui::Button* next_;
  int pages_ = 1;
  bool wired_ = false;
};

}  // namespace wf
