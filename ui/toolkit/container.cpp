/*
 * Turns many small changes among child controls into one layout pass. Signals from the children
 * and the container's own hooks set a pending flag and defer the work to the tree, which later
 * runs the subclass's sort_children. A changed minimum also travels upwards, because a parent
 * container listens to the same signal of this one. Sizes go up as minimums multiplied by the
 * child's scale, and rectangles come down in the child's own units.
 */
#include "toolkit/container.h"

#include <algorithm>

#include "toolkit/painter.h"
#include "toolkit/scene_tree.h"

namespace wf::ui {

Container::Container(std::string name) : Control(std::move(name)) {
  set_mouse_filter(MouseFilter::PASS);
}

Container::~Container() {
  // The children's signals hold lambdas that capture this container, so each link is cut here,
  // before the container is gone.
  for (auto& [child, links] : links_) {
    child->minimum_size_changed.disconnect(links.minimum);
    child->size_flags_changed.disconnect(links.flags);
    child->visibility_changed.disconnect(links.visibility);
  }
}

void Container::queue_sort() {
  if (sort_pending_) return;
  sort_pending_ = true;
  if (!tree()) return;  // sorted on entering
  // The container may be destroyed before the deferred call runs, hence the weak reference. The
  // flag is tested again there because sort_now or on_exit may have cleared it meanwhile.
  WeakRef<Control, Node> self = ref<Control>();
  tree()->call_deferred([self] {
    if (auto* container = dynamic_cast<Container*>(self.get()); container && container->sort_pending_)
      container->sort_now();
  });
}

void Container::sort_now() {
  // Cleared before the layout, so a change caused by placing the children can queue another sort.
  sort_pending_ = false;
  sort_children();
  queue_redraw();
  sorted.emit();
}

std::vector<Control*> Container::laid_out_children() const {
  std::vector<Control*> out;
  for (size_t i = 0; i < child_count(); ++i)
    if (auto* control = dynamic_cast<Control*>(child(i)); control && control->is_visible())
      out.push_back(control);
  return out;
}

void Container::fit_child_in_rect(Control& child, const Rect& cell) {
  // A child drawn scaled keeps the cell in its parent's units.
  const float s = child.scale();
  // At scale 0.5 a minimum of 100 needs 50 of the cell. Centred in a cell 200 wide it starts at
  // 75, and the width is set to 50 / 0.5 = 100; a filling child gets 200 / 0.5 = 400.
  const Vec2 minimum = child.minimum_size() * s;
  auto place = [](uint8_t flags, float start, float extent, float wanted, float* at, float* size) {
    if (flags & SIZE_FILL) {
      *at = start, *size = extent;
      return;
    }
    *size = std::min(wanted, extent);
    const float room = extent - *size;
    *at = start + ((flags & SIZE_SHRINK_END) ? room : (flags & SIZE_SHRINK_CENTER) ? room / 2 : 0);
  };
  Rect r;
  place(child.h_size_flags(), cell.x, cell.w, minimum.x, &r.x, &r.w);
  place(child.v_size_flags(), cell.y, cell.h, minimum.y, &r.y, &r.h);
  child.set_rect({r.x, r.y, r.w / s, r.h / s});
}

void Container::child_changed() {
  update_minimum_size();
  queue_sort();
}

void Container::on_enter() {
  Control::on_enter();
  // A request made outside a tree leaves the flag set with no call behind it, and queue_sort would
  // then return at once.
  sort_pending_ = false;
  queue_sort();
}

void Container::on_exit() {
  sort_pending_ = false;
  Control::on_exit();
}

void Container::on_resized() {
  queue_sort();
}

void Container::on_theme_changed() {
  queue_sort();
}

void Container::on_child_added(Node* node) {
  auto* child = dynamic_cast<Control*>(node);
  if (!child) return;
  Links links;
  links.minimum = child->minimum_size_changed.connect([this] { child_changed(); });
  // Size flags only queue a sort; the other two signals go through child_changed, which also tells
  // a parent container.
  links.flags = child->size_flags_changed.connect([this] { queue_sort(); });
  links.visibility = child->visibility_changed.connect([this] { child_changed(); });
  links_[child] = links;
  child_changed();
}

void Container::on_child_removed(Node* node) {
  auto it = links_.find(static_cast<Control*>(node));
  if (it == links_.end()) return;
  it->first->minimum_size_changed.disconnect(it->second.minimum);
  it->first->size_flags_changed.disconnect(it->second.flags);
  it->first->visibility_changed.disconnect(it->second.visibility);
  links_.erase(it);
  child_changed();
}

void Container::on_children_moved() {
  queue_sort();
}

namespace {
// The children share one area, so each axis takes its own largest: 100×20 and 40×60 together need
// 100×60.
Vec2 largest_minimum(const std::vector<Control*>& children) {
  Vec2 out;
  for (const Control* c : children) {
    const Vec2 m = c->minimum_size() * c->scale();
    out = {std::max(out.x, m.x), std::max(out.y, m.y)};
  }
  return out;
}
}  // namespace

Margins MarginContainer::margins() const {
  return {theme_constant("margin_left"), theme_constant("margin_top"), theme_constant("margin_right"),
          theme_constant("margin_bottom")};
}

Vec2 MarginContainer::content_minimum_size() const {
  return largest_minimum(laid_out_children()) + margins().size();
}

void MarginContainer::sort_children() {
  const Rect inner = margins().shrink({0, 0, size().x, size().y});
  for (Control* child : laid_out_children()) fit_child_in_rect(*child, inner);
}

Vec2 CenterContainer::content_minimum_size() const {
  return largest_minimum(laid_out_children());
}

void CenterContainer::sort_children() {
  for (Control* child : laid_out_children()) {
    const Vec2 m = child->minimum_size() * child->scale();
    // Floored to whole units: a child 50 wide in 101 starts at 25, and one 131 wide in 100 starts
    // at -16, overhanging on both sides.
    child->set_position({std::floor((size().x - m.x) / 2), std::floor((size().y - m.y) / 2)});
    child->set_size(child->minimum_size());
  }
}

Vec2 PanelContainer::content_minimum_size() const {
  return largest_minimum(laid_out_children()) + theme_style("panel").content.size();
}

void PanelContainer::sort_children() {
  const Rect inner = theme_style("panel").content.shrink({0, 0, size().x, size().y});
  for (Control* child : laid_out_children()) fit_child_in_rect(*child, inner);
}

void PanelContainer::draw(Painter& painter) {
  painter.style_box({0, 0, size().x, size().y}, theme_style("panel"));
}

void Panel::draw(Painter& painter) {
  painter.style_box({0, 0, size().x, size().y}, theme_style("panel"));
}

void Veil::draw(Painter& painter) {
  painter.fill_rect({0, 0, size().x, size().y}, theme_color("color"));
}

}  // namespace wf::ui
