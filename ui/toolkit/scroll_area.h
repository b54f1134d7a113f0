// Shows one child control through a window of its own size: the child is as
// wide as the area and as tall as it needs (at least as tall as the area), and
// the wheel, a drag over the area, or the arrow, page, Home and End keys move it
// up and down. What lies outside is clipped; while there is more than fits, a
// thin bar at the right edge shows where the window stands, in a gutter the
// child leaves free.
#pragma once

#include <string>

#include "toolkit/container.h"

namespace wf::ui {

class ScrollArea : public Container {
 public:
  static constexpr float WHEEL_STEP = 48;
  static constexpr float KEY_STEP = 48;
  static constexpr float GUTTER = 10;
  static constexpr float BAR_WIDTH = 4;
  // A press moves this far before it drags: a click stays a click.
  static constexpr float DRAG_SLOP = 6;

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
  void unhandled_input(InputEvent& event) override;
  void draw(Painter& painter) override;
  // The thumb of the bar in the area's coordinates; empty when everything fits.
  Rect thumb() const;

 protected:
  void sort_children() override;

 private:
  Control* content() const;
  void place();

  float offset_ = 0;
  bool to_end_ = false;
  bool gutter_ = false;
  bool pressed_ = false;
  bool dragging_ = false;
  float press_y_ = 0;
  float offset_at_press_ = 0;
};

}  // namespace wf::ui
