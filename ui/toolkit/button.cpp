/*
 * Measures and draws buttons and tick boxes from theme items chosen by the draw mode that
 * BaseButton reports. Text is laid out through the text engine on demand, for measuring and again
 * for drawing, so a change of text or icon only has to ask for a new minimum size. Drawing shrinks
 * the button's rectangle by the style's content margins and places icon, gap and text inside it.
 */
#include "toolkit/button.h"

#include <algorithm>
#include <cmath>

#include "toolkit/painter.h"
#include "toolkit/text_layout.h"
#include "toolkit/text_renderer.h"
#include "toolkit/vector_picture.h"

namespace wf::ui {

Button::Button(std::string text, std::string name) : BaseButton(std::move(name)), text_(std::move(text)) {}

void Button::set_text(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  update_minimum_size();
}

void Button::set_icon(SDL_Texture* icon, Vec2 size) {
  icon_ = icon;
  icon_size_ = size;
  update_minimum_size();
}

void Button::set_text_alignment(HAlign alignment) {
  alignment_ = alignment;
  queue_redraw();
}

FontKey Button::font_key() const {
  // Theme values are forced into a usable range: a font size of at least 1 and a whole outline
  // width that is not negative.
  return {std::max(1, theme_font_size("font_size")),
          int(std::lround(std::max(0.f, theme_constant("outline_size")))), theme_font_weight("font")};
}

std::shared_ptr<const TextLayout> Button::text_layout() const {
  TextEngine* engine = text_engine();
  // Null stands for no text to draw, either because the text is empty or because no text engine is
  // available; callers test for it.
  if (!engine || text_.empty()) return nullptr;
  return engine->layout(text_, font_key());
}

Vec2 Button::icon_size() const {
  if (!icon_) return {};
  // The given size counts only when both sides are positive; otherwise the texture's own pixel
  // size is used.
  if (icon_size_.x > 0 && icon_size_.y > 0) return icon_size_;
  int w = 0, h = 0;
  SDL_QueryTexture(icon_, nullptr, nullptr, &w, &h);
  return {float(w), float(h)};
}

namespace {
// Each look's style and text colour in the theme, by draw mode.
struct StateItems {
  const char* style;
  const char* font_color;
};
// Indexed by the numeric value of DrawMode, so the rows must stay in the order NORMAL, HOVER,
// PRESSED, DISABLED.
constexpr StateItems STATE_ITEMS[] = {{"normal", "font_color"},
                                      {"hover", "font_hover_color"},
                                      {"pressed", "font_pressed_color"},
                                      {"disabled", "font_disabled_color"}};

TextPaint paint_of(Color fill, Color outline) {
  return {{fill.r, fill.g, fill.b, fill.a}, {outline.r, outline.g, outline.b, outline.a}};
}
}  // namespace

StyleBox Button::current_style() const {
  return theme_style(STATE_ITEMS[int(draw_mode())].style);
}

Color Button::current_font_color() const {
  return theme_color(STATE_ITEMS[int(draw_mode())].font_color);
}

Vec2 Button::content_minimum_size() const {
  // Measured with the normal style whatever the state, so hovering or pressing does not change the
  // minimum size.
  const Margins margins = theme_style("normal").content;
  Vec2 inner;
  std::shared_ptr<const TextLayout> text = text_layout();
  TextEngine* engine = text_engine();
  // The outline adds to the height above and below: a text 20 high with an outline of 2 needs 24.
  if (text) inner = {float(text->width()), float(text->height() + 2 * text->key.outline)};
  // A button with neither text nor icon still gets the height of one text line.
  if (engine && text_.empty() && !icon_) inner.y = float(engine->line_height(font_key()));
  const Vec2 icon = icon_size();
  if (icon_) {
    inner.x += icon.x + (text ? theme_constant("h_separation") : 0);
    inner.y = std::max(inner.y, icon.y);
  }
  return inner + margins.size();
}

void Button::draw(Painter& painter) {
  const Rect own{0, 0, size().x, size().y};
  const StyleBox style = current_style();
  painter.style_box(own, style);
  if (has_focus()) painter.style_box(own, theme_style("focus"));
  const Rect inner = style.content.shrink(own);
  std::shared_ptr<const TextLayout> text = text_layout();
  const Vec2 icon = icon_size();
  const float gap = icon_ && text ? theme_constant("h_separation") : 0;
  // An inner width of 100 with an icon of 16 and a gap of 4 leaves 80 for the text; the gap counts
  // only when both are there.
  const float room_for_text = std::max(0.f, inner.w - (icon_ ? icon.x + gap : 0));
  if (text) text = ellipsize(text, int(std::floor(room_for_text)), 1);
  const float text_w = text ? float(text->width()) : 0;
  // Taken after the text was shortened, so alignment goes by what is really drawn.
  const float whole = (icon_ ? icon.x + gap : 0) + text_w;
  float x = inner.x;
  if (alignment_ == HAlign::CENTER) x += std::floor((inner.w - whole) / 2);
  if (alignment_ == HAlign::RIGHT) x += inner.w - whole;
  if (icon_) {
    const bool disabled = draw_mode() == DrawMode::DISABLED;
    painter.texture(icon_, {x, inner.y + std::floor((inner.h - icon.y) / 2), icon.x, icon.y},
                    {.tint = disabled ? theme_color("icon_disabled_color") : Color{255, 255, 255, 255}});
    x += icon.x + gap;
  }
  if (text) {
    const float h = float(text->height() + 2 * text->key.outline);
    painter.text(text, {x, inner.y + std::floor((inner.h - h) / 2)},
                 paint_of(current_font_color(), theme_color("font_outline_color")));
  }
}

// Toggle mode is on from the start, so activate flips the tick on each press, and the text stays
// at the left, beside the box.
CheckBox::CheckBox(std::string text, std::string name) : Button(std::move(text), std::move(name)) {
  set_toggle_mode(true);
  set_text_alignment(HAlign::LEFT);
}

Vec2 CheckBox::content_minimum_size() const {
  const Margins margins = theme_style("normal").content;
  const float box = theme_constant("check_size");
  std::shared_ptr<const TextLayout> text = text_layout();
  Vec2 inner{box, box};
  if (text) {
    // The box is the least size; text widens it by the gap and its own width, and raises it only
    // when taller than the box.
    inner.x += theme_constant("h_separation") + float(text->width());
    inner.y = std::max(inner.y, float(text->height()));
  }
  return inner + margins.size();
}

void CheckBox::draw(Painter& painter) {
  const Rect own{0, 0, size().x, size().y};
  const StyleBox style = current_style();
  painter.style_box(own, style);
  const Rect inner = style.content.shrink(own);
  const float box = theme_constant("check_size");
  const Rect square{inner.x, inner.y + std::floor((inner.h - box) / 2), box, box};
  const bool disabled = draw_mode() == DrawMode::DISABLED;
  // Box and tick have no disabled colours of their own, so their alpha is halved: 255 becomes 127.
  const float fade = disabled ? 0.5f : 1.f;
  auto faded = [&](Color c) { return c.with_alpha(uint8_t(float(c.a) * fade)); };
  VectorPicture mark;
  mark.rect(square, faded(theme_color("box_fill")), 0, 2);
  mark.rect_outline(square, faded(theme_color("box_color")), 2, 0, 2);
  if (is_pressed()) {
    // The corners are fractions of the box, so the tick scales with it: in a box of 20 it runs
    // from (4.4, 10.4) through (8.4, 14.4) to (16, 5.6), about 2.9 thick.
    const Vec2 tick[] = {{square.x + box * 0.22f, square.y + box * 0.52f},
                         {square.x + box * 0.42f, square.y + box * 0.72f},
                         {square.x + box * 0.8f, square.y + box * 0.28f}};
    mark.polyline(tick, std::max(2.f, box / 7), faded(theme_color("check_color")));
  }
  painter.picture(mark);
  std::shared_ptr<const TextLayout> text = text_layout();
  if (!text) return;
  const float x = square.right() + theme_constant("h_separation");
  // The text may use only what remains between the gap and the inner right edge.
  text = ellipsize(text, int(std::floor(inner.right() - x)), 1);
  painter.text(text, {x, inner.y + std::floor((inner.h - float(text->height())) / 2)},
               paint_of(current_font_color(), theme_color("font_outline_color")));
}

}  // namespace wf::ui
