#include "engine/carried_items.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "engine/game_state.h"
#include "model/definitions/content_registry.h"
#include "model/definitions/equipment_definition.h"
#include "model/records/content_instance.h"
#include "support/holdings_check.h"

namespace wf {
namespace {

// The list is of the definitions it was resolved over: the same registry
// committed again (its old definitions gone, others at its address) is
// resolved afresh under an unchanged holdings number.
TEST(CarriedItems, AnotherCommitOfTheRegistryIsResolvedAfresh) {
  ContentRegistry registry;
  // The new definitions are made while the old ones live: no address repeats.
  auto commit = [&registry] {
    std::vector<std::unique_ptr<ContentDefinition>> made;
    made.push_back(std::make_unique<EquipmentDefinition>());
    made.back()->id = Id("E.worn");
    registry.commit(std::move(made));
    return registry.find(Id("E.worn"));
  };
  const ContentDefinition* first = commit();
  GameState state;
  const InstanceRef worn = state.make_numbered(Id("E.worn"), Id("player"));
  state.instances.push_back(worn);
  state.item_order.push_back(worn->uid);
  state.renew_holdings();
  ASSERT_EQ(CarriedItems::of(state, registry)->size(), 1u);
  EXPECT_EQ(CarriedItems::of(state, registry)->at(0).item, first);
  const ContentDefinition* second = commit();
  ASSERT_NE(second, first);
  testing_support::UncheckedHoldings unchecked;  // what the kept list alone answers
  ASSERT_EQ(CarriedItems::of(state, registry)->size(), 1u);
  EXPECT_EQ(CarriedItems::of(state, registry)->at(0).item, second);
}

}  // namespace
}  // namespace wf
