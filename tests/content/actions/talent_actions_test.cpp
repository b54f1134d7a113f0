// The talents' actions in battle: the amounts of each attack at given stats,
// the computed costs (paid, refused, and what a damage formula reads of them),
// what a thrust leaves on a hit, the guards' answers to the enemy's strikes,
// the evasion reply's filters, the chain extension with its prepared spell,
// and the cooldown cut for spells.
#include <gtest/gtest.h>

#include "content/actions/landing_facts.h"
#include "content/kit/status_row.h"
#include "fixtures/fixture_texts.h"
#include "support/content_harness.h"

namespace wf {
namespace {

using namespace fixtures::harness;
using landing::attack_bases;

// Strength 10, agility 20 and intelligence 30 raise ATK to 130, the HP
// maximum to 1100, the MP maximum to 1150 and armour to 2.
StatMap talent_stats() {
  return {{"hp_max", 1000}, {"mp_max", 1000},          {"atk", 100},
          {"strength", 10}, {"agility", 20},           {"intelligence", 30},
          {"armor", 0},     {"roulette_capacity", 10}, {"player_chain_limit", 1}};
}

TEST(TalentActions, EachAttackDealsItsFormulaAtTheActorsStats) {
  struct Case {
    const char* action;
    double hp, mp;
    std::vector<double> bases;
    std::vector<double> paid_mp, paid_hp;
  };
  const Case cases[] = {
      {"A04", 1000, 1000, {228, 248}, {18}, {0}},               // 160% ATK + 200% strength, then agility
      {"A05", 1000, 1000, {585 + 30 + 20}, {42}, {0}},          // 450% ATK + 300% strength + 10 × armour 2
      {"A06", 1000, 1000, {360 + 10 * 800.0}, {800}, {0}},      // 300 + half the 1000 held
      {"A06", 1000, 600, {360 + 10 * 600.0}, {600}, {0}},       // exactly affordable: all of it
      {"A06", 1000, 599, {}, {}, {}},                           // 300 + 299.5 is more than 599
      {"A07", 1000, 1000, {90, 90, 90, 90, 90}, {177.5}, {0}},  // 120 + 5% of 1150, five bolts
      {"A10", 1000, 1000, {364 + 20 + 4 * 50.0}, {10}, {50}},   // 5% of the HP held, four times
      {"A12", 800, 1000, {455 + 60}, {50}, {24}},
      {"A12", 1.02, 1000, {}, {}, {}},  // the HP cost would leave less than 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.action) + " " + std::to_string(c.mp));
    ContentHarness h;
    h.player_stats = talent_stats();
    h.battle();
    h.land(c.action);
    h.engine().state.player().hp = c.hp;
    h.engine().state.player().mp = c.mp;
    h.spin();
    EXPECT_EQ(attack_bases(h), c.bases);
    EXPECT_EQ(landing::paid(h, PLAYER, Id("mp")), c.paid_mp);
    EXPECT_EQ(landing::paid(h, PLAYER, Id("hp")), c.paid_hp);
    EXPECT_EQ(landing::idle_reason(h), c.bases.empty() ? Id("insufficient_resources") : Id());
    // Only the certain critical is critical at a critical chance of 0.
    for (const FactRef& fact : h.facts(GameFact::ATTACK_RESOLVED))
      EXPECT_EQ(fact->subject.critical(), c.action == std::string("A12"));
  }
}

// Intelligence can fall below 0 (a lost growth gamble) and take the MP
// maximum with it: the five bolts then cost their 120 plus a negative share,
// never less than nothing, and the run goes on.
TEST(TalentActions, TheFiveBoltsCostNoLessThanNothingAtANegativeMpMaximum) {
  struct Case {
    double intelligence;
    std::vector<double> paid_mp;
    size_t attacks;
  };
  const Case cases[] = {
      {-1000, {0}, 5},  // MP maximum 1000 - 5000: 120 - 200 is no cost at all
      {-260, {}, 0},    // MP maximum -300: 120 - 15 is still more than the nothing held
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.intelligence);
    ContentHarness h;
    h.player_stats = talent_stats();
    h.player_stats.set("intelligence", c.intelligence);
    h.battle();
    h.land("A07");
    h.spin();
    EXPECT_FALSE(h.engine().is_failed()) << h.engine().error_message;
    EXPECT_LT(h.stat(PLAYER, Id("mp_max")), 0);
    EXPECT_EQ(landing::paid(h, PLAYER, Id("mp")), c.paid_mp);
    EXPECT_EQ(attack_bases(h).size(), c.attacks);
    EXPECT_EQ(landing::idle_reason(h), c.attacks == 0 ? Id("insufficient_resources") : Id());
  }
}

// Halves what actions cost in MP and HP.
constexpr content::StatusRow CHEAP = {
    .id = "harness.cheap",
    .terms = {content::increase(content::stat::MP_COST, -0.5, content::pool::COST),
              content::increase(content::stat::HP_COST, -0.5, content::pool::COST)}};

// A lower price is what the damage reads: a cost cut of 50% halves the MP
// burnt into the spell and the HP paid into the strike.
TEST(TalentActions, DamageFollowsTheAmountActuallyPaid) {
  struct Case {
    const char* action;
    double base;
  };
  const Case cases[] = {{"A06", 360 + 10 * 400.0}, {"A10", 364 + 20 + 4 * 25.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    ContentHarness h;
    h.player_stats = talent_stats();
    h.fixture().content.add(fixtures::fixture_row<content::RowStatus>(CHEAP));
    h.battle();
    h.land(c.action);
    h.apply("harness.cheap", PLAYER);
    h.engine().state.player().hp = 1000;
    h.engine().state.player().mp = 1000;
    h.spin();
    EXPECT_EQ(attack_bases(h), std::vector<double>{c.base});
  }
}

// The thrust pierces 25 of the target's physical fixed block, and bleeds it
// (40% of strength) only on a hit; a second hit refreshes the bleeding.
TEST(TalentActions, TheThrustPiercesAndBleedsOnAHit) {
  ContentHarness h;
  h.player_stats = talent_stats();
  h.enemy_stats.set("evade_chance", 1);
  h.enemy_stats.set("physical_block_flat", 40);
  h.battle();
  h.land("A05");
  h.spin();
  EXPECT_EQ(h.status(ENEMY, "status.action.bleeding"), nullptr);
  h.engine().state.actor(ENEMY).stats.base.set("evade_chance", 0);
  h.engine().rebuild();
  h.engine().state.battle.cooldowns = {};
  h.spin();
  EXPECT_NEAR(h.hits_on(ENEMY).front(), 635 - (40 - 25 - 0.4), 1e-9);  // agility pierces 0.4 more
  ASSERT_EQ(h.statuses(ENEMY, "status.action.bleeding").size(), 1u);
  EXPECT_EQ(landing::progress_of(h.status(ENEMY, "status.action.bleeding"), Id("amount")), 4);
  h.engine().state.battle.cooldowns = {};
  h.spin();
  EXPECT_EQ(h.statuses(ENEMY, "status.action.bleeding").size(), 1u);
}

// The guards answer the enemy's strike of 100: the magical block of 8% of
// intelligence and 3% of the MP maximum against a bolt, the ratio block of
// 20% and the revenge of 80% strength + 15% of the HP lost against a strike.
// Without agility there is no armour; strength 10 blocks 1 physical and
// intelligence 30 blocks 3 magical of each hit on their own.
TEST(TalentActions, TheGuardsMeetTheEnemysStrike) {
  struct Case {
    const char* action;
    Id enemy_action;
    double player_lost;
    double enemy_lost;
  };
  const Case cases[] = {
      {"A08", ContentHarness::BOLT, 100 - (2.4 + 34.5) - 3, 0},
      {"A09", ContentHarness::STRIKE, 79, 8 + 0.15 * (1100 - 1000.2 + 79)},  // strength regenerates 0.2
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    ContentHarness h;
    h.player_stats = talent_stats();
    h.player_stats.set("agility", 0);
    h.enemy_actions = {c.enemy_action};
    h.battle();
    h.land(c.action);
    h.spin();
    EXPECT_NEAR(h.hp_lost(PLAYER), c.player_lost, 1e-9);
    EXPECT_NEAR(h.hp_lost(ENEMY), c.enemy_lost, 1e-9);
  }
}

// The reply answers only a direct attack of the enemy that the owner evaded,
// and only while 2% of the MP maximum can be paid.
TEST(TalentActions, TheReplyAnswersAnEvadedDirectAttack) {
  struct Case {
    const char* name;
    Id enemy_action;
    double evade;
    double mp;
    double enemy_lost;
  };
  const Case cases[] = {
      {"evaded", ContentHarness::SWING, 1, 100, 160 + 120},  // 800% of 20 agility + 400% of 30 intelligence
      {"hit", ContentHarness::SWING, 0, 100, 0},
      {"sure hit", ContentHarness::STRIKE, 1, 100, 0},
      {"short of MP", ContentHarness::SWING, 1, 22, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContentHarness h;
    h.player_stats = talent_stats();
    h.player_stats.set("evade_chance", c.evade);
    h.loadout = {ContentHarness::WAIT, "A11"};
    h.enemy_actions = {c.enemy_action};
    h.battle();
    h.engine().state.player().mp = c.mp;
    h.spin();
    EXPECT_EQ(h.hp_lost(ENEMY), c.enemy_lost);
    EXPECT_EQ(landing::paid(h, PLAYER, Id("mp")).back(), c.enemy_lost > 0 ? 23 : 0);
  }
}

// The extension pays 80 MP and 20% of the MP held, keeps the chain going for
// two more spins within the chain's limit, and leaves eight times the MP paid
// for the next spell's first attack; a free use leaves nothing.
TEST(TalentActions, TheExtensionGoesOnAndPreparesTheNextSpell) {
  struct Case {
    double chain_limit;
    size_t spins;
  };
  for (const Case& c : {Case{0, 3}, Case{2, 2}}) {
    SCOPED_TRACE(c.chain_limit);
    ContentHarness h;
    h.player_stats = talent_stats();
    h.player_stats.set("player_chain_limit", c.chain_limit);
    h.battle();
    h.engine().combat_rules.continuation_chance = 0;
    h.land("A13");
    h.engine().state.player().mp = 1000;
    size_t spins = 0;
    do {
      h.spin();
      ++spins;
    } while (h.facts(GameFact::PLAYER_CHAIN_ENDED).empty() && spins < 10);
    EXPECT_EQ(spins, c.spins);
  }

  ContentHarness h;
  h.player_stats = talent_stats();
  h.enemy_stats.set("hp_max", 1e9);
  h.battle();
  h.land("A13");
  h.engine().state.player().mp = 1000;
  h.spin();
  EXPECT_EQ(landing::paid(h, PLAYER, Id("mp")), std::vector<double>{280});
  EXPECT_EQ(landing::progress_of(h.status(PLAYER, "status.action.prep_magic"), Id("damage")), 8 * 280);
  h.land("A03");
  h.spin();
  EXPECT_EQ(h.hits_on(ENEMY), std::vector<double>{150 + 8 * 280});
  EXPECT_EQ(h.status(PLAYER, "status.action.prep_magic"), nullptr);

  h.run({RuleEffect::execute_triggered_free(Id("A13"), PLAYER, ENEMY)});
  EXPECT_EQ(landing::progress_of(h.status(PLAYER, "status.action.prep_magic"), Id("damage")), 0);
}

// The turn of spells: each magic action of the wheel cools two spins faster,
// and 30% of the HP paid comes back as MP; a free use pays and returns nothing.
TEST(TalentActions, TheTurnCoolsSpellsAndReturnsLifeAsMana) {
  ContentHarness h;
  h.player_stats = talent_stats();
  h.loadout = {"A14", "action.roadside.polar_shards", "A04"};
  h.battle();
  BattleState& battle = h.engine().state.battle;
  battle.cooldowns.add(Id("action.roadside.polar_shards"), 3);
  battle.cooldowns.add(Id("A04"), 3);
  h.engine().state.player().mp = 0;
  h.run({RuleEffect::execute_triggered_free(Id("A14"), PLAYER, ENEMY)});
  EXPECT_EQ(battle.cooldowns.get(Id("action.roadside.polar_shards")), 1);
  EXPECT_EQ(battle.cooldowns.get(Id("A04")), 3);
  EXPECT_EQ(h.mp(PLAYER), 0);

  h.land("A14");
  h.spin();
  EXPECT_EQ(landing::paid(h, PLAYER, Id("hp")).front(), 50);
  ASSERT_FALSE(h.facts(GameFact::RESOURCE_RECOVERED).empty());
  EXPECT_EQ(h.facts(GameFact::RESOURCE_RECOVERED).front()->data.find("requested")->as_real(), 15);
}

}  // namespace
}  // namespace wf
