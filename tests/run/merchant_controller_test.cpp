/*
 * Tests how a merchant's shelf is filled, kept, saved and dropped. The fixture defines one
 * merchant and its items, and start() places the player in an event whose node names that
 * merchant. MerchantController::prepare then fills a shelf for the event's current node, which
 * current() returns and shelf() reduces to item ids. Content edits therefore come before start(),
 * and stat changes come before prepare(), because a shelf that already exists is kept.
 */
#include "run/merchant_controller.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <set>

#include "fixtures/engine_fixture.h"
#include "fixtures/progression_fixture.h"
#include "model/definitions/equipment_definition.h"
#include "model/definitions/event_definition.h"
#include "model/definitions/merchant_definition.h"

namespace wf {
namespace {

using Q = ItemQuality;

struct Merchants : ::testing::Test {
  Merchants() {
    MerchantDefinition& merchant = f.content.define<MerchantDefinition>("merchant.road");
    merchant.portrait_path = "assets/portraits/road.png";
    // Six slots for six items: since no item is picked twice, a slot stays empty as soon as one
    // item cannot be picked.
    merchant.stock_pools = {StockPool{.kind = ContentDefinition::Kind::EQUIPMENT, .slots = 6}};
    merchant.quality_weights_by_stage = StageQualityWeights::quality_weights();
    for (const auto& [id, quality] : std::vector<std::pair<Id, Q>>{{"I.d1", Q::D},
                                                                   {"I.d2", Q::D},
                                                                   {"I.d3", Q::D},
                                                                   {"I.c1", Q::C},
                                                                   {"I.c2", Q::C},
                                                                   {"I.a1", Q::A}}) {
      EquipmentDefinition& item = f.content.define<EquipmentDefinition>(id);
      items[id] = &item;
      item.item_quality = quality;
      item.shop_price = 40.5;
      item.shop_stock = 2;
      // An item of shop stage 2 is still on sale at stage 3, while one of shop stage 1 is not; the
      // late-stage test relies on both.
      item.shop_stage = 2;
    }
    fair_event = &f.content.define<EventDefinition>("event.fair");
    // Both nodes name the same merchant, so any difference between their shelves comes from the
    // node.
    for (Id node : {Id("start"), Id("stall")}) {
      fair_event->nodes[node] = EventNode::make("集市。");
      fair_event->nodes[node]->merchant_id = "merchant.road";
    }
  }
  // Leaves the shelf unprepared, so that a test can change stats first or count the random draws
  // of prepare().
  GameEngine& start(int64_t stage) {
    GameEngine& engine = f.start();
    engine.state.journey.stage = stage;
    auto fair = std::make_shared<EventInstance>();
    fair->uid = "i00000050";
    fair->definition_id = "event.fair";
    fair->node = "start";
    engine.state.events.instances = {fair};
    engine.state.events.active_uid = fair->uid;
    engine.rebuild();
    return engine;
  }
  // Refers to the live event, so assigning its node moves the player. It takes the first instance,
  // which start() makes the sole one.
  EventInstance& fair() { return *f.engine().state.events.instances[0]; }
  // Needs a merchant at the current node: prepare() must have run there, as the result of
  // current() is dereferenced unchecked.
  std::vector<Id> shelf() {
    std::vector<Id> items;
    for (const MerchantStock& entry : MerchantController::current(f.engine())->stock)
      items.push_back(entry.item_id);
    return items;
  }
  int64_t draws(const std::function<void()>& act) { return fixtures::draws_during(f.engine(), act); }
  fixtures::EngineFixture f;
  // Content to edit before start().
  std::map<Id, EquipmentDefinition*> items;
  EventDefinition* fair_event = nullptr;
};

TEST_F(Merchants, PoolsPickByQualityWeightAndNeverTwice) {
  GameEngine& engine = start(2);
  // Five picks of a quality (one real) and then an item (one integer); the A
  // item weighs nothing at stage 2, so the sixth slot stays empty.
  EXPECT_EQ(draws([&] { MerchantController::prepare(engine, fair()); }), 10);
  const std::vector<Id> items = shelf();
  EXPECT_EQ(items.size(), 5u);
  EXPECT_EQ(std::set<Id>(items.begin(), items.end()).size(), 5u);
  EXPECT_EQ(std::count(items.begin(), items.end(), Id("I.a1")), 0);
  const MerchantStock& first = MerchantController::current(engine)->stock[0];
  EXPECT_EQ(first.base_price, 40);  // the integer part of the shop price
  EXPECT_EQ(first.remaining, 2);

  // Coming back shows the same shelf; another node has its own merchant.
  EXPECT_EQ(draws([&] { MerchantController::prepare(engine, fair()); }), 0);
  fair().node = "stall";
  MerchantController::prepare(engine, fair());
  // Shelves are kept per event and node: the uid joins the two with a colon, and dropping by the
  // event's uid removes both at once.
  EXPECT_EQ(engine.state.merchants.size(), 2u);
  EXPECT_EQ(engine.state.merchants[1].uid, "i00000050:stall");
  MerchantController::drop_event_merchants(engine, "i00000050");
  EXPECT_TRUE(engine.state.merchants.empty());
}

TEST_F(Merchants, LateStagesAndUnrestrictedNodes) {
  for (Id id : {Id("I.d1"), Id("I.d2"), Id("I.d3"), Id("I.c1"), Id("I.c2")}) items[id]->shop_stage = 1;
  // Unrestricted lifts the quality weights but not the shop window: the stall offers the
  // weightless A item, yet the five items of shop stage 1 stay out.
  fair_event->nodes[Id("stall")]->merchant_unrestricted = true;
  GameEngine& engine = start(3);  // only the A item is in its shop window, and A weighs nothing
  // A stage beyond the weight table, here 9, uses the row at index 4.
  EXPECT_EQ(engine.registry.find_as<MerchantDefinition>("merchant.road")->quality_weights(9),
            StageQualityWeights::quality_weights().at(4));
  MerchantController::prepare(engine, fair());
  EXPECT_TRUE(shelf().empty());

  fair().node = "stall";
  MerchantController::prepare(engine, fair());
  EXPECT_EQ(shelf(), std::vector<Id>{"I.a1"});
}

TEST_F(Merchants, ExtraEntriesDiscountsAndTheOffersRulesDemand) {
  GameEngine& engine = start(2);
  // The fraction of the extra offers is dropped: 3.7 gives 3, so 5 pool entries become 8. The
  // discount lands on a single entry, not on the whole shelf.
  engine.state.player().stats.base = {{"merchant_extra_offers", 3.7}, {"merchant_random_discount", 0.2}};
  engine.rebuild();
  MerchantController::prepare(engine, fair());
  const MerchantInstance& merchant = *MerchantController::current(engine);
  ASSERT_EQ(merchant.stock.size(), 8u);
  for (int i = 0; i < 3; ++i) {
    // Extra entries follow the pool entries at indexes 5 to 7 and are numbered from zero, so their
    // ids end in ".extra.0" to ".extra.2".
    const std::string id = merchant.stock[5 + i].offer_id.str();
    EXPECT_EQ(id.substr(id.size() - 8), ".extra." + std::to_string(i)) << id;
    EXPECT_EQ(merchant.stock[5 + i].remaining, 2);
  }
  EXPECT_EQ(std::count_if(merchant.stock.begin(), merchant.stock.end(),
                          [](const MerchantStock& s) { return s.discount == 0.2; }),
            1);

  MerchantInstance copy;
  ASSERT_EQ(MerchantInstance::from_record(merchant.to_record(), copy), Err::OK);
  EXPECT_EQ(copy.to_record(), merchant.to_record());
  Value entry = merchant.stock[0].to_record();
  // A count of zero is left out of the record, so reading has to accept the missing key and give
  // zero back.
  EXPECT_FALSE(entry.as_dict().contains("restock_price_doublings"));
  MerchantStock read;
  ASSERT_EQ(MerchantStock::from_record(entry, read), Err::OK);
  EXPECT_EQ(read.restock_price_doublings, 0);
}

TEST_F(Merchants, ExtraEntriesStopAtTheirCap) {
  GameEngine& engine = start(2);
  // Infinity has no integer value, so the cap must hold before the number is converted.
  for (double asked : {1e6, std::numeric_limits<double>::infinity()}) {
    SCOPED_TRACE(asked);
    engine.state.player().stats.base = {{"merchant_extra_offers", asked}};
    engine.rebuild();
    engine.state.merchants.clear();  // a fresh shelf
    MerchantController::prepare(engine, fair());
    const MerchantInstance& merchant = *MerchantController::current(engine);
    // The extras are numbered 0 to 99. With six items defined, a hundred extras must repeat items,
    // unlike the pool's picks.
    ASSERT_EQ(merchant.stock.size(), 5u + MerchantController::MAX_EXTRA_OFFERS);
    const std::string last = merchant.stock.back().offer_id.str();
    EXPECT_EQ(last.substr(last.size() - 9), ".extra.99");
  }
}

// While owned, this talent asks each merchant for one item through the merchant_offers hook.
struct CupTalent : ContentDefinition {
  CupTalent() { kind = Kind::TALENT; }
  std::vector<Id> merchant_offers(const ContentContext&) const override { return {"I.d1"}; }
};

TEST_F(Merchants, RuleDemandedEntriesFollowTheirSource) {
  auto cup = std::make_unique<CupTalent>();
  cup->id = "T.cup";
  cup->display_name = "金杯";
  f.content.add(std::move(cup));
  GameEngine& engine = start(2);
  const InstanceRef talent = f.own("T.cup");
  engine.rebuild();
  MerchantController::prepare(engine, fair());
  MerchantInstance& merchant = *MerchantController::current(engine);
  const MerchantStock& demanded = merchant.stock.back();
  // The entry's id joins the uid of the owned talent and the item id, and source_uid ties the
  // entry to that instance. It holds one unit although the item's own shop stock is 2.
  EXPECT_EQ(demanded.offer_id, Id(talent->uid + ":I.d1"));
  EXPECT_EQ(demanded.source_uid, talent->uid);
  EXPECT_EQ(demanded.remaining, 1);
  EXPECT_FALSE(demanded.obeys_item_shop_rules);

  merchant.stock.back().remaining = 0;  // bought: keeping the talent keeps the entry as it is
  // The result tells whether the shelf changed. A sold-out entry whose source is still owned is
  // neither refilled nor removed, so it is false here.
  EXPECT_FALSE(MerchantController::sync_source_offers(engine, merchant));
  EXPECT_EQ(merchant.stock.back().remaining, 0);
  // With the talent gone, the next sync removes the entry it demanded and reports the change.
  engine.state.instances.clear();
  engine.rebuild();
  EXPECT_TRUE(MerchantController::sync_source_offers(engine, merchant));
  EXPECT_TRUE(std::none_of(merchant.stock.begin(), merchant.stock.end(),
                           [](const MerchantStock& s) { return !s.source_uid.empty(); }));
}

}  // namespace
}  // namespace wf
