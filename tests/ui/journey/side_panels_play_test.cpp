// The side panels over the standard rules with the whole-run fixture: at the
// pedlar the merchant panel shows its goods from the session's own view, and
// a purchase and a sale, sent as the offer's and the item's details would,
// show in the merchant's stock, the inventory and the offer's price.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <utility>

#include "components/icon_slot.h"
#include "components/inventory_panel.h"
#include "components/merchant_offer_tile.h"
#include "components/merchant_panel.h"
#include "components/record_fields.h"
#include "fixtures/content_fixture.h"
#include "fixtures/fixture_whole_run.h"
#include "journey_rig.h"
#include "platform/err.h"
#include "run/merchant_controller.h"
#include "screens/journey_screen.h"
#include "support/session_harness.h"
#include "toolkit/fit_label.h"
#include "toolkit/grid_container.h"
#include "toolkit/label.h"

namespace wf {
namespace {

// Finds the panel by its dynamic type and returns the first match.
template <class Panel>
Panel& panel_of(JourneyScreen& screen) {
  for (SessionPanel* panel : screen.panels())
    if (auto* found = dynamic_cast<Panel*>(panel)) return *found;
  // Throwing lets the function return a reference that callers need not check; a page without the
  // panel fails the test here.
  throw std::runtime_error("no such panel");
}

// The uid and the slot index of the first owned item of that definition.
std::pair<std::string, int> item_at(const Dict& snapshot, const char* id) {
  // Counts just equipment and consumables, the entries taken to fill inventory slots. With a
  // talent, a sword and a herb owned in that order, the herb is at index 1, not 2.
  int index = 0;
  for (const Value& entry : fields::list(snapshot, "owned")) {
    const int64_t kind = fields::whole(entry.as_dict(), "kind");
    if (kind != int64_t(ContentDefinition::Kind::EQUIPMENT) &&
        kind != int64_t(ContentDefinition::Kind::CONSUMABLE))
      continue;
    if (fields::text(entry, "id") == id) return {fields::text(entry, "uid"), index};
    ++index;
  }
  // An empty uid and -1 tell the caller that nothing matched, so the index has to be checked
  // before it is used as a slot.
  return {"", -1};
}

struct SidePanelsAtThePedlar : ::testing::Test {
  SidePanelsAtThePedlar() : root(ui::testing::scratch_directory("side_panels_play")) {
    // The fixtures go into the content before the harness is built from its registry, and the
    // navigator comes last because it needs the harness's session and slots.
    fixtures::add_whole_run_fixtures(content);
    journey_testing::write_program_sounds(root);
    harness = std::make_unique<SessionHarness>(content.registry(), root + "/data");
    navigator = &journey_testing::add_navigator(window, root, harness->session, harness->slots);
  }
  ~SidePanelsAtThePedlar() override { journey_testing::remove_navigator(window, navigator); }

  // Alternates between settling the session and moving the page's clock until both are at rest,
  // since a session that is no longer busy may still have a page presenting its results. The
  // screen must be set before the first call.
  void let_it_play() {
    // The limit is 5000 steps of 0.02, or 100 seconds on the hand-moved clock, so a page that
    // never rests ends in a failure instead of a hang.
    for (int frame = 0; frame < 5000; ++frame) {
      harness->settle();
      time.step(0.02);
      if (!harness->session.is_busy() && !screen->presenting()) return;
    }
    ADD_FAILURE() << "the page never came to rest";
  }

  fixtures::ContentFixture content;
  ui::testing::ThemedWindow window;
  std::string root;
  std::unique_ptr<SessionHarness> harness;
  ScreenNavigator* navigator = nullptr;
  JourneyScreen* screen = nullptr;
  // Declared after window because its initializer reads window.tree and window.clock, and members
  // are initialized in declaration order.
  journey_testing::HandTime time{window.tree, window.clock};
};

TEST_F(SidePanelsAtThePedlar, ABuyAndASaleShowInTheGoodsAndTheInventory) {
  ASSERT_EQ(harness->new_run(Id(fixtures::WHOLE_WALKER), 23), Err::OK);
  navigator->open_screen("journey");
  screen = dynamic_cast<JourneyScreen*>(navigator->page());
  ASSERT_NE(screen, nullptr);
  let_it_play();
  fixtures::WholeRunPlayer player;
  GameSession& session = harness->session;
  MerchantPanel& merchant = panel_of<MerchantPanel>(*screen);
  // Plays until a merchant turns up, for at most 60 turns. Open modals are closed before each
  // command, and the assertion after the loop tells a meeting from a run that used up its turns.
  for (int turn = 0; turn < 60 && !MerchantController::current(*session.engine()); ++turn) {
    while (navigator->has_open_modal()) navigator->close_modal();
    ASSERT_EQ(session.perform(player.next_command(*session.engine())), Err::OK) << turn;
    let_it_play();
    // Checks one direction: the panel must not show without a merchant.
    EXPECT_FALSE(merchant.is_visible() && !MerchantController::current(*session.engine()));
  }
  ASSERT_NE(MerchantController::current(*session.engine()), nullptr);
  while (navigator->has_open_modal()) navigator->close_modal();
  window.frame();

  ASSERT_TRUE(merchant.is_visible_in_tree());
  EXPECT_EQ(merchant.title().text(), "货郎");
  ASSERT_EQ(merchant.goods().child_count(), 1u);
  EXPECT_EQ(merchant.tile(0).price().text(), "20G");
  EXPECT_EQ(merchant.tile(0).slot().count().text(), "3");
  EXPECT_FALSE(merchant.tile(0).slot().is_disabled());

  InventoryPanel& inventory = panel_of<InventoryPanel>(*screen);
  // The first value is the uid that the sale is sent with, the second the slot in which the panel
  // shows the item.
  const auto [herb, herb_slot] = item_at(inventory.current, fixtures::WHOLE_HERB);
  ASSERT_GE(herb_slot, 0);
  EXPECT_EQ(inventory.slot(herb_slot).count().text(), "2");
  // Taken before the sale, so the later checks hold for whatever gold the run has brought in.
  const double gold = fields::number(session.snapshot(), "gold");

  // A sale: eight gold more and one herb fewer.
  ASSERT_EQ(session.sell_item(herb), Err::OK);
  let_it_play();
  EXPECT_EQ(fields::number(inventory.current, "gold"), gold + 8);
  // The slot is looked up again in the panel's new snapshot instead of trusting the index from
  // before the sale.
  EXPECT_EQ(inventory.slot(item_at(inventory.current, fixtures::WHOLE_HERB).second).count().text(), "1");

  // A purchase: the stock shrinks and the merchant stays on its page.
  ASSERT_EQ(session.buy_item(merchant.merchant_uid(), Id("offer.whole.potion")), Err::OK);
  let_it_play();
  ASSERT_TRUE(merchant.is_visible());
  EXPECT_EQ(merchant.tile(0).slot().count().text(), "2");
  EXPECT_EQ(fields::number(inventory.current, "gold"), gold + 8 - 20);
  // Comparing two booleans checks the colour both ways. With 30 gold before the sale, 18 are left
  // and the price of 20 must be marked; with 40, 28 are left and it must not be.
  EXPECT_EQ(merchant.tile(0).price().theme_color("font_color") == MerchantOfferTile::UNAFFORDABLE,
            gold + 8 - 20 < 20);
}

}  // namespace
}  // namespace wf
