/*
 * A pager row that turns a press into a signal of −1 or 1 and waits for its owner to call show()
 * with the resulting page; the static helpers do the owner's page arithmetic.
 */
#include "modals/page_bar.h"

#include <algorithm>

#include "platform/printf_format.h"
#include "toolkit/button.h"
#include "toolkit/label.h"

namespace wf {

PageBar::PageBar(std::string name, const std::string& prefix, std::string label_name)
    : HBoxContainer(std::move(name)) {
  add_constant_override("separation", 12);
  set_alignment(ui::BoxAlignment::CENTER);
  previous_ = make_child<ui::Button>("上一页", prefix + "Previous");
  label_ = make_child<ui::Label>("1 / 1", std::move(label_name));
  label_->set_horizontal_alignment(ui::HAlign::CENTER);
  label_->set_vertical_alignment(ui::VAlign::CENTER);
  label_->set_custom_minimum_size({96, 0});
  next_ = make_child<ui::Button>("下一页", prefix + "Next");
  for (ui::Button* button : {previous_, next_}) button->set_custom_minimum_size({112, 48});
  previous_->pressed.connect([this] { turned.emit(-1); });
  next_->pressed.connect([this] { turned.emit(1); });
}

int PageBar::count(size_t items, size_t per_page) {
  if (per_page == 0) return 1;
  // Rounds up: 7 items at 6 a page give 12 / 6 = 2.
  return std::max<int>(1, int((items + per_page - 1) / per_page));
}

int PageBar::clamp(int page, int pages) {
  return std::clamp(page, 0, std::max(1, pages) - 1);
}

PageBar::Span PageBar::span(int page, size_t per_page, size_t items) {
  // Page 1 of 8 items at 6 a page gives [6, 8). A page past the end gives an empty span at the
  // list's end.
  const size_t begin = std::min(items, size_t(std::max(0, page)) * per_page);
  return {begin, std::min(items, begin + per_page)};
}

void PageBar::show(int page, int pages, bool busy) {
  pages_ = std::max(1, pages);
  page_ = clamp(page, pages_);
  label_->set_text(printf_format("%d / %d", page_ + 1, pages_));
  set_busy(busy);
}

// Works from the page last given to show(), which therefore stores page_ and pages_ before calling
// this.
void PageBar::set_busy(bool busy) {
  busy_ = busy;
  previous_->set_disabled(busy_ || page_ <= 0);
  next_->set_disabled(busy_ || page_ >= pages_ - 1);
}

}  // namespace wf
