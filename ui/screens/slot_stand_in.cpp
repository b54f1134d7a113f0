/*
 * A button that paints its plate, picture and count, and has the navigator show its details on
 * hover or press. The signals are connected once in the constructor and read the current fields,
 * so configure can be called again with new contents.
 */
#include "screens/slot_stand_in.h"

#include <cmath>

#include "shell/screen_navigator.h"
#include "toolkit/painter.h"
#include "toolkit/text_layout.h"
#include "toolkit/text_renderer.h"

namespace wf {

IconSlotStandIn::IconSlotStandIn(std::string name) : Button("", std::move(name)) {
  set_meta("stand_in", "ui/components/icon_slot");
  mouse_entered.connect([this] {
    if (hover_details) show_details();
  });
  // Hides whatever hover_details says, so details opened by a press also go when the pointer
  // leaves.
  mouse_exited.connect([this] {
    if (navigation_) navigation_->hide_details();
  });
  pressed.connect([this] {
    if (inspect_on_press) show_details();
  });
}

void IconSlotStandIn::configure(SDL_Texture* texture, std::string details, ScreenNavigator* navigation,
                                std::string quantity, bool worn) {
  if (base_style_.empty()) base_style_ = theme_type_variation();
  // A bare pointer that is not freed here; the texture must live as long as the slot draws it.
  texture_ = texture;
  details_ = std::move(details);
  navigation_ = navigation;
  quantity_ = std::move(quantity);
  worn_ = worn;
  set_theme_type_variation(worn ? "EquippedItemSlot" : base_style_);
  set_disabled(texture == nullptr);
  queue_redraw();
}

void IconSlotStandIn::show_details() {
  if (navigation_ && !details_.empty()) navigation_->show_details(details_, global_rect());
}

void IconSlotStandIn::draw(ui::Painter& painter) {
  const ui::Rect own{0, 0, size().x, size().y};
  painter.style_box(own, current_style());
  if (stamped) painter.frame(own.inset(5), ui::palette::INK.with_alpha(40), 1);
  if (texture_) painter.texture(texture_, own, {.inset = art_inset});
  ui::TextEngine* engine = text_engine();
  // The count is painted last, so leaving here skips nothing else.
  if (quantity_.empty() || !engine) return;
  const ui::FontKey key{18, 2, ui::FontWeight::BOLD};
  std::shared_ptr<const ui::TextLayout> count = engine->layout(quantity_, key);
  const ui::Color ink = ui::palette::INK, edge = ui::palette::PAPER;
  // In an 80x80 slot a 20x24 count stands at (56, 50).
  painter.text(count, {own.w - float(count->width()) - 4, own.h - float(count->height()) - 6},
               {{ink.r, ink.g, ink.b, ink.a}, {edge.r, edge.g, edge.b, edge.a}});
}

}  // namespace wf
