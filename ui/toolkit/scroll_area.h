// Shows one child control through a window of its own size: the child is as
// wide as the area and as tall as it needs (at least as tall as the area), and
// the wheel over the area moves it up and down. What lies outside is clipped.
#pragma once

#include <string>

#include "toolkit/container.h"

namespace wf::ui {

class ScrollArea : public Container {
 public:
  static constexpr float WHEEL_STEP = 48;

  explicit ScrollArea(std::string name = "ScrollArea");

  // How far the content is moved up, 0 at its top.
  float offset() const { return offset_; }
  float max_offset() const;
  void scroll_to(float offset);
  // Shows the end of the content, now and after the next layout.
  void scroll_to_end();
  // Brings a rectangle of the content's coordinates into view.
  void ensure_visible(const Rect& r);

  std::string_view theme_type() const override { return "ScrollArea"; }
  // As wide as the content needs; its height is what the parent gives it.
  Vec2 content_minimum_size() const override;
  void gui_input(InputEvent& event) override;

 protected:
  void sort_children() override;

 private:
  Control* content() const;
  void place();

  float offset_ = 0;
  bool to_end_ = false;
};

}  // namespace wf::ui
