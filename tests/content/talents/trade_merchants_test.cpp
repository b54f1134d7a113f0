// The trade talents of purchases, sales and merchants: recoveries on trades,
// growth by the gold spent, the merchants' terms, and the discounts turned
// into other stats, each at its owner's counts and thresholds.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "content/kit/talent_rows.h"
#include "content/talents_trade/talents_trade.h"
#include "model/definitions/content_registry.h"
#include "model/definitions/definition_table.h"
#include "model/definitions/event_definition.h"
#include "model/definitions/item_definition.h"
#include "model/definitions/merchant_definition.h"
#include "model/definitions/region_definition.h"
#include "model/records/content_instance.h"
#include "model/records/game_fact.h"
#include "platform/err.h"
#include "run/event_instance.h"
#include "run/item_use_controller.h"
#include "run/merchant_controller.h"
#include "run/merchant_instance.h"
#include "run/merchant_stock.h"
#include "support/checkpoint_check.h"
#include "support/content_harness.h"

namespace wf {
namespace {

using namespace fixtures::harness;
using Kind = ContentDefinition::Kind;
using Quality = ContentDefinition::Quality;

// Talents of the test's own: trade, artifact and knowledge counts, and qualities for T127.
constexpr content::TalentRow TRADE_1{
    .id = "test.talent.trade_1", .contributions = {{content::tag::TRADE, 1}}, .drawable = false};
constexpr content::TalentRow TRADE_5{
    .id = "test.talent.trade_5", .contributions = {{content::tag::TRADE, 5}}, .drawable = false};
constexpr content::TalentRow KNOWLEDGE_1{
    .id = "test.talent.knowledge_1", .contributions = {{content::tag::KNOWLEDGE, 1}}, .drawable = false};
// The 0.15 counts for any purchase, the 0.23 for equipment alone. T325 must read just the first,
// while T327 reads both together.
constexpr content::TalentRow DISCOUNTS{
    .id = "test.talent.discounts",
    .terms = {content::flat(content::stat::PURCHASE_DISCOUNT, 0.15),
              content::flat(content::stat::PURCHASE_DISCOUNT, 0.23)
                  .when(content::scope::equals("item_kind", static_cast<int64_t>(Kind::EQUIPMENT)))},
    .drawable = false};
constexpr content::TalentRow SSR_1{.id = "test.talent.ssr_1", .quality = Quality::SSR, .drawable = false};
constexpr content::TalentRow SSR_2{.id = "test.talent.ssr_2", .quality = Quality::SSR, .drawable = false};
constexpr content::TalentRow SSR_3{.id = "test.talent.ssr_3", .quality = Quality::SSR, .drawable = false};
constexpr content::TalentRow UR_1{.id = "test.talent.ur_1", .quality = Quality::UR, .drawable = false};
constexpr content::TalentRow HELPERS[] = {TRADE_1, TRADE_5, KNOWLEDGE_1, DISCOUNTS, SSR_1, SSR_2, SSR_3, UR_1};

Id helper(const content::TalentRow& row) {
  return Id(row.id.text);
}

const Id EMPTY_REGION("region.test_empty");
const Id SHOP_MERCHANT("test.merchant.shop");
const Id SHOP_EVENT("test.event.shop");

double kind_of(Kind kind) {
  return static_cast<double>(kind);
}

// A player holding talents outside battle, to whom trades are told one by one.
struct Trader {
  // In battle: a battle against the harness's enemy has begun.
  explicit Trader(std::vector<Id> talents, bool in_battle = false) {
    for (const content::TalentRow& row : HELPERS)
      h.fixture().content.add(DefinitionTable::make_row<content::RowTalent>(row, nullptr));
    h.fixture().content.define<RegionDefinition>(EMPTY_REGION);  // no merchant events
    // The cost of 30 is the full price that the T128 test expects once the free refresh is used.
    h.fixture().content.define<MerchantDefinition>(SHOP_MERCHANT).refresh_cost = 30;
    h.fixture().content.define<EventDefinition>(SHOP_EVENT).nodes[Id("start")] = EventNode::make("集市。");
    if (in_battle)
      h.battle();
    else
      h.start();
    for (Id talent : talents) take(talent);
  }
  // A merchant standing at its event, as a shop event leaves it.
  MerchantInstance& shop(int64_t refreshes = 0, int64_t allowance_used = 0) {
    // The merchant refers to this event by uid and node, and its own uid joins the two with a
    // colon, so these values have to be changed together.
    auto event = std::make_shared<EventInstance>();
    event->uid = "shop";
    event->definition_id = SHOP_EVENT;
    event->node = Id("start");
    h.engine().state.events.instances.push_back(std::move(event));
    MerchantInstance merchant;
    merchant.uid = "shop:start";
    merchant.event_uid = "shop";
    merchant.event_node = Id("start");
    merchant.definition_id = SHOP_MERCHANT;
    merchant.refreshes = refreshes;
    merchant.refresh_allowance_used = allowance_used;
    h.engine().state.merchants.push_back(merchant);
    // The reference points into the state's vector and holds only until merchants are added or
    // removed; after that, read back() again.
    return h.engine().state.merchants.back();
  }
  void take(Id talent) { h.acquire(talent); }
  void tell(Id kind, Dict data) { h.tell(kind, std::move(data)); }
  // Tells of a purchase without taking gold or telling of a payment. The payment is a fact of its
  // own, sent by paid(): T127 is tested with that one, T126 and T320 with this one.
  void bought(double spent, Kind kind = Kind::EQUIPMENT, Id actor = PLAYER) {
    tell(GameFact::ITEM_PURCHASED, Dict{{"actor_id", actor}, {"item_kind", kind_of(kind)}, {"spent", spent}});
  }
  // The base price and the gold received are separate, so an item of value can be sold for
  // nothing. T126 goes by the second, T321 and T329 by the first.
  void sold(double base_price, double received, Id actor = PLAYER) {
    tell(GameFact::ITEM_SOLD,
         Dict{{"actor_id", actor}, {"base_price", base_price}, {"quantity", 1.0}, {"received", received}});
  }
  void paid(const char* reason, double gold) {
    tell(GameFact::COST_PAID, Dict{{"actor_id", PLAYER}, {"reason", Id(reason)}, {"paid", Dict{{"gold", gold}}}});
  }
  InstanceRef held(Id talent) { return h.engine().state.find_owned(PLAYER, talent); }
  double rest(Id talent, const char* key) {
    const InstanceRef instance = held(talent);
    const Value* value = instance ? instance->progress.find(Id(key)) : nullptr;
    return value && value->is_number() ? value->as_real() : 0.0;
  }
  double stat(const char* name) { return h.stat(PLAYER, Id(name)); }
  // Adds up the amounts the facts report, which already include experience increases: a gain of
  // 100 is reported as 160 in the T127 case.
  double experience() {
    double total = 0;
    for (const FactRef& gain : h.facts(GameFact::EXPERIENCE_GAINED)) total += gain->data.at("amount").as_real();
    return total;
  }
  ContentHarness h;
};

TEST(TradeMerchants, TradesRestoreHpAndManaOnlyWhenTheirConditionsHold) {
  struct Case {
    const char* name;
    const char* talent;
    void (*trade)(Trader&);
    double hp, mp;  // recovered, from 0
  };
  // T126 wants gold to change hands in a purchase or a sale. T127 wants gold paid for a purchase
  // or a refresh, yet accepts a sale that brings nothing. T320 goes by the kind of item and not by
  // its price.
  const Case cases[] = {
      {"T126: a paid purchase", "T126", [](Trader& t) { t.bought(10); }, 0, 7},
      {"T126: a free purchase gives nothing", "T126", [](Trader& t) { t.bought(0); }, 0, 0},
      {"T126: a sale for gold", "T126", [](Trader& t) { t.sold(40, 1); }, 0, 7},
      {"T126: a sale for nothing gives nothing", "T126", [](Trader& t) { t.sold(40, 0); }, 0, 0},
      {"T127: gold paid for a purchase", "T127", [](Trader& t) { t.paid("purchase", 1); }, 35, 12},
      {"T127: gold paid for a refresh", "T127", [](Trader& t) { t.paid("merchant_refresh", 5); }, 35, 12},
      {"T127: a free refresh gives nothing", "T127", [](Trader& t) { t.paid("merchant_refresh", 0); }, 0, 0},
      {"T127: gold paid at an event gives nothing", "T127", [](Trader& t) { t.paid("event", 50); }, 0, 0},
      {"T127: every sale, even for nothing", "T127", [](Trader& t) { t.sold(40, 0); }, 35, 12},
      {"T320: a free consumable", "T320", [](Trader& t) { t.bought(0, Kind::CONSUMABLE); }, 0, 7},
      {"T320: equipment gives nothing", "T320", [](Trader& t) { t.bought(50, Kind::EQUIPMENT); }, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Trader trader({Id(c.talent)});
    // Both pools are emptied after the talent is gained, so the values read at the end are the
    // recoveries themselves.
    trader.h.engine().state.player().hp = 0;
    trader.h.engine().state.player().mp = 0;
    c.trade(trader);
    EXPECT_NEAR(trader.h.engine().state.player().hp, c.hp, 1e-9);
    EXPECT_NEAR(trader.h.engine().state.player().mp, c.mp, 1e-9);
  }
}

TEST(TradeMerchants, GoldSpentGrowsItsOwnerPerHundred) {
  struct Case {
    const char* name;
    const char* talent;
    const content::TalentRow* helper;  // none: C = 1
    std::vector<double> spent;
    Id buyer;
    const char* stat;
    double grown, rest;
  };
  // T234 at C = 2 adds 40 HP per 100 gold: 250 gives 80 and keeps 50, and a later 50 completes the
  // next hundred for 120 in all. A crossing also gives 15 mana and 0.006 discount. T319 adds 10 ×
  // C, which is 10 at C = 1 and 60 at C = 6.
  const Case cases[] = {
      {"T234 at C = 2: 250 crosses twice", "T234", &TRADE_1, {250}, PLAYER, "hp_max", 80, 50},
      {"T234: the 50 kept crosses once more", "T234", &TRADE_1, {250, 50}, PLAYER, "hp_max", 120, 0},
      {"T234: mana maximum alike", "T234", &TRADE_1, {250}, PLAYER, "mp_max", 30, 50},
      {"T234: its discount by the count", "T234", &TRADE_1, {250}, PLAYER, "purchase_discount", 0.012, 50},
      {"T234: a free purchase moves nothing", "T234", nullptr, {0}, PLAYER, "hp_max", 0, 0},
      {"T319: a hair below 100", "T319", nullptr, {99.99}, PLAYER, "hp_max", 0, 99.99},
      {"T319 at C = 6: exactly 100", "T319", &TRADE_5, {100}, PLAYER, "hp_max", 60, 0},
      {"T319: another's purchase counts too", "T319", nullptr, {100}, ENEMY, "hp_max", 10, 0},
      {"T329: its own purchase", "T329", nullptr, {100}, PLAYER, "strength", 25, 0},
      {"T329: another's purchase is not counted", "T329", nullptr, {100}, ENEMY, "strength", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Trader trader({});
    if (c.helper) trader.take(helper(*c.helper));
    const double before = trader.stat(c.stat);
    trader.take(Id(c.talent));
    // The step that gaining the talent makes is set apart here, so that grown holds only what the
    // purchases add.
    const double standing = trader.stat(c.stat) - before;  // the talent's own terms
    for (double spent : c.spent) {
      EXPECT_TRUE(checkpoint_round_trips(trader.h.engine()));
      trader.bought(spent, Kind::EQUIPMENT, c.buyer);
    }
    EXPECT_NEAR(trader.stat(c.stat) - before - standing, c.grown, 1e-9);
    EXPECT_NEAR(trader.rest(Id(c.talent), "spent"), c.rest, 1e-9);
    EXPECT_TRUE(checkpoint_round_trips(trader.h.engine()));
  }
}

TEST(TradeMerchants, SalesGiveExperienceAndGoldByTheBasePrice) {
  struct Case {
    const char* name;
    const char* talent;
    const content::TalentRow* helper;
    Id seller;
    double experience, gold;
  };
  // The item has a base price of 40 and sells for 1. T321 gives 40 × 0.07 = 2.8 experience; T329
  // gives 20 experience and 240 gold, raised to 477.6. The 1 received is not in that sum, because
  // sold() reports the sale without paying it out.
  const Case cases[] = {
      {"T321 at C(artifact) = 1: 7% of the base price", "T321", nullptr, PLAYER, 2.8, 0},
      // 240 before T329's own gold income of +99%
      {"T329 at C = 6: 40 x 0.5 and 40 x 6", "T329", &TRADE_5, PLAYER, 20, 240 * 1.99},
      {"T329: another's sale gives nothing", "T329", &TRADE_5, ENEMY, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Trader trader({});
    if (c.helper) trader.take(helper(*c.helper));
    trader.take(Id(c.talent));
    // Gold is set to 0 after the talents are gained, so that the balance shows the sale's bonus
    // alone.
    trader.h.engine().state.player().gold = 0;
    trader.sold(40, 1, c.seller);
    EXPECT_NEAR(trader.experience(), c.experience, 1e-9);
    EXPECT_NEAR(trader.h.engine().state.player().gold, c.gold, 1e-6);
    if (c.gold > 0) {
      const std::vector<FactRef> gains = trader.h.facts(GameFact::GOLD_GAINED);
      ASSERT_FALSE(gains.empty());
      EXPECT_EQ(gains.back()->data.at("reason").as_id(), Id("sale_bonus"));
    }
  }
}

// Summons come to a queued merchant, or to a notice where none can come.
size_t summons(Trader& trader) {
  // Notices come from the latest step alone, whereas queued requests stay. That is why the tests
  // below subtract an earlier queue size but no earlier count of notices.
  return trader.h.engine().state.merchant_requests.size() + trader.h.facts(GameFact::NOTICE).size();
}

// The counter rises with each purchase and falls back to 0 at the fourth and the eighth, which is
// what purchase % 4 states. The free spell does not wait for the fourth: its status must stand
// after each purchase, the first one included.
TEST(TradeMerchants, T233SummonsEveryFourthPurchaseAndFreesTheNextSpellEachTime) {
  Trader trader({Id("T233")});
  for (int purchase = 1; purchase <= 8; ++purchase) {
    SCOPED_TRACE(purchase);
    EXPECT_TRUE(checkpoint_round_trips(trader.h.engine()));
    const size_t before = trader.h.engine().state.merchant_requests.size();
    trader.bought(purchase == 1 ? 0 : 30);  // a free purchase counts too
    EXPECT_EQ(summons(trader) - before, purchase % 4 == 0 ? 1u : 0u);
    EXPECT_DOUBLE_EQ(trader.rest(Id("T233"), "purchases"), purchase % 4);
    // refreshed, never stacked
    EXPECT_EQ(trader.h.statuses(PLAYER, Id("status.talent.paid_magic_free")).size(), 1u);
  }
}

// T260 summons the stage's merchant at most once, at an acquisition on the
// journey or the first battle end or region entry; a region with no merchant
// to offer turns the summon into a notice and the run goes on.
TEST(TradeMerchants, T260SummonsOncePerStageAndGrantsItsChancesOnce) {
  Trader trader({});
  GameEngine& engine = trader.h.engine();
  engine.state.journey.region_id = EMPTY_REGION;
  const auto taken = [&] {
    const size_t before = engine.state.merchant_requests.size();
    // Chances already spent in the round are added back, so a draw made meanwhile does not look
    // like a smaller grant.
    const auto chances = [&] { return engine.state.draw.chances + engine.state.draw.round_spent; };
    const int64_t held = chances();
    trader.take(Id("T260"));
    return std::pair<size_t, int64_t>{summons(trader) - before, chances() - held};
  };
  EXPECT_EQ(taken(), (std::pair<size_t, int64_t>{1, 5}));
  // This mark records that the stage's merchant has come. It is what the region entry below has to
  // find in order to summon nothing.
  EXPECT_NE(trader.held(Id("T260"))->progress.find(Id("merchant_stage")), nullptr);
  EXPECT_TRUE(checkpoint_round_trips(engine));
  const size_t before = engine.state.merchant_requests.size();
  trader.tell(GameFact::OUTSIDE_ENTERED, Dict{});
  EXPECT_EQ(summons(trader) - before, 0u);  // the stage's merchant came already

  // Gained again, a new instance summons anew, but grants no more chances.
  trader.h.run({RuleEffect::remove(trader.held(Id("T260"))->uid)});
  // The mark went with the old instance, hence the new summon. The grant of five chances is
  // remembered beyond the instance, hence the 0.
  EXPECT_EQ(taken(), (std::pair<size_t, int64_t>{1, 0}));

  // Off the journey nothing comes at once.
  trader.h.run({RuleEffect::remove(trader.held(Id("T260"))->uid)});
  // An empty region id stands for being off the journey. T260 then stays without its merchant
  // until a region entry is told with the id set again.
  engine.state.journey.region_id = Id();
  EXPECT_EQ(taken(), (std::pair<size_t, int64_t>{0, 0}));
  engine.state.journey.region_id = EMPTY_REGION;
  trader.tell(GameFact::OUTSIDE_ENTERED, Dict{});
  // No earlier size is subtracted: in the empty region the summons before this one became notices,
  // so the queue has stayed empty.
  EXPECT_EQ(summons(trader), 1u);
}

TEST(TradeMerchants, T260TakenInBattleSummonsAtItsEnd) {
  Trader trader({}, true);
  GameEngine& engine = trader.h.engine();
  engine.state.journey.region_id = EMPTY_REGION;
  trader.take(Id("T260"));
  // In battle the summon is put off: neither the mark nor a request or notice may appear until
  // win() has ended the fight.
  EXPECT_EQ(trader.held(Id("T260"))->progress.find(Id("merchant_stage")), nullptr);
  EXPECT_EQ(summons(trader), 0u);
  trader.h.win();
  EXPECT_NE(trader.held(Id("T260"))->progress.find(Id("merchant_stage")), nullptr);
  // A region without merchants must lead to a notice and not to an error that stops the run.
  EXPECT_EQ(engine.error_message, "");
  const size_t before = engine.state.merchant_requests.size();
  trader.tell(GameFact::OUTSIDE_ENTERED, Dict{});  // a later battle end in the same stage
  EXPECT_EQ(summons(trader) - before, 0u);
}

// Every merchant keeps one star cup while T260 is held, and drops it once T260 is gone.
TEST(TradeMerchants, T260StocksTheStarCupAtEveryMerchantWhileHeld) {
  Trader trader({Id("T260")});
  GameEngine& engine = trader.h.engine();
  trader.shop();
  const auto cups = [&] {
    size_t count = 0;
    for (const MerchantStock& entry : engine.state.merchants.back().stock)
      if (entry.item_id == Id("item.special.star_cup")) {
        EXPECT_DOUBLE_EQ(entry.base_price, 100000);
        ++count;
      }
    return count;
  };
  // The shelf is brought in line by this call, so the test makes it after each change it wants to
  // see. The second call must find the cup already there and add no other, and the one after the
  // removal must take it away.
  MerchantController::sync_source_offers(engine, engine.state.merchants.back());
  EXPECT_EQ(cups(), 1u);
  MerchantController::sync_source_offers(engine, engine.state.merchants.back());
  EXPECT_EQ(cups(), 1u);
  trader.h.run({RuleEffect::remove(trader.held(Id("T260"))->uid)});
  MerchantController::sync_source_offers(engine, engine.state.merchants.back());
  EXPECT_EQ(cups(), 0u);
}

TEST(TradeMerchants, T260GainsGoldAtEveryGreatFortune) {
  for (const char* outcome : {"great_success", "success", "great_failure"}) {
    SCOPED_TRACE(outcome);
    Trader trader({Id("T260")});
    trader.h.engine().state.player().gold = 0;
    trader.tell(GameFact::FORTUNE_ROLLED, Dict{{"outcome", Id(outcome)}});
    // The outcome is turned into a string because == on two const char pointers would compare
    // addresses and not text.
    EXPECT_DOUBLE_EQ(trader.h.engine().state.player().gold, std::string(outcome) == "great_success" ? 9000 : 0);
  }
}

// T328 adds its share of the shop price to an HP consumable's base before
// the healing increases multiply it; the mana of a consumable gets nothing.
TEST(TradeMerchants, T328HealsMoreByTheConsumablesShopPrice) {
  struct Case {
    const char* name;
    const char* item;
    bool hp;
  };
  const Case cases[] = {{"an HP potion", "P001", true}, {"a mana potion", "P006", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each call uses the item with a Trader of its own, so the runs with and without T328 share no
    // state. It returns the HP or mana recovered and the item's shop price.
    const auto healed = [&](std::vector<Id> talents) {
      Trader trader(std::move(talents));
      ActorState& player = trader.h.engine().state.actor(PLAYER);
      player.hp = 1;
      player.mp = 0;
      InstanceRef item = trader.h.fixture().own(Id(c.item));
      trader.h.engine().state.item_order.push_back(item->uid);
      trader.h.engine().rebuild();
      EXPECT_EQ(ItemUseController::use(trader.h.engine(), item->uid, {}), Err::OK);
      trader.h.fixture().run();
      const auto* definition = dynamic_cast<const ItemDefinition*>(trader.h.engine().registry.find(Id(c.item)));
      // The HP started from 1, which is taken off again; mana started from 0. An item without a
      // shop price yields 0, which the check below refuses, since a share of nothing would prove
      // nothing.
      return std::pair<double, double>{c.hp ? player.hp - 1 : player.mp, definition->shop_price.value_or(0)};
    };
    const auto [plain, price] = healed({});
    ASSERT_GT(price, 0);
    const double base = plain;  // no healing terms in the plain harness
    // The order of the steps shows in the result. With a base of 100 and a price of 40, say, the
    // share is 5.2 and the healing (100 + 5.2) × 1.25 = 131.5; added after the increase it would
    // be 130.2.
    EXPECT_NEAR(healed({Id("T328")}).first, c.hp ? (base + price * 0.13) * 1.25 : base, 1e-6);
  }
}

// T128 at a merchant: its first refresh is free, the next at the full cost,
// and one refresh more is allowed, but not past the allowance.
TEST(TradeMerchants, T128FreesTheFirstRefreshAndAllowsOneMore) {
  // The two results are returned as plain numbers, because the Trader and the shelf inside it are
  // gone when the call ends.
  const auto at_merchant = [](std::vector<Id> talents, int64_t refreshes, int64_t allowance_used) {
    Trader trader(std::move(talents));
    GameEngine& engine = trader.h.engine();
    const MerchantInstance& shelf = trader.shop(refreshes, allowance_used);
    return std::pair<int64_t, int64_t>{MerchantController::refresh_price(engine, shelf),
                                       MerchantController::refresh_remaining(engine, shelf)};
  };
  // The same number is used for refreshes made and allowance used. At 0, T128 brings the price
  // from 30 to 0 and leaves one refresh; at 1 the price is 30 again and 1 - 1 = 0 are left.
  for (int64_t refreshes : {0, 1}) {
    SCOPED_TRACE(refreshes);
    const auto [price, remaining] = at_merchant({}, refreshes, refreshes);
    const auto [cut, more] = at_merchant({Id("T128")}, refreshes, refreshes);
    EXPECT_EQ(price, 30);
    EXPECT_EQ(cut, refreshes == 0 ? 0 : price);
    EXPECT_EQ(remaining, 0);  // the plain harness allows none
    EXPECT_EQ(more, 1 - refreshes);
  }
  // Its allowance used up with no refresh made: the first would be free, but none is left.
  EXPECT_EQ(at_merchant({Id("T128")}, 0, 1), (std::pair<int64_t, int64_t>{0, 0}));
}

TEST(TradeMerchants, StandingTermsFollowTheOwnedQualitiesAndDiscounts) {
  struct Case {
    const char* name;
    const char* talent;
    std::vector<const content::TalentRow*> helpers;
    const char* stat;
    double value;
  };
  // Three SSR talents add 60%, so 100 experience become 160, and the single UR talent adds one
  // offer. T325 doubles the general 0.15 to 0.3; with the equipment discount taken in as well it
  // would be 2 × 0.38 = 0.76.
  const Case cases[] = {
      // T127 itself (SR) counts for neither; experience is what a gain of 100 becomes
      {"T127: three SSR talents", "T127", {&SSR_1, &SSR_2, &SSR_3, &UR_1}, "experience", 160},
      {"T127: one UR talent", "T127", {&SSR_1, &SSR_2, &SSR_3, &UR_1}, "merchant_extra_offers", 1},
      {"T127: none owned", "T127", {}, "experience", 100},
      {"T325: twice the general discount only", "T325", {&DISCOUNTS}, "equipment_amplification", 0.3},
      {"T128: one more refresh", "T128", {}, "merchant_refresh_limit", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Trader trader({});
    // The helpers are gained before the first reading, so anything they change by themselves stays
    // out of the difference.
    for (const content::TalentRow* row : c.helpers) trader.take(helper(*row));
    const double before = trader.stat(c.stat);
    trader.take(Id(c.talent));
    // Experience is checked by a real gain instead of a stat: 100 are given through an effect, and
    // the amount in the resulting fact shows the increase.
    if (std::string(c.stat) != "experience") {
      EXPECT_NEAR(trader.stat(c.stat), before + c.value, 1e-9);
      continue;
    }
    EffectRef gain = RuleEffect::experience(100);
    gain->actor_id = PLAYER;
    trader.h.run({gain});
    EXPECT_NEAR(trader.experience(), c.value, 1e-9);
  }
}

TEST(TradeMerchants, T327GrowsIntelligenceByTheEquipmentDiscount) {
  // A general 0.15 and 0.23 for equipment, with T327's own 0.22: 60 points at
  // C(knowledge) = 2 give 60 x 0.12.
  Trader trader({helper(DISCOUNTS), helper(KNOWLEDGE_1)});
  // Read before T327 is gained, because its own 0.22 discount feeds its growth at once.
  // KNOWLEDGE_1 joins T327's own knowledge count of 1; without it a point would give 0.11 and the
  // result would be 6.6.
  const double before = trader.stat("intelligence_growth");
  trader.take(Id("T327"));
  EXPECT_NEAR(trader.stat("intelligence_growth") - before, 7.2, 1e-9);
}

TEST(TradeMerchants, LinesComeFromTheNumbers) {
  Trader trader({});
  const ContentRegistry& registry = trader.h.engine().registry;
  for (const char* id : {"T126", "T127", "T128", "T233", "T234", "T319", "T320", "T321", "T325", "T327", "T328",
                         "T260", "T329"}) {
    SCOPED_TRACE(id);
    const ContentDefinition* talent = registry.find(Id(id));
    ASSERT_NE(talent, nullptr);
    // Trade has to be the first tag of each of these talents, not merely one among them.
    EXPECT_EQ(talent->tags.front(), Id("trade"));
    for (const std::string& line : talent->description_text) EXPECT_EQ(line.find('{'), std::string::npos) << line;
  }
  // The line gives the same rule that the test above checks in play: 0.1 + 0.01 × 2 = 0.12 for
  // each 1% of discount.
  EXPECT_EQ(registry.find(Id("T327"))->description_text[1], "2. 购买装备的折扣每有1%，智力成长+0.1+0.01×求知天赋数。");
}

}  // namespace
}  // namespace wf
