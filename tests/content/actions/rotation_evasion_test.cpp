// The evasion block of the rotation series in battle: strikes that no evade
// roll meets, what a miss heals or restores, and the preparations that
// evasions leave, heard only while slotted and only for direct attacks.
#include <gtest/gtest.h>

#include "content/kit/hook_helpers.h"
#include "content/kit/status_row.h"
#include "fixtures/fixture_texts.h"
#include "landing_facts.h"
#include "support/action_preview_check.h"
#include "support/content_harness.h"

namespace wf::rotation_evasion_test {
namespace {

using namespace fixtures::harness;
using fixtures::set_combat_stats;
using landing::attack_bases;
using landing::restored;

double stat(const ContentHarness& h, const char* name) {
  return landing::player_stat(h, name);
}

AttackRequest blow(const char* delivery = "direct") {
  AttackRequest request(10);
  request.can_crit = false;
  request.delivery = Id(delivery);
  return request;
}

// Attacks aimed at the bearer are evaded whatever guarantees their hit, or cancelled.
void evades(const content::StatusRow&, content::Phase, const AdjustmentContext& c, RuleAdjustments& out) {
  if (content::aimed_at_owner(c)) out.push_back(RuleAdjustment::guarantee_evade());
}
void cancels(const content::StatusRow&, content::Phase, const AdjustmentContext& c, RuleAdjustments& out) {
  if (content::aimed_at_owner(c)) out.push_back(RuleAdjustment::cancel_attack());
}
constexpr content::StatusRow EVADES = {
    .id = "harness.evades", .phases = {content::phase::ATTACK}, .before = evades};
constexpr content::StatusRow CANCELS = {
    .id = "harness.cancels", .phases = {content::phase::ATTACK}, .before = cancels};

// An attack with the evade roll: evaded when the target always evades.
void attack_evaded(ContentHarness& h, Id from, Id to, const char* delivery = "direct") {
  h.attack(from, to, blow(delivery));
}

TEST(RotationEvasion, EachStrikesAsItsRowSays) {
  struct Case {
    const char* action;
    landing::StrikeBases base;
  };
  const Case cases[] = {
      {"RT011",
       [](const ContentHarness& h) {
         return std::vector<double>{1.35 * stat(h, "atk") + 0.8 * stat(h, "agility")};
       }},
      {"RT013",
       [](const ContentHarness& h) {
         return std::vector<double>{1.8 * stat(h, "agility") + 0.6 * stat(h, "intelligence")};
       }},
      {"RT015",
       [](const ContentHarness& h) {
         return std::vector<double>{5 * stat(h, "atk") + 4 * stat(h, "agility")};
       }},
      {"RT018",
       [](const ContentHarness& h) {
         return std::vector<double>{16 * stat(h, "intelligence") + 8 * stat(h, "agility")};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    ContentHarness h;
    set_combat_stats(h);
    landing::expect_strike_bases(h, c.action, c.base);
  }
}

// The evade roll never meets RT011 or RT018; a phase that guarantees the
// target's evasion still does, and that miss counts as evaded for RT017.
TEST(RotationEvasion, SureStrikesMissOnlyAGuaranteedEvasion) {
  for (const char* action : {"RT011", "RT018"}) {
    for (bool guaranteed : {false, true}) {
      SCOPED_TRACE(std::string(action) + (guaranteed ? " against a guaranteed evasion" : ""));
      ContentHarness h;
      set_combat_stats(h);
      h.enemy_stats.set("evade_chance", 1.0);
      h.player_stats.set("roulette_capacity", 20);
      h.loadout = {"RT017", action};
      h.fixture().content.add(fixtures::fixture_row<content::RowStatus>(EVADES));
      h.battle();
      if (guaranteed) h.apply("harness.evades", ENEMY);
      h.run({RuleEffect::execute_triggered(Id(action), PLAYER, ENEMY)});
      ASSERT_EQ(h.facts(GameFact::ATTACK_RESOLVED).size(), 1u);
      EXPECT_EQ(h.facts(GameFact::ATTACK_RESOLVED).front()->attack().evaded(), guaranteed);
      EXPECT_EQ(h.statuses(PLAYER, "status.action.prep_magic").size(), guaranteed ? 1u : 0u);
    }
  }
}

// One magical penetration per percentage point of the actor's evasion.
TEST(RotationEvasion, RT018PiercesByEvasion) {
  for (double evasion : {0.0, 0.25}) {
    SCOPED_TRACE(evasion);
    ContentHarness h;
    set_combat_stats(h);
    h.player_stats.set("evade_chance", evasion);
    h.enemy_stats.set("magical_block_flat", 100);
    h.loadout = {"RT018"};
    h.battle();
    h.spin();
    const double base = attack_bases(h).front();
    EXPECT_NEAR(h.hits_on(ENEMY).front(), base - 100 + 100 * evasion, 1e-9);
  }
}

// The status answers an enemy's direct attack that misses, cancelled ones too,
// with 10 + 1 % of the MP maximum; a hit or a counter gives nothing.
TEST(RotationEvasion, RT012RestoresManaForMissedEnemyAttacks) {
  struct Case {
    const char* name;
    const char* guard;  // a status on the player, if any
    const char* delivery;
    bool restores;
  };
  const Case cases[] = {
      {"evaded", "harness.evades", "direct", true},
      {"cancelled", "harness.cancels", "direct", true},
      {"hit", nullptr, "direct", false},
      {"counter evaded", "harness.evades", "counter", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContentHarness h;
    h.player_stats.set("mp_max", 1000);
    h.fixture().content.add(fixtures::fixture_row<content::RowStatus>(EVADES));
    h.fixture().content.add(fixtures::fixture_row<content::RowStatus>(CANCELS));
    h.battle();
    h.fixture().own("RT012");
    const double evasion = stat(h, "evade_chance");
    h.run({RuleEffect::execute_triggered("RT012", PLAYER, ENEMY)});
    EXPECT_NEAR(stat(h, "evade_chance"), evasion + 0.12, 1e-12);
    if (c.guard) h.apply(Id(c.guard), PLAYER);
    h.engine().state.player().mp = 0;
    attack_evaded(h, ENEMY, PLAYER, c.delivery);
    ASSERT_EQ(h.facts(GameFact::ATTACK_RESOLVED).size(), 1u);
    EXPECT_EQ(h.facts(GameFact::ATTACK_RESOLVED).front()->attack().hit(), c.guard == nullptr);
    EXPECT_NEAR(restored(h, PLAYER, Id("mp")), c.restores ? 20 : 0, 1e-9);
  }
}

// A miss heals 4 % of the HP maximum; a hit heals nothing.
TEST(RotationEvasion, RT013HealsOnAMiss) {
  for (bool evaded : {false, true}) {
    SCOPED_TRACE(evaded);
    ContentHarness h;
    set_combat_stats(h);
    h.enemy_stats.set("evade_chance", evaded ? 1.0 : 0.0);
    h.loadout = {"RT013"};
    h.battle();
    h.engine().state.player().hp = 100;
    h.spin();
    EXPECT_NEAR(restored(h, PLAYER, Id("hp")), evaded ? 0.04 * stat(h, "hp_max") : 0.0, 1e-9);
  }
}

// Which fact prepares what, for each listener, slotted or not.
TEST(RotationEvasion, PreparationsFollowEvasions) {
  struct Case {
    const char* action;
    const char* status;
    bool slotted;
    bool enemy_evaded;  // else the player's own attack is evaded
    const char* delivery;
    bool prepared;
  };
  const Case cases[] = {
      {"RT014", "status.action.prep_attack", true, true, "direct", true},
      {"RT014", "status.action.prep_attack", true, false, "direct", false},
      {"RT014", "status.action.prep_attack", true, true, "counter", false},
      {"RT014", "status.action.prep_attack", false, true, "direct", false},
      {"RT015", "status.action.rt015", true, true, "direct", true},
      {"RT015", "status.action.rt015", true, false, "direct", false},
      {"RT015", "status.action.rt015", false, true, "direct", false},
      {"RT017", "status.action.prep_magic", true, false, "direct", true},
      {"RT017", "status.action.prep_magic", true, true, "direct", false},
      {"RT017", "status.action.prep_magic", true, false, "counter", false},
      {"RT017", "status.action.prep_magic", false, false, "direct", false},
      {"RT019", "status.action.prep_magic", true, true, "direct", true},
      {"RT019", "status.action.prep_magic", true, true, "counter", false},
      {"RT019", "status.action.prep_magic", false, true, "direct", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.action) + (c.slotted ? " slotted, " : " owned, ") +
                 (c.enemy_evaded ? "enemy's " : "own ") + c.delivery + " evaded");
    ContentHarness h;
    set_combat_stats(h);
    h.player_stats.set("evade_chance", 1.0);
    h.enemy_stats.set("evade_chance", 1.0);
    h.loadout = {c.slotted ? Id(c.action) : ContentHarness::WAIT};
    h.battle();
    if (!c.slotted) h.fixture().own(c.action);
    if (c.enemy_evaded)
      attack_evaded(h, ENEMY, PLAYER, c.delivery);
    else
      attack_evaded(h, PLAYER, ENEMY, c.delivery);
    EXPECT_EQ(h.statuses(PLAYER, Id(c.status)).size(), c.prepared ? 1u : 0u);
  }
}

// Two evasions refresh one preparation with the agility of the second.
TEST(RotationEvasion, RT014KeepsTheLastEvasionsAgility) {
  ContentHarness h;
  set_combat_stats(h);
  h.player_stats.set("evade_chance", 1.0);
  h.loadout = {"RT014"};
  h.battle();
  attack_evaded(h, ENEMY, PLAYER);
  h.engine().state.player().stats.base.set("agility", 70);
  h.engine().rebuild();
  attack_evaded(h, ENEMY, PLAYER);
  ASSERT_EQ(h.statuses(PLAYER, "status.action.prep_attack").size(), 1u);
  EXPECT_EQ(landing::progress_of(h.status(PLAYER, "status.action.prep_attack"), "damage"), 70);
  h.land("RT011");
  h.spin();
  EXPECT_NEAR(h.hits_on(ENEMY).front(), 1.35 * stat(h, "atk") + 0.8 * 70 + 70, 1e-9);
}

// The guarantee crits RT015's every strike; against a target it cannot hit
// there is no critical, and the preparation is spent all the same.
TEST(RotationEvasion, RT015PreparedCritsWhenItHits) {
  for (bool hits : {true, false}) {
    SCOPED_TRACE(hits);
    ContentHarness h;
    set_combat_stats(h);
    h.player_stats.set("evade_chance", 1.0);
    h.loadout = {"RT015"};
    h.battle();
    attack_evaded(h, ENEMY, PLAYER);
    h.enemy_stats.set("evade_chance", hits ? 0.0 : 1.0);
    h.engine().state.actor(ENEMY).stats.base.set("evade_chance", hits ? 0.0 : 1.0);
    h.engine().rebuild();
    h.spin();
    ASSERT_EQ(h.facts(GameFact::ATTACK_RESOLVED).size(), 1u);
    EXPECT_EQ(h.facts(GameFact::ATTACK_RESOLVED).front()->attack().critical(), hits);
    EXPECT_EQ(h.status(PLAYER, "status.action.rt015"), nullptr);
  }
}

// Block of 15 % agility each and evasion that adds up with RT001's, both
// gone once the enemy has acted.
TEST(RotationEvasion, RT016GuardsAndEvadesBesideRT001) {
  ContentHarness h;
  set_combat_stats(h);
  h.battle();
  h.fixture().own("RT016");
  h.fixture().own("RT001");
  const double evasion = stat(h, "evade_chance");
  const double physical = stat(h, "physical_block_flat");
  const double magical = stat(h, "magical_block_flat");
  h.run({RuleEffect::execute_triggered("RT016", PLAYER, ENEMY),
         RuleEffect::execute_triggered("RT001", PLAYER, ENEMY)});
  EXPECT_NEAR(stat(h, "evade_chance"), evasion + 0.30, 1e-12);
  EXPECT_NEAR(stat(h, "physical_block_flat"), physical + 0.15 * stat(h, "agility"), 1e-9);
  EXPECT_NEAR(stat(h, "magical_block_flat"), magical + 0.15 * stat(h, "agility"), 1e-9);
  h.spin();
  EXPECT_NEAR(stat(h, "evade_chance"), evasion, 1e-12);
  EXPECT_EQ(stat(h, "physical_block_flat"), physical);
}

// RT017's preparation: the next magic action pays nothing and cools a spin
// sooner, even with too little MP; an attack action in between leaves it.
TEST(RotationEvasion, RT017FreesAndQuickensTheNextMagicAction) {
  ContentHarness h;
  set_combat_stats(h);
  h.enemy_stats.set("evade_chance", 1.0);
  h.player_stats.set("roulette_capacity", 20);
  h.loadout = {"RT017"};
  h.battle();
  attack_evaded(h, PLAYER, ENEMY);
  h.land("RT011");
  h.spin();
  ASSERT_NE(h.status(PLAYER, "status.action.prep_magic"), nullptr);
  h.land("RT013");  // 18 MP, cooldown 2
  h.engine().state.player().mp = 0;
  h.spin();
  EXPECT_EQ(landing::idle_reason(h), Id());
  EXPECT_TRUE(landing::paid(h, PLAYER, "mp").empty() || landing::paid(h, PLAYER, "mp").front() == 0);
  EXPECT_EQ(h.engine().state.battle.cooldowns.get(Id("RT013")), 1);
  EXPECT_EQ(h.status(PLAYER, "status.action.prep_magic"), nullptr);
}

// The owner's evaded attack costs 10 % of its MP and answers with ten times
// that as additional magical damage, which sets off nothing of this block;
// at 0 MP it pays 0 and deals 0.
TEST(RotationEvasion, RT019RepliesToItsOwnEvadedAttack) {
  for (double mp : {500.0, 0.0}) {
    SCOPED_TRACE(mp);
    ContentHarness h;
    set_combat_stats(h);
    h.enemy_stats.set("evade_chance", 1.0);
    h.loadout = {"RT019", "RT017"};
    h.player_stats.set("roulette_capacity", 20);
    h.battle();
    h.engine().state.player().mp = mp;
    attack_evaded(h, PLAYER, ENEMY);
    EXPECT_EQ(landing::paid(h, PLAYER, "mp"), std::vector<double>{0.1 * mp});
    EXPECT_DOUBLE_EQ(h.hp_lost(ENEMY), mp);
    EXPECT_EQ(h.facts(GameFact::ATTACK_RESOLVED).size(), 1u);              // the reply is no attack
    EXPECT_EQ(h.statuses(PLAYER, "status.action.prep_magic").size(), 1u);  // RT017's alone
  }
}

}  // namespace
}  // namespace wf::rotation_evasion_test
