/*
 * Stateless helpers for the side panels: drawing the paper, making a pager button and dressing a
 * slot as dormant. The button belongs to the parent it is made in; the caller connects its press.
 */
#include "components/side_panel_kit.h"

#include "components/icon_slot.h"
#include "toolkit/button.h"
#include "toolkit/painter.h"

namespace wf::side_panels {
namespace {

constexpr ui::Color PAPER = ui::Color::rgb(0xefe6cf);
constexpr ui::Color EDGE = ui::Color::rgb(0xb8ab8f);
// Adding 0.5 before the cast rounds to nearest: 140.25 becomes 140.75 and is cut to 140.
constexpr uint8_t DORMANT_GREY = uint8_t(0.55 * 255 + 0.5);

}  // namespace

void draw_paper(ui::Painter& painter, ui::Vec2 size) {
  painter.fill_rect({0, 0, size.x, size.y}, PAPER);
  // Painted after the fill, which would otherwise cover it.
  painter.frame({0, 0, size.x, size.y}, EDGE, 2);
}

ui::Button* pager_button(ui::Control& parent, const char* name, const char* text, const ui::Rect& at) {
  auto* button = parent.make_child<ui::Button>(text, name);
  button->set_rect(at);
  button->add_font_size_override("font_size", 18);
  button->set_meta("sound_cue", PAGE_TURN_CUE);
  return button;
}

void show_dormant(IconSlot& slot, SDL_Texture* picture, const std::string& name,
                  ScreenNavigator* navigation) {
  // The three channels are equal and alpha stays full, so the picture darkens without turning
  // transparent.
  slot.art_material.tint = {DORMANT_GREY, DORMANT_GREY, DORMANT_GREY, 255};
  slot.configure(picture, name + "\n" + DORMANT_NOTE, navigation);
  // Its details still show on hover, with or without a picture.
  slot.set_disabled(false);
}

}  // namespace wf::side_panels
