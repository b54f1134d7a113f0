// The artifact talents of the consumables and the equipment worn: the terms
// that follow what is worn, and what each talent does at each step of a
// consumable's use, in battle and outside it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/records/content_instance.h"
#include "model/records/query.h"
#include "support/checkpoint_check.h"
#include "support/content_harness.h"

namespace wf {
namespace {

using namespace fixtures::harness;

const Id SWORD("item.travel_iron_sword"), BOW("item.travel_short_bow"), SHELL("item.living_armor_shell"),
    WATCH("item.clockmaker_watch");

// A player who holds the talents and wears the items, outside battle.
struct Wearer {
  Wearer(std::vector<Id> talents, std::vector<Id> worn, int64_t level = 1) {
    h.equipment = std::move(worn);
    h.start();
    h.engine().state.level = level;
    EffectList acquisitions;
    for (Id talent : talents) {
      acquisitions.push_back(RuleEffect::acquire(talent));
      acquisitions.back()->actor_id = PLAYER;
    }
    h.run(acquisitions);
  }
  double stat(const char* id) { return h.stat(PLAYER, Id(id)); }
  double scoped(const char* id, double base, const char* category) {
    Query query;
    query.set(Id("action_category"), Value(category));
    return h.engine().state.actor(PLAYER).stats.evaluate(Id(id), base, query, {}, false).result;
  }
  ContentHarness h;
};


TEST(ArtifactEquipment, TermsFollowWhatIsWorn) {
  struct Case {
    const char* name;
    std::vector<Id> talents;
    std::vector<Id> worn;
    int64_t level;
    const char* stat;
    double expected;
  };
  const Case cases[] = {
      {"T134 weapon and armor: critical chance", {Id("T134")}, {SWORD, SHELL}, 1, "crit_chance", 0.1},
      {"T134 weapon and armor: amplification", {Id("T134")}, {SWORD, SHELL}, 1, "equipment_amplification", 0.2},
      {"T134 a weapon alone gives nothing", {Id("T134")}, {SWORD}, 1, "crit_chance", 0},
      {"T134 armor alone gives nothing", {Id("T134")}, {SHELL}, 1, "equipment_amplification", 0},
      {"T134 C = 1 below six: no critical damage", {Id("T134")}, {SWORD, SHELL}, 1, "crit_multiplier", 0},
      {"T237 level 10 with an accessory: critical damage", {Id("T237")}, {SWORD, WATCH}, 10, "crit_multiplier", -0.3},
      {"T237 level 10: critical chance", {Id("T237")}, {WATCH}, 10, "crit_chance", 0.03},
      {"T237 level 10: physical block", {Id("T237")}, {WATCH}, 10, "physical_block_flat", 300},
      {"T237 level 10: magical block", {Id("T237")}, {SHELL}, 10, "magical_block_flat", 300},
      {"T237 weapons only: nothing", {Id("T237")}, {SWORD, BOW}, 10, "physical_block_flat", 0},
      {"T237 nothing worn: nothing", {Id("T237")}, {}, 10, "crit_chance", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Wearer w(c.talents, c.worn, c.level);
    const double base = w.h.engine().state.actor(PLAYER).stats.base.get(Id(c.stat), 0.0);
    EXPECT_NEAR(w.stat(c.stat) - base, c.expected, 1e-9);
  }
}

TEST(ArtifactEquipment, T169ScalesAttackDamageByWeaponsWorn) {
  struct Case {
    std::vector<Id> worn;
    double damage;
  };
  // C = 3: 0.08 + 0.02 x 3 per weapon
  const Case cases[] = {{{SWORD, BOW, Id("item.roadside.ruby_greatsword")}, 0.42}, {{SHELL}, 0}, {{}, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.worn.size());
    Wearer w({Id("T169"), Id("T134"), Id("T237")}, c.worn);
    EXPECT_NEAR(w.scoped("damage", 1, "attack") - 1, c.damage, 1e-9);
    EXPECT_NEAR(w.scoped("damage", 1, "magic"), 1, 1e-9);
    EXPECT_NEAR(w.scoped("action_weight", 1, "attack"), 1.15, 1e-9);
    EXPECT_NEAR(w.scoped("action_weight", 1, "defense"), 1, 1e-9);
  }
}

TEST(ArtifactEquipment, TermsChangeAtTheNextBuildAndLeaveWithTheTalent) {
  Wearer w({Id("T237")}, {SHELL}, 10);
  EXPECT_DOUBLE_EQ(w.stat("physical_block_flat"), 300);
  w.h.engine().state.level = 20;
  w.h.engine().rebuild();
  EXPECT_DOUBLE_EQ(w.stat("physical_block_flat"), 600);
  EXPECT_TRUE(checkpoint_round_trips(w.h.engine()));
  w.h.run({RuleEffect::remove(w.h.engine().state.find_owned(PLAYER, Id("T237"))->uid)});
  EXPECT_DOUBLE_EQ(w.stat("physical_block_flat"), 0);
}

TEST(ArtifactEquipment, LinesComeFromTheNumbers) {
  Wearer w({}, {});
  const ContentRegistry& registry = w.h.engine().registry;
  using Lines = std::vector<std::string>;
  EXPECT_EQ(registry.find(Id("T134"))->description_text,
            (Lines{"1. 同时装备武器与护甲时，暴击率+10%，装备增幅+20%。",
                   "2. 器物天赋数达到6时，暴击伤害+25%+5%×会心天赋数。"}));
  EXPECT_EQ(registry.find(Id("T169"))->description_text,
            (Lines{"1. 每装备一件武器，攻击行动的伤害提高8%+2%×器物天赋数。", "2. 攻击行动的行动权重+15%。"}));
  EXPECT_EQ(registry.find(Id("T237"))->description_text,
            (Lines{"1. 装备武器以外的装备时，每级暴击伤害-3%，暴击率+0.3%，物理固定格挡与魔法固定格挡各+30。"}));
}

}  // namespace
}  // namespace wf
