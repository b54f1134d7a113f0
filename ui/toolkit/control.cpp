/*
 * Holds a control's geometry, state and theme look-ups, and spreads their changes through the node
 * tree. Setters return early when nothing changes, then ask for a redraw or emit a signal that
 * parents, children or containers follow. Values that depend on ancestors, such as the transform,
 * opacity, disabled state and theme, are not stored but found by walking up at each call. Changes
 * of theme or disabled state walk down instead, while movement passes down through links made on
 * entering the tree and cut on leaving it.
 */
#include "toolkit/control.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace wf::ui {

struct Control::Overrides {
  // The transparent comparator lets the theme getters search with a string_view without building a
  // string.
  std::map<std::string, Color, std::less<>> colors;
  std::map<std::string, float, std::less<>> constants;
  std::map<std::string, int, std::less<>> font_sizes;
  std::map<std::string, StyleBox, std::less<>> styles;
};

Control::Control(std::string name) : Node(std::move(name)) {}

Control::~Control() = default;

void Control::set_position(Vec2 position) {
  if (position == position_) return;
  position_ = position;
  notify_rect_changed();
}

void Control::set_size(Vec2 size) {
  // Clamped before the comparison, so a negative size on a control already at 0 counts as no
  // change. NaN also becomes 0, since std::max keeps its first argument when the comparison fails.
  size = {std::max(0.f, size.x), std::max(0.f, size.y)};
  if (size == size_) return;
  size_ = size;
  notify_rect_changed();
  on_resized();
}

void Control::set_scale(float scale) {
  // Written as a negation so that NaN is refused along with 0 and negatives;
  // Container::fit_child_in_rect divides by the scale.
  if (!(scale > 0) || scale == scale_) return;
  scale_ = scale;
  notify_rect_changed();
}

void Control::set_pivot_offset(Vec2 pivot) {
  if (pivot == pivot_) return;
  pivot_ = pivot;
  if (scale_ != 1) notify_rect_changed();
}

void Control::set_rect(const Rect& r) {
  const Vec2 size{std::max(0.f, r.w), std::max(0.f, r.h)};
  // Both comparisons need the old values, so they come before the assignments. Moving and resizing
  // together then give one rect notification, not the two that set_position and set_size would
  // send.
  const bool resized = size != size_;
  const bool changed = resized || Vec2{r.x, r.y} != position_;
  position_ = {r.x, r.y};
  size_ = size;
  if (changed) notify_rect_changed();
  if (resized) on_resized();
}

Control* Control::parent_control() const {
  for (Node* at = parent(); at; at = at->parent()) {
    if (at->layer() != 0 && dynamic_cast<CanvasLayer*>(at)) return nullptr;  // a layer starts afresh
    if (auto* control = dynamic_cast<Control*>(at)) return control;
  }
  return nullptr;
}

Transform2 Control::global_transform() const {
  const Transform2 own = local_transform();
  // Recurses to the topmost control of the layer, so the result follows a moved ancestor without
  // any cache to refresh.
  if (Control* above = parent_control()) return above->global_transform().then(own);
  return own;
}

void Control::notify_rect_changed() {
  queue_redraw();
  item_rect_changed.emit();
}

void Control::set_opacity(float opacity) {
  // NaN would pass through the clamp and differ from every stored value, so anything not finite
  // becomes fully opaque.
  opacity = std::isfinite(opacity) ? std::clamp(opacity, 0.f, 1.f) : 1.f;
  if (opacity == opacity_) return;
  opacity_ = opacity;
  queue_redraw();
}

float Control::opacity_in_tree() const {
  // Opacities multiply: 0.5 inside 0.5 gives 0.25. Unlike parent_control, this walk does not stop
  // at a canvas layer.
  float product = 1;
  for (const Node* at = this; at; at = at->parent())
    if (auto* control = dynamic_cast<const Control*>(at)) product *= control->opacity_;
  return product;
}

void Control::set_disabled(bool on) {
  if (on == disabled_) return;
  // Under a disabled ancestor the state in force stays the same, so no one is told, yet the flag
  // is kept and counts once the ancestor is enabled.
  const bool before = is_disabled_in_tree();
  disabled_ = on;
  if (before != is_disabled_in_tree()) notify_disabled_changed();
}

