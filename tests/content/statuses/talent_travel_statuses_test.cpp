// The statuses of the travel, knowledge, trade, artifact and luck talents:
// their terms, how long each lasts, how re-applications add or replace, and
// the three that act inside an action (a wind guard for one enemy action, a
// critical after cheating death, a free spell after a purchase).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "content/statuses/talent_sources.h"
#include "model/values/stat_map.h"
#include "support/content_harness.h"
#include "support/holdings_check.h"

namespace wf {
namespace {

using namespace fixtures::harness;
using fixtures::hold;
using fixtures::stand_in;
using TravelSetup = fixtures::TalentStatusHarness;
using Unit = GameClock::Unit;

const Id EVENT_MEDICINE("status.talent.event_medicine");
const Id MAGIC_COST("status.talent.travel_magic_cost");
const Id WIND_GUARD("status.talent.wind_guard");
const Id COUNTERCRIT("status.talent.fate_countercrit");
const Id FREE_SPELL("status.talent.paid_magic_free");

void begin_stage(ContentHarness& h) {
  h.engine().state.clock.begin(Unit::STAGE);
  h.run({RuleEffect::clock_end(Unit::STAGE)});
}

// What each adds to the owner's stats (attributes and growths at 100 and 10).
TEST(TravelTalentStatuses, StandingTermsFromTheirParameters) {
  struct Case {
    const char* status;
    Dict params;
    StatMap expected;  // gains
  };
  const Case cases[] = {
      {"status.talent.boss_travel_block",
       {{"block", 12.0}},
       {{"physical_block_flat", 12}, {"magical_block_flat", 12}}},
      {"status.talent.route_boss_chain", {{"spins", int64_t{2}}}, {{"player_chain_spins", 2}}},
      {"status.talent.route_growth",
       {{"increase", 0.5}},
       {{"strength_growth", 5}, {"agility_growth", 5}, {"intelligence_growth", 5}}},
      {"status.talent.consumable_armor",
       {{"amplification", 0.15}, {"penetration", 6.0}},
       {{"equipment_amplification", 0.15},
        {"physical_penetration_flat", 6},
        {"magical_penetration_flat", 6}}},
      {"status.talent.first_medicine_261", {}, {{"strength", 99}, {"agility", 99}, {"intelligence", 99}}},
      {"status.talent.medicine_overflow",
       {{"physical", 8.0}, {"magical", 0.0}},
       {{"physical_block_flat", 8}, {"magical_block_flat", 0}}},
      {"status.talent.purchased_equipment", {{"increase", 0.2}}, {{"equipment_amplification", 0.2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    TravelSetup s;
    for (const char* stat : {"strength_growth", "agility_growth", "intelligence_growth"})
      s.h.player_stats.set(stat, 10);
    for (const char* stat : {"strength", "agility", "intelligence"}) s.h.player_stats.set(stat, 100);
    s.start();
    StatMap before;
    for (const auto& [stat, value] : c.expected) before.set(stat, s.h.stat(PLAYER, stat));
    s.apply(c.status, c.params);
    for (const auto& [stat, gain] : c.expected)
      EXPECT_DOUBLE_EQ(s.h.stat(PLAYER, stat) - before.get(stat), gain) << stat.str();
  }
}

// Stronger by each artifact talent, for consumables only; the talent cleanses it
// by its category, and it goes with the talent.
TEST(TravelTalentStatuses, EventMedicineStrengthensConsumableRecoveryOnly) {
  const Id artifact("artifact");
  TravelSetup s({artifact, artifact});
  s.start();
  s.apply(EVENT_MEDICINE);
  struct Case {
    const char* reason;
    double recovered;  // of 100
  };
  for (const Case& c : {Case{"consumable", 146}, Case{"event", 100}}) {
    s.h.engine().state.player().hp = 100;
    ResourceRequest recovery(100, "hp", PLAYER);
    recovery.reason = Id(c.reason);
    s.h.run({RuleEffect::resource_change(recovery)});
    EXPECT_DOUBLE_EQ(s.h.hp(PLAYER), 100 + c.recovered) << c.reason;
  }
  s.h.win();
  EXPECT_NE(s.h.status(PLAYER, EVENT_MEDICINE), nullptr);  // outlives the battle
  s.h.run({RuleEffect::cleanse(PLAYER, "event_medicine")});
  EXPECT_EQ(s.h.status(PLAYER, EVENT_MEDICINE), nullptr);
}

TEST(TravelTalentStatuses, EachGoesWithTheTalentThatGaveIt) {
  const char* all[] = {"status.talent.boss_travel_block", "status.talent.event_medicine",
                       "status.talent.route_boss_chain",  "status.talent.route_growth",
                       "status.talent.travel_magic_cost", "status.talent.wind_guard",
                       "status.talent.consumable_armor",  "status.talent.first_medicine_261",
                       "status.talent.medicine_overflow", "status.talent.fate_countercrit",
                       "status.talent.paid_magic_free",   "status.talent.purchased_equipment"};
  TravelSetup s;
  s.start();
  for (const char* status : all) s.apply(status);
  for (const char* status : all) EXPECT_NE(s.h.status(PLAYER, status), nullptr) << status;
  fixtures::let_go(s.h, s.source);
  for (const char* status : all) EXPECT_EQ(s.h.status(PLAYER, status), nullptr) << status;
}

// Two quiet events make spells 6% cheaper; the stage statuses outlive battles
// and end when the next stage begins.
TEST(TravelTalentStatuses, StageStatusesAccumulateOutliveBattlesAndEndWithTheStage) {
  TravelSetup s;
  fixtures::SureHitAction& spell = s.h.action("test.spell");
  spell.category = ActionDefinition::Category::MAGIC;
  spell.mp_cost = 50;
  s.start();
  s.apply(MAGIC_COST, {{"reduction", 0.03}});
  s.apply(MAGIC_COST, {{"reduction", 0.03}});
  ASSERT_EQ(s.h.statuses(PLAYER, MAGIC_COST).size(), 1u);
  s.apply("status.talent.route_growth", {{"increase", 0.3}});
  s.apply("status.talent.purchased_equipment", {{"increase", 0.1}});
  s.h.land("test.spell");
  s.h.spin();
  EXPECT_DOUBLE_EQ(s.h.mp(PLAYER), 100 - 47);
  s.h.win();
  const char* stage_long[] = {"status.talent.travel_magic_cost", "status.talent.route_growth",
                              "status.talent.purchased_equipment"};
  for (const char* status : stage_long) EXPECT_NE(s.h.status(PLAYER, status), nullptr) << status;
  begin_stage(s.h);
  for (const char* status : stage_long) EXPECT_EQ(s.h.status(PLAYER, status), nullptr) << status;
}

// Battle-long statuses end with their battle; applied between battles, with the next one.
TEST(TravelTalentStatuses, BattleStatusesEndWithTheBattleTheyAreAppliedInOrTheNext) {
  const char* battle_long[] = {"status.talent.boss_travel_block", "status.talent.route_boss_chain",
                               "status.talent.consumable_armor", "status.talent.first_medicine_261",
                               "status.talent.medicine_overflow"};
  TravelSetup s;
  s.start();
  for (const char* status : battle_long) s.apply(status);
  s.h.win();
  for (const char* status : battle_long) {
    EXPECT_EQ(s.h.status(PLAYER, status), nullptr) << status;
    s.apply(status);
  }
  fixtures::next_battle(s.h);
  for (int spin = 0; spin < 3; ++spin) s.h.spin();
  for (const char* status : battle_long) EXPECT_NE(s.h.status(PLAYER, status), nullptr) << status;
  s.h.win();
  for (const char* status : battle_long) EXPECT_EQ(s.h.status(PLAYER, status), nullptr) << status;
}

// Accumulating statuses add each key (a missing one counts 0); the growth of
// one talent is replaced by its next application, another talent's stands apart.
TEST(TravelTalentStatuses, ReapplicationsAddOrReplaceByStatus) {
  const Id other("test.other_traveller");
  TravelSetup s;
  stand_in(s.h, other);
  s.h.player_stats.set("strength_growth", 10);
  s.start();
  const Id armor("status.talent.consumable_armor");
  s.apply(armor, {{"amplification", 0.0}, {"penetration", 6.0}});
  s.apply(armor, {{"amplification", 0.15}, {"penetration", 0.0}});
  s.apply(armor, {{"penetration", 6.0}});
  EXPECT_DOUBLE_EQ(s.h.stat(PLAYER, "equipment_amplification"), 0.15);
  EXPECT_DOUBLE_EQ(s.h.stat(PLAYER, "physical_penetration_flat"), 12);

  const Id overflow("status.talent.medicine_overflow");
  s.apply(overflow, {{"physical", 20.0}, {"magical", 0.0}});
  s.apply(overflow, {{"physical", 0.0}, {"magical", 5.0}});
  EXPECT_DOUBLE_EQ(s.h.stat(PLAYER, "physical_block_flat"), 20);
  EXPECT_DOUBLE_EQ(s.h.stat(PLAYER, "magical_block_flat"), 5);

  const Id growth("status.talent.route_growth");
  s.apply(growth, {{"increase", 0.33}});
  s.apply(growth, {{"increase", 0.66}});
  EXPECT_DOUBLE_EQ(s.h.stat(PLAYER, "strength_growth"), 16.6);
  s.h.apply(growth, PLAYER, {{"increase", 0.45}}, growth, PLAYER, hold(s.h, other));
  EXPECT_EQ(s.h.statuses(PLAYER, growth).size(), 2u);
  EXPECT_DOUBLE_EQ(s.h.stat(PLAYER, "strength_growth"), 21.1);
}

// Stacked onto beside a worn weapon, the armor's amplification reaches the
// weapon's terms each time, as a whole assembly of the build gives them:
// held against one in the verified mode, and read the same trusted.
TEST(TravelTalentStatuses, ConsumableArmorStackedOntoAmplifiesTheWornWeaponAsAWholeAssembly) {
  auto play = [] {
    TravelSetup s;
    s.h.equipment = {Id("GW001")};
    s.start();
    const Id armor("status.talent.consumable_armor");
    // In one command: each application after the first finds the run at rest.
    EffectList effects;
    for (double amplification : {0.1, 0.2, 0.0, 0.3}) {
      EffectRef effect = RuleEffect::status(armor, PLAYER, armor, {{"amplification", amplification}}, 1);
      effect->caster_id = PLAYER;
      effect->source_uid = s.source;
      effects.push_back(effect);
    }
    std::vector<StatMap> read;
    GameEngine& engine = s.h.engine();
    const auto connection = engine.fact_published.connect([&](const FactRef& fact) {
      if (fact->kind == GameFact::STATUS_APPLIED) read.push_back(engine.state.player().stats.snapshot());
    });
    s.h.run(effects);
    engine.fact_published.disconnect(connection);
    EXPECT_EQ(engine.error_message, "");
    return read;
  };
  const std::vector<StatMap> checked = play();
  ASSERT_EQ(checked.size(), 4u);
  EXPECT_DOUBLE_EQ(checked.back().get("equipment_amplification"), 0.6);
  EXPECT_GT(checked.back().get("atk"), checked.front().get("atk"));
  testing_support::UncheckedHoldings unchecked;
  const std::vector<StatMap> trusted = play();
  ASSERT_EQ(trusted.size(), checked.size());
  for (size_t i = 0; i < checked.size(); ++i) EXPECT_TRUE(same_bits(trusted[i], checked[i])) << i;
}

// Applied as an enemy action starts, the guard softens that action's direct
// hits by each travel talent and is gone before the next action.
TEST(TravelTalentStatuses, WindGuardSoftensOnlyTheEnemyActionItCameIn) {
  const Id travel("travel");
  TravelSetup s({travel, travel});
  s.talent.listened_facts = {GameFact::ENEMY_ACTION_STARTED};
  auto winds = std::make_shared<int>(1);
  s.talent.on_react = [winds](const GameFact&, const RuleContext& c) -> EffectList {
    if (*winds == 0) return {};
    --*winds;
    return {RuleEffect::status(WIND_GUARD, c.actor_id, "wind_guard")};
  };
  s.h.enemy_actions = {ContentHarness::STRIKE};
  s.start();
  s.h.spin();
  EXPECT_EQ(s.h.hits_on(PLAYER), std::vector<double>{90});
  EXPECT_EQ(s.h.status(PLAYER, WIND_GUARD), nullptr);
  s.h.attack(ENEMY, PLAYER, fixtures::sure_attack(100));
  EXPECT_EQ(s.h.hp_lost(PLAYER), 100);
  s.h.spin();
  EXPECT_EQ(s.h.hits_on(PLAYER), std::vector<double>{100});
}

// Every direct attack of the reserving action is critical until one hits; an
// action whose attacks all miss leaves it; it outlives the battle.
TEST(TravelTalentStatuses, FateCountercritForcesCriticalsUntilAHit) {
  TravelSetup s;
  fixtures::two_attacks(s.h, "test.two_swings", ActionDefinition::Category::ATTACK, false);
  s.h.enemy_stats.set("evade_chance", 1.0);
  s.start();
  s.apply(COUNTERCRIT);
  EXPECT_EQ(fixtures::hits_after(s.h, "test.two_swings"), (std::vector<double>{0, 0}));
  EXPECT_NE(s.h.status(PLAYER, COUNTERCRIT), nullptr);

  s.h.engine().state.actor(ENEMY).stats.base.set("evade_chance", 0.0);
  s.h.engine().rebuild();
  s.h.spin();
  EXPECT_EQ(fixtures::criticals_of(s.h, PLAYER), std::vector<int64_t>{0});
  EXPECT_EQ(s.h.status(PLAYER, COUNTERCRIT), nullptr);

  s.apply(COUNTERCRIT);
  s.h.win();
  EXPECT_NE(s.h.status(PLAYER, COUNTERCRIT), nullptr);
}

// An attack action leaves it; the next spell costs no MP and spends it; two
// purchases before that spell still leave one free cast.
TEST(TravelTalentStatuses, PaidMagicFreeWaivesTheNextSpellsMana) {
  TravelSetup s;
  for (auto [id, category] : {std::pair{"test.paid_strike", ActionDefinition::Category::ATTACK},
                              std::pair{"test.spell", ActionDefinition::Category::MAGIC}}) {
    fixtures::SureHitAction& action = s.h.action(id);
    action.category = category;
    action.mp_cost = 30;
  }
  s.start();
  s.apply(FREE_SPELL);
  s.apply(FREE_SPELL);
  ASSERT_EQ(s.h.statuses(PLAYER, FREE_SPELL).size(), 1u);
  struct Step {
    const char* action;
    double mp_after;
    bool left;
  };
  for (const Step& step :
       {Step{"test.paid_strike", 70, true}, Step{"test.spell", 70, false}, Step{"test.spell", 40, false}}) {
    s.h.land(step.action);
    s.h.spin();
    EXPECT_DOUBLE_EQ(s.h.mp(PLAYER), step.mp_after) << step.action;
    EXPECT_EQ(s.h.status(PLAYER, FREE_SPELL) != nullptr, step.left) << step.action;
  }
}

}  // namespace
}  // namespace wf
