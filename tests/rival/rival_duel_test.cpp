// The rival as the enemy of a duel: what it takes over from its own run, what
// it may not do to the player's, how it recovers, and what goes back.
#include "rival/rival_rules.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/game_engine.h"
#include "fixtures/engine_fixture.h"
#include "fixtures/fixture_rival.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/character_definition.h"
#include "model/definitions/consumable_definition.h"
#include "model/definitions/enemy_definition.h"
#include "model/records/resource_request.h"
#include "rival/rival_simulator.h"

namespace wf {
namespace {

using Unit = GameClock::Unit;
using ItemQuality = ItemDefinition::ItemQuality;

// A draught that restores `amount` of each of its resources to the enemy.
struct DuelDraught : ConsumableDefinition {
  double amount = 50;
  EffectList used(const RuleContext&) const override {
    EffectList effects;
    for (Id resource : recovery_resources)
      effects.push_back(RuleEffect::resource_change(ResourceRequest(amount, resource, "enemy")));
    return effects;
  }
};

constexpr const char* RED = "duel.red";        // hp, D
constexpr const char* CRIMSON = "duel.crimson";  // hp, D
constexpr const char* BLUE = "duel.blue";      // mp, S
constexpr const char* PURPLE = "duel.purple";  // hp and mp, D
constexpr const char* DUD = "duel.dud";        // hp, restores nothing
constexpr const char* MARK = "duel.mark";      // the player's duel talent
constexpr const char* CHARM = "duel.charm";    // a talent of the rival

struct DuelRig : ::testing::Test {
  DuelRig() {
    f.content.define<ActionDefinition>("duel.strike").weight = 3;
    f.content.define<ActionDefinition>("duel.ward").category = ActionDefinition::Category::AUXILIARY;
    f.content.define<EnemyDefinition>("enemy.rival_traveler").base_stats = {{"hp_max", 1}, {"mp_max", 1}};
    draught(RED, {"hp"}, ItemQuality::D);
    draught(CRIMSON, {"hp"}, ItemQuality::D);
    draught(BLUE, {"mp"}, ItemQuality::S);
    draught(PURPLE, {"hp", "mp"}, ItemQuality::D);
    draught(DUD, {"hp"}, ItemQuality::S).amount = 0;
    for (const char* id : {MARK, CHARM}) f.content.define<ContentDefinition>(id).kind = ContentDefinition::Kind::TALENT;
    f.content.define<CharacterDefinition>("duel.host").duel_talent = MARK;
  }
  DuelDraught& draught(Id id, std::vector<Id> resources, ItemQuality quality) {
    DuelDraught& made = f.content.define<DuelDraught>(id);
    made.recovery_resources = std::move(resources);
    made.usable_in_battle = true;
    made.item_quality = quality;
    return made;
  }
  GameEngine& start() {
    GameEngine& engine = f.start(5);
    engine.state.character_id = Id("duel.host");
    fixtures::EngineFixture::stand(engine.state.player(), 100, 20);
    engine.rebuild();
    // The settle grants the player its duel talent.
    EXPECT_EQ(f.command({}), Err::OK);
    return engine;
  }
  // Seats the rival and makes it the enemy of a duel, as the battle flow does.
  ActorState& duel(const fixtures::RivalSetup& setup = {}) {
    GameEngine& engine = f.engine();
    fixtures::seat_rival(engine, {"duel.strike", "duel.ward"}, {{"hp_max", 200}, {"mp_max", 40}}, setup);
    GameState& state = engine.state;
    state.battle = BattleState();
    state.battle.phase = BattleState::Phase::RESOLVING;
    state.battle.encounter.rival_duel = true;
    ActorState enemy(Id("enemy"));
    enemy.definition_id = Id("enemy.rival_traveler");
    RivalRules::adopt(engine, enemy);
    if (!engine.error_message.empty()) return state.player();
    ActorState& placed = state.set_actor(std::move(enemy));
    engine.rebuild();
    placed.hp = placed.stats.value(Id("hp_max"));
    placed.mp = placed.stats.value(Id("mp_max"));
    return placed;
  }
  // The copy in the duel of the rival's instance of that definition.
  InstanceRef copy_of(Id definition) {
    for (const InstanceRef& instance : f.engine().state.owned_instances())
      if (instance->owner_id == Id("enemy") && instance->definition_id == definition) return instance;
    return nullptr;
  }
  static void hold(GameEngine& rival, Id id, int64_t quantity = 1, Id owner = Id("player")) {
    GameState& state = rival.state;
    InstanceRef item = state.make_numbered(id, owner);
    item->quantity = quantity;
    state.instances.push_back(item);
    state.note_added(item);
    state.item_order.push_back(item->uid);
    state.note_order_appended(item->uid);
    rival.rebuild();
  }

