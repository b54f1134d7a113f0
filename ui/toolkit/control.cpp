#include "toolkit/control.h"

#include <algorithm>

namespace wf::ui {

void Control::set_position(Vec2 position) {
  if (position == position_) return;
  position_ = position;
  notify_rect_changed();
}

void Control::set_size(Vec2 size) {
  size = {std::max(0.f, size.x), std::max(0.f, size.y)};
  if (size == size_) return;
  size_ = size;
  notify_rect_changed();
}

void Control::set_scale(float scale) {
  if (!(scale > 0) || scale == scale_) return;
  scale_ = scale;
  notify_rect_changed();
}

void Control::set_rect(const Rect& r) {
  bool changed = Vec2{r.x, r.y} != position_ || Vec2{std::max(0.f, r.w), std::max(0.f, r.h)} != size_;
  position_ = {r.x, r.y};
  size_ = {std::max(0.f, r.w), std::max(0.f, r.h)};
  if (changed) notify_rect_changed();
}

Control* Control::parent_control() const {
  for (Node* at = parent(); at; at = at->parent()) {
    if (at->layer() != 0 && dynamic_cast<CanvasLayer*>(at)) return nullptr;  // a layer starts afresh
    if (auto* control = dynamic_cast<Control*>(at)) return control;
  }
  return nullptr;
}

Transform2 Control::global_transform() const {
  Transform2 own{position_, scale_};
  if (Control* above = parent_control()) return above->global_transform().then(own);
  return own;
}

void Control::notify_rect_changed() {
  item_rect_changed.emit();
}

// A control moves with its parent, so followers of its corner hear of it too.
void Control::on_enter() {
  linked_parent_ = parent_control();
  if (linked_parent_)
    parent_link_ = linked_parent_->item_rect_changed.connect([this] { notify_rect_changed(); });
}

void Control::on_exit() {
  if (linked_parent_) linked_parent_->item_rect_changed.disconnect(parent_link_);
  linked_parent_ = nullptr;
}

std::vector<Node*> nodes_in_draw_order(Node& root) {
  struct Entry {
    int layer;
    Node* node;
  };
  std::vector<Entry> entries;
  auto walk = [&](auto& self, Node* node, int layer) -> void {
    if (!node->is_visible()) return;
    if (node->layer() != 0) layer = node->layer();
    entries.push_back({layer, node});
    for (const std::unique_ptr<Node>& child : node->children()) self(self, child.get(), layer);
  };
  walk(walk, &root, root.layer());
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return a.layer < b.layer; });
  std::vector<Node*> order;
  order.reserve(entries.size());
  for (const Entry& e : entries) order.push_back(e.node);
  return order;
}

}  // namespace wf::ui
