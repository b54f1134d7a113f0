// The curse eater's buffs from swallowed statuses and its vulnerability, in battle.
#include <gtest/gtest.h>

#include "support/content_harness.h"

namespace wf {
namespace {

using namespace fixtures::harness;

const Id ATTACK_BUFF("status.ingested_attack");
const Id GUARD_BUFF("status.ingested_guard");
const Id ARMOR_BUFF("status.ingested_armor");
const Id VULNERABLE("status.ingestion_vulnerable");

// Each swallowing adds a stack to the one instance of its buff; a buff applied
// without stacks counts as one.
TEST(IngestionStatuses, StacksOfEachBuff) {
  struct Case {
    Id buff;
    int applications;
    bool stacks_given;
    double atk, armor, hit;  // of 100, 100 and a hit of 1000
  };
  const Case cases[] = {
      {ATTACK_BUFF, 2, true, 160, 100, 1000},
      {ARMOR_BUFF, 3, true, 100, 250, 1000},
      {ARMOR_BUFF, 1, false, 100, 150, 1000},
      {GUARD_BUFF, 1, true, 100, 100, 850},
      {GUARD_BUFF, 2, true, 100, 100, 722.5},
      {GUARD_BUFF, 3, true, 100, 100, 614.125},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.buff.str() + " x" + std::to_string(c.applications));
    ContentHarness h;
    h.enemy_stats.set("armor", 100);
    h.battle();
    const Dict params = c.stacks_given ? Dict{{"stacks", 1.0}} : Dict{};
    for (int i = 0; i < c.applications; ++i) h.apply(c.buff, ENEMY, params, "ingestion", ENEMY, "i_eater");
    ASSERT_EQ(h.statuses(ENEMY, c.buff).size(), 1u);
    EXPECT_DOUBLE_EQ(h.stat(ENEMY, "atk"), c.atk);
    EXPECT_DOUBLE_EQ(h.stat(ENEMY, "armor"), c.armor);
    h.engine().state.actor(ENEMY).stats.base.set("armor", 0.0);
    h.engine().rebuild();
    h.attack(PLAYER, ENEMY, sure_attack(1000));
    EXPECT_DOUBLE_EQ(h.hp_lost(ENEMY), c.hit);
  }
}

// Applied in the player's chain, it doubles what the eater takes through the
// next two enemy actions; a new one meanwhile starts its two again.
TEST(IngestionStatuses, TheVulnerabilityLastsTwoEnemyActions) {
  ContentHarness h;
  h.battle();
  h.apply(VULNERABLE, ENEMY, {}, "indigestion", ENEMY, "i_eater");
  h.attack(PLAYER, ENEMY, sure_attack(1000));
  EXPECT_EQ(h.hp_lost(ENEMY), 2000);
  h.spin();
  h.apply(VULNERABLE, ENEMY, {}, "indigestion", ENEMY, "i_eater");
  ASSERT_EQ(h.statuses(ENEMY, VULNERABLE).size(), 1u);
  h.spin();
  EXPECT_NE(h.status(ENEMY, VULNERABLE), nullptr);
  h.spin();
  EXPECT_EQ(h.status(ENEMY, VULNERABLE), nullptr);
}

// The eater's reset cleanses the buffs by their category; the battle's end takes the rest.
TEST(IngestionStatuses, BuffsGoWithTheResetAndTheBattle) {
  ContentHarness h;
  h.battle();
  for (Id buff : {ATTACK_BUFF, GUARD_BUFF, ARMOR_BUFF}) h.apply(buff, ENEMY, {{"stacks", 1.0}});
  h.apply(VULNERABLE, ENEMY);
  h.run({RuleEffect::cleanse(ENEMY, "ingestion")});
  for (Id buff : {ATTACK_BUFF, GUARD_BUFF, ARMOR_BUFF})
    EXPECT_EQ(h.status(ENEMY, buff), nullptr) << buff.str();
  EXPECT_NE(h.status(ENEMY, VULNERABLE), nullptr);
  h.apply(ATTACK_BUFF, PLAYER, {{"stacks", 1.0}});
  h.win();
  EXPECT_EQ(h.status(PLAYER, ATTACK_BUFF), nullptr);
}

}  // namespace
}  // namespace wf
