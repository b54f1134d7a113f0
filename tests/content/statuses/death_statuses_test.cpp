// Death's statuses in battle: maximum-HP cuts, frailty, dearer mana, the
// revival limit, the locks on the next turn, on healing, shields, items and
// actions, the severed talent and the stolen attributes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "content/content_catalog.h"
#include "model/definitions/consumable_definition.h"
#include "model/definitions/definition_table.h"
#include "run/item_use_controller.h"
#include "support/content_harness.h"

namespace wf {
namespace {

using namespace fixtures::harness;

const Id HEALTH_CUT("status.death.health_cut");
const Id SEAL("status.death.seal_action");
const Id SEVER("status.death.sever_build");

EffectRef heal_player(double amount) {
  return RuleEffect::resource_change(ResourceRequest(amount, "hp", PLAYER));
}

// Death's suppression of the player's build.
EffectRef suppression(Id status, bool talent, bool heaviest) {
  EffectRef effect = RuleEffect::suppress_build(PLAYER, status, talent, heaviest);
  effect->caster_id = ENEMY;
  return effect;
}

// Every cut merges into one instance, whoever applies it; the maximum never
// falls below 1, HP follows it down, and both come back after the battle.
TEST(DeathStatuses, HealthCutsMultiplyOneMaximumNeverBelowOne) {
  constexpr double INF = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    std::vector<double> losses;
    double hp_before;
    double hp_max;
  };
  const Case cases[] = {
      {"three tenths and three hundredths",
       {std::log(0.9), std::log(0.9), std::log(0.9), std::log(0.97)},
       1000,
       1000 * 0.9 * 0.9 * 0.9 * 0.97},
      {"to the current HP", {std::log(400.0 / 1000)}, 400, 400},
      {"to a fifth of one HP", {std::log(0.2 / 1000)}, 0.2, 1},
      {"to nothing", {-INF}, 1000, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContentHarness h;
    h.battle();
    h.engine().state.player().hp = c.hp_before;
    int source = 0;
    for (double loss : c.losses)
      h.apply(HEALTH_CUT, PLAYER, {{"loss_log", loss}}, "reaping", ENEMY, "i_cut" + std::to_string(source++));
    EXPECT_EQ(h.statuses(PLAYER, HEALTH_CUT).size(), 1u);
    EXPECT_NEAR(h.stat(PLAYER, "hp_max"), c.hp_max, 1e-9);
    EXPECT_LE(h.hp(PLAYER), h.stat(PLAYER, "hp_max"));
    h.win();
    EXPECT_DOUBLE_EQ(h.stat(PLAYER, "hp_max"), 1000);
  }
}

// Stacks of one source add up; another source's stacks join the same pool.
TEST(DeathStatuses, FrailtyStacksIntoTheDamageTakenPool) {
  const Id frailty("status.death.frailty");
  ContentHarness h;
  h.battle();
  for (int i = 0; i < 3; ++i) h.apply(frailty, PLAYER, {{"stacks", 1.0}}, "frailty", ENEMY, "i_threads");
  ASSERT_EQ(h.statuses(PLAYER, frailty).size(), 1u);
  h.attack(ENEMY, PLAYER, sure_attack(100));
  EXPECT_EQ(h.hp_lost(PLAYER), 400);
  h.apply(frailty, PLAYER, {{"stacks", 1.0}}, "frailty", ENEMY, "i_other_threads");
  h.attack(ENEMY, PLAYER, sure_attack(100));
  EXPECT_EQ(h.hp_lost(PLAYER), 500);
}

// Mana costs double; an action without a cooldown gets one of a spin, whatever
// the cooldown reduction; an action with its own cooldown keeps it.
TEST(DeathStatuses, ColdManaDoublesManaAndFloorsTheCooldownOfFreeActions) {
  struct Case {
    const char* action;
    bool cold;
    double mp_paid;
    int64_t cooldown;  // right after the landing
  };
  const Case cases[] = {
      {"test.free", false, 100, 0},
      {"test.free", true, 200, 1},
      {"test.slow", false, 0, 1},
      {"test.slow", true, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.action) + (c.cold ? " cold" : ""));
    ContentHarness h;
    h.action("test.free").mp_cost = 100;
    h.action("test.slow").cooldown_turns = 2;
    h.player_stats.set("mp_max", 300);
    h.player_stats.set("cooldown_reduction", 0.5);
    h.battle();
    if (c.cold) h.apply("status.death.cold_mana", PLAYER, {}, "cold_mana", ENEMY, "i_death");
    h.land(c.action);
    h.spin();
    EXPECT_EQ(300 - h.mp(PLAYER), c.mp_paid);
    EXPECT_EQ(h.engine().state.battle.cooldowns.get(c.action), c.cooldown);
  }
}

// Only the price of an action in mana is cold mana's question: any other
// price is not even set up for it.
TEST(DeathStatuses, ColdManaIsAskedOnlyForThePriceOfAnActionInMana) {
  DefinitionTable table;
  register_content(table);
  const std::unique_ptr<ContentDefinition> cold = table.make("status.death.cold_mana");
  struct Case {
    Query query;
    bool asked;
  };
  const Case cases[] = {
      {{{"resource", "mp"}, {"action_id", "test.free"}}, true},
      {{{"resource", "mp"}}, false},
      {{{"resource", "hp"}, {"action_id", "test.free"}}, false},
      {{{"action_id", "test.free"}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query.get("resource").debug_text());
    EXPECT_EQ(cold->may_answer(AdjustmentPhase::COST, AdjustmentQuestion{c.query, PLAYER, ENEMY}), c.asked);
  }
}

// A revival that no limit stops, then the limit: it survives the cleansing
// of the revival, and the death past it ends the battle.
TEST(DeathStatuses, TheRevivalLimitStopsRevivalsPastIt) {
  ContentHarness h;
  h.fixture().scripted("test.phoenix", {}, {AdjustmentPhase::DEATH}).on_before =
      [](AdjustmentPhase, const AdjustmentContext& c) {
        return c.subject().is_to(c.actor_id) ? RuleAdjustments{RuleAdjustment::resurrect(false, 0.5)}
                                             : RuleAdjustments{};
      };
  h.battle();
  h.fixture().own("test.phoenix");
  h.engine().rebuild();
  h.apply("status.death.revival_limit", PLAYER, {{"limit", int64_t{1}}}, "revival_limit", ENEMY, "i_death");
  h.attack(ENEMY, PLAYER, sure_attack(5000));
  EXPECT_EQ(h.facts(GameFact::REVIVED).size(), 1u);
  EXPECT_DOUBLE_EQ(h.hp(PLAYER), 500);
  ASSERT_NE(h.status(PLAYER, "status.death.revival_limit"), nullptr);
  h.attack(ENEMY, PLAYER, sure_attack(5000));
  EXPECT_TRUE(h.facts(GameFact::REVIVED).empty());
  EXPECT_FALSE(h.engine().state.battle.is_active());
}

// Applied in the enemy's action, each holds the player's next chain only: a
// single spin despite guaranteed spins, or no landing at all.
TEST(DeathStatuses, SingleSpinAndSkipTurnHoldOnlyTheNextChain) {
  struct Case {
    const char* status;
    size_t landings;  // in the held chain's first spin command
  };
  for (const Case& c : {Case{"status.death.single_spin", 1}, Case{"status.death.skip_turn", 0}}) {
    SCOPED_TRACE(c.status);
    ContentHarness h;
    h.player_stats.set("player_chain_limit", 0);
    h.action("test.hourglass").extra = [id = Id(c.status)] {
      return EffectList{RuleEffect::status(id, PLAYER, "stolen_turn")};
    };
    h.enemy_actions = {"test.hourglass", ContentHarness::WAIT, ContentHarness::WAIT};
    h.loadout = {ContentHarness::STRIKE};
    h.battle();
    h.engine().combat_rules.continuation_chance = 0;  // a chain goes on only when guaranteed
    h.spin();                                         // the enemy's action puts it on
    ASSERT_NE(h.status(PLAYER, c.status), nullptr);
    h.run({RuleEffect::guarantee_spins(3)});
    h.spin();
    EXPECT_EQ(h.hits_on(ENEMY).size(), c.landings);
    EXPECT_EQ(h.facts(GameFact::ENEMY_ACTION_ENDED).size(), 1u);  // the chain is over
    EXPECT_EQ(h.status(PLAYER, c.status), nullptr);
    h.run({RuleEffect::guarantee_spins(3)});
    h.spin();
    EXPECT_EQ(h.hits_on(ENEMY).size(), 1u);
    EXPECT_TRUE(h.facts(GameFact::ENEMY_ACTION_ENDED).empty());  // a normal chain goes on
  }
}

// For its spin: no healing, no shield or barrier stops anything, a new
// shield is gone at once; after the spin all works again.
TEST(DeathStatuses, DeadSilenceStopsHealingAndShieldsForASpin) {
  const Id shield("status.common.damage_shield");
  ContentHarness h;
  h.battle();
  h.engine().state.player().hp = 500;
  h.apply("status.common.hit_barrier", PLAYER, {{"remaining", 3.0}});
  h.apply("status.death.dead_silence", PLAYER, {}, "dead_silence", ENEMY, "i_sever");
  h.run({heal_player(100)});
  EXPECT_DOUBLE_EQ(h.hp(PLAYER), 500);
  h.apply(shield, PLAYER, {{"remaining", 100.0}});
  EXPECT_EQ(h.status(PLAYER, shield), nullptr);
  h.attack(ENEMY, PLAYER, sure_attack(50));
  EXPECT_EQ(h.hp_lost(PLAYER), 50);
  h.spin();
  EXPECT_EQ(h.status(PLAYER, "status.death.dead_silence"), nullptr);
  h.attack(ENEMY, PLAYER, sure_attack(50));
  EXPECT_EQ(h.hp_lost(PLAYER), 0);  // the barrier stands again
  h.run({heal_player(100)});
  EXPECT_DOUBLE_EQ(h.hp(PLAYER), 550);
}

// The named action is cancelled whenever it lands while the status stands;
// the others run. Each suppression names another action; the severing one
// also takes the talent out of the build.
TEST(DeathStatuses, SealAndSeverCancelTheNamedActionAndSeverSuspendsATalent) {
  ContentHarness h;
  h.fixture().scripted("test.talent").on_modifiers = [](const ModifierContext&) {
    return std::vector<ValueModifier>{ValueModifier::flat("atk", 50)};
  };
  h.loadout = {ContentHarness::STRIKE, ContentHarness::BOLT};
  h.battle();
  const InstanceRef talent = h.fixture().own("test.talent");
  h.engine().rebuild();
  ASSERT_EQ(h.stat(PLAYER, "atk"), 150);
  // A third seal finds nothing left to name and applies nothing.
  for (int i = 0; i < 3; ++i) h.run({suppression(SEAL, false, false)});
  h.run({suppression(SEVER, true, true)});
  const std::vector<const EffectInstance*> seals = h.statuses(PLAYER, SEAL);
  ASSERT_EQ(seals.size(), 2u);
  EXPECT_NE(seals[0]->progress.at("action_id"), seals[1]->progress.at("action_id"));
  ASSERT_EQ(h.statuses(PLAYER, SEVER).size(), 1u);
  EXPECT_EQ(h.status(PLAYER, SEVER)->progress.at("talent_uid"), Value(talent->uid));
  EXPECT_EQ(h.stat(PLAYER, "atk"), 100);
  // A seal holds the next spin; the severing, the battle.
  const Id sealed = seals[0]->progress.at("action_id").as_id();
  const Id severed = h.status(PLAYER, SEVER)->progress.at("action_id").as_id();
  const Id free = severed == ContentHarness::STRIKE ? ContentHarness::BOLT : ContentHarness::STRIKE;
  const std::pair<Id, size_t> landings[] = {{sealed, 0}, {severed, 0}, {free, 1}};
  for (const auto& [action, hits] : landings) {
    h.land(action);
    h.spin();
    EXPECT_EQ(h.hits_on(ENEMY).size(), hits) << action.str();
    EXPECT_TRUE(h.statuses(PLAYER, SEAL).empty());
  }
  h.win();
  EXPECT_EQ(h.stat(PLAYER, "atk"), 150);
}

struct LampTestPotion : ConsumableDefinition {
  EffectList used(const RuleContext&) const override { return {heal_player(50)}; }
};

// The potion is used up and cools down, and restores nothing.
TEST(DeathStatuses, LampLockSpendsAnItemWithoutItsEffect) {
  for (bool locked : {false, true}) {
    SCOPED_TRACE(locked);
    ContentHarness h;
    h.fixture().content.define<LampTestPotion>("test.potion").cooldown_turns = 2;
    h.battle();
    h.engine().state.player().hp = 500;
    const InstanceRef potion = h.fixture().own("test.potion");
    potion->quantity = 2;
    h.engine().state.item_order.push_back(potion->uid);
    h.engine().rebuild();
    if (locked) h.apply("status.death.lamp_lock", PLAYER, {}, "lantern_gaze", ENEMY, "i_gaze");
    ASSERT_EQ(ItemUseController::use(h.engine(), potion->uid, ""), Err::OK);
    h.fixture().run();
    EXPECT_DOUBLE_EQ(h.hp(PLAYER), locked ? 500 : 550);
    EXPECT_EQ(potion->quantity, 1);
    EXPECT_EQ(ItemUseController::availability(h.engine(), potion->uid), Err::UNAVAILABLE);
  }
}

// A fifth of every recovery, lifesteal's too, and of every new shield's budget.
TEST(DeathStatuses, PressureCutsHealingAndNewShields) {
  ContentHarness h;
  h.player_stats.set("physical_lifesteal", 0.5);
  h.battle();
  h.engine().state.player().hp = 500;
  h.apply("status.death.pressure", PLAYER, {}, "death_pressure", ENEMY, "i_shears");
  h.run({heal_player(100)});
  EXPECT_DOUBLE_EQ(h.hp(PLAYER), 520);
  h.attack(PLAYER, ENEMY, sure_attack(100));
  EXPECT_DOUBLE_EQ(h.hp(PLAYER), 530);
  h.apply("status.common.damage_shield", PLAYER, {{"remaining", 100.0}});
  EXPECT_DOUBLE_EQ(h.status(PLAYER, "status.common.damage_shield")->progress.at("remaining").as_real(), 20);
  h.apply("status.common.hit_barrier", PLAYER, {{"remaining", 9.0}});
  EXPECT_DOUBLE_EQ(h.status(PLAYER, "status.common.hit_barrier")->progress.at("remaining").as_real(), 1);
}

// The same stat falls on the victim and rises on the thief after their
// factors; a stat the rules do not know changes nothing.
TEST(DeathStatuses, DrainTraitMovesAStatForTheBattle) {
  const Id drain("status.death.drain_trait");
  ContentHarness h;
  h.player_stats.set("strength", 40);
  h.battle();
  h.apply(drain, PLAYER, {{"stat", "strength"}, {"value", -15.0}}, "trait_loss", ENEMY, "i_lantern");
  h.apply(drain, ENEMY, {{"stat", "strength"}, {"value", 15.0}}, "trait_gain", ENEMY, "i_lantern");
  h.apply(drain, PLAYER, {{"stat", "strength"}, {"value", -15.0}}, "trait_loss", ENEMY, "i_lantern");
  h.apply(drain, PLAYER, {{"stat", "no_such_stat"}, {"value", -15.0}}, "trait_loss", ENEMY, "i_lantern");
  EXPECT_EQ(h.statuses(PLAYER, drain).size(), 3u);  // every theft is its own
  EXPECT_DOUBLE_EQ(h.stat(PLAYER, "strength"), 10);
  EXPECT_DOUBLE_EQ(h.stat(ENEMY, "strength"), 15);
  h.win();
  EXPECT_DOUBLE_EQ(h.stat(PLAYER, "strength"), 40);
}

// Only the statuses with the category are cleansed as debuffs.
TEST(DeathStatuses, ADebuffCleanseTakesOnlyTheDebuffs) {
  const char* debuffs[] = {"status.death.frailty",      "status.death.single_spin", "status.death.skip_turn",
                           "status.death.dead_silence", "status.death.seal_action", "status.death.lamp_lock"};
  const char* kept[] = {"status.death.health_cut",  "status.death.cold_mana", "status.death.revival_limit",
                        "status.death.sever_build", "status.death.pressure",  "status.death.drain_trait"};
  ContentHarness h;
  h.battle();
  for (const char* status : debuffs) h.apply(status, PLAYER);
  for (const char* status : kept) h.apply(status, PLAYER);
  h.run({RuleEffect::cleanse(PLAYER, "debuff")});
  for (const char* status : debuffs) EXPECT_EQ(h.status(PLAYER, status), nullptr) << status;
  for (const char* status : kept) EXPECT_NE(h.status(PLAYER, status), nullptr) << status;
}

}  // namespace
}  // namespace wf
