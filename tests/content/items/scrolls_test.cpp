// The scrolls in play: which a merchant stocks at each stage, that buying or
// claiming one teaches its action with no room in the inventory, and that a
// scroll for an action the player holds is no longer sold, while the same
// scroll as a reward makes a granted action permanent.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "model/definitions/event_definition.h"
#include "model/definitions/merchant_definition.h"
#include "model/definitions/scroll_definition.h"
#include "run/merchant_controller.h"
#include "session/game_command.h"
#include "support/content_harness.h"

namespace wf {
namespace {

using fixtures::ContentHarness;
using fixtures::PLAYER;
using Grade = ItemQuality;

const Id FAIR("event.test.scroll_fair");
const Id SCROLL_MERCHANT("merchant.test.scrolls");
const Id GIFT("talent.test.gift");  // grants A07 while owned

// A merchant node that shelves every scroll its stage allows: a pool of
// scrolls larger than the catalogue, at an unrestricted node (no weights).
struct ScrollShop {
  ScrollShop() {
    MerchantDefinition& merchant = h.fixture().content.define<MerchantDefinition>(SCROLL_MERCHANT);
    merchant.portrait_path = "assets/portraits/merchant.png";
    merchant.stock_pools = {
        StockPool{.kind = ContentDefinition::Kind::CONSUMABLE, .slots = 500, .item_groups = {"scroll"}}};
    EventDefinition& fair = h.fixture().content.define<EventDefinition>(FAIR);
    fair.nodes[Id("start")] = EventNode::make("书摊。");
    fair.nodes[Id("start")]->merchant_id = SCROLL_MERCHANT;
    fair.nodes[Id("start")]->merchant_unrestricted = true;
    ContentDefinition& gift = h.fixture().content.define<ContentDefinition>(GIFT);
    gift.kind = ContentDefinition::Kind::TALENT;
    gift.granted_actions = {"A07"};
    h.player_stats.set(Id("inventory_slots"), 0);  // no room for anything
    h.start();
    engine().state.player().gold = 100000;
  }
  GameEngine& engine() { return h.engine(); }
  // The player at the fair's merchant at the stage, with a fresh shelf.
  void visit(int64_t stage) {
    GameState& state = engine().state;
    state.journey.stage = stage;
    state.merchants.clear();
    auto event = std::make_shared<EventInstance>();
    event->uid = "i00009000";
    event->definition_id = FAIR;
    event->node = "start";
    state.events.instances = {event};
    state.events.active_uid = event->uid;
    engine().rebuild();
    MerchantController::prepare(engine(), *event);
  }
  std::set<Id> shelf() {
    std::set<Id> items;
    for (const MerchantStock& entry : MerchantController::current(engine())->stock) items.insert(entry.item_id);
    return items;
  }
  Err buy(Id item) {
    const MerchantInstance& merchant = *MerchantController::current(engine());
    for (const MerchantStock& entry : merchant.stock)
      if (entry.item_id == item) {
        const CommandResult result =
            GameCommand::execute(engine(), GameCommand::make("buy", {merchant.uid, entry.offer_id.str()}),
                                 *CommandTable::standard());
        h.fixture().run();
        EXPECT_EQ(engine().error_message, "");
        return result.error;
      }
    return Err::NOT_FOUND;
  }
  const ContentInstance* owned(Id action) { return h.engine().state.find_owned(PLAYER, action).get(); }

  ContentHarness h;
};

const ItemDefinition& item(GameEngine& engine, Id id) {
  return *engine.registry.find_as<ItemDefinition>(id);
}

TEST(Scrolls, EachGradeIsShelvedInItsTwoStagesAndANever) {
  ScrollShop shop;
  const std::map<int64_t, std::set<Grade>> grades_by_stage = {
      {1, {Grade::D}}, {2, {Grade::D, Grade::C}}, {3, {Grade::C, Grade::B}}, {4, {Grade::B}}, {5, {}}};
  const std::map<Grade, size_t> scrolls_of_grade = {{Grade::D, 35}, {Grade::C, 50}, {Grade::B, 52}};
  for (const auto& [stage, grades] : grades_by_stage) {
    SCOPED_TRACE(stage);
    shop.visit(stage);
    std::map<Grade, size_t> shelved;
    for (Id id : shop.shelf()) ++shelved[item(shop.engine(), id).item_quality];
    std::map<Grade, size_t> expected;
    for (Grade grade : grades) expected[grade] = scrolls_of_grade.at(grade);
    EXPECT_EQ(shelved, expected);
  }
}

TEST(Scrolls, BuyingTeachesTheActionWithAFullInventory) {
  ScrollShop shop;
  shop.visit(2);
  ASSERT_EQ(shop.owned(Id("CB020")), nullptr);
  ASSERT_TRUE(shop.shelf().contains(Id("S009")) && shop.shelf().contains(Id("scroll.CB020")));
  const double gold = shop.engine().state.player().gold;
  ASSERT_EQ(shop.buy(Id("S009")), Err::OK);
  const ContentInstance* learned = shop.owned(Id("CB020"));
  ASSERT_NE(learned, nullptr);
  EXPECT_TRUE(learned->permanent_action);
  EXPECT_EQ(shop.engine().state.player().gold, gold - 600);
  EXPECT_EQ(shop.engine().state.find_owned(PLAYER, Id("S009")), nullptr);  // used, not carried
  // The other scroll of the same action is still on the shelf but no longer sold,
  // and a new shelf leaves both out.
  EXPECT_EQ(shop.buy(Id("scroll.CB020")), Err::UNAVAILABLE);
  shop.visit(2);
  EXPECT_FALSE(shop.shelf().contains(Id("scroll.CB020")));
  EXPECT_FALSE(shop.shelf().contains(Id("S009")));
  EXPECT_TRUE(shop.shelf().contains(Id("scroll.A00")));
}

TEST(Scrolls, AGrantedActionIsNotSoldButARewardScrollMakesItPermanent) {
  ScrollShop shop;
  shop.h.fixture().own(GIFT);
  shop.engine().rebuild();
  const ContentInstance* granted = shop.owned(Id("A07"));
  ASSERT_NE(granted, nullptr);
  ASSERT_FALSE(granted->permanent_action);
  shop.visit(3);
  EXPECT_FALSE(shop.shelf().contains(Id("scroll.A07")));
  EXPECT_TRUE(shop.shelf().contains(Id("scroll.A05")));

  // Two granted: the first is read at once and makes A07 permanent; the
  // second waits as a reward, and claimed it is read and changes nothing.
  shop.engine().state.events.active_uid.clear();
  shop.h.run({RuleEffect::receive_item(Id("scroll.A07"), 2)});
  GameState& state = shop.engine().state;
  ASSERT_NE(shop.owned(Id("A07")), nullptr);
  EXPECT_TRUE(shop.owned(Id("A07"))->permanent_action);
  ASSERT_EQ(state.rewards.size(), 1u);
  EXPECT_EQ(state.rewards.front().item_id, Id("scroll.A07"));
  const size_t instances = state.instances.size();
  shop.h.command(GameCommand::make("claim", {state.rewards.front().uid}));
  EXPECT_TRUE(state.rewards.empty());
  EXPECT_EQ(state.instances.size(), instances);
  EXPECT_TRUE(shop.owned(Id("A07"))->permanent_action);

  // Without the talent the action stays.
  std::erase_if(state.instances.edit(), [](const InstanceRef& instance) { return instance->definition_id == GIFT; });
  shop.engine().rebuild();
  EXPECT_NE(shop.owned(Id("A07")), nullptr);
}

}  // namespace
}  // namespace wf