bool Control::is_disabled_in_tree() const {
  for (const Node* at = this; at; at = at->parent())
    if (auto* control = dynamic_cast<const Control*>(at); control && control->disabled_) return true;
  return false;
}

// Only controls whose state in force changed hear of it: a subtree disabled on
// its own already is not told again.
void Control::notify_disabled_changed() {
  auto walk = [](auto& self, Node* node) -> void {
    if (auto* control = dynamic_cast<Control*>(node)) {
      control->queue_redraw();
      control->on_disabled_changed();
    }
    for (size_t i = 0; i < node->child_count(); ++i) {
      auto* child = dynamic_cast<Control*>(node->child(i));
      // Nodes that are not controls are walked through, to reach controls below them. A child with
      // its own flag set is skipped with its whole subtree.
      if (!child || !child->disabled_) self(self, node->child(i));
    }
  };
  walk(walk, this);
}

void Control::set_clip_contents(bool on) {
  if (on == clip_contents_) return;
  clip_contents_ = on;
  queue_redraw();
}

void Control::set_draw_cached(bool on) {
  keeps_drawing_ = on;
  drawing_stale_ = true;
}

void Control::set_custom_minimum_size(Vec2 size) {
  size = {std::max(0.f, size.x), std::max(0.f, size.y)};
  if (size == custom_minimum_) return;
  custom_minimum_ = size;
  update_minimum_size();
}

Vec2 Control::minimum_size() const {
  Vec2 content = content_minimum_size();
  // Each axis is decided alone: a custom 100×0 over a content of 60×30 gives 100×30.
  return {std::max(custom_minimum_.x, content.x), std::max(custom_minimum_.y, content.y)};
}

void Control::update_minimum_size() {
  queue_redraw();
  minimum_size_changed.emit();
}

void Control::set_h_size_flags(uint8_t flags) {
  if (flags == h_flags_) return;
  h_flags_ = flags;
  size_flags_changed.emit();
}

void Control::set_v_size_flags(uint8_t flags) {
  if (flags == v_flags_) return;
  v_flags_ = flags;
  size_flags_changed.emit();
}

void Control::set_stretch_ratio(float ratio) {
  if (!(ratio > 0) || ratio == stretch_ratio_) return;
  stretch_ratio_ = ratio;
  size_flags_changed.emit();
}

void Control::set_theme(std::shared_ptr<const Theme> theme) {
  // Compares pointers, not contents, so a theme edited in place and set again is not noticed. A
  // null theme hands the choice back to the ancestors.
  if (theme == theme_) return;
  theme_ = std::move(theme);
  notify_theme_changed();
}

const Theme& Control::theme() const {
  for (const Node* at = this; at; at = at->parent())
    if (auto* control = dynamic_cast<const Control*>(at); control && control->theme_) return *control->theme_;
  return Theme::fallback();
}

void Control::set_theme_type_variation(std::string type) {
  if (type == variation_) return;
  variation_ = std::move(type);
  notify_theme_changed();
}

void Control::notify_theme_changed() {
  auto walk = [](auto& self, Node* node) -> void {
    if (auto* control = dynamic_cast<Control*>(node)) {
      control->queue_redraw();
      // The control refreshes itself before its minimum is announced, so listeners that measure it
      // see the new theme's values.
      control->on_theme_changed();
      control->update_minimum_size();
    }
    for (size_t i = 0; i < node->child_count(); ++i) self(self, node->child(i));
  };
  walk(walk, this);
}

template <class T, class Find>
T Control::look_up(Find find, T fallback) const {
  // A variation falls back to the control's own type when its chain has nothing.
  for (const Theme* t : {&theme(), &Theme::fallback()}) {
    if (!variation_.empty())
      if (auto found = find(*t, std::string_view(variation_))) return *found;
    if (auto found = find(*t, theme_type())) return *found;
    if (std::string_view base = theme_base_type(); !base.empty())
      if (auto found = find(*t, base)) return *found;
  }
  return fallback;
}

Color Control::theme_color(std::string_view name) const {
  if (overrides_)
    if (auto it = overrides_->colors.find(name); it != overrides_->colors.end()) return it->second;
  return look_up([&](const Theme& t, std::string_view type) { return t.color(type, name); },
                 Color{0, 0, 0, 0});
}

float Control::theme_constant(std::string_view name) const {
  if (overrides_)
    if (auto it = overrides_->constants.find(name); it != overrides_->constants.end()) return it->second;
  return look_up([&](const Theme& t, std::string_view type) { return t.constant(type, name); }, 0.f);
}

