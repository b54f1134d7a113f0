// The journey and courtyard enemies in battle: the order of their intents,
// what their kill gives, a fresh start in every battle, and the rival's
// place-holder, which has no actions of its own.
#include <gtest/gtest.h>

#include <limits>

#include "model/definitions/action_definition.h"
#include "model/definitions/content_registry.h"
#include "model/definitions/enemy_definition.h"
#include "model/records/rule_effect.h"
#include "run/reward_grant.h"
#include "support/content_harness.h"
#include "support/enemy_probe.h"

namespace wf {
namespace {

using namespace fixtures::harness;
using fixtures::sturdy_player;

// The actions the enemy started, one per spin.
std::vector<Id> intents_over(ContentHarness& h, int spins) {
  std::vector<Id> started;
  for (int i = 0; i < spins; ++i) {
    h.spin();
    const std::vector<FactRef> facts = h.facts(GameFact::ENEMY_ACTION_STARTED);
    started.push_back(facts.empty() ? Id("-") : facts.front()->subject.action_id());
  }
  return started;
}

// Without cooldowns an enemy goes through its list in order, from the first,
// which is its intent before its first turn.
TEST(Enemies, IntentsFollowTheListFromTheFirst) {
  struct Case {
    const char* enemy;
    std::vector<Id> intents;
  };
  const Case cases[] = {
      {"enemy.cave_leech",
       {"enemy_action.engulf", "enemy_action.acid_spit", "enemy_action.engulf", "enemy_action.acid_spit"}},
      {"enemy.bridge_archer",
       {"enemy_action.pinning_shot", "enemy_action.pinning_shot", "enemy_action.pinning_shot",
        "enemy_action.pinning_shot"}},
      {"enemy.blind_hydra",
       {"enemy_action.hydra_feast", "enemy_action.engulf", "enemy_action.acid_spit",
        "enemy_action.hydra_feast"}},
      {"enemy.arcane_construct",
       {"enemy_action.arcane_discharge", "enemy_action.crushing_blow", "enemy_action.mana_recharge",
        "enemy_action.arcane_discharge"}},
      {"enemy.courtyard_sentinel",
       {"enemy_action.vine_lashes", "enemy_action.harden_shell", "enemy_action.golem_slam",
        "enemy_action.vine_lashes"}},
      {"enemy.bell_minotaur",
       {"enemy_action.cleaving_axe", "enemy_action.twin_axes", "enemy_action.cleaving_axe",
        "enemy_action.twin_axes"}},
      {"enemy.astral_wisp",
       {"enemy_action.borrow_star", "enemy_action.falling_star", "enemy_action.borrow_star",
        "enemy_action.falling_star"}},
      {"enemy.rival_traveler", {"", "", "", ""}},  // nothing to choose from: each action passes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.enemy);
    ContentHarness h;
    sturdy_player(h);
    h.battle(c.enemy);
    EXPECT_EQ(h.engine().state.battle.enemy_intent, c.intents.front());
    EXPECT_EQ(intents_over(h, 4), c.intents);
  }
}

// The knight swears its oath first and attacks while the oath is on it: a
// cleansed oath is sworn again, within the same battle.
TEST(Enemies, TheKnightSwearsItsOathWhileItHasNone) {
  const Id oath("enemy_action.duel_oath"), flurry("enemy_action.dueling_flurry");
  ContentHarness h;
  sturdy_player(h);
  h.battle("enemy.bannerless_knight");
  EXPECT_EQ(h.engine().state.battle.enemy_intent, oath);
  EXPECT_EQ(intents_over(h, 3), (std::vector<Id>{oath, flurry, flurry}));
  EXPECT_NE(h.status(ENEMY, "status.enemy.duel_oath"), nullptr);
  EXPECT_EQ(h.hits_on(PLAYER).size(), 3u);  // the flurry's three strikes

  h.run({RuleEffect::cleanse(ENEMY, "duel_oath")});
  ASSERT_EQ(h.status(ENEMY, "status.enemy.duel_oath"), nullptr);
  EXPECT_EQ(intents_over(h, 3), (std::vector<Id>{oath, flurry, flurry}));
  EXPECT_EQ(h.engine().state.battle.enemy_intent, flurry);
}

// Cooling actions give way to the first ready one of the list; with none
// ready the enemy's action is empty.
TEST(Enemies, CoolingActionsGiveWayToTheFirstReady) {
  const Id miasma("enemy_action.black_miasma"), spores("enemy_action.spore_harvest");
  const Id bastion("enemy_action.nest_bastion"), collapse("enemy_action.mountain_collapse");
  const Id edict("enemy_action.death_edict"), discharge("enemy_action.arcane_discharge");
  const Id blunderbuss("enemy_action.hunter_blunderbuss"), hounds("enemy_action.hunter_hounds"),
      noose("enemy_action.hunter_noose");
  const Id poison("enemy_action.dragon_miasma"), rend("enemy_action.dragon_rend"),
      devour("enemy_action.dragon_devour");
  const Id devouring("enemy_action.consume_all"), sweep("enemy_action.sweeping_blows"),
      engulf("enemy_action.engulf");
  const Id guard("enemy_action.death_guard"), anchor("enemy_action.sinking_anchor"), strike("A01");
  struct Case {
    const char* enemy;
    std::vector<Id> intents;
  };
  const Case cases[] = {
      {"enemy.ash_giant", {miasma, spores, miasma, miasma, miasma, spores, miasma}},
      {"enemy.rock_giant", {bastion, collapse, Id(), bastion, collapse, Id(), bastion}},
      {"enemy.bell_lich", {edict, discharge, discharge, discharge, discharge, discharge, edict}},
      {"enemy.elder_wyvern", {poison, rend, devour, poison, rend, devour, poison}},
      {"enemy.wasteland_hunter", {blunderbuss, hounds, noose, blunderbuss, hounds, noose, blunderbuss}},
      {"enemy.ancient_red_dragon", {devouring, devouring, engulf, sweep, sweep, engulf, devouring}},
      {"enemy.undead_soldier", {guard, strike, strike, strike, guard, strike, strike, strike, guard}},
      {"enemy.icebound_sailor", {anchor, strike, strike, strike, anchor, strike, strike, strike, anchor}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.enemy);
    ContentHarness h;
    sturdy_player(h);
    h.player_stats.set("mp_max", 1e15);
    h.player_stats.set("hp_max", 1e300);
    h.battle(c.enemy);
    std::vector<std::string> used, expected;
    for (Id id : intents_over(h, static_cast<int>(c.intents.size()))) used.push_back(id.str());
    for (Id id : c.intents) expected.push_back(id.str());
    EXPECT_EQ(used, expected);
  }
}

bool any_cooldown(const ContentRegistry& registry, const EnemyDefinition& enemy) {
  for (Id id : enemy.actions)
    if (const auto* action = registry.find_as<ActionDefinition>(id); action && action->cooldown_turns > 0)
      return true;
  return false;
}

// Every enemy fights a few turns against a sturdy player without failing;
// one without cooldowns goes through its actions in list order.
TEST(Enemies, EveryEnemyFightsThroughItsList) {
  ContentHarness probe;
  probe.battle();
  std::vector<const EnemyDefinition*> enemies;
  for (Id id : probe.engine().registry.ids())
    if (auto* enemy = probe.engine().registry.find_as<EnemyDefinition>(id);
        enemy && id.str().starts_with("enemy."))
      enemies.push_back(enemy);
  ASSERT_GE(enemies.size(), 46u);
  for (const EnemyDefinition* enemy : enemies) {
    SCOPED_TRACE(enemy->id.str());
    ContentHarness h;
    sturdy_player(h);
    // Death's blows grow with the HP they take: only an endless HP outlasts them.
    h.player_stats.set("hp_max", std::numeric_limits<double>::infinity());
    h.battle(enemy->id);
    const int spins = static_cast<int>(std::max<size_t>(enemy->actions.size(), 1) * 2);
    const std::vector<Id> used = intents_over(h, spins);
    if (enemy->default_hooks() && !any_cooldown(h.engine().registry, *enemy)) {
      for (int i = 0; i < spins; ++i) EXPECT_EQ(used[static_cast<size_t>(i)], enemy->action_in_turn(i)) << i;
    }
    EXPECT_TRUE(h.engine().state.battle.is_active());
  }
}

struct Kill {
  const char* enemy;
  double gold;
  double experience;
};

// The kill rewards the Parts give: gold with income and reason "kill", then
// the kill experience; the courtyard's floors give nothing themselves.
const Kill KILLS[] = {
    {"enemy.cave_leech", 45, 133},
    {"enemy.bridge_archer", 95, 252},
    {"enemy.undead_soldier", 55, 140},
    {"enemy.icebound_sailor", 100, 380},
    {"enemy.dire_wolf", 140, 480},
    {"enemy.orc_raider", 150, 504},
    {"enemy.bronze_watcher", 180, 600},
    {"enemy.brass_sentinel", 240, 750},
    {"enemy.frozen_keeper", 260, 780},
    {"enemy.corrupt_worm", 350, 700},
    {"enemy.fire_elemental", 330, 900},
    {"enemy.blind_cave_fish", 550, 1148},
    {"enemy.rift_imp", 550, 1040},
    {"enemy.abyss_champion", 2400, 3016},
    {"enemy.slag_imp", 900, 1475},
    {"enemy.cinder_salamander", 1200, 1800},
    {"enemy.arcane_construct", 2200, 2074},
    {"enemy.star_mite", 1100, 1890},
    {"enemy.astral_wisp", 1300, 2176},
    {"enemy.dread_knight", 800, 2340},
    {"enemy.void_stalker", 750, 1404},
    {"enemy.vampire_lord", 3000, 3024},
    {"enemy.faceless_god", 12000, 8840},
    {"enemy.ogre_chieftain", 450, 1080},
    {"enemy.ash_giant", 1100, 1292},
    {"enemy.rock_giant", 1800, 1764},
    {"enemy.elder_wyvern", 3500, 2944},
    {"enemy.wasteland_hunter", 8000, 5600},
    {"enemy.grave_goblin", 35, 90},
    {"enemy.iron_slime", 50, 168},
    {"enemy.bannerless_knight", 160, 400},
    {"enemy.thorn_goblin", 90, 320},
    {"enemy.basalt_gargoyle", 230, 512},
    {"enemy.mountain_drake", 350, 680},
    {"enemy.nest_drake", 500, 1053},
    {"enemy.crystal_guardian", 1000, 1200},
    {"enemy.blind_hydra", 650, 1290},
    {"enemy.rival_traveler", 0, 0},
    {"enemy.clockwork_puppet", 0, 0},
    {"enemy.courtyard_warden", 0, 0},
    {"enemy.bell_troll", 0, 0},
    {"enemy.bell_gargoyle", 0, 0},
    {"enemy.bell_minotaur", 0, 0},
    {"enemy.bell_warlord", 0, 0},
    {"enemy.bell_frost_giant", 0, 0},
    {"enemy.bell_black_dragon", 0, 0},
    {"enemy.bell_balor", 0, 0},
    {"enemy.bell_ancient_dragon", 0, 0},
    {"enemy.iron_puppet", 0, 0},
    {"enemy.courtyard_sentinel", 0, 0},
    {"enemy.courtyard_executioner", 0, 0},
    {"enemy.bell_wyvern", 0, 0},
    {"enemy.bell_basilisk", 0, 0},
    {"enemy.bell_chimera", 0, 0},
    {"enemy.bell_fire_giant", 0, 0},
    {"enemy.bell_demon_knight", 0, 0},
    {"enemy.bell_pit_fiend", 0, 0},
    {"enemy.bell_lich", 0, 0},
    {"enemy.bell_red_dragon", 0, 0},
    {"enemy.ancient_red_dragon", 0, 0},
    {"enemy.death", 0, 0},
    {"enemy.death_shears", 0, 0},
    {"enemy.death_hourglass", 0, 0},
    {"enemy.death_lantern", 0, 0},
};

TEST(Enemies, AKillGivesGoldThenExperience) {
  for (const Kill& kill : KILLS) {
    SCOPED_TRACE(kill.enemy);
    ContentHarness h;
    sturdy_player(h);
    h.battle(kill.enemy);
    h.win();
    EffectList granted;
    for (const Dict& record : h.engine().state.battle.pending_rewards) {
      EffectRef grant;
      ASSERT_EQ(RewardGrant::unpack(record, grant), Err::OK);
      granted.push_back(grant);
    }
    const size_t expected = (kill.gold > 0) + (kill.experience > 0);
    ASSERT_EQ(granted.size(), expected);
    if (kill.gold > 0) {
      EXPECT_EQ(granted[0]->kind, RuleEffect::Kind::GOLD_GAIN);
      EXPECT_EQ(granted[0]->amount, kill.gold);
      EXPECT_EQ(granted[0]->reason, Id("kill"));
      EXPECT_EQ(granted[0]->parameters.at("apply_income"), Value(true));
    }
    if (kill.experience > 0) {
      EXPECT_EQ(granted.back()->kind, RuleEffect::Kind::EXPERIENCE);
      EXPECT_EQ(granted.back()->amount, kill.experience);
      EXPECT_EQ(granted.back()->reason, Id("kill"));
    }
  }
}

// A second battle against the same enemy meets it afresh: full HP, its first
// action, and none of the growth of the first battle.
TEST(Enemies, EveryBattleStartsAfresh) {
  ContentHarness h;
  sturdy_player(h);
  h.battle("enemy.bell_warlord");
  const double atk = h.stat(ENEMY, "atk");
  intents_over(h, 2);
  EXPECT_GT(h.stat(ENEMY, "atk"), atk);  // the blood frenzy grew it
  h.win();
  h.next_battle("enemy.bell_warlord");
  EXPECT_EQ(h.stat(ENEMY, "atk"), atk);
  EXPECT_EQ(h.hp(ENEMY), 320000);
  EXPECT_EQ(h.engine().state.battle.enemy_intent, Id("enemy_action.black_shield_thrust"));
}

// The puppet strikes for one point before defence, as a normal attack.
TEST(Enemies, ThePuppetStrikesForOnePoint) {
  for (double block : {0.0, 1.0}) {
    ContentHarness h;
    h.player_stats.set("physical_block_flat", block);
    h.battle("enemy.clockwork_puppet");
    h.spin();
    const std::vector<FactRef> resolved = h.facts(GameFact::DAMAGE_RESOLVED);
    ASSERT_EQ(resolved.size(), 1u);
    EXPECT_EQ(resolved.front()->attack().hp_loss(), 1 - block);
    EXPECT_TRUE(resolved.front()->subject.normal_attack());
  }
}

// The rival's place-holder outside a duel: its actions pass, its turn still
// ends, and its defeat offers no body and no rewards.
TEST(Enemies, TheRivalsPlaceHolderHasNothingOfItsOwn) {
  ContentHarness h;
  h.battle("enemy.rival_traveler");
  h.spin();
  EXPECT_EQ(h.engine().state.battle.enemy_intent, Id());
  EXPECT_EQ(h.facts(GameFact::ENEMY_ACTION_ENDED).size(), 1u);
  EXPECT_FALSE(h.engine().registry.find_as<EnemyDefinition>("enemy.rival_traveler")->possessable);
  h.win();
  EXPECT_TRUE(h.engine().state.battle.pending_rewards.empty());
}

}  // namespace
}  // namespace wf
