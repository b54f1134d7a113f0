/*
 * Lays marked-up text out at the control's current width and draws it, asking the text engine for
 * the layout whenever it is needed. A label that fits its height reports the laid-out height as
 * its minimum. The second class keeps the box and shrinks the font instead, putting the work off
 * so that several changes lead to one fit.
 */
#include "toolkit/rich_text_label.h"

#include <algorithm>
#include <cmath>

#include "toolkit/painter.h"
#include "toolkit/scene_tree.h"
#include "toolkit/text_layout.h"
#include "toolkit/text_renderer.h"

namespace wf::ui {

RichTextLabel::RichTextLabel(std::string markup, std::string name)
    : Control(std::move(name)), markup_(std::move(markup)) {
  set_clip_contents(true);
}

void RichTextLabel::set_text(std::string markup) {
  if (markup == markup_) return;
  markup_ = std::move(markup);
  content_changed();
}

void RichTextLabel::set_font_size(std::optional<int> size) {
  // Limited before the comparison, so 0 and 1 count as the same size and cause no new layout.
  if (size) size = std::max(1, *size);
  if (size == font_size_) return;
  font_size_ = size;
  content_changed();
}

void RichTextLabel::set_fit_content_height(bool on) {
  if (on == fit_height_) return;
  fit_height_ = on;
  update_minimum_size();
}

Vec2 RichTextLabel::content_minimum_size() const {
  return fit_height_ ? Vec2{0, float(content_height())} : Vec2{};
}

void RichTextLabel::content_changed() {
  queue_redraw();
  if (fit_height_) update_minimum_size();
}

void RichTextLabel::on_resized() {
  // Only a new width wraps the text anew.
  if (!fit_height_ || size().x == measured_width_) return;
  measured_width_ = size().x;
  update_minimum_size();
}

int RichTextLabel::font_size() const {
  return font_size_ ? *font_size_ : std::max(1, theme_font_size("normal_font_size"));
}

FontKey RichTextLabel::font_key() const {
  return {font_size(), int(std::lround(std::max(0.f, theme_constant("outline_size")))), FontWeight::REGULAR};
}

std::shared_ptr<const TextLayout> RichTextLabel::layout() const {
  TextEngine* engine = text_engine();
  if (!engine) return nullptr;
  // The wrap width is at least 1, even while the control has no width yet.
  return engine->layout_rich(markup_, font_key(), std::max(1, int(std::floor(size().x))));
}

int RichTextLabel::content_height() const {
  std::shared_ptr<const TextLayout> laid_out = layout();
  // The outline reaches beyond the text above and below, hence twice.
  return laid_out ? laid_out->height() + 2 * laid_out->key.outline : 0;
}

void RichTextLabel::draw(Painter& painter) {
  std::shared_ptr<const TextLayout> laid_out = layout();
  if (!laid_out) return;
  const Color fill = theme_color("default_color"), outline = theme_color("font_outline_color");
  painter.text(laid_out, {0, 0},
               {{fill.r, fill.g, fill.b, fill.a}, {outline.r, outline.g, outline.b, outline.a}});
}

FitRichText::FitRichText(std::string markup, std::string name)
    : RichTextLabel(std::move(markup), std::move(name)) {}

void FitRichText::set_text(std::string markup) {
  RichTextLabel::set_text(std::move(markup));
  request_fit();
}

void FitRichText::set_default_font_size(int size) {
  default_size_ = std::max(1, size);
  // Only text and box size are remembered from the last fit, so a new default size has to void it
  // by hand.
  fitted_ = false;
  request_fit();
}

void FitRichText::on_enter() {
  RichTextLabel::on_enter();
  // A request made outside the tree set this flag without queuing anything; left set, it would
  // block every later request.
  pending_ = false;
  request_fit();
}

void FitRichText::request_fit() {
  if (pending_ || (fitted_ && fitted_text_ == text() && fitted_size_ == size())) return;
  pending_ = true;
  if (!tree()) return;  // asked again on entering
  WeakRef<Control, Node> self = ref<Control>();
  tree()->call_deferred([self] {
    // The box may be gone by now, or already fitted by an earlier call; the weak handle and the
    // flag cover both.
    if (auto* box = dynamic_cast<FitRichText*>(self.get()); box && box->pending_) box->fit();
  });
}

void FitRichText::fit() {
  // Cleared before the work, and the inputs are noted even for an empty box, which is tried again
  // once its text or size differs. Fitting starts from the default size each time, so text can
  // grow back, and steps down by one until the height fits or the size is 1.
  pending_ = false;
  fitted_ = true;
  fitted_text_ = text();
  fitted_size_ = size();
  if (!(size().x > 0) || !(size().y > 0)) return;
  int font = default_size_;
  set_font_size(font);
  while (float(content_height()) > size().y && font > 1) set_font_size(--font);
}

}  // namespace wf::ui
