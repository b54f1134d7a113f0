// What the journey page's side panels share: their paper, paging arithmetic,
// the pager buttons and the look of a slot whose content lies dormant.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <string>

#include "toolkit/geometry.h"

namespace wf::ui {
class Button;
class Control;
class Painter;
}  // namespace wf::ui

namespace wf {

class IconSlot;
class ScreenNavigator;

namespace side_panels {

inline constexpr const char* PAGE_TURN_CUE = "ui.page_turn";
inline constexpr const char* DORMANT_NOTE = "灵魂休眠";

// At least one page, so an empty list still reads "1 / 1".
inline int page_count(size_t items, size_t page_size) {
  if (page_size == 0) return 1;
  const size_t pages = (items + page_size - 1) / page_size;
  return pages < 1 ? 1 : int(pages);
}

inline int clamp_page(int page, int pages) {
  return page < 0 ? 0 : (page >= pages ? pages - 1 : page);
}

void draw_paper(ui::Painter& painter, ui::Vec2 size);

// A pager button that plays the page-turn cue.
ui::Button* pager_button(ui::Control& parent, const char* name, const char* text, const ui::Rect& at);

// Dormant content: its picture greyed, its name and the dormant note as the
// details, and a press that opens nothing (the caller connects none).
void show_dormant(IconSlot& slot, SDL_Texture* picture, const std::string& name, ScreenNavigator* navigation);

}  // namespace side_panels
}  // namespace wf
