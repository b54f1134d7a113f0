/*
 * Checks what item definitions carry by default and what they derive from their fields. Small
 * content types set a few fields in their constructors, and the tests read the rest to see what
 * each base class supplied. From there they follow the shop fields through validate() and
 * shop_offer(), equipment terms through equipment_modifiers(), and a scroll's action through
 * used() and referenced_ids(). Refusals surface in two ways: validate() returns a list of
 * messages, while shop_offer() raises an error.
 */
#include "model/definitions/item_definition.h"

#include <gtest/gtest.h>

#include <type_traits>

#include "model/definitions/consumable_definition.h"
#include "model/definitions/equipment_definition.h"
#include "model/definitions/scroll_definition.h"
#include "model/records/merchant_offer.h"
#include "model/values/item_category.h"
#include "model/values/item_quality.h"
#include "support/check_message.h"
#include "support/plain_contexts.h"

namespace wf {
namespace {

// Sets just an id and a name, so whatever else the tests read from it is a default of the bases.
struct Herb : ConsumableDefinition {
  Herb() {
    id = "item.herb";
    display_name = "草药";
  }
};

// A content scroll that may be read in battle after all.
struct BattleScroll : ScrollDefinition {
  // This body runs after the ScrollDefinition constructor, so the assignment to usable_in_battle
  // replaces the false set there.
  BattleScroll() {
    id = "item.scroll.flare";
    display_name = "火花卷轴";
    learned_action = "action.flare";
    usable_in_battle = true;
  }
};

// The numbers behind the enumerators are part of the contract: inserting or reordering one would
// change what an already stored number means.
TEST(ItemDefinition, StoredOrdinalsAndNames) {
  EXPECT_EQ(static_cast<int>(ItemQuality::S), 4);
  EXPECT_EQ(static_cast<int>(ItemCategory::ACCESSORY), 2);
  EXPECT_EQ(static_cast<int>(ItemCategory::CONSUMABLE), 3);
  // The names nested in ItemDefinition are aliases of the free enums, so values pass between the
  // two without a cast.
  static_assert(std::is_same_v<ItemCategory, ItemDefinition::Category>);
  static_assert(std::is_same_v<ItemQuality, ItemDefinition::ItemQuality>);
  EXPECT_STREQ(item_quality_name(ItemQuality::D), "D");
  EXPECT_STREQ(item_quality_name(ItemQuality::A), "A");
  EXPECT_TRUE(ItemQuality::B < ItemQuality::S);
}

TEST(ItemDefinition, EachBaseSetsItsDefaultsAndContentComesLast) {
  EquipmentDefinition sword;
  EXPECT_EQ(sword.kind, ContentDefinition::Kind::EQUIPMENT);
  EXPECT_EQ(sword.category, ItemCategory::WEAPON);
  EXPECT_FALSE(sword.stackable);
  EXPECT_TRUE(sword.item_groups.empty());

  Herb herb;
  EXPECT_EQ(herb.kind, ContentDefinition::Kind::CONSUMABLE);
  EXPECT_EQ(herb.category, ItemCategory::CONSUMABLE);
  EXPECT_TRUE(herb.stackable);
  EXPECT_EQ(herb.item_groups, std::vector<Id>{"supplies"});
  EXPECT_EQ(herb.use_sound, Id("journey.drink"));
  EXPECT_TRUE(herb.usable_in_battle);
  // The temporary PlainContexts lives until the end of the statement, so its rule context is still
  // valid during the call.
  EXPECT_TRUE(herb.use_available(PlainContexts().rule));
  EXPECT_TRUE(herb.used(PlainContexts().rule).empty());

  BattleScroll scroll;
  EXPECT_EQ(scroll.kind, ContentDefinition::Kind::CONSUMABLE);
  EXPECT_TRUE(scroll.use_on_claim);
  EXPECT_TRUE(scroll.usable_in_battle);  // the content's own assignment wins
  EXPECT_EQ(scroll.item_groups, std::vector<Id>{"scroll"});
  EXPECT_EQ(scroll.use_sound, Id("ui.page_turn"));
  EXPECT_EQ(scroll.icon_path, "assets/ui/icons/scrolls.png");
  EXPECT_FALSE(ScrollDefinition().usable_in_battle);
}

// An item with stage 3 is offered at stages 3 and 4 and is gone by 5, so the stage opens a window
// of two rather than a lasting unlock.
TEST(ItemDefinition, ShopStagesAndValidation) {
  Herb herb;
  herb.shop_stage = 3;
  EXPECT_FALSE(herb.shop_stage_available(2));
  EXPECT_TRUE(herb.shop_stage_available(3));
  EXPECT_TRUE(herb.shop_stage_available(4));
  EXPECT_FALSE(herb.shop_stage_available(5));

  struct Case {
    std::optional<double> price;
    int64_t stock;
    int64_t stage;
    double spent;
    bool valid;
  };
  // Stock decides whether the rest is looked at: with none, even a spent of -5 passes. With stock,
  // a price of 1 is accepted and 0.5 refused, the latter having no whole part to sell for.
  const Case cases[] = {
      {20, 1, 1, 0, true},           {1, 1, 1, 0, true},
      {std::nullopt, 0, 0, 0, true},  // no stock: nothing checked
      {20, 0, 0, -5, true},          {std::nullopt, 1, 1, 0, false},
      {0.5, 2, 1, 0, false},         {20, 1, 0, 0, false},
      {20, 1, 1, -1, false},
  };
  for (const Case& c : cases) {
    // All four fields are set anew in each round, so the shared herb carries nothing over from the
    // case before.
    herb.shop_price = c.price;
    herb.shop_stock = c.stock;
    herb.shop_stage = c.stage;
    herb.shop_minimum_spent = c.spent;
    std::vector<std::string> expected;
    if (!c.valid)
      expected.push_back("Shop item requires a positive price and valid unlock conditions: item.herb");
    EXPECT_EQ(herb.validate(), expected) << c.stock << " at stage " << c.stage;
  }
}

// The offer cuts 250.5 to 250 and copies the stock and the unlock terms.
TEST(ItemDefinition, ShopOfferTakesTheWholePartOfThePrice) {
  Herb herb;
  herb.shop_price = 250.5;
  herb.shop_stock = 3;
  herb.shop_stage = 2;
  herb.shop_minimum_spent = 100;
  MerchantOffer offer = herb.shop_offer();
  EXPECT_EQ(offer.id, Id("item.herb"));
  EXPECT_EQ(offer.item_id, Id("item.herb"));
  EXPECT_EQ(offer.base_price, 250.0);
  EXPECT_EQ(offer.quantity, 3);
  EXPECT_TRUE(offer.obeys_item_shop_rules);
  // Stage and spending must both be reached: 500 spent does not make up for stage 1, and 99 falls
  // one short at stage 2, while exactly 100 is enough.
  EXPECT_FALSE(offer.unlocked(1, 500));
  EXPECT_FALSE(offer.unlocked(2, 99));
  EXPECT_TRUE(offer.unlocked(2, 100));

  herb.shop_stock = 0;
  EXPECT_EQ(check_message([&] { herb.shop_offer(); }), "Item has no shop listing: item.herb");
  // Stock goes back to 1 before the price is cleared, so the second error can come only from the
  // price.
  herb.shop_stock = 1;
  herb.shop_price.reset();
  EXPECT_EQ(check_message([&] { herb.shop_offer(); }), "Item has no shop listing: item.herb");
}

// The definition's two terms come first in their own order, then one flat term per entry of the
// growth dict, labelled "item_growth", which makes four.
TEST(EquipmentDefinition, OwnTermsThenOneFlatTermPerGrownStat) {
  EquipmentDefinition sword;
  sword.stat_modifiers = {ValueModifier::flat("atk", 30),
                          ValueModifier::pool_increase("hp_max", 0.1, "attribute")};
  std::vector<ValueModifier> terms = sword.equipment_modifiers(Dict{{"atk", 12.0}, {"armor", 3.0}});
  ASSERT_EQ(terms.size(), 4u);
  EXPECT_EQ(terms[0], sword.stat_modifiers[0]);
  EXPECT_EQ(terms[1], sword.stat_modifiers[1]);
  EXPECT_EQ(terms[2], ValueModifier::flat("atk", 12, "item_growth"));
  EXPECT_EQ(terms[3], ValueModifier::flat("armor", 3, "item_growth"));

  terms = sword.equipment_modifiers(Dict{});
  ASSERT_EQ(terms.size(), 2u);
  // The result is the caller's to change: editing it must not reach the definition, which other
  // instances of the item rely on too.
  terms[0].amount = 99;
  EXPECT_EQ(sword.stat_modifiers[0].amount, 30);  // the definition keeps its own terms
}

// Using the scroll yields one effect that acquires the learned action. The action is also appended
// to the listed references, so whoever follows referenced_ids() finds it without the content
// naming it twice.
TEST(ScrollDefinition, TeachesItsActionAndNeedsOne) {
  BattleScroll scroll;
  EffectList effects = scroll.used(PlainContexts().rule);
  ASSERT_EQ(effects.size(), 1u);
  EXPECT_EQ(effects[0]->kind, RuleEffect::Kind::ACQUIRE);
  EXPECT_EQ(effects[0]->definition_id, Id("action.flare"));
  scroll.references = {"item.herb"};
  EXPECT_EQ(scroll.referenced_ids(), (std::vector<Id>{"item.herb", "action.flare"}));
  EXPECT_TRUE(scroll.validate().empty());

  // Breaks two rules at once, no action and stock without a price, to show that validation goes on
  // after the first problem and puts the shop message ahead of the scroll's own.
  scroll.learned_action = Id();
  scroll.shop_stock = 1;
  EXPECT_EQ(scroll.validate(),
            (std::vector<std::string>{
                "Shop item requires a positive price and valid unlock conditions: item.scroll.flare",
                "Scroll requires an action: item.scroll.flare"}));
}

}  // namespace
}  // namespace wf
