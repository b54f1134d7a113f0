#include "screens/journey_panel_stand_ins.h"

#include "screens/journey_panel_parts.h"
#include "toolkit/label.h"
#include "toolkit/painter.h"

namespace wf {

using ui::Color;

PlainPanel::PlainPanel(std::string name, Shown shown) : SessionPanel(name), shown_(std::move(shown)) {
  caption_ = journey_parts::label_at(*this, "Caption", {14, 10, 400, 28}, 18);
  caption_->set_text(std::move(name));
  caption_->set_theme_type_variation("CaptionLabel");
}

void PlainPanel::render() {
  if (shown_) set_visible(shown_(current));
}

void PlainPanel::draw(ui::Painter& painter) {
  painter.fill_rect({0, 0, size().x, size().y}, Color::rgb(0xefe6cf));
  painter.frame({0, 0, size().x, size().y}, Color::rgb(0xb8ab8f), 2);
}

}  // namespace wf
