/*
 * Turns pointer presses into clicks and keeps a corner button aligned with its frame. The pin
 * lives from entering the tree to leaving it: entering finds the frame and listens to its
 * rectangle, and each change recomputes the position.
 */
#include "toolkit/image_button.h"

#include "toolkit/input_event.h"
#include "toolkit/painter.h"
#include "toolkit/scene_tree.h"

namespace wf::ui {

void ImageButton::gui_input(InputEvent& event) {
  const bool disabled = is_disabled_in_tree();
  if (event.is_left_press()) {
    held_ = !disabled;
    event.handled = true;
  } else if (event.is_left_release()) {
    bool inside = has_point(global_transform().inverse(event.position));
    bool click = held_ && inside && !event.cancelled && !disabled;
    held_ = false;
    event.handled = true;
    // Emitted last, with the held state already cleared, so a handler sees a button at rest.
    if (click) pressed.emit();
  }
}

void ImageButton::draw(Painter& painter) {
  if (!texture_) return;
  Color tint = is_disabled_in_tree() ? Color{160, 160, 160, 200} : Color{255, 255, 255, 255};
  painter.texture(texture_, {0, 0, size().x, size().y}, {.tint = tint});
}

void FrameCornerButton::on_enter() {
  ImageButton::on_enter();
  auto* frame = dynamic_cast<Control*>(find(frame_path_));
  if (!frame || frame == this) return;
  frame_ = frame->ref<Control>();
  frame_link_ = frame->item_rect_changed.connect([this] { reposition(); });
  // Once the scene around it has been laid out in this frame.
  WeakRef<Control, Node> self = ref<Control>();
  tree()->call_deferred([self] {
    if (auto* button = dynamic_cast<FrameCornerButton*>(self.get())) button->reposition();
  });
}

void FrameCornerButton::on_exit() {
  if (Control* frame = frame_.get()) frame->item_rect_changed.disconnect(frame_link_);
  // A deferred call still waiting then finds no frame and does nothing.
  frame_ = {};
  ImageButton::on_exit();
}

void FrameCornerButton::reposition() {
  Control* frame = frame_.get();
  if (!frame) return;
  Vec2 corner = frame->global_transform().apply(Vec2{frame->size().x, 0});
  Control* above = parent_control();
  // With an unscaled parent at (100, 50), a corner at (700, 80) becomes (600, 30), and the button
  // goes to (548, 18).
  Vec2 local = above ? above->global_transform().inverse(corner) : corner;
  set_position(local + OFFSET);
}

}  // namespace wf::ui
