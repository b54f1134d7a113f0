// Growth materials: used the moment they are delivered, with no inventory
// room needed, further units waiting as a reward that grows again when
// claimed; each row's gains and their order.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "model/records/rule_adjustment.h"
#include "session/game_command.h"
#include "support/content_harness.h"

namespace wf::growth_test {
namespace {

using fixtures::ContentHarness;
using fixtures::PLAYER;

// After a won battle, with strength, agility and intelligence of 1000 and no
// inventory room at all.
void after_battle(ContentHarness& h) {
  for (const char* attribute : {"strength", "agility", "intelligence"}) h.player_stats.set(Id(attribute), 1000);
  h.player_stats.set(Id("inventory_slots"), 0);
  h.battle();
  h.win();
}

void deliver(ContentHarness& h, const char* item, int64_t quantity = 1) {
  h.run({RuleEffect::receive_item(Id(item), quantity)});
}

bool owns(ContentHarness& h, const char* item) {
  for (const InstanceRef& instance : h.engine().state.instances)
    if (instance->definition_id == Id(item) && instance->location == ContentInstance::Location::OWNED) return true;
  return false;
}

// The gains of the facts of the last command, stat by stat, in order.
std::vector<std::pair<std::string, double>> gains_of(const ContentHarness& h) {
  std::vector<std::pair<std::string, double>> gains;
  for (const FactRef& fact : h.facts(GameFact::STAT_GAINED))
    gains.emplace_back(fact->data["stat"].as_id().str(), fact->data["amount"].as_real());
  return gains;
}

// What one delivery grows, in order, at once and without room (the stats
// that others convert into are read by their gains).
TEST(Growth, ADeliveryGrowsAtOnceWithoutRoom) {
  struct Case {
    const char* item;
    std::vector<std::pair<std::string, double>> gains;
  };
  const Case cases[] = {
      {"P037", {{"strength", 10}}},
      {"P039", {{"intelligence", 10}}},
      {"P040", {{"hp_max", 400}}},
      {"P042", {{"atk", 60}}},
      {"P043", {{"strength", 40}, {"agility", 40}, {"intelligence", 40}}},
      {"P045", {{"luck", 1}}},
      {"P046", {{"strength", 0.08}}},
      {"P050", {{"agility", 400}, {"crit_multiplier", 0.25}}},
      {"P051", {{"intelligence", 400}, {"mp_max", 1500}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    ContentHarness h;
    after_battle(h);
    deliver(h, c.item);
    EXPECT_EQ(gains_of(h), c.gains);
    EXPECT_FALSE(owns(h, c.item));
    EXPECT_TRUE(h.engine().state.rewards.empty());
    EXPECT_EQ(h.facts(GameFact::ITEM_USED).size(), 1u);
  }
  ContentHarness h;
  after_battle(h);
  const double luck = h.stat(PLAYER, Id("luck"));
  deliver(h, "P045");
  EXPECT_EQ(h.stat(PLAYER, Id("luck")), luck + 1);
}

// Two units: one grows now, the other waits and grows when claimed.
TEST(Growth, FurtherUnitsWaitAsARewardAndGrowWhenClaimed) {
  ContentHarness h;
  after_battle(h);
  const double base = h.stat(PLAYER, Id("hp_max"));
  deliver(h, "P040", 2);
  EXPECT_EQ(h.stat(PLAYER, Id("hp_max")), base + 400);
  ASSERT_EQ(h.engine().state.rewards.size(), 1u);
  EXPECT_EQ(h.engine().state.rewards[0].quantity, 1);
  const Value claim = GameCommand::make("claim", {h.engine().state.rewards[0].uid});
  ASSERT_EQ(GameCommand::execute(h.engine(), claim, *CommandTable::standard()).error, Err::OK);
  h.fixture().run();
  EXPECT_EQ(h.stat(PLAYER, Id("hp_max")), base + 800);
  EXPECT_TRUE(h.engine().state.rewards.empty());
  EXPECT_FALSE(owns(h, "P040"));
}

// The permanent term adds up in its pool (1000 strength: 1080, then 1160);
// a growth factor scales stat gains.
TEST(Growth, PermanentTermsAddUpAndFactorsScaleGains) {
  ContentHarness h;
  after_battle(h);
  deliver(h, "P046");
  EXPECT_DOUBLE_EQ(h.stat(PLAYER, Id("strength")), 1080);
  deliver(h, "P046");
  EXPECT_DOUBLE_EQ(h.stat(PLAYER, Id("strength")), 1160);

  ContentHarness scaled;
  scaled.fixture().scripted(Id("test.growth_factor"), {}, {AdjustmentPhase::GROWTH}).on_before =
      [](AdjustmentPhase, const AdjustmentContext&) { return RuleAdjustments{RuleAdjustment::growth_factor(1.5)}; };
  after_battle(scaled);
  scaled.fixture().own(Id("test.growth_factor"));
  scaled.engine().rebuild();
  deliver(scaled, "P037");
  EXPECT_DOUBLE_EQ(scaled.stat(PLAYER, Id("strength")), 1015);
}

}  // namespace
}  // namespace wf::growth_test
