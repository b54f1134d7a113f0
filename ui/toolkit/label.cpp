/*
 * Lays text out lazily and keeps the result. The setters and the theme and resize notices only
 * clear `fresh_`; the next layout() call, from draw or is_cut, has the engine lay the text out,
 * cuts it to the overrun mode and line limit, then aligns it. The minimum size is measured apart
 * from that kept result, straight from the engine. Whatever else comes to affect the layout must
 * clear `fresh_` too, or the old text stays on show.
 */
#include "toolkit/label.h"

#include <algorithm>
#include <cmath>

#include "toolkit/painter.h"
#include "toolkit/text_layout.h"
#include "toolkit/text_renderer.h"

namespace wf::ui {

Label::Label(std::string text, std::string name) : Control(std::move(name)), text_(std::move(text)) {
  set_mouse_filter(MouseFilter::IGNORE);
}

void Label::changed() {
  fresh_ = false;
  update_minimum_size();
}

void Label::set_text(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  changed();
}

void Label::set_autowrap(bool on) {
  if (on == autowrap_) return;
  autowrap_ = on;
  changed();
}

void Label::set_horizontal_alignment(HAlign alignment) {
  if (alignment == h_align_) return;
  h_align_ = alignment;
  changed();
}

void Label::set_vertical_alignment(VAlign alignment) {
  if (alignment == v_align_) return;
  v_align_ = alignment;
  // Only draw uses the vertical alignment, so the kept layout and the minimum size still hold.
  queue_redraw();
}

void Label::set_overrun(TextOverrun overrun) {
  if (overrun == overrun_) return;
  overrun_ = overrun;
  // CLIP leaves over-wide lines whole in the layout and relies on the control's clipping to cut
  // them.
  set_clip_contents(overrun == TextOverrun::CLIP);
  changed();
}

void Label::set_max_lines(int lines) {
  lines = std::max(0, lines);
  if (lines == max_lines_) return;
  max_lines_ = lines;
  changed();
}

void Label::on_theme_changed() {
  fresh_ = false;
}

void Label::on_resized() {
  // Needed without wrapping too: the ellipsis and the alignment depend on the width.
  fresh_ = false;
  // A wrapped label is as tall as its text at its width.
  if (autowrap_) update_minimum_size();
}

FontKey Label::font_key() const {
  return {std::max(1, theme_font_size("font_size")),
          int(std::lround(std::max(0.f, theme_constant("outline_size")))), theme_font_weight("font")};
}

TextPaint Label::paint() const {
  const Color fill = theme_color("font_color"), outline = theme_color("font_outline_color");
  return {{fill.r, fill.g, fill.b, fill.a}, {outline.r, outline.g, outline.b, outline.a}};
}

namespace {
// Only the first `lines` lines.
std::shared_ptr<const TextLayout> first_lines(std::shared_ptr<const TextLayout> layout, int lines) {
  if (lines <= 0 || layout->lines.size() <= size_t(lines)) return layout;
  // Cut in a copy, since the layout passed in is shared and const.
  auto cut = std::make_shared<TextLayout>(*layout);
  cut->lines.resize(size_t(lines));
  // Glyphs past the last kept line go as well: if that line starts at glyph 20 and has 15, 35
  // remain.
  cut->glyphs.resize(cut->lines.back().first + cut->lines.back().count);
  return cut;
}

std::shared_ptr<const TextLayout> aligned(std::shared_ptr<const TextLayout> layout, HAlign alignment,
                                          int box) {
  if (alignment == HAlign::LEFT) return layout;
  auto moved = std::make_shared<TextLayout>(*layout);
  for (TextLine& line : moved->lines) {
    // A line of 180 in a box of 300 has room 120: offset 60 centred, 120 to the right. A line
    // wider than the box starts at 0.
    const int room = std::max(0, box - line.width);
    line.offset = alignment == HAlign::CENTER ? room / 2 : room;
  }
  return moved;
}
}  // namespace

std::shared_ptr<const TextLayout> Label::layout() const {
  if (fresh_) return shown_;
  TextEngine* engine = text_engine();
  // `fresh_` stays false here, so a later call tries again once there is an engine.
  if (!engine) return nullptr;
  const FontKey key = font_key();
  const int width = std::max(1, int(std::floor(size().x)));
  full_ = engine->layout(text_, key, autowrap_ ? width : NO_WRAP);
  std::shared_ptr<const TextLayout> shown = full_;
  if (overrun_ == TextOverrun::ELLIPSIS)
    shown = ellipsize(shown, width, max_lines_);
  else
    shown = first_lines(shown, max_lines_);
  // The outline takes its width on both sides: a label 200 wide with outline 2 aligns within 196.
  shown_ = aligned(shown, h_align_, width - 2 * key.outline);
  fresh_ = true;
  return shown_;
}

bool Label::is_cut() const {
  // Called first because it also renews `full_`, which is compared below.
  std::shared_ptr<const TextLayout> shown = layout();
  if (!shown) return false;
  if (shown->glyphs.size() != full_->glyphs.size() || shown->lines.size() != full_->lines.size()) return true;
  // Clipping by width removes no glyphs, so it shows only in the width of the full text.
  return overrun_ == TextOverrun::CLIP && full_->width() > int(std::ceil(size().x));
}

Vec2 Label::content_minimum_size() const {
  TextEngine* engine = text_engine();
  if (!engine) return {};
  const FontKey key = font_key();
  const float outline = float(2 * key.outline);
  const int line_height = engine->line_height(key);
  if (autowrap_) {
    // The height depends on the current width, which is why on_resized asks for the minimum size
    // again. Three lines of 20 with outline 2 need 64.
    const auto wrapped = engine->layout(text_, key, std::max(1, int(std::floor(size().x))));
    int lines = int(wrapped->lines.size());
    if (max_lines_ > 0) lines = std::min(lines, max_lines_);
    return {0, float(lines * line_height) + outline};
  }
  const auto one_line = engine->layout(text_, key);
  // An empty text still takes the height of one line.
  int lines = std::max(1, int(one_line->lines.size()));
  if (max_lines_ > 0) lines = std::min(lines, max_lines_);
  // Text that may be cut asks for no width, so a container can make the label narrower than it.
  const float width = overrun_ == TextOverrun::NONE ? float(one_line->width()) : 0;
  return {width, float(lines * line_height) + outline};
}

void Label::draw(Painter& painter) {
  std::shared_ptr<const TextLayout> shown = layout();
  if (!shown || shown->glyphs.empty()) return;
  const float height = float(shown->height() + 2 * shown->key.outline);
  const float room = size().y - height;
  // In a label 40 tall, text 25 tall has room 15: y is 0, 7 or 15. Text taller than the label
  // makes the room negative and, unless aligned to the top, starts above it.
  const float y = v_align_ == VAlign::TOP ? 0 : v_align_ == VAlign::CENTER ? std::floor(room / 2) : room;
  painter.text(shown, {0, y}, paint());
}

}  // namespace wf::ui
