// The one callout of the interface: the details of whatever the pointer rests
// on, or a long press revealed, in a dark box with cut corners beside its
// anchor and a pointer aimed at it. It sizes itself to its text, takes the
// first side of the anchor where it fits (the side asked for, else right,
// left, above, below), keeps
// clear of the bounds' edges, and shrinks its font when the text is too tall.
// A talent's or an item's quality is stamped as a seal at the end of the
// first line, or above the text when that line leaves no room for it.
// Only the navigator calls it.
#pragma once

#include <string>
#include <vector>

#include "components/quality_seal.h"
#include "toolkit/control.h"

namespace wf::ui {
class Label;
}

namespace wf {

class DetailsPopup : public ui::Control {
 public:
  static constexpr ui::Color FILL_COLOR = ui::Color::rgb(0x18170f);
  static constexpr float MARGIN = 12;  // from the bounds
  static constexpr float GAP = 24;     // from the anchor
  static constexpr float CORNER_CUT = 4;
  static constexpr ui::Vec2 TEXT_INSET{16, 14};
  static constexpr float MIN_TEXT_WIDTH = 120;
  static constexpr float MAX_TEXT_WIDTH = 460;
  static constexpr float POINTER_HALF_WIDTH = 10;
  static constexpr float POINTER_CORNER_KEEP = 18;
  static constexpr float POINTER_TIP_GAP = 5;
  static constexpr float SEAL_GAP = 12;  // from the first line's end, or above the text
  static constexpr int SEAL_FONT_SIZE = 16;

  enum class Side { RIGHT, LEFT, ABOVE, BELOW };

  DetailsPopup();

  // The anchor in the bounds' coordinates (the canvas).
  void exhibit(const std::string& message, const ui::Rect& anchor, ui::Vec2 bounds,
               Side first = Side::RIGHT, const QualityMark& quality = {});
  void hide();
  void reposition();

  const std::string& message() const;
  const ui::Rect& anchor() const { return anchor_; }
  Side side() const { return side_; }
  // Relative to the box.
  ui::Vec2 tip() const { return tip_; }
  ui::Label& text() const { return *text_; }
  // Hidden when the details name no quality.
  const QualitySeal& seal() const { return *seal_; }
  int font_size() const { return font_size_; }
  int base_font_size() const { return base_size_; }

  // The box with its corners cut and the pointer, in the popup's coordinates.
  std::vector<ui::Vec2> box_outline() const;
  std::vector<ui::Vec2> pointer_triangle() const;

  void draw(ui::Painter& painter) override;

 protected:
  void on_enter() override;
  void on_resized() override { reposition(); }

 private:
  void set_font_size(int size);
  float measured_width(const std::string& message) const;
  float wrapped_height(float width) const;
  // Places the seal by the text's first line at that width; returns how far
  // the text moves down to clear it.
  float place_seal(const std::string& first_line, float width);

  ui::Label* text_;
  QualitySeal* seal_;
  ui::Rect anchor_;
  ui::Vec2 bounds_;
  Side side_ = Side::RIGHT;
  Side first_ = Side::RIGHT;
  ui::Vec2 tip_;
  int base_size_ = 0;
  int font_size_ = 0;
};

}  // namespace wf
