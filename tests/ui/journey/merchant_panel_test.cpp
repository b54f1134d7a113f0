// The merchant panel against canned snapshots: pages of goods, when it shows,
// prices the player cannot pay before and after a sale, and nothing pressed
// while the session is busy; and the picture band above it.
#include "components/merchant_panel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "battle/battle_state.h"
#include "components/icon_slot.h"
#include "components/merchant_band.h"
#include "components/merchant_offer_tile.h"
#include "components/record_fields.h"
#include "side_panel_rig.h"
#include "toolkit/button.h"
#include "toolkit/grid_container.h"
#include "toolkit/label.h"

namespace wf {
namespace {

using side_panel_testing::offer;
using side_panel_testing::side_snapshot;
using side_panel_testing::SidePanelRig;

// Feeds canned snapshots to a MerchantPanel and a MerchantBand in a SidePanelRig and checks what
// they show. Each feed stands for a new state of the session, and the panel weighs it against what
// it kept from the last one: the merchant's uid decides whether the page in view is kept. at()
// builds the snapshot, goods() the offers, and clicks go through the rig after a frame has laid
// the tiles out. The band is tested apart from the fixture, with a rig of its own.
constexpr ui::Rect MERCHANT_AT{360, 252, 880, 420};

struct MerchantTest : ::testing::Test {
  SidePanelRig rig{"side_merchant"};
  MerchantPanel& panel = rig.add<MerchantPanel>(MERCHANT_AT);

