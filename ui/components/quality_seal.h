// A quality name as a small seal stamped in the quality's ink: a filled
// square with a paper rim inside, the letters in paper. The label keeps the
// name as its text, centred in the seal; a container gives the seal its own
// width, in the middle of the row unless told otherwise.
#pragma once

#include <cstdint>
#include <string>

#include "platform/value.h"
#include "toolkit/label.h"

namespace wf {

// A quality as a seal shows it: its name and the ink it is pressed in.
struct QualityMark {
  std::string text;  // empty: none
  ui::Color ink{};
};

class QualitySeal : public ui::Label {
 public:
  static constexpr float PAD_X = 9;
  static constexpr float PAD_Y = 3;

  explicit QualitySeal(std::string name = "Quality");

  // A talent's or an action's quality; none out of range.
  static QualityMark of_talent(int64_t quality);
  // An item's grade, D to S in the talents' inks lowest to highest; none out of range.
  static QualityMark of_item(int64_t grade);
  // What the details of a talent or an item are stamped with; none for other content.
  static QualityMark of(const Dict& details);

  // The mark's name in its ink.
  void show(const QualityMark& mark);

  // The seal's ink; the letters stay paper.
  void set_ink(ui::Color ink);
  ui::Color ink() const { return ink_; }
  // Where the seal is drawn in the label's own units; empty without a text.
  ui::Rect seal_rect() const;
  // A single letter's seal is as wide as it is tall.
  ui::Vec2 content_minimum_size() const override;
  void draw(ui::Painter& painter) override;

 private:
  ui::Color ink_;
};

}  // namespace wf
