/*
 * Tests trading at a merchant: buying, selling, restocking, gifts, summons and the view of the
 * shelf. start() stands the player at a prepared stall with 1000 gold, and the tests then adjust
 * gold, stats or state directly. Player commands go through trade_command(), which checks that a
 * refusal changed nothing and that the resulting state survives a checkpoint, while rule effects
 * go through the fixture's own command. Facts are read from the last command alone, so they must
 * be checked before the next one runs.
 */
#include <gtest/gtest.h>

#include "fixtures/engine_fixture.h"
#include "model/definitions/consumable_definition.h"
#include "model/definitions/equipment_definition.h"
#include "model/definitions/event_definition.h"
#include "model/definitions/merchant_definition.h"
#include "model/definitions/region_definition.h"
#include "run/journey_state.h"
#include "run/merchant_controller.h"
#include "session/game_command.h"
#include "support/checkpoint_check.h"

namespace wf {
namespace {

// A stall with a blade (190 gold, one on the shelf) and tonics (30 gold, three
// on the shelf), refreshed for 20 gold, at the start node of a market event
// the player stands in; the plain region summons that market.
struct Trade : ::testing::Test {
  Trade() {
    MerchantDefinition& stall = f.content.define<MerchantDefinition>("merchant.stall");
    stall.display_name = "路边摊";
    stall.portrait_path = "assets/portraits/stall.png";
    stall.refresh_cost = 20;
    // Each offer gives its own id, the item id, the price and the units on the shelf. Commands
    // name the offer id, not the item.
    stall.offers = {MerchantOffer("O.blade", "I.blade", 190, 1), MerchantOffer("O.tonic", "I.tonic", 30, 3)};
    EquipmentDefinition& blade = f.content.define<EquipmentDefinition>("I.blade");
    blade.sale_price = 50;
    ConsumableDefinition& tonic = f.content.define<ConsumableDefinition>("I.tonic");
    tonic.stackable = true;
    tonic.sale_price = 8;
    market = &f.content.define<EventDefinition>("event.market");
    market->nodes[Id("start")] = EventNode::make("集市。");
    market->nodes[Id("start")]->merchant_id = "merchant.stall";
    f.content.define<RegionDefinition>("region.plain").merchant_event_ids = {"event.market"};
    // This region has no merchant events, which leaves a random summon without a candidate.
    f.content.define<RegionDefinition>("region.bare");
  }
  GameEngine& start() {
    GameEngine& engine = f.start();
    engine.state.journey.stage = 1;
    engine.state.journey.region_id = "region.plain";
    ActorState& player = engine.state.player();
    player.gold = 1000;
    player.stats.base.set("inventory_slots", 6);
    auto event = std::make_shared<EventInstance>();
    // The uid comes from the state's own counter, unlike a fixed one, so instances made later in
    // the run get different uids.
    event->uid = engine.state.next_uid();
    event->definition_id = "event.market";
    event->node = "start";
    engine.state.events.instances = {event};
    engine.state.events.active_uid = event->uid;
    engine.rebuild();
    // The event must be active and its node set before this, since the shelf belongs to the
    // event's current node.
    MerchantController::prepare(engine, *event);
    return engine;
  }
  // Base stats are inputs to the rebuild; without it, prices and limits could still be worked out
  // from the old values.
  void set_stat(Id stat, double value) {
    f.engine().state.player().stats.base.set(stat, value);
    f.engine().rebuild();
  }
  // Runs the command to its end; every state it leaves round-trips.
  Err trade_command(const char* op, Array args) {
    GameEngine& engine = f.engine();
    // Taken before the command is even made, so the comparison below covers the whole saved state
    // and not just gold and shelf.
    const Value before = engine.capture_checkpoint();
    const CommandResult result = GameCommand::execute(engine, GameCommand::make(op, std::move(args)), *table);
    // Executing may leave work queued; running the engine to its end lets deliveries and automatic
    // restocks finish before anything is checked.
    f.run();
    EXPECT_FALSE(engine.is_failed()) << engine.error_message;
    if (result.error != Err::OK) {
      EXPECT_EQ(engine.capture_checkpoint(), before) << op << " refused but changed";
    }
    EXPECT_TRUE(checkpoint_round_trips(engine));
    return result.error;
  }
  // Looks up the merchant at hand for its uid, so it cannot be used once the player has left the
  // stall; such tests save the uid beforehand.
  Err buy(const char* offer) { return trade_command("buy", {stall().uid, offer}); }
  MerchantInstance& stall() { return *MerchantController::current(f.engine()); }
  // Gives the live entry, so tests can set its stock or doublings. Ask again after a restock
  // instead of keeping the reference, as the shelf is regenerated.
  MerchantStock& entry(Id offer) {
    for (MerchantStock& shelf : stall().stock)
      if (shelf.offer_id == offer) return shelf;
    throw std::runtime_error("no such offer");
  }
  double gold() { return f.engine().state.gold(); }
  // The last command's facts of these kinds, in delivery order.
  std::vector<FactRef> trade_facts(const std::vector<Id>& kinds) {
    std::vector<FactRef> facts;
    for (const FactRef& fact : f.engine().last_facts())
      if (std::find(kinds.begin(), kinds.end(), fact->kind) != kinds.end()) facts.push_back(fact);
    return facts;
  }
  std::vector<Id> trade_fact_kinds(const std::vector<Id>& kinds) {
    std::vector<Id> found;
    for (const FactRef& fact : trade_facts(kinds)) found.push_back(fact->kind);
    return found;
  }
  // Returns the first instance of the item that is in the player's possession by location, or
  // null; other locations do not count.
  InstanceRef owned(Id item) {
    for (const InstanceRef& instance : f.engine().state.instances)
      if (instance->definition_id == item && instance->location == ContentInstance::Location::OWNED)
        return instance;
    return nullptr;
  }

