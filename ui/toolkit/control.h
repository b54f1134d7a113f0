// A node with a rectangle on the canvas: position and uniform scale relative to the
// nearest control above it, a size, and how it takes pointer input. Drawing and hit
// tests work in the control's own coordinates.
#pragma once

#include <string>
#include <vector>

#include "platform/signal.h"
#include "toolkit/geometry.h"
#include "toolkit/node.h"

namespace wf::ui {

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
  explicit Control(std::string name = "Control") : Node(std::move(name)) {}

  Vec2 position() const { return position_; }
  Vec2 size() const { return size_; }
  float scale() const { return scale_; }
  void set_position(Vec2 position);
  void set_size(Vec2 size);
  void set_scale(float scale);
  Rect rect() const { return {position_.x, position_.y, size_.x, size_.y}; }
  void set_rect(const Rect& r);

  // From this control's coordinates to the canvas (or to the layer it lives in).
  Transform2 global_transform() const;
  Rect global_rect() const { return global_transform().apply(Rect{0, 0, size_.x, size_.y}); }
  // The nearest control above this one, if any.
  Control* parent_control() const;

  MouseFilter mouse_filter() const { return mouse_filter_; }
  void set_mouse_filter(MouseFilter filter) { mouse_filter_ = filter; }
  virtual bool has_point(Vec2 local) const { return Rect{0, 0, size_.x, size_.y}.contains(local); }

  // Window-space controls (the surround) draw after the canvas is shown, in
  // window pixels, and take no pointer input.
  virtual bool draws_in_window() const { return false; }

  Signal<> item_rect_changed;  // position, size or scale changed, here or above
  Signal<> mouse_entered;
  Signal<> mouse_exited;
  Signal<> focus_entered;
  Signal<> focus_exited;

 protected:
  // Subclasses that override these call them first (enter) or last (exit).
  void on_enter() override;
  void on_exit() override;

 private:
  void notify_rect_changed();

  Vec2 position_;
  Vec2 size_;
  float scale_ = 1;
  MouseFilter mouse_filter_ = MouseFilter::STOP;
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
