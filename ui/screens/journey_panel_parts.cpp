/*
 * Shared helpers for the journey panels: some build a child control at a given rectangle, some
 * fetch and draw pictures, and the rest read common records out of a snapshot. The builders return
 * plain pointers to controls made as children of the parent they are given. The readers hold no
 * state and look only at the snapshot passed in.
 */
#include "screens/journey_panel_parts.h"

#include <algorithm>
#include <cmath>

#include "components/icon_slot.h"
#include "components/record_fields.h"
#include "components/resource_bar.h"
#include "shell/screen_navigator.h"
#include "toolkit/button.h"
#include "toolkit/label.h"
#include "toolkit/painter.h"

namespace wf::journey_parts {

ui::Label* label_at(ui::Control& parent, const char* name, const ui::Rect& r, int size) {
  auto* label = parent.make_child<ui::Label>("", name);
  label->set_rect(r);
  label->add_font_size_override("font_size", size);
  label->set_overrun(ui::TextOverrun::ELLIPSIS);
  return label;
}

ResourceBar* bar_at(ui::Control& parent, const char* name, const char* caption, const ui::Rect& r,
                    ui::Color ink) {
  auto* bar = parent.make_child<ResourceBar>(name);
  bar->set_rect(r);
  bar->set_caption(caption);
  bar->set_ink(ink);
  return bar;
}

ui::Button* button_at(ui::Control& parent, const char* name, const char* text, const ui::Rect& r) {
  auto* button = parent.make_child<ui::Button>(text, name);
  button->set_rect(r);
  return button;
}

SDL_Texture* picture_at(ScreenNavigator* navigation, const std::string& path) {
  return path.empty() ? nullptr
                      : IconSlot::picture(navigation, {JourneyDisplay::IconKey::Source::PATH, path});
}

ui::SharedPicture illustration_at(ScreenNavigator* navigation, const std::string& path) {
  // Null stands for no picture, both for an empty path and for a panel without a navigator;
  // draw_fitted() accepts it.
  return path.empty() || !navigation ? nullptr : navigation->picture(path);
}

void draw_fitted(ui::Painter& painter, const ui::Picture* texture, const ui::Rect& box, bool crop) {
  const int w = texture ? texture->width() : 0, h = texture ? texture->height() : 0;
  // A missing or empty picture ends here, before its size is used as a divisor.
  if (w <= 0 || h <= 0) return;
  // The larger ratio fills the box and overflows one way; the smaller keeps the whole picture
  // inside. For 200 by 100 in a 100 by 100 box, cropping gives 1 and showing it whole gives 0.5,
  // drawn 100 by 50 with 25 free above and below.
  const float fit =
      crop ? std::max(box.w / float(w), box.h / float(h)) : std::min(box.w / float(w), box.h / float(h));
  if (!crop) {
    const ui::Vec2 shown{float(w) * fit, float(h) * fit};
    painter.texture(*texture,
                    {box.x + (box.w - shown.x) / 2, box.y + (box.h - shown.y) / 2, shown.x, shown.y});
    return;
  }
  // The box measured in picture pixels and centred on the picture. In the same example it is 100
  // by 100 starting at x = 50, so 50 pixels are lost at either side.
  const ui::Rect source{(float(w) - box.w / fit) / 2, (float(h) - box.h / fit) / 2, box.w / fit, box.h / fit};
  const ui::Rect whole{std::floor(source.x), std::floor(source.y), std::floor(source.w),
                       std::floor(source.h)};
  ui::TextureDraw how;
  // Only the address is stored, so whole must stay alive until the texture call has returned.
  how.source = &whole;
  painter.texture(*texture, box, how);
}

const Value& player_of(const Dict& snapshot) {
  // Returned by reference, not copied, so callers must not keep it beyond the snapshot.
  return fields::part(fields::part(snapshot, "actors"), "player");
}

const Value& enemy_of(const Dict& snapshot) {
  return fields::part(fields::part(snapshot, "actors"), "enemy");
}

const Value& current_event(const Dict& snapshot) {
  return fields::part(fields::part(snapshot, "events"), "current");
}

int64_t battle_phase(const Dict& snapshot) {
  // -1 marks a snapshot without a battle phase, keeping it apart from phase 0.
  return int64_t(fields::number(fields::part(snapshot, "battle"), "phase", -1));
}

bool filled(const Value& record) {
  // The type is tested first, so as_dict() is reached only for a dictionary. An empty dictionary
  // counts as no record.
  return record.is_dict() && !record.as_dict().empty();
}

}  // namespace wf::journey_parts
