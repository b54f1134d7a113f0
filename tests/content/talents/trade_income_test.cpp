// The trade talents of the journey's gold: the search entry's transactions
// and searches, interest at stage clears, gold income, refunds, and the gold
// that battles give and take, each at its owner's counts and thresholds.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "content/kit/progress_records.h"
#include "content/kit/talent_rows.h"
#include "model/definitions/content_registry.h"
#include "model/definitions/definition_table.h"
#include "model/definitions/event_definition.h"
#include "model/definitions/merchant_definition.h"
#include "model/records/content_instance.h"
#include "model/records/game_fact.h"
#include "model/values/item_category.h"
#include "model/values/numeric.h"
#include "run/event_instance.h"
#include "run/merchant_instance.h"
#include "run/merchant_stock.h"
#include "support/checkpoint_check.h"
#include "support/content_harness.h"

namespace wf {
namespace {

using namespace fixtures::harness;

// Talents of the test's own that add to the trade count (the member itself counts one).
constexpr content::TalentRow LEDGER_1{
    .id = "test.talent.ledger_1", .contributions = {{content::tag::TRADE, 1}}, .drawable = false};
constexpr content::TalentRow LEDGER_3{
    .id = "test.talent.ledger_3", .contributions = {{content::tag::TRADE, 3}}, .drawable = false};
constexpr content::TalentRow LEDGER_16{
    .id = "test.talent.ledger_16", .contributions = {{content::tag::TRADE, 16}}, .drawable = false};
constexpr content::TalentRow LEDGER_19{
    .id = "test.talent.ledger_19", .contributions = {{content::tag::TRADE, 19}}, .drawable = false};
// The Trader constructor registers the rows listed here, so a ledger left out of the array has no
// definition to be taken by.
constexpr content::TalentRow LEDGERS[] = {LEDGER_1, LEDGER_3, LEDGER_16, LEDGER_19};

const Id SHOP_EVENT("test.event.shop");
const Id SHOP_MERCHANT("test.merchant.shop");

Id ledger(const content::TalentRow& row) {
  return Id(row.id.text);
}

// A player holding talents outside battle, to whom facts are told one by one.
struct Trader {
  // Definitions are registered first, then the harness starts, then gold is set, and the talents
  // come last. T125 pays gold when it is gained, which a later assignment of gold would wipe out,
  // and T322 is to be gained with the gold already there.
  explicit Trader(std::vector<Id> talents, double gold = 0) {
    for (const content::TalentRow& row : LEDGERS)
      h.fixture().content.add(DefinitionTable::make_row<content::RowTalent>(row, nullptr));
    h.fixture().content.define<EventDefinition>(SHOP_EVENT).nodes[Id("start")] = EventNode::make("集市。");
    h.fixture().content.define<MerchantDefinition>(SHOP_MERCHANT);
    h.start();
    h.engine().state.player().gold = gold;
    for (Id talent : talents) take(talent);
  }
  void take(Id talent) { h.acquire(talent); }
  void tell(Id kind, Dict data) { h.tell(kind, std::move(data)); }
  // Reports a payment as a fact and takes no gold itself, so a change of the balance after it
  // comes from the talents. Fields in more pass through, as noncombat does for T323, but an
  // actor_id, reason or paid given there is overwritten.
  void paid(const char* reason, double gold, Id actor = PLAYER, Dict more = {}) {
    more.set("actor_id", actor);
    more.set("reason", Id(reason));
    more.set("paid", Dict{{"gold", gold}});
    tell(GameFact::COST_PAID, std::move(more));
  }
  void stage_cleared() { tell(GameFact::STAGE_CLEARED, Dict{}); }
  InstanceRef held(Id talent) { return h.engine().state.find_owned(PLAYER, talent); }
  // Reads a counter from the talent's own progress. A talent not held, a key not yet written and a
  // value that is no number all give 0, so an expected 0 does not tell a used-up counter from one
  // never started.
  double rest(Id talent, const char* key) {
    const InstanceRef instance = held(talent);
    const Value* value = instance ? instance->progress.find(Id(key)) : nullptr;
    return value && value->is_number() ? value->as_real() : 0.0;
  }
  double gold() { return h.engine().state.player().gold; }
  double stat(const char* name) { return h.stat(PLAYER, Id(name)); }
  std::vector<FactRef> searches() { return h.searches(); }
  ContentHarness h;
};

// A transaction adds 1 + C points, with C the trade count: T61's own 1 plus the ledger's amount.
// Each full 18 points cause one search, and the remainder stays stored.
TEST(TradeIncome, TheSearchEntryCountsTransactionsAndSearchesPerEighteenPoints) {
  struct Case {
    const char* name;
    const content::TalentRow* ledger;  // none: C = 1
    // The value 5 is a marker, not a number of sales: the loop below then stores 15 points
    // directly instead of telling five sales.
    int earlier;                       // sales before the one looked at
    const char* reason;                // a payment of gold; empty: a sale
    double gold;
    size_t searches;
    double rest;
  };
  // At C = 1 a sale is worth 2: seven earlier ones and the one looked at make 16, eight and one
  // make 18. At C = 20 a transaction is worth 21, so from 0 it searches once and keeps 3, and from
  // a stored 15 it reaches 36, two searches with nothing left.
  const Case cases[] = {
      {"C = 1: eight sales store 16", nullptr, 7, "", 0, 0, 16},
      {"C = 1: the ninth reaches 18 exactly", nullptr, 8, "", 0, 1, 0},
      {"C = 17: one purchase is 18", &LEDGER_16, 0, "purchase", 5, 1, 0},
      {"C = 20: 21 stores 3", &LEDGER_19, 0, "merchant_refresh", 1, 1, 3},
      {"C = 20: a stored 15 and 21 search twice", &LEDGER_19, 5, "", 0, 2, 0},
      {"a free purchase earns nothing", &LEDGER_16, 0, "purchase", 0, 0, 0},
      {"a free refresh earns nothing", &LEDGER_16, 0, "merchant_refresh", 0, 0, 0},
      {"an event payment earns nothing", &LEDGER_16, 0, "event", 50, 0, 0},
      {"another's purchase counts too", &LEDGER_16, 0, "purchase", 5, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Trader trader({Id("T61")});
    if (c.ledger) trader.take(ledger(*c.ledger));
    // A stored 15 at C = 20: 21 + 21 + ... is not 15, so set it as the save would hold it.
    if (c.earlier == 5)
      trader.h.run({RuleEffect::progress(trader.held(Id("T61"))->uid, Id("transactions"), 15.0)});
    else
      for (int i = 0; i < c.earlier; ++i) trader.tell(GameFact::ITEM_SOLD, Dict{});
    EXPECT_TRUE(checkpoint_round_trips(trader.h.engine()));
    // The payer is chosen by the word "another" in the case's name, so renaming that case would
    // quietly turn it into a purchase of the player's own.
    const Id actor = std::string(c.name).find("another") != std::string::npos ? ENEMY : PLAYER;
    if (*c.reason)
      trader.paid(c.reason, c.gold, actor);
    else
      trader.tell(GameFact::ITEM_SOLD, Dict{});
    const std::vector<FactRef> searches = trader.searches();
    ASSERT_EQ(searches.size(), c.searches);
    for (const FactRef& search : searches) EXPECT_EQ(search->data.at("key").as_id(), Id("trade"));
    if (!searches.empty()) {
      // C is worked out again from the ledger's first contribution. LEDGER_19 gives (1 + 0.5 × 20)
      // / 100 = 0.11, and no ledger gives 0.015.
      const double count = c.ledger ? 1.0 + c.ledger->contributions[0].amount : 1.0;
      EXPECT_DOUBLE_EQ(searches.front()->data.at("probability").as_real(), (1 + 0.5 * count) / 100);
    }
    EXPECT_NEAR(trader.rest(Id("T61"), "transactions"), c.rest, 1e-9);
    EXPECT_TRUE(checkpoint_round_trips(trader.h.engine()));
  }
}

// Interest is reckoned on the gold held when the stage is cleared, not on gold another payer has
// just added. T124 and T203 give 150 on 1000 gold; paid one after the other on the growing sum,
// they would give more.
TEST(TradeIncome, InterestReadsOneGoldForEveryPayerAndGrowsHpWithT235) {
  struct Case {
    const char* name;
    std::vector<Id> talents;
    double gold, gained, hp_growth;
  };
  // T235 pays 60 of its own at 1000 gold, but its HP growth follows the interest of all three
  // payers together, 150 + 60 = 210.
  const Case cases[] = {
      {"T124 and T203 at 1000 gold", {Id("T124"), Id("T203")}, 1000, 150, 0},
      {"with T235 too: 60 more, and HP by each interest",
       {Id("T124"), Id("T203"), Id("T235")},
       1000,
       210,
       210},
      {"T129 and T204 at 500 gold", {Id("T129"), Id("T204")}, 500, 100, 0},
      {"no gold, no interest", {Id("T124"), Id("T235")}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Trader trader(c.talents, c.gold);
    const double hp_max = trader.stat("hp_max");
    trader.stage_cleared();
    EXPECT_NEAR(trader.gold() - c.gold, c.gained, 1e-9);
    for (const FactRef& gain : trader.h.facts(GameFact::GOLD_GAINED))
      EXPECT_EQ(gain->data.at("reason").as_id(), Id("interest"));
    // T235's own +35% HP maximum stands on the grown base.
    const double factor =
        std::find(c.talents.begin(), c.talents.end(), Id("T235")) != c.talents.end() ? 1.35 : 1;
    // With T235 held, a base growth of 210 shows as 210 × 1.35 = 283.5 in the final stat.
    EXPECT_NEAR(trader.stat("hp_max") - hp_max, c.hp_growth * factor, 1e-6);
  }
}

TEST(TradeIncome, StandingTermsLeaveWithTheTalentAndAReturnStartsAfresh) {
  struct Case {
    Id talent;
    const char* stat;
    double held;  // at C = 1, with the harness's 1000 HP and no gold
  };
  const Case cases[] = {
      {Id("T125"), "purchase_discount", 0.08},
      {Id("T204"), "sell_anywhere", 1},
      {Id("T235"), "hp_max", 1350},
      {Id("T324"), "hp_max", 1300},
      {Id("T356"), "physical_penetration_ratio", 0.1},
      {Id("T357"), "magical_block_ratio", 0.15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.talent.str());
    Trader trader({});
    const double base = trader.stat(c.stat);
    trader.take(c.talent);
    EXPECT_NEAR(trader.stat(c.stat), c.held, 1e-9);
    trader.h.run({RuleEffect::remove(trader.held(c.talent)->uid)});
    EXPECT_NEAR(trader.stat(c.stat), base, 1e-9);
  }
  {
    SCOPED_TRACE("T61's gold income");
    Trader trader({Id("T61")});
    // Gold is gained through an effect and not by writing the balance, because income works on a
    // gain: with T61 at C = 1 the 100 become 111, and after its removal the same effect adds a
    // plain 100, which makes 211.
    const auto gain = [&trader] {
      EffectRef gold = RuleEffect::gold(100);
      gold->actor_id = PLAYER;
      trader.h.run({gold});
    };
    gain();
    EXPECT_NEAR(trader.gold(), 111, 1e-9);
    trader.h.run({RuleEffect::remove(trader.held(Id("T61"))->uid)});
    gain();
    EXPECT_NEAR(trader.gold(), 211, 1e-9);
  }
  // A tribute paid is the instance's: the talent gained again starts from none.
  Trader trader({Id("T232")}, 4000);
  // A quarter of 4000 gold is 1000, which reaches the first tribute tier and lifts the HP maximum
  // from 1000 to 2000.
  trader.stage_cleared();
  EXPECT_NEAR(trader.stat("hp_max"), 2000, 1e-9);
  trader.h.run({RuleEffect::remove(trader.held(Id("T232"))->uid)});
  trader.take(Id("T232"));
  // The tribute was kept in the old instance's progress and went with it, so the +1000 HP must be
  // gone too.
  EXPECT_EQ(trader.rest(Id("T232"), "tribute"), 0);
  EXPECT_NEAR(trader.stat("hp_max"), 1000, 1e-9);
}

TEST(TradeIncome, T326DiscountsWeaponsOnly) {
  Trader trader({Id("T326")});
  for (const auto& [category, discount] :
       {std::pair{ItemCategory::WEAPON, 0.1}, std::pair{ItemCategory::ARMOR, 0.0}}) {
    // The discount depends on what is bought, so the stat is asked for with a query carrying the
    // item's category. The helper stat() passes a name alone and could not tell weapons from
    // armor.
    Query price;
    price.set(Id("item_category"), Value(static_cast<int64_t>(category)));
    EXPECT_DOUBLE_EQ(trader.h.engine().state.player().stats.value(Id("purchase_discount"), price), discount);
  }
}

TEST(TradeIncome, T125PaysItsGoldOncePerRunRaisedByItsOwnIncome) {
  Trader trader({Id("T125")});
  EXPECT_NEAR(trader.gold(), 3600, 1e-9);
  EXPECT_TRUE(checkpoint_round_trips(trader.h.engine()));
  // T125 is taken again while its first instance is held. The payment is remembered for the run,
  // so the balance must stay at 3600 and not double.
  trader.take(Id("T125"));
  EXPECT_NEAR(trader.gold(), 3600, 1e-9);
}

TEST(TradeIncome, T125GrowsThePrimariesAtStageClearsFromATradeCountOfSix) {
  for (bool enough : {false, true}) {
    SCOPED_TRACE(enough ? "C = 6" : "C = 5");
    // T125 and T124 count one each and LEDGER_3 makes 5, one short of the growth; LEDGER_1 then
    // brings the count to 6.
    Trader trader({Id("T125"), Id("T124")});
    trader.take(ledger(LEDGER_3));
    if (enough) trader.take(ledger(LEDGER_1));
    const double strength = trader.stat("strength");
    trader.stage_cleared();
    // The travel count is T125's own 1.
    EXPECT_NEAR(trader.stat("strength") - strength, enough ? 10 : 0, 1e-9);
  }
}

TEST(TradeIncome, T129GrowsOnEveryFifthItemOnlyFromATradeCountOfFour) {
  struct Case {
    const char* name;
    const content::TalentRow* ledger;
    double quantity;
    Id actor;
    double growth, rest;
  };
  // Eleven items at C = 4 hold two fives, so strength grows by 5 twice and 1 stays. At C = 2 seven
  // items still cross once: 5 are taken off and 2 stay, though nothing grows. For another's items
  // a rest of 0 could also mean a crossing; the growth of 0 rules that out.
  const Case cases[] = {
      {"C = 4: five items grow once", &LEDGER_3, 5, PLAYER, 5, 0},
      {"C = 4: eleven items grow twice, keep one", &LEDGER_3, 11, PLAYER, 10, 1},
      {"C = 4: a hair short", &LEDGER_3, 4.99, PLAYER, 0, 4.99},
      {"C = 2: the crossing is lost, the rest kept", &LEDGER_1, 7, PLAYER, 0, 2},
      {"another's items", &LEDGER_3, 5, ENEMY, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Trader trader({Id("T129"), ledger(*c.ledger)});
    const double strength = trader.stat("strength");
    trader.tell(GameFact::ITEM_CONSUMED, Dict{{"actor_id", c.actor}, {"quantity", c.quantity}});
    EXPECT_NEAR(trader.stat("strength") - strength, c.growth, 1e-9);
    EXPECT_NEAR(trader.rest(Id("T129"), "items"), c.rest, 1e-9);
  }
}

// The told payment takes no gold, so what stands above 1000 afterwards is the refund itself: 35 of
// 100, with no income on top.
TEST(TradeIncome, T323RefundsGoldPaidAtQuietEventsWithoutIncome) {
  struct Case {
    const char* name;
    const char* reason;
    Value noncombat;
    double paid, refund;
  };
  const Case cases[] = {
      {"a quiet event", "event", Value(true), 100, 35},
      {"an event with a fight", "event", Value(false), 100, 0},
      {"a purchase", "purchase", Value(true), 100, 0},
      {"nothing paid", "event", Value(true), 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Trader trader({Id("T323")}, 1000);
    trader.paid(c.reason, c.paid, PLAYER, Dict{{"noncombat", c.noncombat}});
    EXPECT_NEAR(trader.gold() - 1000, c.refund, 1e-9);
  }
}

// Gold leaves the owner by two kinds of fact, and T357 adds both to one counter, "spent". Each
// full 100 grows ATK by 30 + 10 × C, which is 40 at C = 1, so a loss of 250 grows it by 80 and
// keeps 50.
TEST(TradeIncome, T357GrowsAtkForEveryHundredGoldTheOwnerLoses) {
  struct Case {
    const char* name;
    bool lost;  // a resource loss; else a payment
    Id actor;
    double gold, atk, rest;
  };
  const Case cases[] = {
      {"a guard payment of 100", false, PLAYER, 100, 40, 0},
      {"a loss of 250", true, PLAYER, 250, 80, 50},
      {"99.99 paid", false, PLAYER, 99.99, 0, 99.99},
      {"another's payment", false, ENEMY, 500, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Trader trader({Id("T357")});
    const double atk = trader.stat("atk");
    // The two facts name their data differently: a loss gives its owner as target_id and its sum
    // as actual, a payment uses actor_id and a nested paid.
    if (c.lost)
      trader.tell(GameFact::RESOURCE_LOST,
                  Dict{{"target_id", c.actor}, {"resource", "gold"}, {"actual", c.gold}});
    else
      trader.paid("damage_guard", c.gold, c.actor);
    EXPECT_NEAR(trader.stat("atk") - atk, c.atk, 1e-9);
    EXPECT_NEAR(trader.rest(Id("T357"), "spent"), c.rest, 1e-9);
    EXPECT_TRUE(checkpoint_round_trips(trader.h.engine()));
  }
}

// Attack damage gathers in "hp_damage", and each full 1000 pays gold. At C = 2, 2500 damage
// crosses twice for 3 gold each, raised by T356's own 20% to 7.2, and 500 stay. A magic action's
// damage is not gathered at all, so its rest is 0.
TEST(TradeIncome, T356PaysForEveryThousandDirectDamageOfItsAttacks) {
  struct Case {
    const char* name;
    const char* category;
    double damage, gold, rest;
  };
  const Case cases[] = {
      {"2500 at C = 2", "attack", 2500, 7.2, 500},
      {"a hair short", "attack", 999.99, 0, 999.99},
      {"a magic action", "magic", 2500, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Trader trader({Id("T356"), ledger(LEDGER_1)});
    trader.tell(
        GameFact::ACTION_FINISHED,
        Dict{{"actor_id", PLAYER}, {"action_category", Id(c.category)}, {"direct_enemy_damage", c.damage}});
    EXPECT_NEAR(trader.gold(), c.gold, 1e-9);
    EXPECT_NEAR(trader.rest(Id("T356"), "hp_damage"), c.rest, 1e-9);
  }
}

// Infinite damage or loss has no last threshold, so the crossings of one fact are capped and the
// gains stay finite. The expected sums are built from the cap and follow it when it changes.
TEST(TradeIncome, AnEndlessAmountCrossesABoundedNumberOfThresholds) {
  const double crossings = static_cast<double>(content::Threshold::MAX_PER_FACT);
  {
    SCOPED_TRACE("T356 on endless damage: C = 1, 2 gold a crossing, its own +20%");
    Trader trader({Id("T356")});
    trader.tell(
        GameFact::ACTION_FINISHED,
        Dict{{"actor_id", PLAYER}, {"action_category", Id("attack")}, {"direct_enemy_damage", Numeric::INF}});
    EXPECT_NEAR(trader.gold(), crossings * 2 * 1.2, 1e-9);
  }
  {
    SCOPED_TRACE("T357 on an endless loss: 40 ATK a crossing");
    Trader trader({Id("T357")});
    const double atk = trader.stat("atk");
    trader.paid("event", Numeric::INF);
    EXPECT_NEAR(trader.stat("atk") - atk, crossings * 40, 1e-9);
    EXPECT_TRUE(checkpoint_round_trips(trader.h.engine()));
  }
}

// The balance is a running total over two battles. A hit that is not critical leaves the payment
// open, the first critical pays 30, the next pays nothing, and another BATTLE_STARTED opens it
// again, which gives 60.
TEST(TradeIncome, T326PaysOnlyTheFirstCriticalOfEachBattle) {
  Trader trader({Id("T326")});
  const auto critical = [&](bool hit) {
    trader.tell(GameFact::CRITICAL_RESOLVED, Dict{{"actor_id", PLAYER}, {"critical", hit}});
  };
  trader.tell(GameFact::BATTLE_STARTED, Dict{});
  critical(false);
  EXPECT_NEAR(trader.gold(), 0, 1e-9);
  critical(true);
  EXPECT_NEAR(trader.gold(), 30, 1e-9);
  EXPECT_TRUE(checkpoint_round_trips(trader.h.engine()));
  critical(true);
  EXPECT_NEAR(trader.gold(), 30, 1e-9);
  trader.tell(GameFact::BATTLE_STARTED, Dict{});
  critical(true);
  EXPECT_NEAR(trader.gold(), 60, 1e-9);
}

TEST(TradeIncome, T322BlocksByGoldOnlyBelowHalfHp) {
  struct Case {
    const char* name;
    double hp, block;
  };
  const double hp_max = 1000 * 1.2;  // the harness's 1000 and T322's own +20%
  // Half of 1200 is 600, which still gives no block; at 599.99 the 1000 gold give 20, or 2% of it,
  // to both blocks.
  const Case cases[] = {{"exactly half", hp_max / 2, 0}, {"just below", hp_max / 2 - 0.01, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Trader trader({}, 1000);
    // HP is set before T322 is gained, and gaining it must raise the maximum but leave the current
    // HP alone. Were 599.99 scaled up by the same 20%, it would no longer be below half.
    trader.h.engine().state.player().hp = c.hp;
    trader.take(Id("T322"));
    EXPECT_NEAR(trader.stat("physical_block_flat"), c.block, 1e-9);
    EXPECT_NEAR(trader.stat("magical_block_flat"), c.block, 1e-9);
  }
}

// The gift comes off the merchant's own shelf, seen here as an entry's remaining falling from 1 to
// 0. It needs a merchant that exists, a purchase_index of 1 and gold spent; a missing merchant is
// passed over with one log line.
TEST(TradeIncome, T203GivesAGiftOnlyAtTheFirstPaidPurchaseAtAMerchant) {
  struct Case {
    const char* name;
    const char* merchant;
    int64_t index;
    double spent;
    int64_t cheap_left;
  };
  const Case cases[] = {
      {"the first paid purchase", "shop:start", 1, 100, 0},
      {"a second purchase", "shop:start", 2, 100, 1},
      {"a free first purchase", "shop:start", 1, 0, 1},
      {"a merchant that is gone", "gone:start", 1, 100, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Trader trader({Id("T203")});
    std::vector<std::string> passed_over;
    trader.h.engine().log = [&passed_over](const std::string& line) { passed_over.push_back(line); };
    auto event = std::make_shared<EventInstance>();
    event->uid = "shop";
    event->definition_id = SHOP_EVENT;
    event->node = Id("start");
    trader.h.engine().state.events.instances.push_back(std::move(event));
    MerchantInstance merchant;
    merchant.uid = "shop:start";
    merchant.event_uid = "shop";
    merchant.event_node = Id("start");
    merchant.definition_id = SHOP_MERCHANT;
    // Both entries offer the same item and differ in price alone. The gift is expected from the
    // one at 100, while the one at 5000 must keep its stock.
    for (double price : {100.0, 5000.0}) {
      MerchantStock entry;
      entry.item_id = Id("item.mechanism.aether_robe");
      entry.base_price = price;
      entry.remaining = 1;
      merchant.stock.push_back(entry);
    }
    trader.h.engine().state.merchants.push_back(merchant);
    trader.tell(GameFact::ITEM_PURCHASED, Dict{{"actor_id", PLAYER},
                                               {"merchant_uid", c.merchant},
                                               {"purchase_index", c.index},
                                               {"spent", c.spent}});
    // The state holds a copy of merchant, so the shelf is read back from the state after the fact
    // has been told.
    const MerchantInstance& shelf = trader.h.engine().state.merchants.back();
    EXPECT_EQ(shelf.stock[0].remaining, c.cheap_left);
    EXPECT_EQ(shelf.stock[1].remaining, 1);
    EXPECT_EQ(passed_over.size(), std::string(c.merchant) == "gone:start" ? 1u : 0u);
  }
}

// A battle with the talents held by the player from the start.
struct Fighter {
  explicit Fighter(std::vector<Id> talents, double gold) {
    h.battle();
    h.engine().state.player().gold = gold;
    for (Id talent : talents) {
      EffectRef acquisition = RuleEffect::acquire(talent);
      acquisition->actor_id = PLAYER;
      h.run({acquisition});
    }
  }
  // T324 sets its guard budget on this fact, so it must be published before the attack that is to
  // be guarded.
  void enemy_action_starts() {
    h.run({RuleEffect::publish(
        std::make_shared<GameFact>(GameFact::ENEMY_ACTION_STARTED, Dict{{"actor_id", ENEMY}}))});
  }
  double gold() { return h.engine().state.player().gold; }
  ContentHarness h;
};

// At C = 1 the budget is 7% of 1000 gold, 70. The first direct hit of 100 uses it up: 70 gold go
// and 30 HP are lost. The second hit falls in the same action, finds nothing left and costs 100
// HP, so the gold stays at 930.
TEST(TradeIncome, T324GuardsDirectDamageWithGoldWithinTheActionsBudget) {
  struct Case {
    const char* name;
    const char* delivery;
    double lost_first, lost_second, gold_left;
  };
  const Case cases[] = {
      {"a direct hit of 100 costs 70, the next is not guarded", "direct", 30, 100, 930},
      {"periodic damage is never guarded", "periodic", 100, 100, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fighter fighter({Id("T324")}, 1000);
    fighter.enemy_action_starts();
    const InstanceRef guard = fighter.h.engine().state.find_owned(PLAYER, Id("T324"));
    EXPECT_DOUBLE_EQ(guard->progress.at("gold_guard").as_real(), 70);
    EXPECT_TRUE(checkpoint_round_trips(fighter.h.engine()));
    fighter.h.attack(ENEMY, PLAYER, sure_attack(100, c.delivery));
    EXPECT_NEAR(fighter.h.hp_lost(PLAYER), c.lost_first, 1e-9);
    fighter.h.attack(ENEMY, PLAYER, sure_attack(100, c.delivery));
    EXPECT_NEAR(fighter.h.hp_lost(PLAYER), c.lost_second, 1e-9);
    EXPECT_NEAR(fighter.gold(), c.gold_left, 1e-9);
  }
}

TEST(TradeIncome, T357CountsTheGoldAGuardPays) {
  Fighter fighter({Id("T324"), Id("T357")}, 2000);
  const double atk = fighter.h.stat(PLAYER, Id("atk"));
  // C = 2: a budget of 9% of 2000 guards what armor leaves of the hit, above
  // 100 and below 200, and T357 grows once by 30 + 10 × 2 and keeps the rest.
  fighter.enemy_action_starts();
  fighter.h.attack(ENEMY, PLAYER, sure_attack(150));
  // The guarded sum is read from the gold and not written as 150, because armor takes its part of
  // the hit first.
  const double guarded = 2000 - fighter.gold();
  EXPECT_EQ(fighter.h.hp_lost(PLAYER), 0);
  ASSERT_GT(guarded, 100);
  EXPECT_NEAR(fighter.h.stat(PLAYER, Id("atk")) - atk, 50, 1e-9);
  const InstanceRef lost = fighter.h.engine().state.find_owned(PLAYER, Id("T357"));
  EXPECT_NEAR(lost->progress.at("spent").as_real(), guarded - 100, 1e-9);
}

// T204 answers with a hit of 10% of the owner's gold, 100 here. Exactly two hits are expected, so
// the answering hit must not call forth another.
TEST(TradeIncome, T204HitsBackByTheGoldAfterDirectDamageOnly) {
  Fighter fighter({Id("T204")}, 1000);
  fighter.h.attack(PLAYER, ENEMY, sure_attack(10));
  const std::vector<double> hits = fighter.h.hits_on(ENEMY);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_NEAR(hits[0], 10, 1e-9);
  EXPECT_NEAR(hits[1], 100, 1e-9);
  fighter.h.attack(PLAYER, ENEMY, sure_attack(10, "periodic"));
  EXPECT_EQ(fighter.h.hits_on(ENEMY).size(), 1u);
}

// Summons come to a queued merchant, or to a notice where none can come.
size_t summons(Trader& trader) {
  // The notices are those of the latest step, while the queue keeps its entries. Callers that look
  // at one step therefore subtract the queue's earlier size and nothing else.
  return trader.h.engine().state.merchant_requests.size() + trader.h.facts(GameFact::NOTICE).size();
}

// A stage clear adds a quarter of the gold to the stored tribute. From 5000, 100000 gold add 25000
// and cross 6000 and 30000 together, so two summons come. From 49000, 4000 gold add 1000: no
// summon threshold lies between, but at 50000 the bonuses double to +2000 HP and +200 ATK.
TEST(TradeIncome, TributeSummonsOncePerThresholdCrossedAndTiersItsTerms) {
  struct Case {
    const char* name;
    double stored, gold;
    size_t summons;
    double tribute, hp, atk;
  };
  // The harness's 1000 HP and 100 ATK, with the tiers reached.
  const Case cases[] = {
      {"4000 gold pays 1000: the first threshold", 0, 4000, 1, 1000, 2000, 100},
      {"5000 to 30000: two thresholds at once", 5000, 100000, 2, 30000, 2000, 200},
      {"a hair short of 6000", 5000, 3999.96, 0, 5999.99, 2000, 100},
      {"no gold: nothing paid, nothing summoned", 700, 0, 0, 700, 1000, 100},
      {"an endless hoard crosses each threshold once", 0, Numeric::INF, 3, Numeric::INF, 3000, 300},
      {"at 50000 every tier doubles", 49000, 4000, 0, 50000, 3000, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Trader trader({Id("T232")}, c.gold);
    if (c.stored > 0)
      trader.h.run({RuleEffect::progress(trader.held(Id("T232"))->uid, Id("tribute"), c.stored)});
    const size_t before = trader.h.engine().state.merchant_requests.size();
    EXPECT_TRUE(checkpoint_round_trips(trader.h.engine()));
    trader.stage_cleared();
    EXPECT_EQ(summons(trader) - before, c.summons);
    EXPECT_EQ(trader.h.facts(GameFact::COST_PAID).size(), 1u);
    // This comparison takes two equal infinities as equal, which the case of the endless hoard
    // needs.
    EXPECT_DOUBLE_EQ(trader.rest(Id("T232"), "tribute"), c.tribute);
    EXPECT_NEAR(trader.stat("hp_max"), c.hp, 1e-9);
    EXPECT_NEAR(trader.stat("atk"), c.atk, 1e-9);
    EXPECT_TRUE(checkpoint_round_trips(trader.h.engine()));
  }
}

TEST(TradeIncome, LinesComeFromTheNumbers) {
  Trader trader({});
  const ContentRegistry& registry = trader.h.engine().registry;
  for (const char* id : {"T61", "T124", "T125", "T129", "T203", "T204", "T232", "T235", "T322", "T323",
                         "T324", "T326", "T356", "T357"}) {
    SCOPED_TRACE(id);
    const ContentDefinition* talent = registry.find(Id(id));
    ASSERT_NE(talent, nullptr);
    for (const std::string& line : talent->description_text)
      EXPECT_EQ(line.find('{'), std::string::npos) << line;
  }
  // Index 1 is the second line. Its 18 points and its chance are the figures that the first test
  // checks in play, so a change of T61's numbers shows in both places.
  EXPECT_EQ(registry.find(Id("T61"))->description_text[1],
            "2. 每次付钱购买或刷新商品、每次出售物品，各算一笔交易，积（1+贸易天赋数）点交易分；"
            "每满18点，触发一次贸易检定，几率1%+0.5%×贸易天赋数。");
  EXPECT_EQ(
      registry.find(Id("T232"))->description_text,
      (std::vector<std::string>{"1. 每走完一章，献出持有金币的25%作为贡金。",
                                "2. 累计贡金首次达到1000、6000、30000时，各招来一位商人。",
                                "3. 累计贡金达到1000时，HP上限+1000；达到3000时，攻击行动的行动权重+20%；"
                                "达到10000时，力量、敏捷、智力+70%；达到30000时，ATK+100%。",
                                "4. 累计贡金达到50000时，以上加成变为2倍。"}));
  EXPECT_EQ(registry.find(Id("T204"))->description_text[0], "1. 战外出售+1：不在商人处时也能出售物品。");
}

}  // namespace
}  // namespace wf
