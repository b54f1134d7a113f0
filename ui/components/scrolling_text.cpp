/*
 * Holds one rich text label that grows to its content's height, which the scroll area then moves.
 */
#include "components/scrolling_text.h"

#include <utility>

#include "toolkit/rich_text_label.h"

namespace wf {

ScrollingText::ScrollingText(std::string name) : ui::ScrollArea(std::move(name)) {
  label_ = make_child<ui::RichTextLabel>("", "Text");
  label_->set_fit_content_height(true);
  label_->set_mouse_filter(ui::MouseFilter::IGNORE);
}

void ScrollingText::set_text(std::string markup) {
  if (markup == label_->text()) return;
  label_->set_text(std::move(markup));
  // Without this a new text would open at the old one's offset.
  scroll_to(0);
}

}  // namespace wf
