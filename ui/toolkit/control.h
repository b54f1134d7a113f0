// A node with a rectangle on the canvas: position and uniform scale relative to the
// nearest control above it, a size, and how it takes pointer input. Drawing and hit
// tests work in the control's own coordinates. Opacity and the disabled state hold
// for the whole subtree; a control may clip its subtree to its rectangle, keep its
// subtree's drawing as a picture, and tells containers the size it needs.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/signal.h"
#include "toolkit/font_library.h"
#include "toolkit/geometry.h"
#include "toolkit/node.h"
#include "toolkit/theme.h"

namespace wf::ui {

class TextEngine;

// How a container places a control along one axis: FILL takes the whole cell,
// EXPAND also takes a share of the room left over; without FILL the control keeps
// its minimum size at the start, centre or end of its cell.
enum SizeFlags : uint8_t {
  SIZE_SHRINK_BEGIN = 0,
  SIZE_FILL = 1,
  SIZE_EXPAND = 2,
  SIZE_EXPAND_FILL = 3,
  SIZE_SHRINK_CENTER = 4,
  SIZE_SHRINK_END = 8,
};

// STOP takes the pointer events over the control; PASS takes them and lets an
// unhandled one go on to the parent; IGNORE lets the pointer through.
enum class MouseFilter { STOP, PASS, IGNORE };

// Position and uniform scale from a control's coordinates to the canvas.
struct Transform2 {
  Vec2 origin;
  float scale = 1;
  Vec2 apply(Vec2 local) const { return origin + local * scale; }
  Vec2 inverse(Vec2 outer) const { return {(outer.x - origin.x) / scale, (outer.y - origin.y) / scale}; }
  Rect apply(const Rect& r) const {
    return {origin.x + r.x * scale, origin.y + r.y * scale, r.w * scale, r.h * scale};
  }
  Transform2 then(const Transform2& inner) const { return {apply(inner.origin), scale * inner.scale}; }
};

class Control : public Node {
 public:
  explicit Control(std::string name = "Control");
  ~Control() override;

  Vec2 position() const { return position_; }
  Vec2 size() const { return size_; }
  float scale() const { return scale_; }
  void set_position(Vec2 position);
  void set_size(Vec2 size);
  void set_scale(float scale);
  // The point of the control's own rectangle that stays put as it scales (its
  // top-left corner by default).
  void set_pivot_offset(Vec2 pivot);
  Vec2 pivot_offset() const { return pivot_; }
  Rect rect() const { return {position_.x, position_.y, size_.x, size_.y}; }
  void set_rect(const Rect& r);

  // From this control's coordinates to its parent control's, and to the canvas
  // (or to the layer it lives in).
  Transform2 local_transform() const { return {position_ + pivot_ * (1 - scale_), scale_}; }
  Transform2 global_transform() const;
  Rect global_rect() const { return global_transform().apply(Rect{0, 0, size_.x, size_.y}); }
  // The nearest control above this one, if any.
  Control* parent_control() const;

  // Whether the pointer is over this control, and whether it has the keyboard
  // focus, as the input dispatcher last said.
  bool is_hovered() const { return hovered_; }
  bool has_focus() const { return focused_; }

  MouseFilter mouse_filter() const { return mouse_filter_; }
  void set_mouse_filter(MouseFilter filter) { mouse_filter_ = filter; }
  virtual bool has_point(Vec2 local) const { return Rect{0, 0, size_.x, size_.y}.contains(local); }

  // Window-space controls (the surround) draw after the canvas is shown, in
  // window pixels, and take no pointer input.
  virtual bool draws_in_window() const { return false; }

  // Multiplies the alpha of everything the subtree draws.
  void set_opacity(float opacity);
  float opacity() const { return opacity_; }
  float opacity_in_tree() const;
  // A disabled control, and everything under it, looks disabled and does not act.
  void set_disabled(bool on);
  bool is_disabled() const { return disabled_; }
  bool is_disabled_in_tree() const;
  // Nothing of the subtree is drawn, or takes the pointer, outside this rectangle.
  void set_clip_contents(bool on);
  bool clips_contents() const { return clip_contents_; }
  // The subtree is drawn once into a picture of its rectangle over what lies
  // beneath it, and the picture is shown until something in it calls for a redraw
  // (see Node::queue_redraw). For still parts of a screen (the page under a modal,
  // a wheel disc) that stand on an unchanging background; it clips like
  // set_clip_contents.
  void set_draw_cached(bool on);
  bool is_draw_cached() const { return keeps_drawing_; }

