// The second spells in battle: their computed costs and what they strike,
// the life paid into SP017, the armour break and frost armour that refresh
// rather than stack, the magic preparation that only a magic action spends,
// and the rewind of the other actions' cooldowns.
#include <gtest/gtest.h>

#include "content/actions/landing_facts.h"
#include "support/action_preview_check.h"
#include "support/content_harness.h"

namespace wf {
namespace {

using namespace fixtures::harness;
using fixtures::set_combat_stats;
using landing::attack_bases;
using landing::player_paid;
using landing::restored;

// A battle with the player's MP maximum at exactly max (intelligence adds to
// it) and full MP.
void battle_at(ContentHarness& h, double max) {
  h.battle();
  const double extra = h.stat(PLAYER, "mp_max") - h.player_stats.get("mp_max");
  h.engine().state.player().stats.base.set("mp_max", max - extra);
  h.engine().rebuild();
  ASSERT_EQ(h.stat(PLAYER, "mp_max"), max);
  h.engine().state.player().mp = max;
}

// Intelligence 20, agility 30, strength 10; the MP maximum 4000; the enemy at
// 100000 HP with ATK 100. SP020 reads the armour the player really has.
TEST(SpellSecond, EachSpellStrikesAndPaysAsItsRowSays) {
  struct Case {
    const char* action;
    double mp_cost;
    std::vector<double> hits;
    double per_armor = 0;  // added to each hit per point of the player's armour
  };
  const double i = 20, a = 30, s = 10;
  const std::vector<double> six(6, 1.5 * i + 2 * a);
  const Case cases[] = {
      {"SP012", 150 + 200, six},
      {"SP014", 180 + 400, {24 * i + 0.08 * 100000}},
      {"SP015", 1200, std::vector<double>(7, 6 * i + 4 * a)},
      {"SP016", 1600, {90 * i}},
      {"SP018", 200, {22 * i + 4 * 100}},
      {"SP019", 180, std::vector<double>(3, 5 * i + 3 * s)},
      {"SP020", 140 + 320, {18 * i}, 60},
      {"SP021", 140, std::vector<double>(6, 2 * i + 3 * a)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    ContentHarness h;
    set_combat_stats(h);
    h.loadout = {c.action};
    battle_at(h, 4000);
    h.spin();
    EXPECT_NEAR(player_paid(h, "mp"), c.mp_cost, 1e-9);
    const std::vector<double> bases = attack_bases(h);
    ASSERT_EQ(bases.size(), c.hits.size());
    const double armor = h.stat(PLAYER, "armor");
    for (size_t k = 0; k < bases.size(); ++k) EXPECT_NEAR(bases[k], c.hits[k] + c.per_armor * armor, 1e-9);
  }
}

// 8 % of the HP held, twice into the blow: 80 of 1000 adds 160; a free
// execution pays nothing and adds nothing; a payment that would leave less
// than 1 HP keeps it from executing.
TEST(SpellSecond, SP017PaysLifeIntoTheBlow) {
  struct Case {
    const char* name;
    double hp;
    bool free;
    double paid_hp;
    bool executes;
  };
  const Case cases[] = {
      {"full life", 1000, false, 80, true},
      {"waived", 1000, true, 0, true},
      {"one HP", 1, false, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContentHarness h;
    set_combat_stats(h);
    h.loadout = {"SP017"};
    h.battle();
    h.engine().state.player().hp = c.hp;
    if (c.free) {
      h.run({RuleEffect::execute_triggered_free("SP017", PLAYER, ENEMY)});
    } else {
      h.spin();
    }
    if (!c.executes) {
      ASSERT_EQ(h.facts(GameFact::IDLED).size(), 1u);
      EXPECT_EQ(h.facts(GameFact::IDLED).front()->data.at("reason").as_id(), Id("insufficient_resources"));
      EXPECT_EQ(player_paid(h, "hp"), 0);
      EXPECT_TRUE(attack_bases(h).empty());
      continue;
    }
    EXPECT_NEAR(player_paid(h, "hp"), c.paid_hp, 1e-9);
    EXPECT_NEAR(player_paid(h, "mp"), c.free ? 0 : 90, 1e-9);
    ASSERT_EQ(attack_bases(h).size(), 1u);
    EXPECT_NEAR(attack_bases(h).front(), 8 * 20 + 5 * 10 + 2 * c.paid_hp, 1e-9);
  }
}

// SP014 reads the enemy's HP as it was when its execution began: a guard of
// the enemy that its payment's facts set off does not change the figure.
TEST(SpellSecond, SP014ReadsTheTargetsHpAtTheStart) {
  ContentHarness h;
  set_combat_stats(h);
  h.loadout = {"SP014"};
  battle_at(h, 4000);
  h.engine().state.actor(ENEMY).hp = 50000;
  h.spin();
  ASSERT_EQ(attack_bases(h).size(), 1u);
  EXPECT_NEAR(attack_bases(h).front(), 24 * 20 + 0.08 * 50000, 1e-9);
}

// The break comes before the three hits: each takes as much as against an
// enemy broken beforehand; a recast while it holds leaves one break at 0.7,
// not 0.49.
TEST(SpellSecond, SP019BreaksArmourOnceBeforeItsHits) {
  std::vector<double> taken[2];
  for (int broken_before : {0, 1}) {
    ContentHarness h;
    set_combat_stats(h);
    h.player_stats.set("mp_max", 2000);
    h.enemy_stats.set("armor", 100);
    h.loadout = {"SP019"};
    h.battle();
    if (broken_before) h.apply("status.action.spell_armor_break", ENEMY, {}, Id("thorn_break"));
    h.spin();
    taken[broken_before] = h.hits_on(ENEMY);
    EXPECT_EQ(taken[broken_before].size(), 3u);
    EXPECT_NEAR(h.stat(ENEMY, "armor"), 70, 1e-9);
    h.run({RuleEffect::change_cooldown("SP019", -100)});
    h.spin();
    EXPECT_EQ(h.statuses(ENEMY, "status.action.spell_armor_break").size(), 1u);
    EXPECT_NEAR(h.stat(ENEMY, "armor"), 70, 1e-9);
  }
  EXPECT_EQ(taken[0], taken[1]);
  EXPECT_LT(taken[0].front(), 5 * 20 + 3 * 10);  // the armour still counts
}

// The frost armour adds 3 × intelligence to both fixed blocks; a recast keeps
// one with the latest amount.
TEST(SpellSecond, SP020FrostArmourRefreshesWithTheLatestAmount) {
  ContentHarness h;
  set_combat_stats(h);
  h.player_stats.set("mp_max", 4000);
  h.loadout = {"SP020"};
  h.battle();
  const double physical = h.stat(PLAYER, "physical_block_flat");
  const double magical = h.stat(PLAYER, "magical_block_flat");
  h.spin();
  EXPECT_NEAR(h.stat(PLAYER, "physical_block_flat") - physical, 60, 1e-9);
  EXPECT_NEAR(h.stat(PLAYER, "magical_block_flat") - magical, 60, 1e-9);
  // The blocks intelligence itself gives are taken away again.
  h.engine().state.player().stats.base.set("intelligence", 50);
  h.engine().rebuild();
  const double raised[] = {h.stat(PLAYER, "physical_block_flat") - 60,
                           h.stat(PLAYER, "magical_block_flat") - 60};
  h.engine().state.player().mp = h.stat(PLAYER, "mp_max");
  h.run({RuleEffect::change_cooldown("SP020", -100)});
  h.spin();
  EXPECT_EQ(h.statuses(PLAYER, "status.action.frost_armor").size(), 1u);
  EXPECT_NEAR(h.stat(PLAYER, "physical_block_flat") - raised[0], 150, 1e-9);
  EXPECT_NEAR(h.stat(PLAYER, "magical_block_flat") - raised[1], 150, 1e-9);
}

// SP013's preparation waits through a trick (SP022) and is spent by the next
// magic action, whose every hit gets +50 % in the delivery pool; a second
// SP013 refreshes it rather than doubling it.
TEST(SpellSecond, SP013PreparesTheNextMagicActionOnly) {
  ContentHarness h;
  set_combat_stats(h);
  h.player_stats.set("mp_max", 2000);
  h.loadout = {"SP013"};
  h.battle();
  h.engine().state.player().mp = 0;
  h.spin();
  EXPECT_NEAR(restored(h, PLAYER, Id("mp")), 0.2 * h.stat(PLAYER, "mp_max"), 1e-9);
  h.run({RuleEffect::execute_triggered("SP013", PLAYER, ENEMY)});
  ASSERT_EQ(h.statuses(PLAYER, "status.action.prep_magic").size(), 1u);
  EXPECT_EQ(h.status(PLAYER, "status.action.prep_magic")->progress.at("damage_increase").as_real(), 0.5);

  h.engine().state.player().mp = h.stat(PLAYER, "mp_max");
  h.land("SP022");
  h.spin();
  EXPECT_EQ(h.statuses(PLAYER, "status.action.prep_magic").size(), 1u);

  h.land("SP021");
  h.spin();
  EXPECT_TRUE(h.statuses(PLAYER, "status.action.prep_magic").empty());
  const std::vector<double> hits = h.hits_on(ENEMY);
  ASSERT_EQ(hits.size(), 6u);
  for (double hit : hits) EXPECT_NEAR(hit, 1.5 * (2 * 20 + 3 * 30), 1e-9);
}

// Every other action on cooldown comes 2 spins closer, and one that reaches 0
// ends its cooldown; an action at 0 and SP022's own fresh cooldown are left
// alone; the MP recovery comes also with nothing to rewind.
TEST(SpellSecond, SP022RewindsTheOtherCooldowns) {
  ContentHarness h;
  set_combat_stats(h);
  h.player_stats.set("mp_max", 2000);
  h.player_stats.set("roulette_capacity", 20);
  h.loadout = {"SP022", "SP021", "SP012", "SP004"};
  h.battle();
  h.run({RuleEffect::change_cooldown("SP021", 2), RuleEffect::change_cooldown("SP012", 5),
         RuleEffect::change_cooldown("SP004", 0)});
  h.engine().state.player().mp = 1000;
  h.land("SP022");
  h.spin();
  const CountMap& cooldowns = h.engine().state.battle.cooldowns;
  EXPECT_EQ(cooldowns.get(Id("SP021")), 0);
  EXPECT_EQ(cooldowns.get(Id("SP012")), 2);  // and the spin's own tick
  EXPECT_EQ(cooldowns.get(Id("SP004")), 0);
  EXPECT_EQ(cooldowns.get(Id("SP022")), 4);
  EXPECT_NEAR(restored(h, PLAYER, Id("mp")), 0.1 * h.stat(PLAYER, "mp_max"), 1e-9);
  bool ended = false;
  for (const FactRef& fact : h.facts(GameFact::COOLDOWN_ENDED))
    ended = ended || fact->subject.action_id() == Id("SP021");
  EXPECT_TRUE(ended);

  // At full MP (a free execution pays nothing) it recovers nothing; nothing
  // to rewind is no failure.
  ContentHarness alone;
  alone.player_stats.set("mp_max", 1000);
  alone.loadout = {"SP022"};
  alone.battle();
  alone.run({RuleEffect::execute_triggered_free("SP022", PLAYER, ENEMY)});
  EXPECT_EQ(alone.facts(GameFact::ACTION_USED).size(), 1u);
  EXPECT_EQ(restored(alone, PLAYER, Id("mp")), 0);
}

// A multi-hit spell stops at the first hit that finds the target dead: the
// storms' third hit kills and no fourth follows; SP001's first makes no second.
TEST(SpellSecond, MultiHitSpellsStopAtTheKill) {
  struct Case {
    const char* action;
    double hit;  // each hit's amount at intelligence 20, agility 30
    size_t kill;
  };
  for (const Case& c :
       {Case{"SP012", 1.5 * 20 + 2 * 30, 3}, Case{"SP021", 2 * 20 + 3 * 30, 3}, Case{"SP001", 2 * 20, 1}}) {
    SCOPED_TRACE(c.action);
    ContentHarness h;
    set_combat_stats(h);
    h.player_stats.set("mp_max", 2000);
    h.enemy_stats.set("hp_max", (c.kill - 0.5) * c.hit);
    h.loadout = {Id(c.action)};
    h.battle();
    h.spin();
    EXPECT_EQ(attack_bases(h).size(), c.kill);
    EXPECT_FALSE(h.engine().state.battle.is_active());
  }
}

}  // namespace
}  // namespace wf
