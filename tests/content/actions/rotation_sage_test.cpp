// The sage block of the rotation series in battle: normal attacks, magic
// paid with HP when MP runs short, penetration from experience gain, the
// auxiliary that cheapens magic and follows hp_max, the tripled first magic
// hit, heals from damage dealt and the lifesteal that refills MP.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "landing_facts.h"
#include "rotation_battle.h"
#include "support/action_preview_check.h"
#include "support/content_harness.h"

namespace wf::rotation_sage_test {
namespace {

using namespace fixtures::harness;
using fixtures::set_combat_stats;
using landing::attack_bases;
using landing::restored;
using rotation_battle::execute;
using rotation_battle::fight;

// Both carry the field and their hits count as normal attacks.
TEST(RotationSage, NormalAttacksCountAsSuch) {
  struct Case {
    const char* action;
    double atk;
    double intelligence;
  };
  for (const Case& c : {Case{"RT038", 1.5, 0}, Case{"RT047", 18, 8}}) {
    SCOPED_TRACE(c.action);
    ContentHarness h;
    fight(h, {Id(c.action)});
    execute(h, Id(c.action));
    const FactRef hit = h.facts(GameFact::ATTACK_RESOLVED).front();
    EXPECT_TRUE(hit->subject.normal_attack());
    EXPECT_DOUBLE_EQ(hit->attack().base(),
                     c.atk * h.stat(PLAYER, "atk") + c.intelligence * h.stat(PLAYER, "intelligence"));
  }
}

// A magic action short of MP pays all it has and a quarter HP per MP
// missing; with enough MP the shortfall waits on. Where even the HP would
// not suffice, the action does not run and the status stays.
TEST(RotationSage, RT039PaysTheMissingManaInLife) {
  struct Case {
    double mp;
    double hp;
    double paid_mp;
    double paid_hp;  // -1: refused
  };
  for (const Case& c : {Case{60, 500, 60, 12.5}, Case{200, 500, 110, 0}, Case{60, 10, 0, -1}}) {
    SCOPED_TRACE(c.mp);
    ContentHarness h;
    fight(h, {Id("RT039")});
    execute(h, Id("RT039"));
    ASSERT_NE(h.status(PLAYER, "status.action.mana_shortfall"), nullptr);
    h.engine().state.player().mp = c.mp;
    h.engine().state.player().hp = c.hp;
    h.land(Id("RT041"));
    h.spin();
    if (c.paid_hp < 0) {
      EXPECT_EQ(landing::idle_reason(h), Id("insufficient_resources"));
      EXPECT_NE(h.status(PLAYER, "status.action.mana_shortfall"), nullptr);
      continue;
    }
    EXPECT_DOUBLE_EQ(landing::paid(h, PLAYER, Id("mp")).front(), c.paid_mp);
    EXPECT_DOUBLE_EQ(landing::paid(h, PLAYER, Id("hp")).front(), c.paid_hp);
    EXPECT_EQ(h.status(PLAYER, "status.action.mana_shortfall") != nullptr, c.paid_hp == 0);
  }
}

// Every +1 % of experience gain is 0.1 flat magic penetration: 35 % pierces
// a block of 3.5 whole; no gain, no penetration.
TEST(RotationSage, RT041PiercesByExperienceGain) {
  for (double gain : {0.0, 0.35}) {
    SCOPED_TRACE(gain);
    ContentHarness h;
    h.enemy_stats.set("magical_block_flat", 3.5);
    h.enemy_stats.set("mp_max", 1000);
    h.fixture().scripted("test.scholar").on_modifiers = [gain](const ModifierContext&) {
      return std::vector<ValueModifier>{
          ValueModifier::pool_increase(Id("experience"), gain, Id("attribute"))};
    };
    fight(h, {Id("RT041"), Id("test.scholar")});
    h.engine().rebuild();
    execute(h, Id("RT041"));
    const double base = 6 * h.stat(PLAYER, "intelligence") + 0.12 * 1000;
    EXPECT_DOUBLE_EQ(attack_bases(h).front(), base);
    EXPECT_NEAR(h.hits_on(ENEMY).front(), gain > 0 ? base : base - 3.5, 1e-9);
  }
}

// RT042 hits a target that would evade every evadable attack.
TEST(RotationSage, RT042CannotMiss) {
  ContentHarness h;
  h.enemy_stats.set("evade_chance", 1);
  fight(h, {Id("RT042")});
  execute(h, Id("RT042"));
  EXPECT_TRUE(h.facts(GameFact::ATTACK_RESOLVED).front()->attack().hit());
}

// In battle and slotted: magic costs 30 % less, 50 % with RT029's waiting
// preparation, and both fixed blocks follow hp_max at once. Off the wheel
// or outside battle it adds nothing.
TEST(RotationSage, RT043CheapensMagicAndBlocksByLife) {
  ContentHarness h;
  set_combat_stats(h);
  h.player_stats.set("roulette_capacity", 30);
  h.loadout = {"RT043", "RT033"};
  h.battle();
  GameEngine& engine = h.engine();
  const auto slot = [&engine](std::vector<Id> loadout) {
    engine.state.loadout = std::move(loadout);
    engine.rebuild();
  };
  slot({Id("RT033")});
  const double physical = h.stat(PLAYER, "physical_block_flat");
  const double magical = h.stat(PLAYER, "magical_block_flat");
  slot({Id("RT043"), Id("RT033")});
  for (double raised : {0.0, 500.0}) {
    SCOPED_TRACE(raised);
    engine.state.player().stats.base.set("hp_max", 1000 + raised);
    engine.rebuild();
    const double share = 0.01 * h.stat(PLAYER, "hp_max");
    EXPECT_DOUBLE_EQ(h.stat(PLAYER, "physical_block_flat"), physical + share);
    EXPECT_DOUBLE_EQ(h.stat(PLAYER, "magical_block_flat"), magical + share);
  }
  execute(h, Id("RT033"));
  EXPECT_DOUBLE_EQ(landing::paid(h, PLAYER, Id("mp")).front(), 150 * 0.7);
  h.apply("status.action.prep_magic", PLAYER, {{"mp_cost", -0.2}}, Id("prepared"));
  engine.state.battle.cooldowns = {};
  engine.state.player().mp = h.stat(PLAYER, "mp_max");
  execute(h, Id("RT033"));
  EXPECT_DOUBLE_EQ(landing::paid(h, PLAYER, Id("mp")).front(), 150 * 0.5);
  h.win();
  EXPECT_DOUBLE_EQ(h.stat(PLAYER, "physical_block_flat"), physical);
}

// The study survives a magic action whose first attack missed and triples
// only the first hit of the next one.
TEST(RotationSage, RT044TriplesTheFirstMagicHit) {
  ContentHarness h;
  fight(h, {Id("RT044"), Id("RT036")});
  h.engine().state.player().hp = 500;
  execute(h, Id("RT044"));
  EXPECT_DOUBLE_EQ(landing::paid(h, PLAYER, Id("hp")).front(), 25);
  h.engine().state.actor(ENEMY).stats.base.set("evade_chance", 1);
  h.engine().rebuild();
  h.engine().state.player().mp = h.stat(PLAYER, "mp_max");
  execute(h, Id("RT036"));
  ASSERT_NE(h.status(PLAYER, "status.action.spell_study"), nullptr);
  h.engine().state.actor(ENEMY).stats.base.set("evade_chance", 0);
  h.engine().rebuild();
  h.engine().state.battle.cooldowns = {};
  h.engine().state.player().mp = h.stat(PLAYER, "mp_max");
  execute(h, Id("RT036"));
  const std::vector<double> hits = h.hits_on(ENEMY);
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_DOUBLE_EQ(hits[0], 3 * hits[1]);
  EXPECT_DOUBLE_EQ(hits[1], hits[2]);
  EXPECT_EQ(h.status(PLAYER, "status.action.spell_study"), nullptr);
}

// RT045 heals 5 % of its whole HP damage, beyond a dying target's HP too; a
// miss heals nothing.
TEST(RotationSage, RT045HealsFromItsWholeDamage) {
  struct Case {
    const char* name;
    double enemy_hp;
    double evade;
  };
  for (const Case& c : {Case{"kill", 10, 0}, Case{"miss", 1e9, 1}}) {
    SCOPED_TRACE(c.name);
    ContentHarness h;
    h.enemy_stats.set("hp_max", c.enemy_hp);
    h.enemy_stats.set("evade_chance", c.evade);
    fight(h, {Id("RT045")});
    h.engine().state.player().hp = 100;
    execute(h, Id("RT045"));
    const FactRef hit = h.facts(GameFact::ATTACK_RESOLVED).front();
    EXPECT_DOUBLE_EQ(landing::paid(h, PLAYER, Id("mp")).front(), 0.1 * h.stat(PLAYER, "mp_max"));
    const double loss = hit->attack().hp_loss();
    EXPECT_EQ(loss > c.enemy_hp, c.evade == 0);
    EXPECT_DOUBLE_EQ(restored(h, PLAYER, Id("hp")), 0.05 * loss);
  }
}

// RT046 at full HP heals nothing and still forges its block; a second use
// adds another 15 % of hp_max to both blocks.
TEST(RotationSage, RT046ForgesABlockThatGrows) {
  ContentHarness h;
  fight(h, {Id("RT046")});
  const double physical = h.stat(PLAYER, "physical_block_flat");
  const double block = 0.15 * h.stat(PLAYER, "hp_max");
  h.engine().state.player().hp = h.stat(PLAYER, "hp_max");
  execute(h, Id("RT046"));
  EXPECT_DOUBLE_EQ(restored(h, PLAYER, Id("hp")), 0);
  EXPECT_DOUBLE_EQ(h.stat(PLAYER, "physical_block_flat"), physical + block);
  h.engine().state.player().hp = 100;
  h.engine().state.player().mp = h.stat(PLAYER, "mp_max");
  execute(h, Id("RT046"));
  EXPECT_DOUBLE_EQ(restored(h, PLAYER, Id("hp")), 0.4 * (h.stat(PLAYER, "hp_max") - 100));
  EXPECT_DOUBLE_EQ(h.stat(PLAYER, "physical_block_flat"), physical + 2 * block);
}

// Slotted, RT047's lifesteal refills MP instead of HP (nothing at full MP);
// executed off the wheel it heals HP as usual.
TEST(RotationSage, RT047StealsManaWhileSlotted) {
  struct Case {
    const char* name;
    bool slotted;
    double mp;  // before the stroke's own cost is paid back
  };
  for (const Case& c :
       {Case{"slotted", true, 400}, Case{"full", true, 1e9}, Case{"off the wheel", false, 400}}) {
    SCOPED_TRACE(c.name);
    ContentHarness h;
    fight(h, {Id("RT047")});
    if (c.slotted) {
      h.engine().state.loadout.push_back(Id("RT047"));
      h.engine().rebuild();
    }
    h.engine().state.player().hp = 100;
    h.engine().state.player().mp = std::min(c.mp, h.stat(PLAYER, "mp_max"));
    const bool full = c.mp > h.stat(PLAYER, "mp_max");
    if (full)
      h.run({RuleEffect::execute_triggered_free(Id("RT047"), PLAYER, ENEMY)});
    else
      execute(h, Id("RT047"));
    const double stolen = 0.15 * h.facts(GameFact::ATTACK_RESOLVED).front()->attack().hp_loss();
    EXPECT_DOUBLE_EQ(restored(h, PLAYER, Id("hp")), c.slotted ? 0 : stolen);
    EXPECT_DOUBLE_EQ(restored(h, PLAYER, Id("mp")), c.slotted && !full ? stolen : 0);
  }
}

}  // namespace
}  // namespace wf::rotation_sage_test
