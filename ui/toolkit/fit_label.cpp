/*
 * Draws one line of text shrunk by the same factor in both directions until it is no wider than
 * the control. The text and the theme's values go to the text engine, and the width of the layout
 * that comes back sets the factor. Nothing derived is stored, so a new text or alignment only has
 * to ask for a redraw.
 */
#include "toolkit/fit_label.h"

#include <algorithm>
#include <cmath>

#include "toolkit/painter.h"
#include "toolkit/text_layout.h"
#include "toolkit/text_renderer.h"

namespace wf::ui {

FitLabel::FitLabel(std::string text, std::string name) : Control(std::move(name)), text_(std::move(text)) {
  set_mouse_filter(MouseFilter::IGNORE);
  set_clip_contents(true);
}

void FitLabel::set_text(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  queue_redraw();
}

void FitLabel::set_horizontal_alignment(HAlign alignment) {
  h_align_ = alignment;
  queue_redraw();
}

void FitLabel::set_vertical_alignment(VAlign alignment) {
  v_align_ = alignment;
  queue_redraw();
}

FontKey FitLabel::font_key() const {
  return {std::max(1, theme_font_size("font_size")),
          int(std::lround(std::max(0.f, theme_constant("outline_size")))), theme_font_weight("font")};
}

std::shared_ptr<const TextLayout> FitLabel::layout() const {
  TextEngine* engine = text_engine();
  return engine ? engine->layout(text_, font_key()) : nullptr;
}

float FitLabel::fit_factor() const {
  std::shared_ptr<const TextLayout> text = layout();
  const float width = text ? float(text->width()) : 0;  // the outline on both sides included
  // The divisor is at least 1, so empty or missing text does not divide by zero. Text 200 wide in
  // a control of 150 gives 0.75; text 100 wide stays at 1.
  return std::min(1.f, size().x / std::max(width, 1.f));
}

Vec2 FitLabel::content_minimum_size() const {
  TextEngine* engine = text_engine();
  // The width is 0 because the text shrinks to whatever it gets; only the height claims room.
  return {0, engine ? float(engine->line_height(font_key())) : 0};
}

void FitLabel::draw(Painter& painter) {
  std::shared_ptr<const TextLayout> text = layout();
  if (!text || text->glyphs.empty()) return;
  const float factor = fit_factor();
  const Vec2 text_size{float(text->width()), float(text->line_height + 2 * text->key.outline)};
  // The enum's number picks the part of the spare room placed before the text: 0 none, 1 half, 2
  // all.
  const auto share = [](int alignment) { return float(alignment) / 2; };
  const Vec2 offset{(size().x - text_size.x * factor) * share(int(h_align_)),
                    (size().y - text_size.y * factor) * share(int(v_align_))};
  const Color fill = theme_color("font_color"), outline = theme_color("font_outline_color");
  const Transform2 own = painter.transform();
  painter.set_transform(own.then({offset, factor}));
  painter.text(text, {0, 0},
               {{fill.r, fill.g, fill.b, fill.a}, {outline.r, outline.g, outline.b, outline.a}});
  painter.set_transform(own);
}

}  // namespace wf::ui
