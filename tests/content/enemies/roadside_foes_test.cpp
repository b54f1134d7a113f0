// The enemies whose kills give more than gold and experience: an item drop,
// a random piece of loot and a potion, the growth of the victor, the
// centurion's hand; each after the kill's gold and experience.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/definitions/content_registry.h"
#include "model/definitions/equipment_definition.h"
#include "model/records/rule_effect.h"
#include "run/journey_state.h"
#include "run/reward_grant.h"
#include "support/content_harness.h"

namespace wf {
namespace {

using fixtures::ContentHarness;
using Kind = RuleEffect::Kind;

// A reward as a test reads it: its kind and what it names or counts.
struct Reward {
  Kind kind;
  std::string what;  // the item or stat, empty for gold and experience
  double amount;
  friend bool operator==(const Reward&, const Reward&) = default;
};

void PrintTo(const Reward& r, std::ostream* out) {
  *out << static_cast<int>(r.kind) << " " << r.what << " " << r.amount;
}

std::vector<Reward> kill_rewards(const char* enemy, JourneyState::Phase phase = JourneyState::Phase::INACTIVE) {
  ContentHarness h;
  h.player_stats.set("hp_max", 1e15);
  h.battle(enemy);
  h.engine().state.journey.phase = phase;
  h.win();
  std::vector<Reward> rewards;
  for (const Dict& record : h.engine().state.battle.pending_rewards) {
    EffectRef grant;
    EXPECT_EQ(RewardGrant::unpack(record, grant), Err::OK);
    if (!grant) continue;
    const std::string what = grant->kind == Kind::GROW_STAT ? grant->stat.str() : grant->definition_id.str();
    const double amount = grant->kind == Kind::ACQUIRE || grant->kind == Kind::RANDOM_ITEM
                              ? static_cast<double>(grant->count)
                              : grant->amount;
    rewards.push_back({grant->kind, what, amount});
  }
  return rewards;
}

TEST(RoadsideFoes, KillsPayInTheirOrder) {
  struct Case {
    const char* enemy;
    std::vector<Reward> rewards;
  };
  const Case cases[] = {
      {"enemy.deep_water_elemental",
       {{Kind::GOLD_GAIN, "", 650}, {Kind::EXPERIENCE, "", 44 * 28}, {Kind::ACQUIRE, "item.mechanism.aether_robe", 1}}},
      {"enemy.treasure_sprite",
       {{Kind::GOLD_GAIN, "", 1200}, {Kind::EXPERIENCE, "", 10 * 30}, {Kind::ACQUIRE, "item.special.sprite_gift", 1}}},
      {"enemy.roadside.mutant_hatchling",
       {{Kind::GOLD_GAIN, "", 1600},
        {Kind::EXPERIENCE, "", 41 * 22},
        {Kind::ACQUIRE, "item.mechanism.sleeping_dragon_fang", 1},
        {Kind::ACQUIRE, "P028", 1},
        {Kind::GROW_STAT, "strength", 300},
        {Kind::GROW_STAT, "hp_max", 1800}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.enemy);
    EXPECT_EQ(kill_rewards(c.enemy), c.rewards);
  }
}

// The frozen captain's loot is drawn as the battle ends: one piece of
// equipment of grade C to B, between its experience and its potion.
TEST(RoadsideFoes, TheFrozenCaptainsLootIsCToBEquipment) {
  const std::vector<Reward> rewards = kill_rewards("enemy.roadside.frozen_captain");
  ASSERT_EQ(rewards.size(), 4u);
  EXPECT_EQ(rewards[0], (Reward{Kind::GOLD_GAIN, "", 500}));
  EXPECT_EQ(rewards[1], (Reward{Kind::EXPERIENCE, "", 24 * 15}));
  EXPECT_EQ(rewards[3], (Reward{Kind::ACQUIRE, "P002", 1}));
  ASSERT_EQ(rewards[2].kind, Kind::ACQUIRE);
  ContentHarness h;
  const auto* loot = h.fixture().content.registry().find_as<EquipmentDefinition>(Id(rewards[2].what));
  ASSERT_NE(loot, nullptr) << rewards[2].what;
  EXPECT_GE(loot->item_quality, ItemQuality::C);
  EXPECT_LE(loot->item_quality, ItemQuality::B);
}

// The centurion beaten on the road drops its hand; beaten as the region's boss, none.
TEST(RoadsideFoes, TheCenturionDropsItsHandOnTheRoadOnly) {
  const Reward hand{Kind::ACQUIRE, "item.cursed_knight_hand", 1};
  const std::vector<Reward> on_road = kill_rewards("enemy.bridge_centurion", JourneyState::Phase::TRAVEL);
  ASSERT_EQ(on_road.size(), 3u);
  EXPECT_EQ(on_road.back(), hand);
  const std::vector<Reward> as_boss = kill_rewards("enemy.bridge_centurion", JourneyState::Phase::BOSS);
  EXPECT_EQ(as_boss.size(), 2u);
}

}  // namespace
}  // namespace wf
