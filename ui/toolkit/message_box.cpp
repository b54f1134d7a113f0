/*
 * Builds a column of title, wrapped message and button inside a panel, and keeps the box at its
 * minimum size in the middle of its parent. centre() runs on entering the tree, when the parent's
 * rectangle changes and when the box's own minimum size does, so a new text moves it too.
 */
#include "toolkit/message_box.h"

#include <cmath>

#include "toolkit/box_container.h"
#include "toolkit/button.h"
#include "toolkit/label.h"
#include "toolkit/landscape_layout.h"

namespace wf::ui {

MessageBox::MessageBox(std::string title, std::string message, std::string confirm_text, std::string name)
    : PanelContainer(std::move(name)) {
  set_mouse_filter(MouseFilter::STOP);
  auto* column = make_child<VBoxContainer>("Column");
  title_ = column->make_child<Label>(std::move(title), "Title");
  title_->set_horizontal_alignment(HAlign::CENTER);
  message_ = column->make_child<Label>(std::move(message), "Message");
  message_->set_autowrap(true);
  // A wrapped label asks for no width of its own, so this gives it one to wrap at.
  message_->set_custom_minimum_size({TEXT_WIDTH, 0});
  auto* row = column->make_child<HBoxContainer>("Buttons");
  row->set_alignment(BoxAlignment::CENTER);
  confirm_ = row->make_child<Button>(std::move(confirm_text), "Confirm");
  confirm_->set_custom_minimum_size({120, 0});
  confirm_->pressed.connect([this] { confirm(); });
  minimum_size_changed.connect([this] { centre(); });
  // Has to follow the making of the parts, which it writes to.
  on_theme_changed();
}

void MessageBox::set_title(std::string title) {
  title_->set_text(std::move(title));
}

void MessageBox::set_message(std::string message) {
  message_->set_text(std::move(message));
}

void MessageBox::confirm() {
  if (done_) return;
  // Set before the signal, so a handler that calls confirm() again, or a second press before the
  // box is freed, does not emit twice.
  done_ = true;
  confirmed.emit();
  queue_free();
}

void MessageBox::on_theme_changed() {
  PanelContainer::on_theme_changed();
  // The parts take the box's own look.
  title_->add_font_size_override("font_size", theme_font_size("title_font_size"));
  title_->add_color_override("font_color", theme_color("title_color"));
  message_->add_font_size_override("font_size", theme_font_size("font_size"));
  message_->add_color_override("font_color", theme_color("font_color"));
  if (auto* column = dynamic_cast<Control*>(title_->parent()))
    column->add_constant_override("separation", theme_constant("separation"));
}

void MessageBox::on_enter() {
  PanelContainer::on_enter();
  followed_ = parent_control();
  // The connection captures this box, so on_exit has to cut it; `followed_` remembers which
  // control it was made on.
  if (followed_) follow_link_ = followed_->item_rect_changed.connect([this] { centre(); });
  centre();
}

void MessageBox::on_exit() {
  if (followed_) followed_->item_rect_changed.disconnect(follow_link_);
  followed_ = nullptr;
  PanelContainer::on_exit();
}

void MessageBox::centre() {
  const Vec2 area = followed_ ? followed_->size() : LandscapeLayout::DESIGN_SIZE;
  const Vec2 own = minimum_size();
  // In an area of 1600×900 a box of 501×201 goes to (549, 349). A box larger than the area gets a
  // negative position and sticks out on both sides.
  set_rect({std::floor((area.x - own.x) / 2), std::floor((area.y - own.y) / 2), own.x, own.y});
}

}  // namespace wf::ui
