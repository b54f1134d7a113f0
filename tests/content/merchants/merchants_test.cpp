// The four merchants and their events, on the registered catalog: the
// introductions told once per merchant and stage, the page chains of the
// manuscripts, the shelves each merchant draws at a stage, and the mysterious
// merchant's four S items priced by the gold held.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "content/content_catalog.h"
#include "fixtures/fixture_texts.h"
#include "model/definitions/definition_table.h"
#include "model/definitions/item_definition.h"
#include "model/definitions/merchant_definition.h"
#include "model/definitions/merchant_event_definition.h"
#include "model/definitions/region_definition.h"
#include "platform/contains.h"
#include "run/event_controller.h"
#include "run/event_offers.h"
#include "run/journey_state.h"
#include "run/merchant_controller.h"
#include "session/game_command.h"
#include "support/content_harness.h"

namespace wf {
namespace {

using fixtures::ContentHarness;
using Q = ItemQuality;

const Id ROADSIDE("event.roadside_merchant");
const Id APOTHECARY("event.apothecary");
const Id SCROLLWRIGHT("event.scrollwright");
const Id MYSTERIOUS("event.mysterious_merchant");
const Id SHOP("shop");

// A run of the harness standing in a small region of its own that lists the
// four merchant events, as the expedition regions do.
struct MerchantVisits : ::testing::Test {
  MerchantVisits() {
    RegionDefinition& region = h.fixture().content.define<RegionDefinition>("region.test_market");
    region.events = {ROADSIDE, APOTHECARY, SCROLLWRIGHT, MYSTERIOUS};
    region.merchant_event_ids = region.events;
    h.player_stats.set(Id("inventory_slots"), 10);
    GameEngine& engine = h.start();
    engine.state.journey.region_id = region.id;
    engine.state.journey.phase = JourneyState::Phase::TRAVEL;
    engine.state.journey.remaining_steps = 10;
  }
  GameEngine& engine() { return h.engine(); }

  // A new step: the earlier offers are gone and the entry is free again.
  void next_step(int64_t stage, const std::string& title = "雾隐旧王道") {
    GameState& state = engine().state;
    // An introduction cannot be left: it is read through to the shop first.
    while (EventController::active(engine()) && page() != SHOP) {
      const auto& event =
          *engine().registry.find_as<EventDefinition>(EventController::active(engine())->definition_id);
      choose(event.find_node(page())->choices.at(0)->id);
    }
    if (EventController::active(engine())) h.command(GameCommand::make("leave"));
    for (const auto& instance : std::vector(state.events.instances))
      EventController::discard_instance(engine(), instance->uid);
    state.events.entry_selected = false;
    state.journey.stage = stage;
    state.journey.location_title = title;
  }
  // Offers the event in a new step and opens it; the page it opens at.
  Id visit(Id event, int64_t stage, const std::string& title = "雾隐旧王道") {
    next_step(stage, title);
    const std::string uid = EventOffers::offer(engine(), event);
    EXPECT_FALSE(uid.empty()) << event.str();
    h.command(GameCommand::make("event", {uid}));
    return page();
  }
  Id page() { return EventController::active(engine())->node; }
  void choose(Id choice) { h.command(GameCommand::make("choice", {choice.str()})); }
  bool intro_seen(const char* merchant, int64_t stage) {
    const std::string key = std::string("merchant_intro:") + merchant + ":" + std::to_string(stage);
    const Value* flag = engine().state.events.flags.find(key);
    return flag != nullptr && flag->is_bool() && flag->as_bool();
  }
  std::vector<const MerchantStock*> shelf() {
    std::vector<const MerchantStock*> entries;
    if (MerchantInstance* merchant = MerchantController::current(engine()))
      for (const MerchantStock& entry : merchant->stock) entries.push_back(&entry);
    return entries;
  }
  const ItemDefinition& item(Id id) { return *engine().registry.find_as<ItemDefinition>(id); }

