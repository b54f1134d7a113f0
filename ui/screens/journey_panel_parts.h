// What the journey page's panels build their scenes from and read their
// snapshots with: labelled controls at a rectangle, pictures by asset path and
// the parts of the snapshot that several panels read.
#pragma once

#include <SDL.h>

#include <string>

#include "platform/value.h"
#include "toolkit/geometry.h"
#include "toolkit/shared_picture.h"

namespace wf::ui {
class Button;
class Control;
class Label;
class Painter;
}  // namespace wf::ui

namespace wf {

class ResourceBar;
class ScreenNavigator;

namespace journey_parts {

ui::Label* label_at(ui::Control& parent, const char* name, const ui::Rect& r, int size = 22);
ResourceBar* bar_at(ui::Control& parent, const char* name, const char* caption, const ui::Rect& r,
                    ui::Color ink);
ui::Button* button_at(ui::Control& parent, const char* name, const char* text, const ui::Rect& r);

// A picture by its asset path, from the navigator's pictures; null for none.
SDL_Texture* picture_at(ScreenNavigator* navigation, const std::string& path);
// An illustration by asset path, held by the caller while shown; null for none.
ui::SharedPicture illustration_at(ScreenNavigator* navigation, const std::string& path);
// The picture whole and centred in the box, or filling it and cut to it.
void draw_fitted(ui::Painter& painter, const ui::Picture* texture, const ui::Rect& box, bool crop);

const Value& player_of(const Dict& snapshot);
const Value& enemy_of(const Dict& snapshot);
const Value& current_event(const Dict& snapshot);
int64_t battle_phase(const Dict& snapshot);
// A record that holds something: a dictionary with at least one key.
bool filled(const Value& record);

}  // namespace journey_parts
}  // namespace wf