  fixtures::EngineFixture f;
  std::shared_ptr<CommandTable> table = CommandTable::standard();
  EventDefinition* market = nullptr;
};

TEST_F(Trade, BuyingPaysDeliversAndCountsThePurchase) {
  GameEngine& engine = start();
  set_stat("purchase_discount", 0.15);
  EXPECT_EQ(MerchantController::price(engine, stall(), entry("O.blade")), 162);  // ceiling of 161.5

  ASSERT_EQ(buy("O.blade"), Err::OK);
  EXPECT_EQ(gold(), 1000 - 162);
  EXPECT_NE(owned("I.blade"), nullptr);
  EXPECT_EQ(entry("O.blade").remaining, 0);
  EXPECT_EQ(stall().purchases, 1);
  EXPECT_EQ(engine.state.history.purchase_spent, 162);
  // Filtering by both kinds keeps their delivery order: the payment is announced before the
  // purchase.
  const std::vector<FactRef> facts = trade_facts({GameFact::COST_PAID, GameFact::ITEM_PURCHASED});
  ASSERT_EQ(facts.size(), 2u);
  EXPECT_EQ(facts[0]->kind, GameFact::COST_PAID);
  const GameFact& purchase = *facts[1];
  EXPECT_EQ(purchase.kind, GameFact::ITEM_PURCHASED);
  // The fact carries the discounted price actually paid, not the base price of 190, and counts
  // purchases from 1.
  EXPECT_EQ(purchase.data.at("spent"), Value(162.0));
  EXPECT_EQ(purchase.data.at("purchase_index"), Value(1));
  EXPECT_EQ(purchase.source_uid, stall().uid);

  // The last unit is gone until a refresh or a restock.
  EXPECT_EQ(buy("O.blade"), Err::NOT_FOUND);
}

TEST_F(Trade, APurchaseCountsAsTheStepsJourneyExperienceOnce) {
  GameEngine& engine = start();
  engine.state.journey.phase = JourneyState::Phase::TRAVEL;
  ASSERT_EQ(buy("O.tonic"), Err::OK);
  // The journey's experience is recorded ahead of the purchase that caused it.
  EXPECT_EQ(trade_fact_kinds({GameFact::JOURNEY_EXPERIENCED, GameFact::ITEM_PURCHASED}),
            (std::vector<Id>{GameFact::JOURNEY_EXPERIENCED, GameFact::ITEM_PURCHASED}));
  EXPECT_EQ(engine.state.journey.experienced, std::vector<Id>{"trade"});
  ASSERT_EQ(buy("O.tonic"), Err::OK);  // the same step: nothing more
  EXPECT_TRUE(trade_facts({GameFact::JOURNEY_EXPERIENCED}).empty());
}

TEST_F(Trade, TheRivalsPurchasesAreMarkedByStageAndMerchant) {
  GameEngine& engine = start();
  engine.state.rival_simulation = true;
  ASSERT_EQ(buy("O.tonic"), Err::OK);
  // The key joins the stage and the merchant's definition id, and the value is a mark and not a
  // count.
  EXPECT_EQ(Value(engine.state.history.rival_purchases), Value(Dict{{"1/merchant.stall", true}}));
}

TEST_F(Trade, RefusalsAnswerTheirCodesAndChangeNothing) {
  GameEngine& engine = start();
  // Saved now because stall() has no merchant to return once the active event is cleared below.
  const std::string uid = stall().uid;
  EXPECT_EQ(trade_command("buy", {"elsewhere:start", "O.blade"}), Err::UNAVAILABLE);
  EXPECT_EQ(buy("O.none"), Err::INVALID_PARAMETER);
  // Each hindrance is undone before the next is set, so every refusal has a single cause. Here 100
  // gold is short of the blade's 190.
  engine.state.player().gold = 100;
  EXPECT_EQ(buy("O.blade"), Err::NOT_ENOUGH);
  engine.state.player().gold = 1000;
  set_stat("inventory_slots", 0);
  EXPECT_EQ(buy("O.blade"), Err::NO_ROOM);
  set_stat("inventory_slots", 6);
  engine.state.journey.stage = 3;  // past the blade's shop window
  EXPECT_EQ(buy("O.blade"), Err::UNAVAILABLE);
  engine.state.journey.stage = 1;
  engine.state.courtyard.previewing = true;  // no trade while the courtyard is on show
  EXPECT_EQ(buy("O.blade"), Err::UNAVAILABLE);
  EXPECT_EQ(trade_command("restock", {uid}), Err::UNAVAILABLE);
  engine.state.courtyard.previewing = false;
  // A draw on show.
  engine.state.draw.candidates = {Id("T.any")};
  // Calls the controller without the command layer: buy() itself refuses and does not leave the
  // engine busy.
  EXPECT_EQ(MerchantController::buy(engine, uid, "O.blade"), Err::UNAVAILABLE);
  EXPECT_FALSE(engine.is_busy());
  // A suspended draw no longer blocks trade, although its candidates are still there.
  engine.state.draw.suspended = true;
  EXPECT_EQ(MerchantController::availability(engine, stall(), entry("O.blade")), Err::OK);
  engine.state.draw = DrawState();
  engine.state.events.active_uid.clear();  // walked away from the stall
  EXPECT_EQ(trade_command("buy", {uid, "O.blade"}), Err::UNAVAILABLE);
  EXPECT_EQ(engine.view()["merchant"], Value(Dict{}));
}

TEST_F(Trade, DiscountsNeverGoBelowOneAndOnlyAFreeProposalGivesItAway) {
  // The rule reads this flag by reference each time it is asked, so the test can switch the free
  // price on after the engine has started.
  bool patron = false;
  f.scripted("T.patron", {}, {AdjustmentPhase::TRADE_PRICE}).on_before = [&](AdjustmentPhase,
                                                                             const AdjustmentContext&) {
    return patron ? RuleAdjustments{RuleAdjustment::free_resource("gold")} : RuleAdjustments{};
  };
  GameEngine& engine = start();
  f.own("T.patron");
  // A discount of 1.5 would take 190 down to -95; the price stops at 1 instead.
  set_stat("purchase_discount", 1.5);
  EXPECT_EQ(MerchantController::price(engine, stall(), entry("O.blade")), 1);
  // Doublings apply after the floor of 1: three of them give 1 * 2 * 2 * 2 = 8.
  entry("O.blade").restock_price_doublings = 3;
  EXPECT_EQ(MerchantController::price(engine, stall(), entry("O.blade")), 8);

  patron = true;
  ASSERT_EQ(buy("O.tonic"), Err::OK);
  // Only the rule's free proposal brings the price to zero. The purchase is still counted and its
  // fact reports 0 spent.
  EXPECT_EQ(gold(), 1000);
  EXPECT_EQ(stall().purchases, 1);  // a free purchase still counts
  EXPECT_EQ(trade_facts({GameFact::ITEM_PURCHASED}).at(0)->data.at("spent"), Value(0.0));
}

TEST_F(Trade, AutomaticRestocksDoubleThePriceAndShopsThatRestockThemselvesDoNot) {
  GameEngine& engine = start();
  set_stat("purchase_discount", 0.15);
  set_stat("merchant_auto_restock", 1);
  engine.state.player().gold = 2000;
  ASSERT_EQ(buy("O.blade"), Err::OK);
  EXPECT_EQ(entry("O.blade").remaining, 1);  // back at the end of the same command
  EXPECT_EQ(entry("O.blade").restock_price_doublings, 1);
  ASSERT_EQ(buy("O.blade"), Err::OK);
  // The discounted price is rounded up before it is doubled: 161.5 becomes 162, then 324, then
  // 648. Rounding after the doublings would give 646.
  EXPECT_EQ(MerchantController::price(engine, stall(), entry("O.blade")), 648);
  EXPECT_EQ(gold(), 2000 - 162 - 324);

  set_stat("merchant_auto_restock", 0);
  // Now the node restocks by itself instead of the player's stat. The unit comes back, but the
  // doublings stay at 2, so the price no longer climbs.
  market->nodes[Id("start")]->merchant_auto_restock = true;
  const double before = gold();
  ASSERT_EQ(buy("O.blade"), Err::OK);
  EXPECT_EQ(gold(), before - 648);
  EXPECT_EQ(entry("O.blade").remaining, 1);
  EXPECT_EQ(entry("O.blade").restock_price_doublings, 2);
}

TEST_F(Trade, RestockSpendsCreditsThenAllowanceAndRegeneratesTheShelf) {
  GameEngine& engine = start();
  const std::string uid = stall().uid;
  EXPECT_EQ(trade_command("restock", {uid}), Err::UNAVAILABLE);  // no limit, no credit
  ASSERT_EQ(f.command({RuleEffect::refresh_credits(uid, 1)}), Err::OK);
  set_stat("merchant_refresh_limit", 2);
  // The allowance of 2 is used up, so the one refresh remaining is the credit.
  stall().refresh_allowance_used = 2;
  EXPECT_EQ(MerchantController::refresh_remaining(engine, stall()), 1);
  EXPECT_EQ(engine.view()["merchant"]["refresh_cost"], Value(20));

  // One short of the refresh cost of 20; the refusal must leave the credit unspent too.
  engine.state.player().gold = 19;
  EXPECT_EQ(trade_command("restock", {uid}), Err::NOT_ENOUGH);
  engine.state.player().gold = 20;
  ASSERT_EQ(buy("O.tonic"), Err::NOT_ENOUGH);  // 30 gold: the tonic stays on the shelf
  // Makes the entry both partly sold and dearer, so the restock has to reset the two: the units to
  // 3 and the doublings to 0.
  entry("O.tonic").remaining = 1;
  entry("O.tonic").restock_price_doublings = 2;
  ASSERT_EQ(trade_command("restock", {uid}), Err::OK);
  EXPECT_EQ(gold(), 0);
  EXPECT_EQ(stall().refresh_credits, 0);  // the credit went first
  // Stays at 2 because a credit paid for this refresh, not the allowance.
  EXPECT_EQ(stall().refresh_allowance_used, 2);
  EXPECT_EQ(stall().refreshes, 1);
  EXPECT_EQ(entry("O.tonic").remaining, 3);
  EXPECT_EQ(entry("O.tonic").restock_price_doublings, 0);
  EXPECT_EQ(trade_fact_kinds({GameFact::COST_PAID, GameFact::MERCHANT_REFRESHED}),
            (std::vector<Id>{GameFact::COST_PAID, GameFact::MERCHANT_REFRESHED}));
  // Gold is 0 as well, yet the answer is UNAVAILABLE and not NOT_ENOUGH: a missing refresh is
  // found before missing gold.
  EXPECT_EQ(trade_command("restock", {uid}), Err::UNAVAILABLE);  // nothing left

  // A free refresh from a rule needs no allowance and no gold.
  ASSERT_EQ(f.command({RuleEffect::trade_refresh(uid, true)}), Err::OK);
  EXPECT_EQ(stall().refreshes, 2);
  EXPECT_TRUE(checkpoint_round_trips(engine));

  // A paid one with none left, and any at a merchant no longer there, come to nothing.
  engine.state.player().gold = 100;
  // None of these effects can be carried out, but each is skipped with a message and the command
  // goes on, so the run does not fail and one bad effect does not hide the next.
  ASSERT_EQ(f.command({RuleEffect::trade_refresh(uid, false), RuleEffect::trade_refresh("i00000099"),
                       RuleEffect::trade_gift("i00000099", 50), RuleEffect::refresh_credits("i00000099"),
                       RuleEffect::refresh_credits(uid, 0)}),
            Err::OK);
  EXPECT_EQ(engine.error_message, "");
  EXPECT_EQ(stall().refreshes, 2);
  EXPECT_EQ(stall().refresh_credits, 0);
  EXPECT_EQ(gold(), 100);
  // One message per effect, in the order they were queued.
  EXPECT_EQ(f.passed_over, (std::vector<std::string>{
                               "Passed over: A paid refresh with none left at " + uid,
                               "Passed over: TRADE_REFRESH at a merchant no longer there: i00000099",
                               "Passed over: TRADE_GIFT at a merchant no longer there: i00000099",
                               "Passed over: TRADE_REFRESH_CREDITS at a merchant no longer there: i00000099",
                               "Passed over: Refresh credits of 0 at " + uid}));
}

TEST_F(Trade, SellingTakesOneUnitForItsSalePrice) {
  // Defined here but owned only near the end, so the tonics sell at their plain price. The doubled
  // gold income is there to prove that sales ignore it.
  f.scripted("T.broker").on_modifiers = [](const ModifierContext&) {
    return std::vector<ValueModifier>{ValueModifier::multiply("sale_price", 1.25, "broker"),
                                      ValueModifier::multiply("gold_income", 2.0, "broker")};
  };
  GameEngine& engine = start();
  InstanceRef tonics = f.own("I.tonic");
  tonics->quantity = 2;
  // The item order is filled by hand here; it puts the tonics first, which the view's index 0
  // below relies on.
  engine.state.item_order.push_back(tonics->uid);
  InstanceRef blade = f.own("I.blade");
  engine.state.item_order.push_back(blade->uid);
  engine.rebuild();
  EXPECT_EQ(engine.view()["owned"].as_array().size(), 2u);

  ASSERT_EQ(trade_command("sell", {tonics->uid}), Err::OK);
  EXPECT_EQ(tonics->quantity, 1);
  // One unit at 8 gold: 1000 becomes 1008, and the stack shrinks from 2 to 1 without leaving the
  // inventory.
  EXPECT_EQ(gold(), 1008);
  EXPECT_EQ(engine.view()["owned"].as_array()[0]["can_sell"], Value(true));
  ASSERT_EQ(trade_command("sell", {tonics->uid}), Err::OK);
  // Selling the last unit removes the instance, so its uid is an invalid parameter from then on.
  EXPECT_EQ(engine.state.find_instance(tonics->uid), nullptr);
  const std::vector<FactRef> removed = trade_facts({GameFact::REMOVED});
  ASSERT_EQ(removed.size(), 1u);
  EXPECT_EQ(removed[0]->data.at("reason"), Value("sale"));
  EXPECT_EQ(trade_command("sell", {tonics->uid}), Err::INVALID_PARAMETER);

  // Away from the stall only "sell_anywhere" sells, and never past pending rewards.
  engine.state.events.active_uid.clear();
  EXPECT_EQ(trade_command("sell", {blade->uid}), Err::UNAVAILABLE);
  set_stat("sell_anywhere", 1);
  PendingReward waiting;
  waiting.uid = "r1";
  waiting.item_id = "I.tonic";
  // A waiting reward blocks the sale even though "sell_anywhere" now allows it away from a stall.
  engine.state.rewards.push_back(waiting);
  EXPECT_EQ(trade_command("sell", {blade->uid}), Err::UNAVAILABLE);
  engine.state.rewards.clear();
  f.own("T.broker");
  engine.rebuild();
  // Sale prices round down, 62.5 to 62, whereas purchase prices round up.
  EXPECT_EQ(MerchantController::sale_price(engine, blade->uid), 62);  // 50 and a quarter, floored
  ASSERT_EQ(trade_command("sell", {blade->uid}), Err::OK);
  // 1016 is the start plus two tonics at 8. Counted as income, the blade would have brought 124
  // and not 62.
  EXPECT_EQ(gold(), 1016 + 62);  // a sale is not income
}

TEST_F(Trade, AGiftPicksAnAffordableEntryAsAPendingReward) {
  GameEngine& engine = start();
  // The limit of 100 leaves the tonic at 30 as the sole candidate, so the pick is certain. Its
  // unit leaves the shelf at once, while the item waits as a reward.
  ASSERT_EQ(f.command({RuleEffect::trade_gift(stall().uid, 100)}), Err::OK);
  EXPECT_EQ(entry("O.tonic").remaining, 2);  // the blade costs more than 100
  EXPECT_EQ(entry("O.blade").remaining, 1);
  ASSERT_EQ(engine.state.rewards.size(), 1u);
  EXPECT_EQ(engine.state.rewards[0].item_id, Id("I.tonic"));
  EXPECT_EQ(engine.state.rewards[0].reason, Id("gift"));
  EXPECT_TRUE(checkpoint_round_trips(engine));

  engine.state.rewards.clear();
  // Below the cheapest price the gift comes to nothing, and the command still succeeds.
  ASSERT_EQ(f.command({RuleEffect::trade_gift(stall().uid, 10)}), Err::OK);  // nothing that cheap
  EXPECT_TRUE(engine.state.rewards.empty());
}

TEST_F(Trade, SummonsWaitForAFreshStepAndRespectTheOfferLimit) {
  market->offer_limit = 2;
  GameEngine& engine = start();
  // One offer of two is used, which leaves room for a single summon. The random one is certain to
  // be this market, the only merchant event of the region.
  engine.state.events.offered.set("event.market", 1);
  // Two summons in one command: the second finds the limit reached by the first's request.
  ASSERT_EQ(f.command({RuleEffect::summon_random_merchant(), RuleEffect::summon_merchant("event.market")}),
            Err::OK);
  EXPECT_TRUE(engine.state.merchant_requests.empty());
  EXPECT_EQ(trade_fact_kinds({GameFact::MERCHANT_SUMMONED}).size(), 1u);
  const std::string placed = engine.state.events.slots[0];
  ASSERT_NE(engine.state.events.find(placed), nullptr);
  EXPECT_EQ(engine.state.events.find(placed)->definition_id, Id("event.market"));
  // Placing the summoned event counts as an offer, so the count goes from 1 to 2 and the limit is
  // reached.
  EXPECT_EQ(engine.state.events.offered["event.market"], Value(2));
  EXPECT_TRUE(checkpoint_round_trips(engine));

  // A request waits while the step's entry is taken.
  market->offer_limit = 0;
  engine.state.events.entry_selected = true;
  ASSERT_EQ(f.command({RuleEffect::summon_merchant("event.market")}), Err::OK);
  EXPECT_EQ(engine.state.merchant_requests, std::vector<Id>{"event.market"});
  EXPECT_TRUE(checkpoint_round_trips(engine));
}

TEST_F(Trade, AWaitingSummonLapsesWhenItsEventReachedTheLimitMeanwhile) {
  market->offer_limit = 1;
  GameEngine& engine = start();
  // With the entry taken, the summon is accepted but stays queued, so the limit can be reached
  // before it is placed.
  engine.state.events.entry_selected = true;
  ASSERT_EQ(f.command({RuleEffect::summon_merchant("event.market")}), Err::OK);
  ASSERT_EQ(engine.state.merchant_requests.size(), 1u);
  engine.state.events.offered.set("event.market", 1);  // offered by another way meanwhile
  engine.state.events.entry_selected = false;
  // An empty command is enough to have waiting requests examined again; the limit is checked at
  // that point and the request is dropped.
  ASSERT_EQ(f.command({}), Err::OK);
  EXPECT_FALSE(engine.is_failed()) << engine.error_message;
  EXPECT_TRUE(engine.state.merchant_requests.empty());
  // Just the market the player stands in: the lapsed request placed no second one.
  EXPECT_EQ(engine.state.events.instances.size(), 1u);
}

// No pool, no region, or a pool whose events are all used up: the summon
// comes to nothing, the run goes on, and the player is told.
TEST_F(Trade, ARandomSummonWithoutACandidateDoesNothingAndSaysSo) {
  market->offer_limit = 1;
  GameEngine& engine = start();
  // The plain region comes last because using up its event leaves the offer count set for the rest
  // of the loop.
  for (Id region : {Id("region.bare"), Id(), Id("region.plain")}) {
    SCOPED_TRACE(region.str());
    engine.state.journey.region_id = region;
    if (region == Id("region.plain")) engine.state.events.offered.set("event.market", 1);
    // Taken after the region and offer count are set, so the comparison shows what the summon
    // itself changed: nothing. The notice travels as a fact and leaves no trace in the checkpoint.
    const Value before = engine.capture_checkpoint();
    ASSERT_EQ(f.command({RuleEffect::summon_random_merchant()}), Err::OK);
    EXPECT_FALSE(engine.is_failed()) << engine.error_message;
    EXPECT_EQ(engine.capture_checkpoint(), before);
    const std::vector<FactRef> notices = trade_facts({GameFact::NOTICE});
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_FALSE(notices[0]->data.find("text")->as_string().empty());
  }
}

TEST_F(Trade, TheViewListsTheShelfWithPricesAndStatus) {
  GameEngine& engine = start();
  // Between the two prices: enough for the tonic at 30 and the refresh at 20, too little for the
  // blade at 190.
  engine.state.player().gold = 100;
  set_stat("merchant_refresh_limit", 1);
  const Value view = engine.view()["merchant"];
  EXPECT_EQ(view["uid"], Value(stall().uid));
  EXPECT_EQ(view["name"], Value("路边摊"));
  EXPECT_EQ(view["can_refresh"], Value(true));
  EXPECT_EQ(view["refresh_remaining"], Value(1));
  const Array& goods = view["goods"].as_array();
  ASSERT_EQ(goods.size(), 2u);
  EXPECT_EQ(goods[0]["price"], Value(190.0));
  // The view gives the entry's availability as the number of its error code, so a good that cannot
  // be bought is still listed, with the reason.
  EXPECT_EQ(goods[0]["status"], Value(static_cast<int64_t>(Err::NOT_ENOUGH)));
  EXPECT_EQ(goods[1]["status"], Value(static_cast<int64_t>(Err::OK)));
}

}  // namespace
}  // namespace wf
