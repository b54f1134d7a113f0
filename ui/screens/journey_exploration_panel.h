// The text of the place the journey stands at, or the spoils of a won battle
// that wait to be claimed, while nothing else holds the middle of the page.
#pragma once

#include "shell/session_panel.h"

namespace wf::ui {
class RichTextLabel;
}

namespace wf {

class ScrollingText;

class ExplorationPanel : public SessionPanel {
 public:
  ExplorationPanel();
  void render() override;
  ui::RichTextLabel& text() const;
  ScrollingText& text_scroll() const { return *text_; }
  // No body offer, event, battle, pending battle or courtyard preview.
  static bool shown_for(const Dict& snapshot);

 protected:
  void on_resized() override;

 private:
  ScrollingText* text_;
};

}  // namespace wf
