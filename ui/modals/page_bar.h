// Previous, the page "%d / %d" and Next in a row: the paged lists of the
// modals. It keeps no page of its own; its list says which page shows, and it
// turns the page by asking through `turned`.
#pragma once

#include <cstddef>
#include <string>

#include "platform/signal.h"
#include "toolkit/box_container.h"

namespace wf::ui {
class Button;
class Label;
}  // namespace wf::ui

namespace wf {

class PageBar : public ui::HBoxContainer {
 public:
  // The buttons are named prefix + "Previous" and prefix + "Next".
  explicit PageBar(std::string name = "Pager", const std::string& prefix = "",
                   std::string label_name = "Page");

  // At least one page, also for an empty list.
  static int count(size_t items, size_t per_page);
  // The page clamped into 0 … pages − 1.
  static int clamp(int page, int pages);
  // The positions [begin, end) of a page's items in a list of that many.
  struct Span {
    size_t begin;
    size_t end;
  };
  static Span span(int page, size_t per_page, size_t items);

  // Shows the page of pages and enables the buttons for them.
  void show(int page, int pages, bool busy);
  void set_busy(bool busy);

  int page() const { return page_; }
  int pages() const { return pages_; }
  ui::Button& previous() const { return *previous_; }
  ui::Button& next() const { return *next_; }
  ui::Label& label() const { return *label_; }

  Signal<int> turned;  // −1 or 1

 private:
  ui::Button* previous_;
  ui::Label* label_;
  ui::Button* next_;
  int page_ = 0;
  int pages_ = 1;
  bool busy_ = false;
};

}  // namespace wf