  ContentHarness h;
};

TEST_F(MerchantVisits, AnIntroductionIsToldOncePerMerchantAndStage) {
  EXPECT_EQ(visit(ROADSIDE, 1), Id("s1_a"));
  EXPECT_TRUE(intro_seen("merchant.roadside", 1));
  choose(Id("continue"));
  EXPECT_EQ(page(), Id("s1_a_quartermaster"));
  choose(SHOP);
  EXPECT_EQ(page(), SHOP);
  EXPECT_FALSE(shelf().empty());

  // The same merchant in the same stage goes straight to the shop; another
  // merchant, or the next stage, still tells its own.
  EXPECT_EQ(visit(ROADSIDE, 1), SHOP);
  EXPECT_EQ(visit(APOTHECARY, 1, "荧光暗河"), Id("s1_b"));
  EXPECT_EQ(visit(ROADSIDE, 2, "永昼沙海"), Id("s2_a"));
  EXPECT_TRUE(intro_seen("merchant.roadside", 2));
  EXPECT_EQ(visit(SCROLLWRIGHT, 3, "腐化菌毯"), Id("s3_b"));
  EXPECT_EQ(visit(SCROLLWRIGHT, 4, "诸神锻炉"), Id("s4_a"));
}

TEST_F(MerchantVisits, AnUnlistedLocationOpensTheShopAndLeavesTheFlagUnset) {
  // A title of another stage is as unlisted as one of no stage.
  for (const char* title : {"无名小径", "永昼沙海"}) {
    SCOPED_TRACE(title);
    EXPECT_EQ(visit(APOTHECARY, 1, title), SHOP);
    EXPECT_FALSE(intro_seen("merchant.apothecary", 1));
  }
  EXPECT_EQ(visit(APOTHECARY, 1, "雾隐旧王道"), Id("s1_a"));
}

// Each page has one choice in slot 4 with the event's icon: on to the next
// page, or to the shop when the next page opens another introduction or the
// file ends.
TEST(MerchantPages, EachIntroductionRunsToTheNextHeadAndThenOpensTheShop) {
  DefinitionTable table;
  register_content(table);
  const std::set<Id> heads = {"s1_a", "s1_b", "s2_a", "s2_b", "s3_a", "s3_b", "s4_a", "s4_b"};
  for (Id id : {ROADSIDE, APOTHECARY, SCROLLWRIGHT}) {
    SCOPED_TRACE(id.str());
    std::unique_ptr<ContentDefinition> made = table.make(id.str(), &fixtures::shipped_texts());
    const auto& event = dynamic_cast<const MerchantEventDefinition&>(*made);
    EXPECT_EQ(event.validate(), std::vector<std::string>{});
    EXPECT_EQ(event.entry_category, Id("merchant"));
    for (Id head : heads) EXPECT_TRUE(event.has_node(head)) << head.str();
    std::vector<Id> pages;
    for (const auto& [page, node] : event.nodes)
      if (page != SHOP) pages.push_back(page);
    ASSERT_GT(pages.size(), heads.size());  // some introductions run over more than one page
    for (size_t i = 0; i < pages.size(); ++i) {
      const EventNode& node = *event.find_node(pages[i]);
      ASSERT_EQ(node.choices.size(), 1u) << pages[i].str();
      const EventChoice& choice = *node.choices[0];
      const bool last = i + 1 == pages.size() || heads.count(pages[i + 1]) > 0;
      EXPECT_EQ(choice.id, last ? SHOP : Id("continue")) << pages[i].str();
      EXPECT_EQ(choice.text, last ? "查看货物" : "继续");
      EXPECT_EQ(choice.next_node, last ? SHOP : pages[i + 1]);
      EXPECT_EQ(choice.slot, 4);
      EXPECT_EQ(choice.icon_path, event.icon_path);
    }
    const EventNode& shop = *event.find_node(SHOP);
    EXPECT_TRUE(shop.allow_leave);
    EXPECT_TRUE(shop.choices.empty());
    EXPECT_EQ(shop.merchant_id, Id(event.merchant_id));
  }
}

TEST_F(MerchantVisits, OrdinaryShelvesDrawFromTheirPoolsByTheStageWeights) {
  struct Case {
    Id event;
    ContentDefinition::Kind kind;
    Id group;  // empty: any
  };
  const Case cases[] = {
      {ROADSIDE, ContentDefinition::Kind::EQUIPMENT, Id()},
      {APOTHECARY, ContentDefinition::Kind::CONSUMABLE, Id("supplies")},
      {SCROLLWRIGHT, ContentDefinition::Kind::CONSUMABLE, Id("scroll")},
  };
  const std::map<int64_t, std::set<Q>> weighted = {
      {1, {Q::D}}, {2, {Q::D, Q::C}}, {3, {Q::D, Q::C, Q::B}}, {4, {Q::D, Q::C, Q::B}}};
  for (const Case& c : cases) {
    for (const auto& [stage, qualities] : weighted) {
      SCOPED_TRACE(c.event.str() + " at stage " + std::to_string(stage));
      visit(c.event, stage, "无名小径");
      const Id merchant = MerchantController::current(engine())->definition_id;
      const std::vector<Id> staged =
          engine().registry.find_as<MerchantDefinition>(merchant)->stock_items_for(stage);
      // What the pool may draw: of its kind and group, weighed at the stage, on sale now.
      auto drawable = [&](const ItemDefinition& sold) {
        const bool grouped = c.group.empty() || contains(sold.item_groups, c.group);
        return sold.kind == c.kind && grouped && qualities.count(sold.item_quality) > 0 &&
               sold.randomly_sold && sold.shop_stock > 0 && sold.shop_stage_available(stage) &&
               sold.shop_offer().unlocked(stage, 0) && !contains(staged, sold.id);
      };
      const std::vector<const MerchantStock*> entries = shelf();
      ASSERT_GE(entries.size(), staged.size());
      std::set<Id> items;
      for (size_t i = 0; i < entries.size(); ++i) {
        items.insert(entries[i]->item_id);
        if (i >= staged.size()) {
          EXPECT_TRUE(drawable(item(entries[i]->item_id))) << entries[i]->item_id.str();
        }
      }
      EXPECT_EQ(items.size(), entries.size());  // never one item twice
      // Six drawn, unless the stage's candidates run out first.
      size_t candidates = 0;
      for (Id id : engine().registry.ids())
        if (const auto* sold = engine().registry.find_as<ItemDefinition>(id)) candidates += drawable(*sold);
      EXPECT_EQ(entries.size() - staged.size(), std::min<size_t>(6, candidates));
    }
  }
}

TEST_F(MerchantVisits, TheApothecaryStocksThePotionsOfTheStage) {
  const std::map<int64_t, std::vector<Id>> stocked = {
      {1, {"P001", "P006"}}, {2, {"P002", "P007"}}, {3, {"P003", "P008"}}, {4, {"P003", "P008"}}};
  for (const auto& [stage, potions] : stocked) {
    SCOPED_TRACE(stage);
    visit(APOTHECARY, stage, "无名小径");
    std::vector<Id> first;
    for (const MerchantStock* entry : shelf())
      if (first.size() < 2) first.push_back(entry->item_id);
    EXPECT_EQ(first, potions);
  }
  // The stage-3 pair is sold in its shop stage and the one after it only.
  for (Id potion : stocked.at(3)) {
    EXPECT_TRUE(item(potion).shop_stage_available(4));
    EXPECT_FALSE(item(potion).shop_stage_available(5));
  }
}

TEST_F(MerchantVisits, StageZeroUnlocksNoOffer) {
  for (Id event : {ROADSIDE, APOTHECARY, SCROLLWRIGHT, MYSTERIOUS}) {
    SCOPED_TRACE(event.str());
    EXPECT_EQ(visit(event, 0), SHOP);
    EXPECT_TRUE(shelf().empty());
  }
}

TEST_F(MerchantVisits, TheMysteriousMerchantSellsFourSItemsPricedByTheGoldHeld) {
  GameState& state = engine().state;
  state.player().stats.base.set(Id("merchant_refresh_limit"), 3);
  engine().rebuild();
  auto check_shelf = [&](double gold) {
    SCOPED_TRACE(gold);
    std::set<Id> items;
    for (const MerchantStock* entry : shelf()) {
      items.insert(entry->item_id);
      EXPECT_EQ(entry->offer_id, entry->item_id);
      EXPECT_EQ(item(entry->item_id).item_quality, Q::S);
      EXPECT_EQ(entry->remaining, 1);
      EXPECT_FALSE(entry->obeys_item_shop_rules);
      EXPECT_GE(entry->base_price, std::ceil(1000 + 0.4 * gold));
      EXPECT_LE(entry->base_price, std::ceil(1000 + 0.6 * gold));
      EXPECT_EQ(entry->base_price, std::floor(entry->base_price));
    }
    EXPECT_EQ(items.size(), 4u);
  };
  state.player().gold = 2000;
  EXPECT_EQ(visit(MYSTERIOUS, 2), SHOP);
  check_shelf(2000);
  // A refresh (free at this merchant) draws and prices again from the gold of that moment.
  for (double gold : {123457.0, 0.0, 7.0}) {
    state.player().gold = gold;
    h.command(GameCommand::make("restock", {MerchantController::current(engine())->uid}));
    EXPECT_EQ(state.player().gold, gold);
    check_shelf(gold);
  }
}

TEST_F(MerchantVisits, TheMysteriousMerchantIsOfferedAtMostTwiceARun) {
  // Summons waiting count against the limit as past offers do.
  engine().state.merchant_requests = {MYSTERIOUS};
  EXPECT_FALSE(EventOffers::offer(engine(), MYSTERIOUS, false, true).empty());
  EXPECT_EQ(EventOffers::offer(engine(), MYSTERIOUS, false, true), "");
  engine().state.merchant_requests.clear();
  EXPECT_FALSE(EventOffers::offer(engine(), MYSTERIOUS, false, true).empty());
  EXPECT_EQ(EventOffers::offer(engine(), MYSTERIOUS, false, true), "");
  // The ordinary merchants have no limit.
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(EventOffers::offer(engine(), ROADSIDE, false, true).empty());
  // Nor is it a merchant entry: it takes the plain events' category.
  EXPECT_EQ(engine().registry.find_as<EventDefinition>(MYSTERIOUS)->entry_category, Id("event"));
}

}  // namespace
}  // namespace wf