  // Extra parts are merged beside the merchant, which is how a test adds a battle or the busy
  // flag; a merchant entry among them would be overwritten.
  static Dict at(const char* uid, Array goods, Dict parts = {}) {
    parts.set("merchant", Dict{{"uid", uid}, {"name", "行脚商人"}, {"goods", std::move(goods)}});
    return side_snapshot(parts);
  }
  static Array goods(int count) {
    Array out;
    for (int i = 0; i < count; ++i) out.push_back(offer(i, 10 + i));
    return out;
  }
  MerchantOfferTile& tile(int i) { return panel.tile(i); }
};

TEST_F(MerchantTest, PagesHoldThreeRowsAndTheLastKeepsAFullPagesSize) {
  // Taken from the panel's constants, so page + 1 goods make two pages with a single offer on the
  // second, whatever the grid's shape.
  const int page = MerchantPanel::COLUMNS * MerchantPanel::ROWS;
  rig.feed(panel, at("m1", goods(page + 1)));
  EXPECT_TRUE(panel.is_visible());
  EXPECT_EQ(panel.title().text(), "行脚商人");
  EXPECT_EQ(panel.page_count(), 2);
  EXPECT_EQ(int(panel.goods().child_count()), page);
  EXPECT_TRUE(panel.next().is_visible());
  rig.frame();
  const ui::Vec2 full = panel.goods().size();
  ASSERT_TRUE(rig.click(panel.next()));
  EXPECT_EQ(panel.goods().child_count(), 1u);
  rig.frame();
  EXPECT_EQ(panel.goods().size(), full);
  EXPECT_TRUE(panel.next().is_disabled());

  // Buying keeps the page; another merchant opens on its first.
  rig.feed(panel, at("m1", goods(page + 1)));
  EXPECT_EQ(panel.page(), 1);
  rig.feed(panel, at("m2", goods(page + 1)));
  EXPECT_EQ(panel.page(), 0);

  // Exactly a full page makes one page and not an empty second one; no goods at all still count as
  // one page.
  rig.feed(panel, at("m2", goods(page)));
  EXPECT_EQ(panel.page_count(), 1);
  EXPECT_FALSE(panel.next().is_visible());
  EXPECT_FALSE(panel.previous().is_visible());
  rig.feed(panel, at("m2", {}));
  EXPECT_EQ(panel.goods().child_count(), 0u);
  EXPECT_EQ(panel.page_count(), 1);
  EXPECT_FALSE(panel.next().is_visible());
}

TEST_F(MerchantTest, HiddenAwayFromAMerchantAndInBattleAndForgetsTheMerchantThen) {
  const int page = MerchantPanel::COLUMNS * MerchantPanel::ROWS;
  rig.feed(panel, side_snapshot());
  EXPECT_FALSE(panel.is_visible());
  rig.feed(panel, at("m1", goods(page + 1)));
  // Leaves the first page, since a merchant that was still on page 0 could not show that its page
  // had been forgotten.
  panel.turn_page(1);
  ASSERT_EQ(panel.page(), 1);
  Dict battle =
      at("m1", goods(page + 1), Dict{{"battle", Dict{{"phase", int64_t(BattleState::Phase::READY)}}}});
  rig.feed(panel, battle);
  EXPECT_FALSE(panel.is_visible());
  // With the uid cleared by the battle, m1 counts as a new merchant when it returns and opens on
  // its first page, though the same uid kept its page in the test above.
  EXPECT_EQ(panel.merchant_uid(), "");
  rig.feed(panel, at("m1", goods(page + 1)));
  EXPECT_EQ(panel.page(), 0);
}

TEST_F(MerchantTest, PricesTellWhatThePlayerCannotPayUntilASaleBringsTheGold) {
  Array short_of_gold{offer(0, 40), offer(1, 300, 1, /*affordable=*/false), offer(2, 20, /*remaining=*/0)};
  rig.feed(panel, at("m1", short_of_gold));
  EXPECT_EQ(tile(1).price().text(), "300G");
  EXPECT_EQ(tile(1).price().theme_color("font_color"), MerchantOfferTile::UNAFFORDABLE);
  EXPECT_NE(tile(0).price().theme_color("font_color"), MerchantOfferTile::UNAFFORDABLE);
  EXPECT_TRUE(tile(2).slot().unavailable());
  EXPECT_FALSE(tile(0).slot().unavailable());
  rig.frame();
  // A price out of reach colours the label but does not lock the tile: the press still opens the
  // offer.
  ASSERT_TRUE(rig.click(tile(1).slot()));
  ASSERT_TRUE(rig.navigator->has_modal(ScreenNavigator::CONTENT_MODAL));
  // Refers into the navigator's stack, so it is read before close_modal() takes the entry away.
  const Dict& opened = rig.navigator->modals().back()->payload;
  EXPECT_EQ(fields::text(opened, "merchant_uid"), "m1");
  EXPECT_EQ(fields::text(opened, "offer_id"), "offer1");
  rig.navigator->close_modal();
  rig.frame();

  // After a sale the same offer is within reach.
  rig.feed(panel, at("m1", Array{offer(0, 40), offer(1, 300), offer(2, 20, 0)}));
  EXPECT_NE(tile(1).price().theme_color("font_color"), MerchantOfferTile::UNAFFORDABLE);
}

TEST_F(MerchantTest, NothingTurnsOrOpensWhileBusy) {
  const int page = MerchantPanel::COLUMNS * MerchantPanel::ROWS;
  rig.feed(panel, at("m1", goods(page + 1), Dict{{"busy", true}}));
  EXPECT_TRUE(panel.next().is_disabled());
  EXPECT_TRUE(tile(0).slot().is_disabled());
  // Called past the disabled button, so it is the panel itself that refuses to turn.
  panel.turn_page(1);
  EXPECT_EQ(panel.page(), 0);
  // Lifts the busy state without a new snapshot, so buttons and tiles have to follow at once.
  panel.availability(false);
  EXPECT_FALSE(panel.next().is_disabled());
  EXPECT_FALSE(tile(0).slot().is_disabled());
  panel.turn_page(1);
  EXPECT_EQ(panel.page(), 1);
}

// The band shows the merchant's portrait exactly while the panel shows; a
// portrait whose file is missing is drawn as the placeholder.
TEST(MerchantBandTest, ShowsThePortraitWhileAMerchantIsOpen) {
  SidePanelRig rig{"side_merchant_band"};
  MerchantBand& band = rig.add<MerchantBand>({360, 16, 880, 190});
  auto at = [](const char* portrait, Dict parts = {}) {
    parts.set("merchant", Dict{{"uid", "m1"}, {"name", "行脚商人"}, {"goods", Array{}}, {"portrait", portrait}});
    return side_snapshot(parts);
  };
  struct Case {
    const char* what;
    Dict snapshot;
    bool shown;
    std::string picture;
  };
  const Case cases[] = {
      {"at a merchant", at("assets/illustrations/merchants/roadside.webp"), true,
       "assets/illustrations/merchants/roadside.webp"},
      {"a missing file", at("assets/illustrations/merchants/nowhere.webp"), true,
       "assets/illustrations/merchants/nowhere.webp"},
      {"no merchant", side_snapshot(), false, ""},
      {"a battle at the merchant",
       at("assets/illustrations/merchants/roadside.webp",
          Dict{{"battle", Dict{{"phase", int64_t(BattleState::Phase::READY)}}}}),
       false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rig.feed(band, c.snapshot);
    EXPECT_EQ(band.is_visible(), c.shown);
    if (!c.shown) continue;
    // The path asked for is kept even when its file is missing, while the picture beside it is
    // then the placeholder and not null.
    EXPECT_EQ(band.shown_picture(), c.picture);
    EXPECT_NE(band.picture(), nullptr);
    rig.frame();
  }
}

}  // namespace
}  // namespace wf