  // The size a container gives this control at least: the larger of the custom
  // minimum and what the content needs.
  void set_custom_minimum_size(Vec2 size);
  Vec2 custom_minimum_size() const { return custom_minimum_; }
  Vec2 minimum_size() const;
  virtual Vec2 content_minimum_size() const { return {}; }
  // The content's need changed: the container above lays out again.
  void update_minimum_size();
  void set_h_size_flags(uint8_t flags);
  void set_v_size_flags(uint8_t flags);
  uint8_t h_size_flags() const { return h_flags_; }
  uint8_t v_size_flags() const { return v_flags_; }
  void set_stretch_ratio(float ratio);
  float stretch_ratio() const { return stretch_ratio_; }

  // The theme set here (shared by the subtree), and the one in force here.
  void set_theme(std::shared_ptr<const Theme> theme);
  const std::shared_ptr<const Theme>& own_theme() const { return theme_; }
  const Theme& theme() const;
  TextEngine* text_engine() const { return theme().text_engine(); }
  // The control's class in the theme, and a variation that replaces it; a class
  // that extends another looks in its base's items for what it does not set.
  virtual std::string_view theme_type() const { return "Control"; }
  virtual std::string_view theme_base_type() const { return {}; }
  void set_theme_type_variation(std::string type);
  const std::string& theme_type_variation() const { return variation_; }
  // Theme items: this control's override, else the theme's for its variation,
  // type or base type (each through the theme's bases), else the fallback
  // theme's, else zero.
  Color theme_color(std::string_view name) const;
  float theme_constant(std::string_view name) const;
  int theme_font_size(std::string_view name) const;
  FontWeight theme_font_weight(std::string_view name) const;
  StyleBox theme_style(std::string_view name) const;
  // The font of the theme's "font_size" (or `size_item`), "outline_size" and "font".
  FontKey theme_font_key(std::string_view size_item = "font_size") const;
  void add_color_override(const std::string& name, Color value);
  void add_constant_override(const std::string& name, float value);
  void add_font_size_override(const std::string& name, int value);
  void add_style_override(const std::string& name, const StyleBox& value);
  void remove_overrides();

  Signal<> item_rect_changed;  // position, size or scale changed, here or above
  Signal<> minimum_size_changed;
  Signal<> size_flags_changed;
  Signal<> mouse_entered;
  Signal<> mouse_exited;
  Signal<> focus_entered;
  Signal<> focus_exited;

 protected:
  // Subclasses that override these call them first (enter) or last (exit).
  void on_enter() override;
  void on_exit() override;
  // The theme in force here changed (set here or above, or the control moved
  // under another); the control has been asked to redraw and to measure again.
  virtual void on_theme_changed() {}
  // The disabled state in force here changed.
  virtual void on_disabled_changed() {}
  virtual void on_resized() {}

 private:
  friend class InputDispatcher;
  struct Overrides;
  void notify_rect_changed();
  void notify_theme_changed();
  void notify_disabled_changed();
  template <class T, class Find>
  T look_up(Find find, T fallback) const;

  Vec2 position_;
  Vec2 size_;
  float scale_ = 1;
  Vec2 pivot_;
  float opacity_ = 1;
  bool disabled_ = false;
  bool clip_contents_ = false;
  uint8_t h_flags_ = SIZE_FILL;
  uint8_t v_flags_ = SIZE_FILL;
  float stretch_ratio_ = 1;
  Vec2 custom_minimum_;
  std::shared_ptr<const Theme> theme_;
  std::string variation_;
  std::unique_ptr<Overrides> overrides_;
  MouseFilter mouse_filter_ = MouseFilter::STOP;
  bool hovered_ = false;
  bool focused_ = false;
  Signal<>::Connection parent_link_ = 0;
  Control* linked_parent_ = nullptr;
};

// A subtree that draws above the canvas's own controls, in canvas coordinates;
// higher layers draw later and take the pointer first.
class CanvasLayer : public Node {
 public:
  explicit CanvasLayer(int layer, std::string name = "CanvasLayer") : Node(std::move(name)), layer_(layer) {}
  int layer() const override { return layer_; }

 private:
  int layer_;
};

// The visible nodes under `root` in the order they draw: by layer (a node's own
// layer, else its parent's), then in tree order. Hit tests walk it backwards.
std::vector<Node*> nodes_in_draw_order(Node& root);

}  // namespace wf::ui
