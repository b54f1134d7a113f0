/*
 * Checks which of the player's talents and items DormancyRules::refit_slots puts to sleep when
 * capacity runs short, and that they wake again when it grows. A test fills the run through
 * f.own() or item(), sets the capacities with slots(), refits, and compares dormant() with the
 * expected ids. Refits follow one another on the same instances, so a later one also has to undo
 * what an earlier one did.
 */
#include "engine/dormancy_rules.h"

#include <gtest/gtest.h>

#include "fixtures/engine_fixture.h"
#include "fixtures/fixture_items.h"
#include "run/base_stat_defaults.h"

namespace wf {
namespace {

using fixtures::EngineFixture;
using Location = ContentInstance::Location;

struct Dormancy : ::testing::Test {
  Dormancy() {
    fixtures::add_item_fixtures(f.content);
    for (const char* id : {"T1", "T2", "T3", "T4", "T5", "T6"}) f.content.talent({.id = id});
    // Takes no talent slot, so it must neither use up capacity nor be put to sleep for lack of it.
    ContentDefinition& free = f.content.define<ContentDefinition>("T.free");
    free.kind = ContentDefinition::Kind::TALENT;
    free.occupies_talent_slot = false;
    f.start();
  }
  void slots(double talents, double inventory, double unlimited = 0) {
    f.engine().state.player().stats.base = BaseStatDefaults::stat_table(
        {{"talent_slots", talents}, {"inventory_slots", inventory}, {"unlimited_talents", unlimited}});
  }
  // The uid joins item_order here, so the order of the item() calls is the items' order of age,
  // oldest first.
  InstanceRef item(Id id, bool worn = false) {
    InstanceRef made = f.own(id);
    made->equipped = worn;
    f.engine().state.item_order.push_back(made->uid);
    return made;
  }
  // The dormant instances by definition id, in instance order.
  std::vector<std::string> dormant() {
    std::vector<std::string> ids;
    for (const InstanceRef& instance : f.engine().state.instances)
      if (instance->location == Location::DORMANT) ids.push_back(instance->definition_id.str());
    return ids;
  }
  EngineFixture f;
};

TEST_F(Dormancy, TheNewestTalentsSleepFirstUnlessTalentsAreUnlimited) {
  // Four slots hold T1 to T4. T.free is newer than T5 and T6 and still stays awake.
  slots(4, 6);
  for (const char* id : {"T1", "T2", "T3", "T4", "T5", "T6"}) f.own(id);
  f.own("T.free");
  DormancyRules::refit_slots(f.engine());
  EXPECT_EQ(dormant(), (std::vector<std::string>{"T5", "T6"}));
  EXPECT_FALSE(f.engine().build("player")->has("T5"));

  slots(4, 6, 1);
  DormancyRules::refit_slots(f.engine());
  EXPECT_TRUE(dormant().empty());
}

// Each of the five items fills one slot: at 4.5 one tonic has to go, at 3 both, and at 2 the charm
// follows as the newest worn item.
TEST_F(Dormancy, UnequippedItemsSleepNewestFirstAndWornOnesLast) {
  item(fixtures::SWORD, true);
  item(fixtures::TONIC);
  item(fixtures::PLATE, true);
  item(fixtures::TONIC);
  item(fixtures::CHARM, true);
  struct Case {
    double slots;
    std::vector<std::string> dormant;
  };
  // A used space equal to the capacity fits; the capacity is compared unrounded.
  for (const Case& c :
       {Case{5, {}}, Case{4.5, {"fixture.item.tonic"}}, Case{3, {"fixture.item.tonic", "fixture.item.tonic"}},
        Case{2, {"fixture.item.tonic", "fixture.item.tonic", "fixture.item.charm"}}}) {
    slots(24, c.slots);
    DormancyRules::refit_slots(f.engine());
    EXPECT_EQ(dormant(), c.dormant) << c.slots;
  }
  // The newer of the two tonics went first.
  slots(24, 4);
  DormancyRules::refit_slots(f.engine());
  EXPECT_EQ(f.engine().state.instances[3]->location, Location::DORMANT);
  EXPECT_EQ(f.engine().state.instances[1]->location, Location::OWNED);
  // Worn items keep their flag while they sleep.
  slots(24, 0);
  DormancyRules::refit_slots(f.engine());
  EXPECT_TRUE(f.engine().state.instances[0]->equipped);
}

TEST_F(Dormancy, AnItemThatGaveSlotsPushesATalentOutWhenItSleeps) {
  slots(4, 0);
  for (const char* id : {"T1", "T2", "T3", "T4", "T5"}) f.own(id);
  item(fixtures::TONIC);
  item(fixtures::SATCHEL);  // +1 talent slot, +1 inventory slot, carried
  // Awake, the satchel makes room for five talents and one item, but two items are carried. As the
  // newest it sleeps first and takes both bonuses along, so the tonic no longer fits and T5 loses
  // the fifth talent slot.
  DormancyRules::refit_slots(f.engine());
  EXPECT_EQ(dormant(), (std::vector<std::string>{"T5", "fixture.item.tonic", "fixture.item.satchel"}));

  slots(10, 10);
  DormancyRules::refit_slots(f.engine());
  EXPECT_TRUE(dormant().empty());
  EXPECT_TRUE(f.engine().build("player")->has("T5"));
}

TEST_F(Dormancy, TalentsWithoutASlotAreNeverTouched) {
  slots(0, 6);
  InstanceRef awake = f.own("T.free");
  InstanceRef asleep = f.own("T.free");
  asleep->location = Location::DORMANT;
  f.own("T1");
  // With no talent slots T1 sleeps, while both free talents keep the location they had, the
  // dormant one included.
  DormancyRules::refit_slots(f.engine());
  EXPECT_EQ(awake->location, Location::OWNED);
  EXPECT_EQ(asleep->location, Location::DORMANT);
  EXPECT_EQ(dormant(), (std::vector<std::string>{"T.free", "T1"}));
}

}  // namespace
}  // namespace wf
