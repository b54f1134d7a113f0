/*
 * Lays out a row of a caption, an amount and an optional growth. configure sets the texts and the
 * look, then calls place, which derives the columns from the row's size and from whether there is
 * a growth.
 */
#include "screens/characters/attribute_row.h"

#include <algorithm>

#include "toolkit/label.h"

namespace wf {

AttributeRow::AttributeRow() : Control("AttributeRow") {
  set_mouse_filter(ui::MouseFilter::IGNORE);
  caption_ = make_child<ui::Label>("", "Caption");
  amount_ = make_child<ui::Label>("", "Amount");
  amount_->set_horizontal_alignment(ui::HAlign::RIGHT);
  growth_ = make_child<ui::Label>("", "Growth");
  growth_->set_horizontal_alignment(ui::HAlign::RIGHT);
  growth_->set_theme_type_variation("CaptionLabel");
  growth_->set_vertical_alignment(ui::VAlign::CENTER);
  caption_->set_vertical_alignment(ui::VAlign::CENTER);
  amount_->set_vertical_alignment(ui::VAlign::CENTER);
  set_look(false);
}

void AttributeRow::set_look(bool primary) {
  for (ui::Label* label : {caption_, amount_}) {
    // Old overrides go first, or a row once shown as primary would keep its colour when configured
    // again as an ordinary one.
    label->remove_overrides();
    label->add_font_size_override("font_size", 20);
    if (primary) label->add_color_override("font_color", PRIMARY_COLOR);
  }
}

void AttributeRow::configure(const std::string& caption, const std::string& amount, const std::string& growth,
                             bool primary) {
  caption_->set_text(primary ? "◆ " + caption : caption);
  amount_->set_text(amount);
  growth_->set_text(growth);
  set_look(primary);
  // Needed even at an unchanged size, because gaining or losing a growth moves the amount.
  place();
}

ui::Vec2 AttributeRow::content_minimum_size() const {
  return {0, std::max({caption_->minimum_size().y, amount_->minimum_size().y, 28.f})};
}

void AttributeRow::place() {
  const ui::Vec2 s = size();
  // With a growth the amount stands clear of its column; without one it runs to the edge.
  const float amount_end = growth_->text().empty() ? s.x : s.x - GROWTH_WIDTH;
  // Without a growth, a row 300 wide gives the caption 0 to 210 and the amount 160 to 300; they
  // share 50 units, which a short right-aligned amount leaves free.
  caption_->set_rect({0, 0, std::max(0.f, amount_end - 90), s.y});
  amount_->set_rect({std::max(0.f, amount_end - 140), 0, std::min(140.f, amount_end), s.y});
  growth_->set_rect({s.x - GROWTH_WIDTH, 0, GROWTH_WIDTH, s.y});
  growth_->set_visible(!growth_->text().empty());
}

}  // namespace wf
