/*
 * Centres a fixed-size box on the design canvas and places a title, a message and a button in it.
 * draw paints the box, its border and the plate behind the button.
 */
#include "shell/alert_box.h"

#include "toolkit/landscape_layout.h"

namespace wf {

AlertBox::AlertBox(std::string title, std::string message) : Control("Alert") {
  const ui::Vec2 canvas = ui::LandscapeLayout::DESIGN_SIZE;
  set_rect({(canvas.x - SIZE.x) / 2, (canvas.y - SIZE.y) / 2, SIZE.x, SIZE.y});
  title_ = make_child<PlainLabel>("Title");
  title_->set_rect({32, 24, SIZE.x - 64, 36});
  title_->set_text(std::move(title));
  message_ = make_child<PlainLabel>("Message");
  message_->set_rect({32, 72, SIZE.x - 64, 96});
  message_->set_text(std::move(message));
  confirm_ = make_child<ui::ImageButton>("Confirm");
  // Centred at x = 200, with its top at 176, which leaves 20 below it.
  confirm_->set_rect({(SIZE.x - 160) / 2, SIZE.y - 64, 160, 44});
  // Freed at the end of the frame: the press is still being delivered.
  confirm_->pressed.connect([this] { queue_free(); });
}

void AlertBox::draw(ui::Painter& painter) {
  const ui::Rect box{0, 0, size().x, size().y};
  painter.fill_rect(box, ui::Color::rgb(0x18170f, 235));
  painter.frame(box, ui::Color::rgb(0x997135), 2);
  // Taken from the button's own rectangle, so the plate follows it.
  painter.fill_rect(confirm_->rect(), ui::Color::rgb(0x524935));
}

}  // namespace wf
