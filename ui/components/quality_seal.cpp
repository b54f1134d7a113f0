/*
 * Maps quality ordinals to a name and an ink, and draws the pair as a stamped label. The kind in a
 * record decides whether the talent scale or the item scale is read, and show passes the resulting
 * mark to the label. Both lookups check the range before indexing, and what they cannot place
 * becomes an empty mark, for which no seal is drawn.
 */
#include "components/quality_seal.h"

#include <algorithm>
#include <array>
#include <utility>

#include "components/record_fields.h"
#include "model/definitions/content_definition.h"
#include "model/definitions/item_definition.h"
#include "model/values/item_quality.h"
#include "toolkit/painter.h"
#include "toolkit/theme.h"

namespace wf {
namespace {

using Kind = ContentDefinition::Kind;

// Indexed by the talent quality's ordinal, so the order here must follow that enum.
constexpr std::array<ui::Color, 6> TALENT_INKS{ui::palette::QUALITY_R,       ui::palette::QUALITY_SR,
                                               ui::palette::QUALITY_SSR,     ui::palette::QUALITY_UR,
                                               ui::palette::QUALITY_UR_PLUS, ui::palette::QUALITY_EX};
// Indexed by item grade. The scales part at 4: an item takes QUALITY_EX there, a talent
// QUALITY_UR_PLUS.
constexpr std::array<ui::Color, ITEM_QUALITY_COUNT> ITEM_INKS{ui::palette::QUALITY_R, ui::palette::QUALITY_SR,
                                                              ui::palette::QUALITY_SSR, ui::palette::QUALITY_UR,
                                                              ui::palette::QUALITY_EX};

// A missing ordinal is none, not the first grade.
int64_t ordinal(const Dict& details, const char* key) {
  const Value& value = fields::at(details, key);
  // Minus one fails the lower bound in both lookups, so a value that is absent or not an integer
  // ends as an empty mark.
  return value.is_int() ? value.as_int() : -1;
}

}  // namespace

QualityMark QualitySeal::of_talent(int64_t quality) {
  // The last test protects the ink table if QUALITY_COUNT ever exceeds its entries.
  if (quality < 0 || quality >= ContentDefinition::QUALITY_COUNT || quality >= int64_t(TALENT_INKS.size()))
    return {{}, ui::palette::INK};
  return {quality_name(static_cast<ContentDefinition::Quality>(quality)), TALENT_INKS[size_t(quality)]};
}

QualityMark QualitySeal::of_item(int64_t grade) {
  if (grade < 0 || grade >= ITEM_QUALITY_COUNT) return {{}, ui::palette::INK};
  return {item_quality_name(static_cast<ItemDefinition::ItemQuality>(grade)), ITEM_INKS[size_t(grade)]};
}

QualityMark QualitySeal::of(const Dict& details) {
  const int64_t kind = ordinal(details, "kind");
  if (kind == int64_t(Kind::TALENT)) return of_talent(ordinal(details, "quality"));
  // Equipment and consumables keep their grade under a key of their own; the talents' key is not
  // read for them.
  if (kind == int64_t(Kind::EQUIPMENT) || kind == int64_t(Kind::CONSUMABLE))
    return of_item(ordinal(details, "item_quality"));
  return {{}, ui::palette::INK};
}

void QualitySeal::show(const QualityMark& mark) {
  set_text(mark.text);
  set_ink(mark.ink);
}

QualitySeal::QualitySeal(std::string name) : Label({}, std::move(name)), ink_(ui::palette::INK) {
  add_color_override("font_color", ui::palette::PAPER);
  set_horizontal_alignment(ui::HAlign::CENTER);
  set_vertical_alignment(ui::VAlign::CENTER);
  set_h_size_flags(ui::SIZE_SHRINK_CENTER);
}

void QualitySeal::set_ink(ui::Color ink) {
  if (ink == ink_) return;
  ink_ = ink;
  queue_redraw();
}

// Padding is added only when there is text, so an empty seal claims no padded space. Text of 10 by
// 20 gives a height of 26 and a width of 28; text 6 wide would give 24, which is raised to 26 to
// keep the seal square.
ui::Vec2 QualitySeal::content_minimum_size() const {
  const ui::Vec2 text = Label::content_minimum_size();
  if (text.x <= 0) return text;
  const float h = text.y + 2 * PAD_Y;
  return {std::max(text.x + 2 * PAD_X, h), h};
}

ui::Rect QualitySeal::seal_rect() const {
  if (text().empty()) return {};
  const ui::Vec2 wanted = content_minimum_size();
  // The seal keeps its wanted size in a larger label and shrinks with a smaller one. In a label
  // 100 wide, a seal of 28 starts at x = 36.
  const float w = std::min(size().x, wanted.x), h = std::min(size().y, wanted.y);
  return {(size().x - w) / 2, (size().y - h) / 2, w, h};
}

void QualitySeal::draw(ui::Painter& painter) {
  const ui::Rect r = seal_rect();
  if (r.w > 0 && r.h > 0) {
    // Pressed a little unevenly, as a stamp is: a darker rim and a paper line inside it.
    painter.fill_rect(r, ink_.with_alpha(235));
    painter.frame(r, ink_, 2);
    painter.frame({r.x + 3, r.y + 3, r.w - 6, r.h - 6}, ui::palette::PAPER.with_alpha(170), 1);
  }
  // Comes last so that the letters lie over the fill.
  Label::draw(painter);
}

}  // namespace wf
