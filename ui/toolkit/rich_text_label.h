// A box of rich text (the markup of text_rich.h) wrapped at its width, in the
// theme's "default_color", "font_outline_color", "outline_size" and
// "normal_font_size" of type "RichTextLabel"; what is taller than the box is cut
// at its bottom. FitRichText lowers its font size until its content fits.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "toolkit/control.h"
#include "toolkit/font_library.h"

namespace wf::ui {

struct TextLayout;

class RichTextLabel : public Control {
 public:
  explicit RichTextLabel(std::string markup = {}, std::string name = "RichTextLabel");

  virtual void set_text(std::string markup);
  const std::string& text() const { return markup_; }
  // Replaces the theme's size (all five rich text sizes alike); nothing: the theme's.
  void set_font_size(std::optional<int> size);
  int font_size() const;
  FontKey font_key() const;
  // The height of the content laid out at the box's width.
  int content_height() const;
  // The box asks containers for that height at least: it grows with its text
  // at the width it is given.
  void set_fit_content_height(bool on);
  Vec2 content_minimum_size() const override;
  std::shared_ptr<const TextLayout> layout() const;

  std::string_view theme_type() const override { return "RichTextLabel"; }
  void draw(Painter& painter) override;

 protected:
  void on_resized() override;

 private:
  void content_changed();

  std::string markup_;
  std::optional<int> font_size_;
  bool fit_height_ = false;
  float measured_width_ = -1;
};

// Fits by lowering the font size one step at a time from `default_font_size`
// until the content is no taller than the box, or the size is 1. A fit is asked
// for when it enters the tree, when the text is set and when it is resized, and
// runs once at the end of the frame; asking again for the same text at the same
// size does nothing.
class FitRichText : public RichTextLabel {
 public:
  explicit FitRichText(std::string markup = {}, std::string name = "FitRichText");

  void set_text(std::string markup) override;
  void set_default_font_size(int size);
  int default_font_size() const { return default_size_; }
  void request_fit();
  void fit();
  bool fit_pending() const { return pending_; }

  std::string_view theme_type() const override { return "FitRichText"; }
  std::string_view theme_base_type() const override { return "RichTextLabel"; }

 protected:
  void on_enter() override;
  void on_resized() override { request_fit(); }

 private:
  int default_size_ = 22;
  bool pending_ = false;
  bool fitted_ = false;
  std::string fitted_text_;
  Vec2 fitted_size_;
};

}  // namespace wf::ui
