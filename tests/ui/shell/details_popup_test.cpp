/*
 * Shows messages in a DetailsPopup beside various anchors and checks the geometry that results.
 * One exhibit() call settles everything in turn: text width, font size, the side of the anchor,
 * the place within the bounds, the pointer and the optional quality seal. The tests read these
 * back and compare them with fixed margins or with fresh measurements from the popup's own text
 * engine. The same popup is shown again and again, so each call must also clear what the one
 * before left behind.
 */
#include "shell/details_popup.h"

#include <gtest/gtest.h>

#include <string>

#include "components/quality_seal.h"
#include "headless.h"
#include "toolkit/label.h"
#include "toolkit/text_layout.h"
#include "toolkit/theme.h"

namespace wf {
namespace {

using Side = DetailsPopup::Side;
using ui::Rect;
using ui::Vec2;

constexpr Vec2 CANVAS{1600, 900};

struct Popup : ::testing::Test {
  ui::testing::ThemedWindow window;
  // The canvas owns the popup, so window has to be declared first and outlive every use of the
  // pointer.
  DetailsPopup* popup = window.canvas().make_child<DetailsPopup>();

  float text_width() const { return popup->text().size().x; }
  Rect box() const { return popup->rect(); }
};

TEST_F(Popup, TheTextIsAtLeast120AndAtMost460WideAndTheBoxHoldsItWithItsInsets) {
  popup->exhibit("剑", {700, 400, 60, 60}, CANVAS);
  EXPECT_TRUE(popup->is_visible());
  EXPECT_EQ(text_width(), DetailsPopup::MIN_TEXT_WIDTH);
  EXPECT_EQ(popup->text().position(), DetailsPopup::TEXT_INSET);
  // 32 is the left and right inset together, and 28 in the next check is the top and bottom one.
  EXPECT_EQ(box().w, 120 + 32);
  EXPECT_EQ(box().h, popup->text().size().y + 28);

  std::string line;
  for (int i = 0; i < 8; ++i) line += "旅人走过山口时风正大";
  popup->exhibit(line + "\n短", {700, 400, 60, 60}, CANVAS);
  EXPECT_EQ(text_width(), DetailsPopup::MAX_TEXT_WIDTH);
  // The message has two written lines, so any more must come from wrapping. The width limit alone
  // is met without a smaller font.
  EXPECT_GT(popup->text().layout()->lines.size(), 2u);  // the long line wraps
  EXPECT_EQ(popup->font_size(), popup->base_font_size());

  // The widest line decides, measured in one line.
  popup->exhibit("一二三四五六七八\n一二", {700, 400, 60, 60}, CANVAS);
  EXPECT_EQ(text_width(),
            float(popup->text().text_engine()->line_width("一二三四五六七八", popup->text().font_key())));
  // Narrow bounds narrow the text below 460.
  popup->exhibit(line, {10, 10, 20, 20}, {400, 900});
  // 400 less a margin of 12 on either side and the 32 of insets leaves 344 for the text.
  EXPECT_EQ(text_width(), 400 - 2 * 12 - 32);
}

TEST_F(Popup, ItTakesTheFirstSideOfTheAnchorWhereItFits) {
  const struct {
    // The sides are tried as right, left, above, below. An anchor across the whole width rules out
    // the first two, and with its top at only 20 it rules out above as well.
    Rect anchor;
    Side side;
  } cases[] = {
      {{700, 400, 60, 60}, Side::RIGHT}, {{1540, 400, 50, 50}, Side::LEFT},  // near the right edge
      {{0, 0, 40, 40}, Side::RIGHT},      // top-left: no room left or above
      {{0, 600, 1600, 40}, Side::ABOVE},  // the whole width, room above
      {{0, 20, 1600, 40}, Side::BELOW},   // the whole width at the top
  };
  for (const auto& c : cases) {
    popup->exhibit("青铜长剑\n攻击 +12", c.anchor, CANVAS);
    EXPECT_EQ(popup->side(), c.side) << c.anchor.x << "," << c.anchor.y;
    const Rect b = box();
    const Vec2 centre{c.anchor.x + c.anchor.w / 2, c.anchor.y + c.anchor.h / 2};
    switch (c.side) {
      case Side::RIGHT:
        EXPECT_EQ(b.x, c.anchor.right() + 24);
        // The tip is given in the box's own coordinates, so the box position is added. With the
        // box 24 away and the tip 5 away, the pointer bridges 19.
        EXPECT_EQ(popup->tip().x + b.x, c.anchor.right() + 5);
        break;
      case Side::LEFT:
        EXPECT_EQ(b.right(), c.anchor.x - 24);
        break;
      case Side::ABOVE:
        EXPECT_EQ(b.bottom(), c.anchor.y - 24);
        EXPECT_NEAR(b.x + b.w / 2, centre.x, 0.5);
        EXPECT_EQ(popup->tip().y + b.y, c.anchor.y - 5);
        break;
      case Side::BELOW:
        EXPECT_EQ(b.y, c.anchor.bottom() + 24);
        break;
    }
    // Always 12 clear of the bounds.
    EXPECT_GE(b.x, 12);
    EXPECT_GE(b.y, 12);
    EXPECT_LE(b.right(), CANVAS.x - 12);
    EXPECT_LE(b.bottom(), CANVAS.y - 12);
  }
}

TEST_F(Popup, TextTooTallShrinksOneStepAtATimeKeepingItsWidth) {
  std::string tall;
  for (int i = 0; i < 60; ++i) tall += "第" + std::to_string(i) + "行：旅人走过山口时，风正大。\n";
  popup->exhibit(tall, {700, 400, 60, 60}, CANVAS);
  const int base = popup->base_font_size();
  const int size = popup->font_size();
  EXPECT_LT(size, base);
  // 900 less the two margins of 12 and the 28 of insets leaves 848 for the text.
  const float room = CANVAS.y - 2 * 12 - 28;
  EXPECT_LE(popup->text().size().y, room);
  // One size larger would not have fitted, at the same width.
  ui::FontKey larger = popup->text().font_key();
  larger.size = size + 1;
  // Together with the check above this pins the size down: it fits, and the next one up does not,
  // so the popup has not shrunk further than it must.
  EXPECT_GT(popup->text().text_engine()->wrapped_height(tall, larger, int(text_width())), room);
  // The width was measured at the base size, before shrinking.
  ui::FontKey at_base = popup->text().font_key();
  at_base.size = base;
  // Lines with a two-digit number are the widest in the message, so one of them stands for all,
  // capped at 460.
  EXPECT_EQ(text_width(), std::min(460.f, float(popup->text().text_engine()->line_width(
                                              "第10行：旅人走过山口时，风正大。", at_base))));
  // A new message starts from the base size again.
  popup->exhibit("短", {700, 400, 60, 60}, CANVAS);
  EXPECT_EQ(popup->font_size(), base);
}

TEST_F(Popup, AQualityIsStampedAsASealAtTheEndOfTheNameOrAboveALongOne) {
  const QualityMark gold{"UR+", ui::palette::QUALITY_UR_PLUS};
  const auto line_width = [&](const std::string& line) {
    return float(popup->text().text_engine()->line_width(line, popup->text().font_key()));
  };
  // Beside the name, at the text's right edge, clear of the name and inside the box.
  popup->exhibit("远行\n旅行 求知\n前进时多走一步", {700, 400, 60, 60}, CANVAS, Side::RIGHT, gold);
  // Held by reference, so the checks after later exhibit() calls see the seal's current state,
  // while text is a copy from this first one.
  const QualitySeal& seal = popup->seal();
  ASSERT_TRUE(seal.is_visible());
  EXPECT_EQ(seal.text(), "UR+");
  EXPECT_EQ(seal.ink(), ui::palette::QUALITY_UR_PLUS);
  EXPECT_EQ(popup->message(), "远行\n旅行 求知\n前进时多走一步") << "the letters are not written into the text";
  const Rect text = popup->text().rect();
  EXPECT_EQ(text.y, DetailsPopup::TEXT_INSET.y);
  EXPECT_EQ(seal.rect().right(), text.right());
  EXPECT_GE(seal.rect().x, text.x + line_width("远行") + DetailsPopup::SEAL_GAP);
  EXPECT_GE(seal.rect().y, 0);
  EXPECT_LE(seal.rect().bottom(), box().h - DetailsPopup::TEXT_INSET.y);

  // A name too wide to share its line: the seal stands above and the text moves down under it.
  std::string name;
  // Forty characters fill the full text width and leave no room for a seal on the name's line.
  for (int i = 0; i < 4; ++i) name += "旅人走过山口时风正大";
  popup->exhibit(name + "\n短", {700, 400, 60, 60}, CANVAS, Side::RIGHT, gold);
  EXPECT_EQ(popup->text().size().x, DetailsPopup::MAX_TEXT_WIDTH);
  EXPECT_GE(popup->text().rect().y, seal.rect().bottom());
  // The box grows with the text that was moved down, keeping the usual inset below it.
  EXPECT_EQ(box().h, popup->text().rect().bottom() + DetailsPopup::TEXT_INSET.y);

  // Without a quality the seal is gone and the text as before.
  popup->exhibit("剑", {700, 400, 60, 60}, CANVAS);
  EXPECT_FALSE(seal.is_visible());
  EXPECT_EQ(popup->text().position(), DetailsPopup::TEXT_INSET);
  EXPECT_EQ(box().w, 120 + 32);
}

TEST_F(Popup, AfterClampingThePointerStillLeavesItsEdgeAwayFromTheCornersAndAimsAtTheAnchor) {
  // Two small anchors in the right-hand corners and two long strips at the bottom and top, where
  // the margin keeps the box from lining up freely with the anchor.
  const Rect anchors[] = {{1560, 870, 30, 24}, {1560, 4, 30, 24}, {4, 870, 1592, 24}, {20, 4, 1560, 20}};
  for (const Rect& anchor : anchors) {
    popup->exhibit("青铜长剑\n攻击 +12\n耐久 30/30", anchor, CANVAS);
    const Rect b = box();
    const Vec2 centre{anchor.x + anchor.w / 2, anchor.y + anchor.h / 2};
    const std::vector<Vec2> pointer = popup->pointer_triangle();
    ASSERT_EQ(pointer.size(), 3u);
    // The middle of the three points is the tip and the outer two are the base, all relative to
    // the box.
    const Vec2 tip = pointer[1] + b.position();
    const Vec2 base_a = pointer[0], base_b = pointer[2];
    const Vec2 base_mid{(base_a.x + base_b.x) / 2, (base_a.y + base_b.y) / 2};
    SCOPED_TRACE(int(popup->side()));
    switch (popup->side()) {
      case Side::RIGHT:
      case Side::LEFT:
        EXPECT_EQ(base_a.x, popup->side() == Side::RIGHT ? 0 : b.w);
        EXPECT_GE(base_mid.y, 18);
        // In the first case the anchor's centre is at y = 882, while the box ends at 888 at the
        // latest, so the base may reach only 870. The tip still goes to 882, which makes the
        // pointer lean. With a base of 20, the limit of 18 leaves at least 8 before the corner.
        EXPECT_LE(base_mid.y, b.h - 18);
        EXPECT_EQ(tip.y, centre.y);
        break;
      case Side::ABOVE:
      case Side::BELOW:
        // The base sits on the edge that faces the anchor: the bottom edge for a box above it, the
        // top edge for one below.
        EXPECT_EQ(base_a.y, popup->side() == Side::ABOVE ? b.h : 0);
        EXPECT_GE(base_mid.x, 18);
        EXPECT_LE(base_mid.x, b.w - 18);
        EXPECT_EQ(tip.x, centre.x);
        EXPECT_EQ(tip.y, popup->side() == Side::ABOVE ? anchor.y - 5 : anchor.bottom() + 5);
        break;
    }
    // The base runs along one edge, so one of the two differences is 0 and the sum is its length
    // on any side.
    EXPECT_EQ(std::abs(base_a.x - base_b.x) + std::abs(base_a.y - base_b.y), 20);
  }
}

}  // namespace
}  // namespace wf
