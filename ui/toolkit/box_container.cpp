/*
 * Measures and places children in a row or a column with one code path, swapping which axis counts
 * as along and which as across. content_minimum_size adds minimums along and takes the largest
 * across; sort_children gathers minimums and ratios, settles the shares of the expanding children,
 * then hands each child its cell.
 */
#include "toolkit/box_container.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace wf::ui {

BoxContainer::BoxContainer(bool vertical, std::string name)
    : Container(std::move(name)), vertical_(vertical) {}

void BoxContainer::set_alignment(BoxAlignment alignment) {
  if (alignment == alignment_) return;
  alignment_ = alignment;
  queue_sort();
}

Vec2 BoxContainer::content_minimum_size() const {
  const std::vector<Control*> children = laid_out_children();
  const float separation = theme_constant("separation");
  float along = 0, across = 0;
  for (const Control* c : children) {
    const Vec2 m = c->minimum_size() * c->scale();
    along += vertical_ ? m.y : m.x;
    across = std::max(across, vertical_ ? m.x : m.y);
  }
  if (!children.empty()) along += separation * float(children.size() - 1);
  return vertical_ ? Vec2{across, along} : Vec2{along, across};
}

void BoxContainer::sort_children() {
  const std::vector<Control*> children = laid_out_children();
  if (children.empty()) return;
  const float separation = theme_constant("separation");
  const float extent = vertical_ ? size().y : size().x;
  const float cross = vertical_ ? size().x : size().y;
  struct Item {
    Control* control;
    float minimum;
    float length;
    bool expands;
  };
  std::vector<Item> items;
  // Collects what expanding children cannot share: the gaps and the minimums of the children that
  // don't expand.
  float fixed = separation * float(children.size() - 1);
  float ratios = 0;
  for (Control* c : children) {
    const Vec2 m = c->minimum_size() * c->scale();
    const bool expands = ((vertical_ ? c->v_size_flags() : c->h_size_flags()) & SIZE_EXPAND) != 0;
    items.push_back({c, vertical_ ? m.y : m.x, vertical_ ? m.y : m.x, expands});
    if (expands)
      ratios += c->stretch_ratio();
    else
      fixed += items.back().minimum;
  }
  // Shares of what is left by ratio; a child whose share is below its minimum
  // keeps its minimum and drops out of the sharing, and the rest share again.
  float left = extent - fixed;
  bool settled = false;
  while (!settled && ratios > 0) {
    settled = true;
    for (Item& item : items) {
      if (!item.expands) continue;
      // With 100 left, ratios 1 and 1 and minimums 70 and 10, the first share is 50, below 70, so
      // that child keeps 70; the other then shares 30 at ratio 1 and gets 30. Each restart removes
      // one child, so the loop ends.
      if (left * item.control->stretch_ratio() / ratios < item.minimum) {
        item.expands = false;
        left -= item.minimum;
        ratios -= item.control->stretch_ratio();
        settled = false;
        break;
      }
    }
  }
  float used = separation * float(items.size() - 1);
  for (Item& item : items) {
    if (item.expands) item.length = std::max(item.minimum, left * item.control->stretch_ratio() / ratios);
    used += item.length;
  }
  float at = 0;
  // Nothing is left to align once a child expands; children that overflow start at 0 and run past
  // the end.
  const float room = std::max(0.f, extent - used);
  // Floored to keep the start on a whole unit: a room of 15 gives 7.
  if (alignment_ == BoxAlignment::CENTER) at = std::floor(room / 2);
  if (alignment_ == BoxAlignment::END) at = room;
  for (const Item& item : items) {
    const Rect cell = vertical_ ? Rect{0, at, cross, item.length} : Rect{at, 0, item.length, cross};
    fit_child_in_rect(*item.control, cell);
    at += item.length + separation;
  }
}

}  // namespace wf::ui
