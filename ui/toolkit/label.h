// A text in the theme's font and colours ("font_size", "font", "font_color",
// "font_outline_color" and "outline_size" of type "Label"). One line
// per paragraph, or wrapped at the label's width; text that does not fit can be
// cut with an ellipsis, or to a number of lines. Drawn as one picture at the
// scale it is shown at, so it stays crisp whatever the window and the control's
// scale. Labels let the pointer through.
#pragma once

#include <memory>
#include <string>

#include "toolkit/control.h"
#include "toolkit/font_library.h"

namespace wf::ui {

struct TextLayout;
struct TextPaint;

enum class HAlign : uint8_t { LEFT, CENTER, RIGHT };
enum class VAlign : uint8_t { TOP, CENTER, BOTTOM };
// What becomes of text wider than the label (or of lines past the maximum):
// NONE makes the label as wide as its text needs; CLIP cuts it at the edge;
// ELLIPSIS ends what fits with "…".
enum class TextOverrun : uint8_t { NONE, CLIP, ELLIPSIS };

class Label : public Control {
 public:
  explicit Label(std::string text = {}, std::string name = "Label");

  void set_text(std::string text);
  const std::string& text() const { return text_; }
  void set_autowrap(bool on);
  bool autowrap() const { return autowrap_; }
  void set_horizontal_alignment(HAlign alignment);
  void set_vertical_alignment(VAlign alignment);
  HAlign horizontal_alignment() const { return h_align_; }
  VAlign vertical_alignment() const { return v_align_; }
  void set_overrun(TextOverrun overrun);
  TextOverrun overrun() const { return overrun_; }
  // At most this many lines (0: all).
  void set_max_lines(int lines);

  FontKey font_key() const;
  // The text as it is drawn at the label's size: wrapped, cut and aligned. Null
  // without fonts.
  std::shared_ptr<const TextLayout> layout() const;
  // Whether anything of the text is cut away at this size.
  bool is_cut() const;

  std::string_view theme_type() const override { return "Label"; }
  Vec2 content_minimum_size() const override;
  void draw(Painter& painter) override;

 protected:
  void on_theme_changed() override;
  void on_resized() override;
  // Text, font or size changed.
  void changed();
  TextPaint paint() const;

 private:
  std::string text_;
  bool autowrap_ = false;
  HAlign h_align_ = HAlign::LEFT;
  VAlign v_align_ = VAlign::TOP;
  TextOverrun overrun_ = TextOverrun::NONE;
  int max_lines_ = 0;
  // What layout() made last, and from what.
  mutable std::shared_ptr<const TextLayout> full_, shown_;
  mutable bool fresh_ = false;
};

}  // namespace wf::ui
