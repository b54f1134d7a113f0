// The first spells in battle: what each strikes and pays at given stats, the
// mana burn, the sure hit, the ignored block, the weakening and the burning,
// and the two auxiliaries that add paid damage.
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

// The HP the enemy lost to damage of this effect key in the last command.
double dealt_under(const ContentHarness& h, const char* key) {
  double lost = 0;
  for (const FactRef& fact : h.facts(GameFact::DAMAGE_DEALT))
    if (fact->subject.is_to(ENEMY) && fact->subject.effect_key() == Id(key)) lost += fact->attack().hp_loss();
  return lost;
}

// What the spin's regeneration gave the player of its MP.
double regenerated_mp(const ContentHarness& h) {
  double total = 0;
  for (const FactRef& fact : h.facts(GameFact::RESOURCE_RECOVERED)) {
    const ResourceFactView& view = fact->resource_result();
    if (fact->subject.is_to(PLAYER) && view.resource() == Id("mp") &&
        view.reason() == Id("spin_regeneration"))
      total += view.actual();
  }
  return total;
}

// Intelligence 20, agility 30, strength 10; the computed costs from the MP
// maximum (intelligence adds to it), SP005's burn from an enemy holding 50 MP.
TEST(SpellFirst, EachSpellStrikesAndPaysAsItsRowSays) {
  struct Case {
    const char* action;
    double mp;  // held when the spin starts
    double (*cost)(double mp_max);
    std::vector<double> hits;
  };
  const double i = 20, a = 30, s = 10;
  const Case cases[] = {
      {"SP001", 1000, [](double) { return 45.0; }, {2 * i, 2 * i, 2 * i}},
      {"SP002", 1000, [](double) { return 55.0; }, {6 * i}},
      {"SP003", 1000, [](double) { return 80.0; }, {4 * i + 2.5 * a}},
      {"SP004", 1000, [](double) { return 85.0; }, {6 * s + 3 * i}},
      // Burns min(2 × 20, 50) = 40 of the enemy's MP.
      {"SP005", 1000, [](double max) { return 80 + 0.05 * max; }, {6 * i + 6 * 40}},
      {"SP006", 1000, [](double) { return 200.0; }, {20 * i}},
      {"SP007", 1000, [](double max) { return 250 + 0.05 * max; }, {12 * (s + a + i)}},
      // Exactly its cost: 30 % of the 35 held before paying.
      {"SP010", 35, [](double) { return 35.0; }, {3 * i + 10.5}},
      {"SP011", 1000, [](double) { return 100.0; }, {9 * i}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    ContentHarness h;
    set_combat_stats(h);
    h.player_stats.set("mp_max", 1000);
    h.enemy_stats.set("mp_max", 50);
    h.loadout = {c.action};
    h.battle();
    h.engine().state.player().mp = c.mp;
    h.spin();
    EXPECT_NEAR(player_paid(h, "mp"), c.cost(h.stat(PLAYER, "mp_max")), 1e-9);
    const std::vector<double> bases = attack_bases(h);
    ASSERT_EQ(bases.size(), c.hits.size());
    for (size_t k = 0; k < bases.size(); ++k) EXPECT_NEAR(bases[k], c.hits[k], 1e-9);
  }
}

// At an MP maximum of 1000 it costs 130; the burn takes at most what the
// target holds: all of 50 when twice the intelligence is more, nothing of an
// enemy without MP.
TEST(SpellFirst, SP005BurnsNoMoreThanTheTargetHolds) {
  struct Case {
    double enemy_mp;
    double burned;
  };
  for (const Case& c : {Case{50, 50}, Case{0, 0}}) {
    SCOPED_TRACE(c.enemy_mp);
    ContentHarness h;
    set_combat_stats(h);
    h.player_stats.set("intelligence", 100);
    h.player_stats.set("mp_max", 1000);
    h.loadout = {"SP005"};
    h.battle();
    // Intelligence adds to the maximum: take it back to 1000.
    h.engine().state.player().stats.base.set("mp_max", 2000 - h.stat(PLAYER, "mp_max"));
    h.engine().rebuild();
    ASSERT_EQ(h.stat(PLAYER, "mp_max"), 1000);
    h.engine().state.player().mp = 1000;
    h.engine().state.actor(ENEMY).mp = c.enemy_mp;
    h.spin();
    EXPECT_NEAR(player_paid(h, "mp"), 130, 1e-9);
    EXPECT_EQ(h.mp(ENEMY) >= 0, true);
    ASSERT_EQ(attack_bases(h).size(), 1u);
    EXPECT_NEAR(attack_bases(h).front(), 600 + 6 * c.burned, 1e-9);
  }
}

// A spell it cannot pay for idles: SP010 one MP short, SP005 below its computed cost.
TEST(SpellFirst, ASpellItCannotPayForIdles) {
  for (const char* action : {"SP010", "SP005"}) {
    SCOPED_TRACE(action);
    ContentHarness h;
    h.player_stats.set("mp_max", 1000);
    h.loadout = {Id(action)};
    h.battle();
    h.engine().state.player().mp = std::string(action) == "SP010" ? 34 : 129;
    h.spin();
    ASSERT_EQ(h.facts(GameFact::IDLED).size(), 1u);
    EXPECT_EQ(h.facts(GameFact::IDLED).front()->data.at("reason").as_id(), Id("insufficient_resources"));
    EXPECT_TRUE(attack_bases(h).empty());
  }
}

// A target that always evades still takes SP003, never SP004; SP007 passes a
// magical fixed block that swallows SP004 whole.
TEST(SpellFirst, SureHitsAndIgnoredBlock) {
  struct Case {
    const char* name;
    const char* action;
    const char* enemy_stat;
    double value;
    bool lands;
  };
  const Case cases[] = {
      {"sure against full evasion", "SP003", "evade_chance", 1, true},
      {"evaded otherwise", "SP004", "evade_chance", 1, false},
      {"through the magical block", "SP007", "magical_block_flat", 1e9, true},
      {"blocked otherwise", "SP004", "magical_block_flat", 1e9, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContentHarness h;
    set_combat_stats(h);
    h.player_stats.set("mp_max", 1000);
    h.enemy_stats.set(c.enemy_stat, c.value);
    h.loadout = {c.action};
    h.battle();
    h.spin();
    ASSERT_EQ(attack_bases(h).size(), 1u);
    if (c.lands) {
      EXPECT_NEAR(h.hp_lost(ENEMY), attack_bases(h).front(), 1e-9);
    } else {
      EXPECT_EQ(h.hp_lost(ENEMY), 0);
    }
  }
}

// Only the enemy's next action is weakened, by the ratio applied last:
// SP002 after SP006 leaves 0.8, twice SP002 still one action.
TEST(SpellFirst, TheLastWeakeningHoldsForTheNextEnemyActionOnly) {
  struct Case {
    const char* first;
    const char* second;
    double ratio;
  };
  for (const Case& c :
       {Case{"SP006", "SP002", 0.8}, Case{"SP002", "SP002", 0.8}, Case{"SP002", "SP006", 0.5}}) {
    SCOPED_TRACE(std::string(c.first) + " then " + c.second);
    ContentHarness h;
    h.player_stats.set("mp_max", 1000);
    h.enemy_actions = {ContentHarness::STRIKE};
    h.battle();
    h.run({RuleEffect::execute_triggered(Id(c.first), PLAYER, ENEMY)});
    h.land(Id(c.second));
    h.spin();
    EXPECT_NEAR(h.hp_lost(PLAYER), 100 * c.ratio, 1e-9);
    EXPECT_EQ(h.statuses(ENEMY, "status.action.spell_weaken").size(), 0u);
    h.land(ContentHarness::WAIT);
    h.spin();
    EXPECT_NEAR(h.hp_lost(PLAYER), 100, 1e-9);
  }
}

// The burning ticks at the end of the four spins after the cast, not of the
// casting spin; a recast keeps one burning with the new amount, no tick at its
// end; SP016's burns beside it.
TEST(SpellFirst, SP011BurnsForFourSpinsAndRefreshesItsOwn) {
  ContentHarness h;
  set_combat_stats(h);
  h.player_stats.set("mp_max", 1000);
  h.loadout = {"SP011"};
  h.battle();
  auto cast = [&h](const char* action) {
    h.engine().state.player().mp = 1000;
    h.run({RuleEffect::change_cooldown(Id(action), -100)});
    h.land(Id(action));
    h.spin();
    h.land(ContentHarness::WAIT);
  };
  cast("SP011");
  EXPECT_EQ(dealt_under(h, "spell_burning"), 0);
  ASSERT_EQ(h.statuses(ENEMY, "status.action.spell_burning").size(), 1u);
  std::vector<double> ticks;
  for (int spin = 0; spin < 5; ++spin) {
    h.spin();
    ticks.push_back(dealt_under(h, "spell_burning"));
  }
  EXPECT_EQ(ticks, (std::vector<double>{60, 60, 60, 60, 0}));

  cast("SP011");
  h.spin();
  h.engine().state.player().stats.base.set("intelligence", 40);
  h.engine().rebuild();
  cast("SP011");
  EXPECT_EQ(dealt_under(h, "spell_burning"), 0);
  ASSERT_EQ(h.statuses(ENEMY, "status.action.spell_burning").size(), 1u);
  EXPECT_EQ(h.status(ENEMY, "status.action.spell_burning")->progress.at("amount").as_real(), 120);

  cast("SP016");
  EXPECT_EQ(h.statuses(ENEMY, "status.action.spell_burning").size(), 2u);
  h.spin();
  EXPECT_NEAR(dealt_under(h, "spell_burning"), 120 + 15 * 40, 1e-9);
}

// A landed hit with normal-attack effects adds 2 × intelligence for 20 MP:
// each of a multi-hit normal attack's hits, for free in a free execution,
// for nothing at 19 MP, without spending with unlimited MP.
TEST(SpellFirst, SP008AddsPaidDamageToNormalAttackHits) {
  struct Case {
    const char* name;
    const char* attack;
    double mp;
    bool free;
    bool unlimited;
    double added;  // in units of 2 × intelligence
    double spent;  // the action's own cost and SP008's
  };
  const Case cases[] = {
      {"one hit", "CB001", 100, false, false, 1, 6 + 20},
      {"three normal hits", "CB002", 400, false, false, 3, 220 + 60},
      {"19 MP left after the cost", "CB001", 25, false, false, 0, 6},
      {"free execution", "CB001", 0, true, false, 1, 0},
      {"unlimited MP", "CB001", 0, false, true, 1, 0},
      {"no normal attack", "SP004", 100, false, false, 0, 85},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContentHarness h;
    set_combat_stats(h);
    h.player_stats.set("mp_max", 1000);
    if (c.unlimited) h.player_stats.set("unlimited_mp", 1);
    h.loadout = {"SP008", c.attack};
    h.battle();
    h.engine().state.player().mp = c.mp;
    h.run({c.free ? RuleEffect::execute_triggered_free(Id(c.attack), PLAYER, ENEMY)
                  : RuleEffect::execute_triggered(Id(c.attack), PLAYER, ENEMY)});
    EXPECT_NEAR(dealt_under(h, "spellblade"), c.added * 40, 1e-9);
    if (!c.unlimited) {
      EXPECT_NEAR(c.mp - h.mp(PLAYER), c.spent, 1e-9);
    }
  }
}

// At the end of every spin of its owner, its own idle landing included,
// 2.5 × intelligence for 3 % of the MP maximum; nothing when the MP is short.
TEST(SpellFirst, SP009BurnsAtTheEndOfEverySpin) {
  ContentHarness h;
  set_combat_stats(h);
  h.player_stats.set("mp_max", 1000);
  h.loadout = {"SP009"};
  h.battle();
  h.spin();
  const double price = 0.03 * h.stat(PLAYER, "mp_max");
  ASSERT_EQ(h.facts(GameFact::IDLED).size(), 1u);
  EXPECT_NEAR(dealt_under(h, "flame_aura"), 50, 1e-9);
  EXPECT_NEAR(1000 - h.mp(PLAYER) + regenerated_mp(h), price, 1e-9);

  h.engine().state.player().mp = price - 1;
  h.spin();
  EXPECT_EQ(dealt_under(h, "flame_aura"), 0);
  EXPECT_NEAR(h.mp(PLAYER), price - 1 + regenerated_mp(h), 1e-9);
}

// A spin whose landing killed the enemy ends with no flame: the wheel is
// tried under a few seeds until it lands on the killing spell.
TEST(SpellFirst, SP009SparesADeadEnemy) {
  bool seen = false;
  for (int64_t seed = 1; seed <= 20 && !seen; ++seed) {
    ContentHarness h;
    set_combat_stats(h);
    h.player_stats.set("mp_max", 1000);
    h.enemy_stats.set("hp_max", 10);
    h.loadout = {"SP009", "SP004"};
    h.battle(ContentHarness::FOE, seed);
    h.spin();
    if (attack_bases(h).empty()) continue;
    seen = true;
    EXPECT_FALSE(h.engine().state.battle.is_active());
    EXPECT_EQ(dealt_under(h, "flame_aura"), 0);
    EXPECT_NEAR(h.mp(PLAYER), 1000 - 85 + regenerated_mp(h), 1e-9);
  }
  EXPECT_TRUE(seen);
}

}  // namespace
}  // namespace wf
