// A page of rich text that scrolls when it is longer than its box: a new text
// starts at its top, the same text set again keeps where the reader stands.
#pragma once

#include <string>

#include "toolkit/scroll_area.h"

namespace wf::ui {
class RichTextLabel;
}

namespace wf {

class ScrollingText : public ui::ScrollArea {
 public:
  explicit ScrollingText(std::string name = "TextScroll");
  void set_text(std::string markup);
  ui::RichTextLabel& label() const { return *label_; }

 private:
  ui::RichTextLabel* label_;
};

}  // namespace wf
