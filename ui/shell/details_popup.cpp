/*
 * Shows a text in a box beside an anchor and works out the box's size, side and pointer from both.
 * exhibit() measures the text, fixes the width, shrinks the font until the height fits and then
 * sets the size; reposition() picks the side and stores the pointer's tip, from which draw() gets
 * its triangle. The label's font override is shared state: the measuring methods read the font in
 * force, so a change of size calls for measuring again.
 */
#include "shell/details_popup.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "toolkit/label.h"
#include "toolkit/painter.h"
#include "toolkit/text_layout.h"

namespace wf {
namespace {

using ui::Rect;
using ui::Vec2;

// The room the box takes around its text.
constexpr Vec2 BOX_EXTRA{2 * DetailsPopup::TEXT_INSET.x, 2 * DetailsPopup::TEXT_INSET.y};
// What a side needs beyond the box: the gap to the anchor and the margin to the bounds.
constexpr float SIDE_ROOM = DetailsPopup::GAP + DetailsPopup::MARGIN;

// Unlike std::clamp, which is undefined for a reversed range, this gives the low end. In bounds
// 150 wide the text's upper limit is 150 - 24 - 32 = 94, below the least width, so the result is
// 120.
float clamp_between(float value, float low, float high) {
  return high < low ? low : std::clamp(value, low, high);
}

}  // namespace

DetailsPopup::DetailsPopup() : Control("Details") {
  set_mouse_filter(ui::MouseFilter::IGNORE);
  set_visible(false);
  text_ = make_child<ui::Label>("", "DetailsText");
  text_->set_theme_type_variation("DetailsText");
  text_->set_autowrap(true);
  text_->set_position(TEXT_INSET);
  seal_ = make_child<QualitySeal>("DetailsQuality");
  seal_->add_font_size_override("font_size", SEAL_FONT_SIZE);
  seal_->set_visible(false);
}

const std::string& DetailsPopup::message() const {
  return text_->text();
}

void DetailsPopup::on_enter() {
  Control::on_enter();
  // The override of an earlier showing goes first, so that the base size read next cannot be a
  // shrunken one.
  text_->remove_overrides();
  base_size_ = std::max(1, text_->theme_font_size("font_size"));
  set_font_size(base_size_);
}

void DetailsPopup::set_font_size(int size) {
  font_size_ = size;
  text_->add_font_size_override("font_size", size);
}

// The widest line as the newlines alone break it, before any wrapping. Without a text engine it is
// 0, which leaves the width to the seal and the least width.
float DetailsPopup::measured_width(const std::string& message) const {
  ui::TextEngine* engine = text_->text_engine();
  if (!engine) return 0;
  float widest = 0;
  std::string_view rest = message;
  while (true) {
    const size_t end = rest.find('\n');
    widest = std::max(widest, float(engine->line_width(rest.substr(0, end), text_->font_key())));
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return widest;
}

float DetailsPopup::wrapped_height(float width) const {
  ui::TextEngine* engine = text_->text_engine();
  return engine ? float(engine->wrapped_height(text_->text(), text_->font_key(), int(width))) : 0;
}

void DetailsPopup::exhibit(const std::string& message, const Rect& anchor, Vec2 bounds, Side first,
                           const QualityMark& quality) {
  anchor_ = anchor;
  first_ = first;
  bounds_ = bounds;
  if (base_size_ == 0) base_size_ = std::max(1, text_->theme_font_size("font_size"));
  // Starts from the base size each time, since the previous text may have left a smaller font.
  set_font_size(base_size_);
  text_->set_text(message);
  seal_->show(quality);
  seal_->set_visible(!quality.text.empty());
  const float seal_room = seal_->is_visible() ? seal_->minimum_size().x + SEAL_GAP : 0;
  const std::string first_line = message.substr(0, message.find('\n'));
  // Rounded down because wrapped_height() cuts the width to an int: the height is then measured at
  // the very width the label gets.
  const float width = std::floor(
      clamp_between(std::max(measured_width(message), measured_width(first_line) + seal_room), MIN_TEXT_WIDTH,
                    std::min(MAX_TEXT_WIDTH, bounds.x - 2 * MARGIN - BOX_EXTRA.x)));
  float drop = place_seal(first_line, width);
  const float room = bounds.y - 2 * MARGIN - BOX_EXTRA.y;
  float height = wrapped_height(width);
  // The width stays as measured at the base size. The seal is placed anew at each step, since a
  // shorter first line may leave room for it and bring the drop back to 0. At size 1 the loop ends
  // even if the text is still too tall.
  while (drop + height > room && font_size_ > 1) {
    set_font_size(font_size_ - 1);
    drop = place_seal(first_line, width);
    height = wrapped_height(width);
  }
  text_->set_rect({TEXT_INSET.x, TEXT_INSET.y + drop, width, height});
  const float seal_bottom = seal_->is_visible() ? seal_->rect().bottom() - TEXT_INSET.y : 0;
  // Visible before it is placed, because reposition() does nothing while hidden. The call at the
  // end follows a new anchor even when the size has not changed.
  set_visible(true);
  set_size(Vec2{width, std::max(drop + height, seal_bottom)} + BOX_EXTRA);
  reposition();
}

float DetailsPopup::place_seal(const std::string& first_line, float width) {
  if (!seal_->is_visible()) return 0;
  const Vec2 seal = seal_->minimum_size();
  ui::TextEngine* engine = text_->text_engine();
  const float line_width = engine ? float(engine->line_width(first_line, text_->font_key())) : 0;
  const float line_height =
      engine ? float(engine->wrapped_height(first_line.empty() ? " " : first_line, text_->font_key(), int(width)))
             : seal.y;
  // At the end of the name's line, centred on it, when the line leaves room.
  if (line_width + SEAL_GAP + seal.x <= width) {
    seal_->set_rect({TEXT_INSET.x + width - seal.x, TEXT_INSET.y + std::round((line_height - seal.y) / 2), seal.x,
                     seal.y});
    return 0;
  }
  seal_->set_rect({TEXT_INSET.x + width - seal.x, TEXT_INSET.y, seal.x, seal.y});
  return seal.y + SEAL_GAP / 2;
}

void DetailsPopup::hide() {
  set_visible(false);
}

void DetailsPopup::reposition() {
  if (!is_visible()) return;
  const Rect& a = anchor_;
  const Vec2 own = size();
  const Vec2 c{a.x + a.w / 2, a.y + a.h / 2};
  // A box 300 wide needs 300 + 24 + 12 = 336 beside the anchor. In bounds 1000 wide an anchor
  // ending at 650 leaves 350 and fits; one ending at 700 leaves 300 and does not. Below is the
  // last resort and is taken without a test.
  const auto fits = [&](Side side) {
    switch (side) {
      case Side::RIGHT: return bounds_.x - a.right() >= own.x + SIDE_ROOM;
      case Side::LEFT: return a.x >= own.x + SIDE_ROOM;
      case Side::ABOVE: return a.y >= own.y + SIDE_ROOM;
      case Side::BELOW: return true;
    }
    return true;
  };
  side_ = fits(first_) ? first_ : fits(Side::RIGHT) ? Side::RIGHT
                              : fits(Side::LEFT)    ? Side::LEFT
                              : fits(Side::ABOVE)   ? Side::ABOVE
                                                    : Side::BELOW;
  Vec2 at, tip;
  switch (side_) {
    case Side::RIGHT:
      at = {a.right() + GAP, c.y - own.y / 2};
      tip = {a.right() + POINTER_TIP_GAP, c.y};
      break;
    case Side::LEFT:
      at = {a.x - GAP - own.x, c.y - own.y / 2};
      tip = {a.x - POINTER_TIP_GAP, c.y};
      break;
    case Side::ABOVE:
      at = {c.x - own.x / 2, a.y - GAP - own.y};
      tip = {c.x, a.y - POINTER_TIP_GAP};
      break;
    case Side::BELOW:
      at = {c.x - own.x / 2, a.bottom() + GAP};
      tip = {c.x, a.bottom() + POINTER_TIP_GAP};
      break;
  }
  // Keeping to the margins may slide the box along its anchor. The tip was fixed before this, so
  // it still aims at the anchor's middle.
  at.x = clamp_between(at.x, MARGIN, bounds_.x - MARGIN - own.x);
  at.y = clamp_between(at.y, MARGIN, bounds_.y - MARGIN - own.y);
  set_position({std::round(at.x), std::round(at.y)});
  tip_ = tip - position();
  queue_redraw();
}

std::vector<Vec2> DetailsPopup::box_outline() const {
  const float w = size().x, h = size().y, k = CORNER_CUT;
  return {{k, 0}, {w - k, 0}, {w, k}, {w, h - k}, {w - k, h}, {k, h}, {0, h - k}, {0, k}};
}

std::vector<Vec2> DetailsPopup::pointer_triangle() const {
  const float w = size().x, h = size().y;
  const float keep = POINTER_CORNER_KEEP, half = POINTER_HALF_WIDTH;
  switch (side_) {
    case Side::RIGHT:
    case Side::LEFT: {
      const float x = side_ == Side::RIGHT ? 0 : w;
      // Only the triangle's base is held back from the corners: 18 less its half width of 10
      // leaves 8, clear of the cut of 4. Near a corner the triangle therefore leans towards the
      // tip.
      const float y = clamp_between(tip_.y, keep, h - keep);
      return {{x, y - half}, tip_, {x, y + half}};
    }
    case Side::ABOVE:
    case Side::BELOW:
      break;
  }
  const float y = side_ == Side::ABOVE ? h : 0;
  const float x = clamp_between(tip_.x, keep, w - keep);
  return {{x - half, y}, tip_, {x + half, y}};
}

void DetailsPopup::draw(ui::Painter& painter) {
  painter.polygon(box_outline(), FILL_COLOR);
  painter.polygon(pointer_triangle(), FILL_COLOR);
}

}  // namespace wf