  fixtures::EngineFixture f;
};

// The rival of the first case: level 3, a stack of red draughts cooling down
// until its 40th spin after 35 spins, 77 gold.
void seasoned(GameEngine& rival) {
  GameState& state = rival.state;
  state.level = 3;
  DuelRig::hold(rival, RED, 2);
  DuelRig::hold(rival, CHARM);
  state.item_ready_at.set(RED, 40);
  for (int i = 0; i < 35; ++i) state.clock.begin(Unit::SPIN);
  state.player().gold = 77;
  rival.rebuild();
}

TEST_F(DuelRig, TheEnemyTakesOverTheRivalsWholeBuild) {
  GameEngine& engine = start();
  for (int i = 0; i < 4; ++i) engine.state.clock.begin(Unit::ENEMY_ACTION);
  const ActorState& enemy = duel(seasoned);
  ASSERT_EQ(engine.error_message, "");
  const BattleState& battle = engine.state.battle;
  EXPECT_EQ(enemy.stats.base.get(Id("hp_max")), 200);
  EXPECT_EQ(enemy.level_offset, 2);
  EXPECT_EQ(enemy.gold, 77);
  EXPECT_EQ(enemy.actions, std::vector<Id>{"duel.strike"});
  EXPECT_EQ(enemy.passive_actions, std::vector<Id>{"duel.ward"});
  EXPECT_TRUE(battle.rival_history.has_value());
  EXPECT_TRUE(battle.rival_potions_loaded);
  // Every owned instance is copied, in the rival's order, numbered by the run.
  ASSERT_EQ(battle.rival_source_uids.size(), 4u);
  for (Id id : {"duel.strike", "duel.ward", RED, CHARM}) {
    SCOPED_TRACE(id.str());
    ASSERT_NE(copy_of(id), nullptr);
  }
  EXPECT_EQ(copy_of(RED)->quantity, 2);
  EXPECT_EQ(engine.state.item_order.back(), copy_of(CHARM)->uid);
  // Five spins still to wait become five enemy actions from now.
  EXPECT_EQ(battle.enemy_item_ready_at.get(RED), 4 + 5);
}

TEST_F(DuelRig, ARivalCheckpointThatDoesNotLoadFailsTheHostAndSetsNothingUp) {
  GameEngine& engine = start();
  engine.state.rival = Dict{{"checkpoint", Dict{{"run", Dict{{"level", "high"}}}}}};
  engine.state.battle = BattleState();
  ActorState enemy(Id("enemy"));
  RivalRules::adopt(engine, enemy);
  EXPECT_EQ(engine.error_message, "无法恢复对手的出战构筑");
  EXPECT_TRUE(enemy.actions.empty());
  EXPECT_FALSE(engine.state.battle.rival_history.has_value());
}

TEST_F(DuelRig, TheInitiativeWeighsThePlayersLevelAgainstTheRivalsBuildLevelOfAtLeastOne) {
  struct Case {
    int64_t offset;
    double enemy_weight;
  };
  for (const Case c : {Case{0, 1.0}, Case{-1, 1.0}, Case{3, 4.0}}) {
    SCOPED_TRACE(c.offset);
    GameEngine& engine = start();
    ActorState& enemy = duel();
    enemy.level_offset = c.offset;
    engine.rebuild();
    const Dict draw = RivalRules::opening(engine);
    EXPECT_EQ(draw.at("weights"), Value(Array{1.0, c.enemy_weight}));
    EXPECT_EQ(engine.state.battle.rival_enemy_first, draw.at("id").as_string() == "enemy");
  }
}

// A rival-held search, draw chance, recipe reservation or item grant does
// nothing in the player's run; its extra spin is one more action of its own.
TEST_F(DuelRig, WhatTheAdoptedRivalWouldDoToThePlayersRunIsDropped) {
  struct Case {
    const char* name;
    EffectRef effect;
    int64_t extra_actions;
  };
  const Case cases[] = {
      {"draw chances", RuleEffect::draw_chances(2), 0},
      {"draw request", RuleEffect::draw_request(), 0},
      {"search", RuleEffect::search(Id("tag"), 1.0, Id("key")), 0},
      {"recipe reservation", RuleEffect::reserve_recipe(Id("duel.recipe")), 0},
      {"item", RuleEffect::acquire_item(Id(RED)), 0},
      {"experience", RuleEffect::experience(50), 0},
      {"extra spin", RuleEffect::extra_wheel_spin(), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameEngine& engine = start();
    duel();
    const Value before = engine.capture_checkpoint()["run"];
    EffectList effects{c.effect};
    GameEngine::assign_origin(effects, "", Id("enemy"), {});
    ASSERT_EQ(f.command(effects), Err::OK);
    EXPECT_EQ(engine.error_message, "");
    const Value after = engine.capture_checkpoint()["run"];
    for (const char* part : {"draw", "recipe_reservations", "instances", "experience", "level"})
      EXPECT_EQ(after[part], before[part]) << part;
    EXPECT_EQ(engine.state.battle.extra_enemy_actions, c.extra_actions);
  }
}

// The enemy at 40 % hit points and the given mana of 40, holding these items in order.
struct RecoveryCase {
  const char* name;
  double mp;
  std::vector<Id> items;
  Id used;
};

TEST_F(DuelRig, TheRivalUsesItsBestRecoveryItemBeforeItsTurn) {
  const RecoveryCase cases[] = {
      {"hp of D over mp of S", 24, {BLUE, RED}, RED},
      {"both over either", 16, {RED, BLUE, PURPLE}, PURPLE},
      {"the earlier of equals", 24, {CRIMSON, RED}, CRIMSON},
  };
  for (const RecoveryCase& c : cases) {
    SCOPED_TRACE(c.name);
    GameEngine& engine = start();
    ActorState& enemy = duel([&](GameEngine& rival) {
      for (Id id : c.items) hold(rival, id);
    });
    enemy.hp = 80;
    enemy.mp = c.mp;
    int turns = 0;
    ASSERT_EQ(engine.start_command(), Err::OK);
    engine.push_task([&] { RivalRules::use_recovery_items(engine, [&] { ++turns; }); });
    f.run();
    EXPECT_EQ(engine.error_message, "");
    EXPECT_EQ(turns, 1);
    // One use lifts what was low above half: nothing else is used.
    for (Id id : c.items) EXPECT_EQ(copy_of(id) == nullptr, id == c.used) << id.str();
  }
}

TEST_F(DuelRig, AnItemThatRestoresNothingIsTriedOncePerTurn) {
  GameEngine& engine = start();
  ActorState& enemy = duel([](GameEngine& rival) { hold(rival, DUD, 3); });
  enemy.hp = 10;
  int turns = 0;
  ASSERT_EQ(engine.start_command(), Err::OK);
  engine.push_task([&] { RivalRules::use_recovery_items(engine, [&] { ++turns; }); });
  f.run();
  EXPECT_EQ(turns, 1);
  EXPECT_EQ(copy_of(DUD)->quantity, 2);
}

TEST_F(DuelRig, TheDuelResultHoldsWhatChangedOfTheRivalAndNothingElse) {
  GameEngine& engine = start();
  for (int i = 0; i < 4; ++i) engine.state.clock.begin(Unit::ENEMY_ACTION);
  ActorState& enemy = duel(seasoned);
  const BattleState& battle = engine.state.battle;
  EXPECT_EQ(Value(RivalRules::duel_result(engine)), Value(Dict()));
  auto rival_uid = [&](Id definition) {
    for (const auto& [rival, copy] : battle.rival_source_uids)
      if (engine.state.find_instance(copy.as_string())->definition_id == definition) return rival.as_string();
    return std::string();
  };
  const std::string red = rival_uid(RED);
  const std::string charm = rival_uid(CHARM);
  copy_of(RED)->quantity = 1;
  for (Id gone : {Id(CHARM), Id("duel.strike")}) {
    const InstanceRef copy = copy_of(gone);
    std::erase(engine.state.instances.edit(), copy);
    engine.state.note_removed(copy);
  }
  enemy.gold = 70;
  engine.state.clock.begin(Unit::ENEMY_ACTION);
  engine.state.clock.begin(Unit::ENEMY_ACTION);
  // A lost talent leaves the rival's run, a vanished action copy does not;
  // three enemy actions still to wait become three spins after the 35th.
  EXPECT_EQ(Value(RivalRules::duel_result(engine)),
            Value(Dict{{"sources", Dict{{red, Dict{{"quantity", 1}}}, {charm, Value()}}},
                  {"gold", 70.0},
                  {"item_ready_at", Dict{{RED, 38}}}}));
}

TEST_F(DuelRig, TheThirdVictoryDefeatsTheRivalForGood) {
  for (int64_t defeats : {2, 3}) {
    SCOPED_TRACE(defeats);
    GameEngine& engine = start();
    engine.state.find_owned(Id("player"), MARK)->edit_progress().set(RivalRules::DEFEATS_KEY, defeats);
    duel();
    engine.state.battle.outcome = BattleOutcome::VICTORY;
    EXPECT_EQ(RivalRules::duel_result(engine).contains("permanent_defeat"), defeats >= 3);
  }
}

TEST_F(DuelRig, ADuelResultIsRecordedInTheRivalsRunOnlyWhenSomethingChanged) {
  for (bool changed : {false, true}) {
    SCOPED_TRACE(changed);
    GameEngine& engine = start();
    ActorState& enemy = duel(seasoned);
    if (changed) enemy.gold = 12;
    RivalRules::settle_duel(engine);
    ASSERT_EQ(engine.error_message, "");
    const Dict& record = engine.state.rival;
    EXPECT_EQ(record.contains("commands"), changed);
    if (!changed) continue;
    const Value& command = record.at("commands").as_array().at(0)["command"];
    EXPECT_EQ(command["op"], Value("rival_duel_result"));
    EXPECT_EQ(command["args"].as_array().at(0), Value(Dict{{"gold", 12.0}}));
    EXPECT_EQ(engine.rival_simulator->opponent()->state.player().gold, 12);
  }
}

}  // namespace
}  // namespace wf
