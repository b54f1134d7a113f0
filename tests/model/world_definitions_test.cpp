/*
 * Checks the definitions that make up the world: regions with their locations, merchants,
 * courtyards, the experience formula for events, and the fixtures registered in a definition
 * table. validate() returns one message per problem and an empty list for a sound definition,
 * while referenced_ids() lists the ids a definition depends on. Both are compared as whole lists,
 * so the order of entries is part of what is checked. Most tests start from a small definition
 * that validates and then change single fields.
 */
#include <gtest/gtest.h>

#include "fixtures/fixture_events.h"
#include "model/contexts/world_context.h"
#include "model/definitions/courtyard_definition.h"
#include "model/definitions/definition_table.h"
#include "model/definitions/merchant_definition.h"
#include "model/definitions/region_definition.h"
#include "run/event_experience_rules.h"
#include "run/merchant_context.h"

namespace wf::world_definitions_test {
namespace {

using DefinitionKind = ContentDefinition::Kind;

// Validates as built, so a case edits only what it is about. The using declaration makes
// read_locations callable from the tests.
struct Region : RegionDefinition {
  Region() {
    id = "region.r";
    display_name = "荒原";
    boss_id = "enemy.boss";
  }
  using RegionDefinition::read_locations;
};

TEST(RegionDefinition, SetupRules) {
  struct Case {
    const char* name;
    std::function<void(Region&)> edit;
    bool valid;
  };
  // A boss is required unless the flow is STORY. Stage 0 is the lowest allowed, and the default
  // steps must be above 0.
  const Case cases[] = {
      {"expedition with boss", [](Region&) {}, true},
      {"story without boss",
       [](Region& r) {
         r.flow = RegionDefinition::Flow::STORY;
         r.boss_id = Id();
       },
       true},
      {"prologue stage", [](Region& r) { r.stage = 0; }, true},
      {"expedition without boss", [](Region& r) { r.boss_id = Id(); }, false},
      {"negative stage", [](Region& r) { r.stage = -1; }, false},
      {"no steps", [](Region& r) { r.default_steps = 0; }, false},
      {"chance above 1", [](Region& r) { r.random_event_chance = 1.5; }, false},
      {"everything wrong at once",
       [](Region& r) {
         r.stage = -1;
         r.default_steps = -3;
         r.boss_id = Id();
         r.random_event_chance = -0.1;
       },
       false},
  };
  for (const Case& c : cases) {
    Region region;
    c.edit(region);
    std::vector<std::string> expected;
    // One message covers the whole setup: the last case breaks four fields and still expects a
    // single line.
    if (!c.valid) expected.push_back("Invalid region setup: region.r");
    EXPECT_EQ(region.validate(), expected) << c.name;
  }
}

TEST(RegionDefinition, ReferencedIdsAndDefaults) {
  Region region;
  EXPECT_EQ(region.kind, DefinitionKind::REGION);
  EXPECT_EQ(region.default_location_title, "路途");
  EXPECT_EQ(region.event_weight("E1", WorldContext{}), 1.0);
  region.references = {"X"};
  region.roadside_experience_enemy_id = "enemy.weak";
  region.merchant_event_ids = {"ME1"};
  region.events = {"E1", "E2"};
  region.opening_story = "S0";
  // Given out of order on purpose: the ids come out by milestone number, S5 before S20.
  region.milestone_stories = {{20, "S20"}, {5, "S5"}};
  region.boss_story = "SB";
  region.next_region = "region.next";
  // The explicit references come first and the next region last. The boss story precedes the
  // milestone stories, and enemy.boss comes from the constructor above.
  EXPECT_EQ(region.referenced_ids(), (std::vector<Id>{"X", "enemy.weak", "enemy.boss", "ME1", "E1", "E2",
                                                      "S0", "SB", "S5", "S20", "region.next"}));
}

TEST(RegionLocation, ReadsOneLocationPerPage) {
  // Starts non-empty to show that a successful read clears the error.
  std::string error = "stale";
  RegionLocationMap locations = RegionLocation::read(fixture_manuscript("fixture_locations.md"), error);
  EXPECT_EQ(error, "");
  // Stops the test on a wrong count, since the lines below step through the map and look up both
  // entries.
  ASSERT_EQ(locations.size(), 2u);
  EXPECT_EQ(locations.begin()->first, Id("gate"));
  EXPECT_EQ(std::next(locations.begin())->first, Id("market"));
  const RegionLocation& gate = *locations.at("gate");
  EXPECT_EQ(gate.id, Id("gate"));
  EXPECT_EQ(gate.title, "城门");
  EXPECT_EQ(gate.text, "守卫打量着往来的行人。");
  EXPECT_EQ(gate.illustration, "assets/illustrations/city_gate.png");
  EXPECT_EQ(gate.ambience_cue, Id("wind_low"));
  EXPECT_EQ(gate.ambience_gain_db, -4);
  EXPECT_EQ(gate.sound_entries.size(), 1u);
  EXPECT_TRUE(gate.footstep_sound.empty());
  const RegionLocation& market = *locations.at("market");
  EXPECT_EQ(market.text, "摊贩的吆喝声此起彼伏。");  // the choice and the location directive are not text
  // Comparing the debug text pins the order of the keys and the number types too: the gain is the
  // real -3.0.
  EXPECT_EQ(market.sound_entries[0].debug_text(),
            R"({"cue":"crowd","delay":0.2,"role":"ambient","gain_db":-3.0})");

  // A manuscript that can't be opened doesn't throw. The region keeps the error, has no locations,
  // and reports the problem when validate() is called.
  Region broken;
  broken.read_locations(fixture_manuscript("absent.md"));
  EXPECT_TRUE(broken.locations.empty());
  EXPECT_EQ(broken.validate(),
            std::vector<std::string>{"Cannot open event manuscript: " + fixture_manuscript("absent.md")});
}

struct Merchant : MerchantDefinition {
  Merchant() {
    id = "merchant.m";
    display_name = "商人";
    portrait_path = "assets/portraits/m.png";
  }
};

TEST(MerchantDefinition, StagedStockAndWeights) {
  Merchant merchant;
  merchant.fixed_items = {"x"};
  // The highest threshold not above the stage applies, and it replaces the lower ones instead of
  // adding to them: stage 4 uses 3 and gets b, stage 9 uses 5 and gets c. Below the first
  // threshold only the fixed items remain, which otherwise come first.
  merchant.stock_items_by_stage = {{1, {"a"}}, {3, {"b"}}, {5, {"c"}}};
  EXPECT_EQ(merchant.stock_items_for(3), (std::vector<Id>{"x", "b"}));
  EXPECT_EQ(merchant.stock_items_for(4), (std::vector<Id>{"x", "b"}));
  EXPECT_EQ(merchant.stock_items_for(9), (std::vector<Id>{"x", "c"}));
  EXPECT_EQ(merchant.stock_items_for(0), std::vector<Id>{"x"});

  MerchantDefinition::QualityWeights w{{ItemQuality::C, 2.0}, {ItemQuality::A, 1.0}};
  merchant.quality_weights_by_stage = {{0, {{ItemQuality::D, 9.0}}}, {2, w}};
  EXPECT_TRUE(merchant.quality_weights(1).empty());  // the threshold 0 is never used
  EXPECT_TRUE(merchant.quality_weights(0).empty());
  EXPECT_EQ(merchant.quality_weights(2), w);
  EXPECT_EQ(merchant.quality_weights(6), w);
}

TEST(MerchantDefinition, Validation) {
  Merchant merchant;
  EXPECT_EQ(merchant.kind, DefinitionKind::MERCHANT);
  EXPECT_TRUE(merchant.validate().empty());
  merchant.portrait_path.clear();
  // The first o1 and o4 are valid. The others fail for a repeated id, an empty id, a third
  // argument below 1 and a last argument of 0; o4 shows that exactly 1 is still accepted.
  merchant.offers = {MerchantOffer("o1", "item.a", 10, 1), MerchantOffer("o1", "item.b", 10, 1),
                     MerchantOffer(Id(), "item.c", 10, 1), MerchantOffer("o2", "item.d", 0.5, 1),
                     MerchantOffer("o3", "item.e", 10, 0), MerchantOffer("o4", "item.f", 1, 1)};
  merchant.stock_pools = {StockPool{.kind = DefinitionKind::CONSUMABLE, .slots = 2},
                          StockPool{.kind = DefinitionKind::ACTION},
                          StockPool{.kind = DefinitionKind::EQUIPMENT, .slots = 0}};
  // The portrait comes first, then the offers in list order, then the pools. Pool messages name
  // only the merchant, so the two bad pools give identical lines.
  EXPECT_EQ(merchant.validate(),
            (std::vector<std::string>{
                "Missing merchant portrait: merchant.m", "Invalid merchant offer: merchant.m / o1",
                "Invalid merchant offer: merchant.m / ", "Invalid merchant offer: merchant.m / o2",
                "Invalid merchant offer: merchant.m / o3", "Invalid merchant stock pool: merchant.m",
                "Invalid merchant stock pool: merchant.m"}));
}

TEST(MerchantDefinition, InventoryAndReferences) {
  Merchant merchant;
  merchant.offers = {MerchantOffer("o1", "item.a", 10, 1)};
  merchant.fixed_items = {"item.x"};
  merchant.stock_items_by_stage = {{3, {"item.c"}}, {1, {"item.b"}}};
  std::vector<MerchantOffer> stock = merchant.inventory(MerchantContext{});
  stock.push_back(MerchantOffer("o2", "item.z", 5, 1));
  EXPECT_EQ(merchant.offers.size(), 1u);  // the caller's copy
  // Staged items follow their stage, not the order given: item.b of stage 1 precedes item.c of
  // stage 3. Offers come last.
  EXPECT_EQ(merchant.referenced_ids(), (std::vector<Id>{"item.x", "item.b", "item.c", "item.a"}));

  MerchantOffer offer("o1", "item.a", 10, 1);
  offer.minimum_stage = 2;
  offer.minimum_spent = 100;
  // Both limits must be met, and both are inclusive: spending 500 doesn't make up for stage 1, and
  // 99 falls one short.
  EXPECT_FALSE(offer.unlocked(1, 500));
  EXPECT_FALSE(offer.unlocked(2, 99));
  EXPECT_TRUE(offer.unlocked(2, 100));

  StockPool supplies{.kind = DefinitionKind::CONSUMABLE, .slots = 1, .item_groups = {"supplies"}};
  // One shared group is enough, but the kind must match as well. A pool without groups, as in the
  // last check, takes an item of its kind that has no groups itself.
  EXPECT_TRUE(supplies.accepts(DefinitionKind::CONSUMABLE, {"scroll", "supplies"}));
  EXPECT_FALSE(supplies.accepts(DefinitionKind::CONSUMABLE, {"scroll"}));
  EXPECT_FALSE(supplies.accepts(DefinitionKind::EQUIPMENT, {"supplies"}));
  EXPECT_TRUE((StockPool{.kind = DefinitionKind::EQUIPMENT}).accepts(DefinitionKind::EQUIPMENT, {}));
}

TEST(CourtyardDefinition, FloorsAndRewards) {
  CourtyardDefinition empty;
  empty.id = "courtyard.c";
  empty.display_name = "庭院";
  EXPECT_EQ(empty.kind, DefinitionKind::COURTYARD);
  EXPECT_TRUE(empty.consumes_entry);
  EXPECT_EQ(empty.validate(), std::vector<std::string>{"Courtyard requires a floor sequence: courtyard.c"});

  FixtureCourtyard courtyard;
  EXPECT_TRUE(courtyard.validate().empty());
  EXPECT_EQ(courtyard.referenced_ids(),
            (std::vector<Id>{"enemy.fixture_floor1", "enemy.fixture_floor2", "enemy.fixture_floor3"}));
  std::vector<double> paid;
  // Floors count from 1, and the first reward of each grows by 10 per floor.
  for (int64_t floor = 1; floor <= 3; ++floor)
    paid.push_back(courtyard.cleared(floor, WorldContext{})[0]->amount);
  EXPECT_EQ(paid, (std::vector<double>{10, 20, 30}));
}

TEST(EventExperienceRules, BaseGrowsWithTheStepsWalked) {
  EXPECT_DOUBLE_EQ(EventExperienceRules::base(100, 0, 40), 20);   // at least a fifth
  EXPECT_DOUBLE_EQ(EventExperienceRules::base(100, 16, 40), 50);  // 16 / 32
  // 40 / 32 = 1.25: the divisor is four fifths of the 40 steps, so a full walk earns more than the
  // amount passed in.
  EXPECT_DOUBLE_EQ(EventExperienceRules::base(100, 40, 40), 125);
  EXPECT_EQ(EventExperienceRules::reward(12.5, 1.0), 13);  // halves away from zero
  EXPECT_EQ(EventExperienceRules::reward(50, EventExperienceRules::FAILURE), 25);
}

TEST(WorldFixtures, RegisterAndValidate) {
  DefinitionTable table;
  add_event_fixtures(table);
  EXPECT_EQ(table.size(), 5u);
  for (const char* name :
       {"fixtures/FixtureStoryEvent", "fixtures/FixtureRoadsideEvent", "fixtures/FixtureRegion",
        "fixtures/FixtureMerchant", "fixtures/FixtureCourtyard"}) {
    std::unique_ptr<ContentDefinition> definition = table.make(name);
    // Ends the test on an unknown name, because the next line dereferences the result.
    ASSERT_NE(definition, nullptr) << name;
    EXPECT_TRUE(definition->validate().empty())
        << name << ": " << ::testing::PrintToString(definition->validate());
  }
  // Built directly, without the table: the constructor alone must load both locations.
  FixtureRegion region;
  EXPECT_EQ(region.locations.size(), 2u);
  EXPECT_EQ(region.start_location, Id("gate"));
  FixtureMerchant merchant;
  EXPECT_EQ(merchant.stock_items_for(3), (std::vector<Id>{"item.fixture_bread", "item.fixture_armor"}));
}

}  // namespace
}  // namespace wf::world_definitions_test
