/*
 * Puts the small widgets of the status display on a live shell page, feeds them values or pointer
 * input, and compares the text, ratios and sizes they report. Widgets join the page through the
 * fixture's add(), and a frame is run where layout must settle before it is measured. The bar
 * tests send many rows through one widget, so state left over from an earlier row would show up as
 * a failure. The button and card tests go through the window's pointer events and so cover hit
 * testing as well.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "components/ink_decorations.h"
#include "components/press_depth.h"
#include "components/resource_bar.h"
#include "components/shield_bar.h"
#include "components/stat_card.h"
#include "model/values/numeric.h"
#include "presentation/number_format.h"
#include "shell_rig.h"
#include "toolkit/button.h"
#include "toolkit/fit_label.h"
#include "toolkit/label.h"
#include "toolkit/progress_bar.h"

namespace wf {
namespace {

using shell_testing::ShellRig;

constexpr double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();

struct Bars : ::testing::Test {
  ShellRig rig{"shell_bars"};
  ScreenNavigator& nav = rig.start();

  // The page takes ownership of the widget. The returned pointer is only borrowed and is good for
  // as long as the page keeps the child.
  template <class W>
  W* add(W* widget, const ui::Rect& r) {
    nav.page()->add_child(std::unique_ptr<W>(widget));
    widget->set_rect(r);
    return widget;
  }
};

TEST_F(Bars, AResourceBarShowsAmountOfMaximumInfinityOrAPercentage) {
  const struct {
    double amount, maximum;
    bool unlimited;
    // Figures with more digits than this turn into a percentage: with a limit of 4, 12345 of 20000
    // is 61.7 and reads 62%, while 1234 of 2000 stays as written. Zero means no limit.
    int digit_limit;
    const char* text;
    // Expected fill from 0 to 1. The odd inputs are settled here too: a maximum of 0 counts as
    // full, and NaN is treated like an unlimited amount.
    double ratio;
    bool percent;
  } cases[] = {
      {50, 120, false, 0, "50/120", 50.0 / 120, false},
      {30, 40, true, 0, "∞", 1, false},  // unlimited MP: a full bar
      {Numeric::INF, 40, false, 0, "∞", 1, false},
      {NOT_A_NUMBER, 40, false, 0, "∞", 1, false},
      {12345, 20000, false, 4, "62%", 12345.0 / 20000, true},
      {1234, 2000, false, 4, "1234/2000", 1234.0 / 2000, false},
      {50, Numeric::INF, false, 0, "50/∞", 0, false},  // a limited pool without a finite top: empty
      {5, 0, false, 3, "5/0", 1, false},
      // Below zero (a subdued player, an overkill): an empty bar that reads 0.
      {-450, 4481, false, 0, "0/4481", 0, false},
      {-12345, 20000, false, 4, "0%", 0, true},
      {-Numeric::INF, 40, false, 0, "0/40", 0, false},
  };
  auto* bar = add(new ResourceBar(), {100, 100, 400, 30});
  rig.frame();
  for (const auto& c : cases) {
    bar->set_percentage_digit_limit(c.digit_limit);
    bar->set_values(c.amount, c.maximum, c.unlimited);
    EXPECT_EQ(bar->value().text(), c.text) << c.amount << " of " << c.maximum;
    EXPECT_NEAR(bar->bar().ratio(), c.ratio, 1e-9) << c.text;
    EXPECT_EQ(bar->percent_mode(), c.percent) << c.text;
  }
  // Compact numbers count their digits as shown.
  NumberFormat::set_compact(true);
  bar->set_percentage_digit_limit(4);
  // Shown as 1235k, the amount has four digits and stays within the limit, although the raw number
  // has seven.
  bar->set_values(1234567, 2000000);
  EXPECT_EQ(bar->value().text(), "1235k/2000k");
  // The setting is made by a static call and does not belong to the bar, so it must be put back or
  // it would change the figures in later tests.
  NumberFormat::set_compact(false);
  EXPECT_EQ(bar->bar().theme_style("fill").fill, bar->ink());
}

TEST_F(Bars, PendingDamageHatchesThePartOfTheBalanceItWillTakeAndNotesIt) {
  auto* bar = add(new ResourceBar(), {100, 100, 400, 30});
  rig.frame();
  // The overlay is created by the first set_pending(), so a bar without pending damage has none.
  EXPECT_EQ(bar->overlay(), nullptr);
  bar->set_values(50, 120);
  bar->set_pending(30, 50, 120);
  rig.frame();
  PendingDamageOverlay* overlay = bar->overlay();
  ASSERT_NE(overlay, nullptr);
  const float width = overlay->size().x;
  EXPECT_GT(width, 0);
  EXPECT_EQ(overlay->size().y, bar->bar().size().y - 6);  // 3 free above and below
  // Damage eats the balance from its top end: 30 out of 50 hatches from 20/120 to 50/120 of the
  // width.
  EXPECT_NEAR(overlay->span().left, 20.0 / 120 * width, 1e-3);
  EXPECT_NEAR(overlay->span().right, 50.0 / 120 * width, 1e-3);
  EXPECT_EQ(bar->value().text(), "50/120 待结算 30");
  // Set again, the note is not repeated.
  bar->set_pending(30, 50, 120);
  EXPECT_EQ(bar->value().text(), "50/120 待结算 30");

  bar->set_pending(80, 50, 120);  // more than the balance: from the left end
  // 50 - 80 would start the hatch left of the bar, so the start is held at 0.
  EXPECT_EQ(overlay->span().left, 0);
  bar->set_pending(0, 50, 120);
  EXPECT_EQ(overlay->span().right - overlay->span().left, 0);
  EXPECT_EQ(bar->value().text(), "50/120");
  // Already below zero: nothing of the bar left to hatch, and the figure stays at 0.
  bar->set_values(-40, 120);
  bar->set_pending(30, -40, 120);
  EXPECT_EQ(overlay->span().right - overlay->span().left, 0);
  EXPECT_EQ(bar->value().text(), "0/120 待结算 30");
  // No note in percent mode.
  bar->set_percentage_digit_limit(4);
  bar->set_values(12345, 20000);
  bar->set_pending(300, 12345, 20000);
  EXPECT_EQ(bar->value().text(), "62%");
}

TEST_F(Bars, AShieldBarShowsTheShieldAndTheBlockedHitsOrHides) {
  const struct {
    double amount;
    int64_t hits;
    // The bar is scaled against the larger of this and the amount: 40 against 200 fills 0.2, while
    // 300 becomes its own scale and fills 1. Blocked hits without an amount also show a full bar.
    double reference;
    bool shown;
    double ratio;
    const char* text;
  } cases[] = {
      {0, 2, 200, true, 1, "可抵挡2次"},        {40, 0, 200, true, 0.2, "40"},
      {40, 2, 200, true, 0.2, "40，可抵挡2次"}, {300, 0, 200, true, 1, "300"},  // scaled against the larger
      {Numeric::INF, 0, 200, true, 1, "∞"},     {0, 0, 200, false, 0, ""},
  };
  auto* shield = add(new ShieldBar(), {100, 100, 400, 26});
  rig.frame();
  for (const auto& c : cases) {
    shield->set_values(c.amount, c.hits, c.reference);
    EXPECT_EQ(shield->visual().is_visible(), c.shown) << c.text;
    EXPECT_NEAR(shield->bar().ratio(), c.ratio, 1e-9) << c.text;
    EXPECT_EQ(shield->value().text(), c.text);
  }
}

TEST_F(Bars, TheBannerNarrowsToItsSlantAndTheSeparatorIsTwoLines) {
  auto* banner = add(new BannerPlate(), {0, 0, 300, 40});
  EXPECT_EQ(banner->banner_width(), 100);
  banner->set_emphatic(true);
  EXPECT_EQ(banner->banner_width(), 135);  // 135 at the top, 105 at the bottom
  // The banner is still emphatic. 135 of 300 would make 450 here if it grew in proportion, but it
  // stops at 220.
  banner->set_size({1000, 40});
  EXPECT_EQ(banner->banner_width(), 220);
  EXPECT_EQ(banner->banner_width() - BannerPlate::SLANT, 190);
}

TEST_F(Bars, PressDepthLiftsAHoveredButtonPressesAHeldOneAndLeavesADisabledOneFlat) {
  auto* button = add(new ui::Button("出发"), {200, 200, 160, 48});
  auto* depth = button->make_child<PressDepth>();
  rig.frame();
  // Half of 160 by 48, so scaling works from the middle and does not push the button to one side.
  EXPECT_EQ(button->pivot_offset(), (ui::Vec2{80, 24}));
  EXPECT_EQ(depth->depth(), PressDepth::REST_DEPTH);
  rig.hover(*button);
  EXPECT_EQ(depth->target_scale(), PressDepth::HOVER_SCALE);
  EXPECT_EQ(depth->depth(), PressDepth::HOVER_DEPTH);
  // The target changes as soon as the pointer arrives, but the scale eases towards it over frames;
  // 0.15 s is enough to get there.
  for (int i = 0; i < 5; ++i) rig.wait(0.03);
  EXPECT_FLOAT_EQ(button->scale(), PressDepth::HOVER_SCALE);
  // Scaled about its middle: the centre stays put.
  const ui::Rect r = button->global_rect();
  EXPECT_NEAR(r.x + r.w / 2, 280, 1e-3);
  rig.window.pointer(ui::InputEvent::Kind::POINTER_PRESS, {280, 224});
  EXPECT_EQ(depth->target_scale(), PressDepth::PRESSED_SCALE);
  EXPECT_EQ(depth->depth(), 0);
  rig.window.pointer(ui::InputEvent::Kind::POINTER_RELEASE, {280, 224});
  button->set_disabled(true);
  // Disabling puts the scale back at once: no frame has run since the release, so there was no
  // time to ease.
  EXPECT_EQ(button->scale(), 1);
  EXPECT_EQ(depth->depth(), 0);
}

TEST_F(Bars, AStatCardShowsItsDetailsOnHoverAndOnALongPress) {
  auto* card = add(new StatCard(), {200, 200, 160, 70});
  card->configure("力量", "12", "力量：提高攻击", &nav);
  rig.frame();
  EXPECT_EQ(card->caption().text(), "力量");
  EXPECT_EQ(card->amount().text(), "12");
  rig.hover(*card);
  EXPECT_EQ(nav.details().message(), "力量：提高攻击");
  // The card spans 200 to 360 across and 200 to 270 down, so this point is well off it and ends
  // the hover.
  rig.window.pointer(ui::InputEvent::Kind::POINTER_MOTION, {900, 800});
  EXPECT_FALSE(nav.details().is_visible());
  rig.long_press({280, 235});
  EXPECT_TRUE(nav.details().is_visible());
  // The details are anchored to the whole card, not to the point that was pressed.
  EXPECT_EQ(nav.details().anchor(), card->global_rect());
}

}  // namespace
}  // namespace wf