int Control::theme_font_size(std::string_view name) const {
  if (overrides_)
    if (auto it = overrides_->font_sizes.find(name); it != overrides_->font_sizes.end()) return it->second;
  return look_up([&](const Theme& t, std::string_view type) { return t.font_size(type, name); }, 22);
}

FontWeight Control::theme_font_weight(std::string_view name) const {
  return look_up([&](const Theme& t, std::string_view type) { return t.font_weight(type, name); },
                 FontWeight::REGULAR);
}

StyleBox Control::theme_style(std::string_view name) const {
  if (overrides_)
    if (auto it = overrides_->styles.find(name); it != overrides_->styles.end()) return it->second;
  auto find = [&](const Theme& t, std::string_view type) -> std::optional<StyleBox> {
    // Theme::style gives a pointer, null when missing; it is turned into an optional copy because
    // look_up expects one.
    if (const StyleBox* style = t.style(type, name)) return *style;
    return std::nullopt;
  };
  return look_up(find, StyleBox{});
}

FontKey Control::theme_font_key(std::string_view size_item) const {
  // Keeps the key in range whatever the theme holds: a font size of 0 becomes 1, an outline of -2
  // becomes 0 and one of 1.5 rounds to 2.
  return {std::max(1, theme_font_size(size_item)),
          int(std::lround(std::max(0.f, theme_constant("outline_size")))), theme_font_weight("font")};
}

namespace {
template <class Map, class T>
bool put_override(Map& map, const std::string& name, const T& value) {
  // A name already there with an equal value returns false, which spares the caller a theme walk
  // over the whole subtree. A new name returns true even if its value matches the theme's.
  auto [it, fresh] = map.try_emplace(name, value);
  if (!fresh && it->second == value) return false;
  it->second = value;
  return true;
}
}  // namespace

void Control::add_color_override(const std::string& name, Color value) {
  if (!overrides_) overrides_ = std::make_unique<Overrides>();
  if (put_override(overrides_->colors, name, value)) notify_theme_changed();
}

void Control::add_constant_override(const std::string& name, float value) {
  if (!overrides_) overrides_ = std::make_unique<Overrides>();
  if (put_override(overrides_->constants, name, value)) notify_theme_changed();
}

void Control::add_font_size_override(const std::string& name, int value) {
  if (!overrides_) overrides_ = std::make_unique<Overrides>();
  if (put_override(overrides_->font_sizes, name, value)) notify_theme_changed();
}

void Control::add_style_override(const std::string& name, const StyleBox& value) {
  if (!overrides_) overrides_ = std::make_unique<Overrides>();
  if (put_override(overrides_->styles, name, value)) notify_theme_changed();
}

void Control::remove_overrides() {
  if (!overrides_) return;
  overrides_.reset();
  notify_theme_changed();
}

// A control moves with its parent, so followers of its corner hear of it too.
void Control::on_enter() {
  // Remembered so that on_exit disconnects from the very control connected to here, without
  // searching the ancestors again.
  linked_parent_ = parent_control();
  if (linked_parent_)
    parent_link_ = linked_parent_->item_rect_changed.connect([this] { notify_rect_changed(); });
  // The theme in force may differ where it now stands.
  queue_redraw();
  // Called directly rather than through notify_theme_changed, so only this control is refreshed
  // and no walk over its children starts here.
  on_theme_changed();
}

void Control::on_exit() {
  hovered_ = focused_ = false;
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
    // Hidden nodes are left out with everything below them.
    if (!node->is_visible()) return;
    // A layer of 0 means the node takes its parent's, so a descendant cannot return to layer 0
    // from inside a higher one.
    if (node->layer() != 0) layer = node->layer();
    entries.push_back({layer, node});
    for (const std::unique_ptr<Node>& child : node->children()) self(self, child.get(), layer);
  };
  walk(walk, &root, root.layer());
  // Must be stable: within a layer the walk's order stays, parents before children and siblings in
  // turn. For a root with children P on layer 10 and B on 0, the order is root, B, P, then P's
  // children.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return a.layer < b.layer; });
  std::vector<Node*> order;
  order.reserve(entries.size());
  for (const Entry& e : entries) order.push_back(e.node);
  return order;
}

}  // namespace wf::ui
