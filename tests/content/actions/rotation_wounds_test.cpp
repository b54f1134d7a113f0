// The wounds block of the rotation series in battle: HP costs and the MP
// share of the MP held, damage from the HP missing, heals after hits taken
// or blocked, cooldown cuts on the actor's own table, and HP paid after each
// attack action for the next magic action's damage.
#include <gtest/gtest.h>

#include <string>

#include "landing_facts.h"
#include "rotation_battle.h"
#include "support/action_preview_check.h"
#include "support/content_harness.h"

namespace wf::rotation_wounds_test {
namespace {

using namespace fixtures::harness;
using fixtures::set_combat_stats;
using landing::attack_bases;
using landing::restored;
using rotation_battle::execute;
using rotation_battle::fight;

// HP shares of the HP held, and RT050's MP share of the MP held beside its
// 15: what cannot be paid idles, a free execution pays nothing.
TEST(RotationWounds, CostsAreSharesOfWhatTheActorHolds) {
  struct Case {
    const char* action;
    double hp;
    double mp;
    bool free;
    const char* resource;
    double paid;  // -1: cannot be paid
  };
  const Case cases[] = {
      {"RT049", 500, 100, false, "hp", 15}, {"RT055", 500, 100, false, "hp", 40},
      {"RT056", 500, 100, false, "hp", 25}, {"RT049", 1, 100, false, "hp", -1},
      {"RT055", 1, 100, false, "hp", -1},   {"RT056", 1, 100, false, "hp", -1},
      {"RT056", 500, 100, true, "hp", 0},   {"RT050", 500, 100, false, "mp", 20},
      {"RT050", 500, 0, false, "mp", -1},   {"RT050", 500, 14, false, "mp", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.action) + " at " + std::to_string(c.hp) + " HP, " + std::to_string(c.mp) +
                 " MP" + (c.free ? ", free" : ""));
    ContentHarness h;
    fight(h);
    h.land(Id(c.action));
    h.engine().state.player().hp = c.hp;
    h.engine().state.player().mp = c.mp;
    if (c.free) {
      execute(h, Id(c.action), true);
    } else {
      h.spin();
    }
    if (c.paid < 0) {
      EXPECT_EQ(landing::idle_reason(h), Id("insufficient_resources"));
      continue;
    }
    EXPECT_DOUBLE_EQ(landing::paid(h, PLAYER, Id(c.resource)).front(), c.paid);
  }
}

// The HP missing at the step feeds the damage: at full HP RT051 deals
// 3.5 ATK and RT053 3 intelligence; RT053 never crits.
TEST(RotationWounds, DamageGrowsWithTheHpMissing) {
  struct Case {
    const char* action;
    double atk;
    double intelligence;
    double per_missing;
  };
  for (const Case& c : {Case{"RT051", 3.5, 0, 0.15}, Case{"RT053", 0, 3, 0.5}}) {
    for (bool full : {true, false}) {
      SCOPED_TRACE(std::string(c.action) + (full ? " at full HP" : " at 200 HP"));
      ContentHarness h;
      h.player_stats.set("crit_chance", 1);
      set_combat_stats(h);
      h.battle();
      h.fixture().own(c.action);
      const double hp_max = h.stat(PLAYER, "hp_max");
      h.engine().state.player().hp = full ? hp_max : 200;
      execute(h, Id(c.action));
      const double missing = full ? 0 : hp_max - 200;
      EXPECT_DOUBLE_EQ(attack_bases(h).front(), c.atk * h.stat(PLAYER, "atk") +
                                                    c.intelligence * h.stat(PLAYER, "intelligence") +
                                                    c.per_missing * missing);
      if (c.intelligence > 0) {
        EXPECT_FALSE(h.facts(GameFact::ATTACK_RESOLVED).front()->attack().critical());
      }
    }
  }
}

// RT051's preparation also follows a killing blow (and goes with the battle).
TEST(RotationWounds, RT051PreparesMagicEvenAfterAKill) {
  ContentHarness h;
  h.enemy_stats.set("hp_max", 10);
  fight(h, {Id("RT051")});
  execute(h, Id("RT051"));
  EXPECT_FALSE(h.engine().state.actor(ENEMY).alive);
  const std::vector<FactRef> applied = h.facts(GameFact::STATUS_APPLIED);
  ASSERT_EQ(applied.size(), 1u);
  EXPECT_EQ(applied.front()->data.at("status_id").as_id(), Id("status.action.prep_magic"));
}

// RT052 heals 40 % of the HP a direct hit of another actor really took;
// nothing for periodic damage, its owner's own hits, or a hit it died of.
TEST(RotationWounds, RT052HealsAfterDirectHitsTaken) {
  struct Hit {
    const char* name;
    double hp;
    bool by_enemy;
    const char* delivery;
    double healed;
  };
  const Hit hits[] = {
      {"direct", 1000, true, "direct", 0.4 * 300}, {"to one HP", 301, true, "direct", 0.4 * 300},
      {"overkill", 200, true, "direct", 0},        {"periodic", 1000, true, "periodic", 0},
      {"own", 1000, false, "direct", 0},
  };
  for (const Hit& c : hits) {
    SCOPED_TRACE(c.name);
    ContentHarness h;
    h.loadout = {"RT052"};
    h.battle();
    h.engine().state.player().hp = c.hp;
    h.attack(c.by_enemy ? ENEMY : PLAYER, PLAYER, sure_attack(300, c.delivery));
    EXPECT_DOUBLE_EQ(restored(h, PLAYER, Id("hp")), c.healed);
  }
}

// RT054 cuts every slotted attack action's cooldown on the actor's own table
// by 2 (one at 1 spin ends and says so), gives an entry of 0 to one without,
// and heals 15 % of the HP missing; with no attack action it only heals.
TEST(RotationWounds, RT054CoolsTheAttackActionsAndHeals) {
  for (bool attacks : {true, false}) {
    SCOPED_TRACE(attacks);
    ContentHarness h;
    h.loadout = attacks ? std::vector<Id>{"RT054", "RT051", "RT055", "RT049"} : std::vector<Id>{"RT054"};
    fight(h);
    if (attacks)
      h.run({RuleEffect::change_cooldown(Id("RT051"), 1), RuleEffect::change_cooldown(Id("RT049"), 3)});
    h.engine().state.player().hp = 200;
    execute(h, Id("RT054"));
    EXPECT_DOUBLE_EQ(restored(h, PLAYER, Id("hp")), 0.15 * (h.stat(PLAYER, "hp_max") - 200));
    const CountMap& cooldowns = h.engine().state.battle.cooldowns;
    if (!attacks) {
      EXPECT_EQ(cooldowns.find(Id("RT051")), nullptr);
      continue;
    }
    EXPECT_EQ(cooldowns.get(Id("RT051")), 0);
    EXPECT_EQ(cooldowns.get(Id("RT055")), 0);
    EXPECT_EQ(cooldowns.get(Id("RT049")), 3);  // a magic action
    ASSERT_EQ(h.facts(GameFact::COOLDOWN_ENDED).size(), 1u);
    EXPECT_EQ(h.facts(GameFact::COOLDOWN_ENDED).front()->subject.action_id(), Id("RT051"));
  }
}

// RT055 heals 30 % of what the target's blocks took off its blow; nothing
// without block, when penetration cancels it, or for a miss.
TEST(RotationWounds, RT055HealsFromTheBlockedDamage) {
  struct Case {
    const char* name;
    double block;
    double penetration;
    double evade;
    bool heals;
  };
  for (const Case& c : {Case{"blocked", 50, 0, 0, true}, Case{"no block", 0, 0, 0, false},
                        Case{"pierced", 50, 50, 0, false}, Case{"missed", 50, 0, 1, false}}) {
    SCOPED_TRACE(c.name);
    ContentHarness h;
    h.enemy_stats.set("physical_block_flat", c.block);
    h.enemy_stats.set("evade_chance", c.evade);
    h.player_stats.set("physical_penetration_flat", c.penetration);
    fight(h, {Id("RT055")});
    h.engine().state.player().hp = 500;
    execute(h, Id("RT055"));
    const double blocked = h.facts(GameFact::ATTACK_RESOLVED).front()->attack().blocked();
    EXPECT_EQ(blocked > 0, c.heals);
    EXPECT_DOUBLE_EQ(restored(h, PLAYER, Id("hp")), 0.3 * blocked);
  }
}

// RT056 at full HP heals 15 % of the HP it has just paid, and guards.
TEST(RotationWounds, RT056CountsItsOwnPriceAsLost) {
  ContentHarness h;
  fight(h, {Id("RT056")});
  const double hp_max = h.stat(PLAYER, "hp_max");
  h.engine().state.player().hp = hp_max;
  const double armor = h.stat(PLAYER, "armor");
  execute(h, Id("RT056"));
  EXPECT_DOUBLE_EQ(restored(h, PLAYER, Id("hp")), 0.15 * 0.05 * hp_max);
  EXPECT_DOUBLE_EQ(h.stat(PLAYER, "armor"), armor + 30);
  EXPECT_DOUBLE_EQ(h.stat(PLAYER, "physical_block_ratio"), 0.25);
  EXPECT_DOUBLE_EQ(h.stat(PLAYER, "magical_block_ratio"), 0.25);
}

// RT057: each attack action pays 3 % of the HP of its moment, before the
// action's first step, so its own damage already counts that HP as lost;
// only the latest payment waits, as 8 times the HP paid; a free attack
// replaces it with 0; a magic action heals half the MP it paid, nothing when free.
TEST(RotationWounds, RT057TradesLifeForTheNextSpell) {
  ContentHarness h;
  h.loadout = {"RT057", "RT051", "RT049", "RT053"};
  fight(h);
  GameEngine& engine = h.engine();
  engine.state.player().hp = 1000;
  execute(h, Id("RT051"));
  EXPECT_DOUBLE_EQ(landing::paid(h, PLAYER, Id("hp")).back(), 30);
  EXPECT_DOUBLE_EQ(attack_bases(h).front(),
                   3.5 * h.stat(PLAYER, "atk") + 0.15 * (h.stat(PLAYER, "hp_max") - (1000 - 30)));
  const double after_first = engine.state.player().hp;
  engine.state.battle.cooldowns = {};
  execute(h, Id("RT051"));
  EXPECT_DOUBLE_EQ(landing::paid(h, PLAYER, Id("hp")).back(), 0.03 * after_first);
  std::vector<const EffectInstance*> waiting = h.statuses(PLAYER, "status.action.prep_magic");
  double blood = 0;
  for (const EffectInstance* status : waiting) blood += landing::progress_of(status, Id("damage"));
  EXPECT_DOUBLE_EQ(blood, 8 * 0.03 * after_first);

  engine.state.battle.cooldowns = {};
  execute(h, Id("RT051"), true);
  blood = 0;
  for (const EffectInstance* status : h.statuses(PLAYER, "status.action.prep_magic"))
    blood += landing::progress_of(status, Id("damage"));
  EXPECT_DOUBLE_EQ(blood, 0);

  // RT051's own preparation makes the spell 30 % cheaper: half of what it really paid.
  engine.state.player().hp = 500;
  execute(h, Id("RT053"));
  EXPECT_DOUBLE_EQ(landing::paid(h, PLAYER, Id("mp")).front(), 0.7 * 40);
  EXPECT_DOUBLE_EQ(restored(h, PLAYER, Id("hp")), 0.5 * 0.7 * 40);
  engine.state.battle.cooldowns = {};
  execute(h, Id("RT053"), true);
  EXPECT_DOUBLE_EQ(restored(h, PLAYER, Id("hp")), 0);
}

// Off the wheel or outside battle, the two auxiliaries do nothing.
TEST(RotationWounds, AuxiliariesOffTheWheelDoNothing) {
  ContentHarness h;
  fight(h, {Id("RT052"), Id("RT057"), Id("RT051")});
  h.engine().state.player().hp = 500;
  execute(h, Id("RT051"));
  EXPECT_EQ(landing::paid(h, PLAYER, Id("hp")).back(), 0);
  h.attack(ENEMY, PLAYER, sure_attack(100));
  EXPECT_DOUBLE_EQ(restored(h, PLAYER, Id("hp")), 0);
}

}  // namespace
}  // namespace wf::rotation_wounds_test
