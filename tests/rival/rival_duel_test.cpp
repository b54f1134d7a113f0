// The rival as the enemy of a duel: what it takes over from its own run, what
// it may not do to the player's, how it recovers, and what goes back.
#include "rival/rival_rules.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/game_engine.h"
#include "fixtures/engine_fixture.h"
#include "fixtures/fixture_events.h"
#include "fixtures/fixture_rival.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/character_definition.h"
#include "model/definitions/consumable_definition.h"
#include "model/definitions/enemy_definition.h"
#include "model/definitions/story_event_definition.h"
#include "model/records/resource_request.h"
#include "rival/rival_simulator.h"
#include "run/event_manuscript.h"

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
  // The rival's recovery before its turn, in a command; how often its turn began.
  int enemy_turn() {
    GameEngine& engine = f.engine();
    int turns = 0;
    EXPECT_EQ(engine.start_command(), Err::OK);
    engine.push_task([&] { RivalRules::use_recovery_items(engine, [&] { ++turns; }); });
    f.run();
    return turns;
  }
  void remove_copy(Id definition) {
    GameState& state = f.engine().state;
    const InstanceRef copy = copy_of(definition);
    std::erase(state.instances.edit(), copy);
    state.note_removed(copy);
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
    EXPECT_EQ(enemy_turn(), 1);
    EXPECT_EQ(engine.error_message, "");
    // One use lifts what was low above half: nothing else is used.
    for (Id id : c.items) EXPECT_EQ(copy_of(id) == nullptr, id == c.used) << id.str();
  }
}

TEST_F(DuelRig, AnItemThatRestoresNothingIsTriedOncePerTurn) {
  start();
  ActorState& enemy = duel([](GameEngine& rival) { hold(rival, DUD, 3); });
  enemy.hp = 10;
  EXPECT_EQ(enemy_turn(), 1);
  EXPECT_EQ(copy_of(DUD)->quantity, 2);
}

// A battle record from before the rival's items were copied: the rival's
// recovery items come from its record before its first turn.
TEST_F(DuelRig, ADuelWithoutItsRivalsItemsLoadsTheRecoveryItemsBeforeTheTurn) {
  GameEngine& engine = start();
  ActorState& enemy = duel([](GameEngine& rival) {
    hold(rival, RED, 2);
    hold(rival, CHARM);
  });
  for (Id id : {Id(RED), Id(CHARM)}) remove_copy(id);
  engine.state.battle.rival_potions_loaded = false;
  enemy.hp = 10;
  EXPECT_EQ(enemy_turn(), 1);
  EXPECT_TRUE(engine.state.battle.rival_potions_loaded);
  // 10 + 50 of 200 is still low: the loaded stack is drunk to the last.
  EXPECT_EQ(engine.state.actor("enemy").hp, 110);
  EXPECT_EQ(engine.state.battle.enemy_items_used, 2);
  EXPECT_EQ(copy_of(CHARM), nullptr);  // only recovery items are loaded
}

// A battle record without the uid map: the copies are found again from where
// the copy of the rival's character stands.
TEST_F(DuelRig, ADuelWithoutItsUidMapFindsTheCopiesByTheirNumbers) {
  GameEngine& engine = start();
  duel([](GameEngine& rival) {
    rival.state.player().definition_id = Id("duel.host");
    hold(rival, Id("duel.host"));
    hold(rival, RED, 2);
  });
  const Dict uids = engine.state.battle.rival_source_uids;
  ASSERT_EQ(uids.size(), 4u);
  engine.state.battle.rival_source_uids = Dict();
  copy_of(RED)->quantity = 1;
  const Dict result = RivalRules::duel_result(engine);
  EXPECT_EQ(Value(engine.state.battle.rival_source_uids), Value(uids));
  EXPECT_TRUE(result.contains("sources"));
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
  for (Id gone : {Id(CHARM), Id("duel.strike")}) remove_copy(gone);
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

// The clash stories of a host whose rival is caught up: A by total steps and B
// by stage and step, both due at step 3 of stage 1; V follows a won duel of A.
struct ClashRig : ::testing::Test {
  ClashRig() {
    for (const char* id : {"clash.a", "clash.b", "clash.v"})
      f.content.define<StoryEventDefinition>(id).nodes =
          EventNode::from_manuscript(EventManuscript::read(fixture_manuscript("fixture_signpost.md")));
    f.content.define<EnemyDefinition>("enemy.rival_traveler").base_stats = {{"hp_max", 1}, {"mp_max", 1}};
    auto& host = f.content.define<CharacterDefinition>("clash.host");
    host.rival_character = Id("clash.host");
    host.rival_stories_by_step = {{3, Id("clash.a")}};
    host.rival_stories_by_stage_step = {{{1, 3}, Id("clash.b")}, {{1, 4}, Id("clash.b")}};
    host.duel_victory_stories = {{Id("clash.a"), Id("clash.v")}};
    host.rival_finale_story = Id("clash.v");
  }
  GameEngine& start() {
    GameEngine& engine = f.start(5);
    GameState& state = engine.state;
    state.character_id = Id("clash.host");
    fixtures::seat_rival(engine, {}, {{"hp_max", 10}},
                         [](GameEngine& rival) { rival.state.character_id = Id("clash.host"); });
    Dict record = state.rival.take();
    record.set("seed", "1");
    record.set("target", 100);  // caught up
    state.rival = std::move(record);
    state.journey.phase = JourneyState::Phase::TRAVEL;
    state.journey.stage = 1;
    at_step(3);
    return engine;
  }
  void at_step(int64_t steps) {
    f.engine().state.completed_steps = steps;
    f.engine().state.journey.completed_steps = steps;
  }
  Id active() {
    const auto event = f.engine().state.events.find(f.engine().state.events.active_uid);
    return event ? event->definition_id : Id();
  }
  void complete_active() {
    EventState& events = f.engine().state.events;
    events.completed.set(active().str(), 1);
    events.active_uid.clear();
  }

  fixtures::EngineFixture f;
};

TEST_F(ClashRig, TheStepsStoryWinsAndOnceReadQueuesTheDuelOnce) {
  GameEngine& engine = start();
  ASSERT_TRUE(RivalRules::settle(engine));
  EXPECT_EQ(active(), Id("clash.a"));
  // Open, it waits; left unfinished, it is opened again.
  EXPECT_FALSE(RivalRules::settle(engine));
  engine.state.events.active_uid.clear();
  ASSERT_TRUE(RivalRules::settle(engine));
  EXPECT_EQ(active(), Id("clash.a"));
  complete_active();
  ASSERT_TRUE(RivalRules::settle(engine));
  const Dict& record = engine.state.rival;
  EXPECT_EQ(record.at("fought_stories"), Value(Array{"clash.a"}));
  EXPECT_EQ(record.at("duel"), Value(Dict{{"final", false}, {"victory_story", "clash.v"}}));
  EXPECT_EQ(engine.state.pending_battle, Id("enemy.rival_traveler"));
  EXPECT_TRUE(engine.state.pending_battle_confirmed);
  const EncounterRules& duel = engine.state.pending_encounter;
  EXPECT_TRUE(duel.rival_duel);
  EXPECT_FALSE(duel.allow_escape || duel.allow_forced_player_escape || duel.grant_rewards);
  EXPECT_EQ(duel.player_defeat, EncounterRules::Defeat::DEATH);
  EXPECT_FALSE(engine.state.events.entry_selected);
  // While the duel is pending nothing more happens.
  EXPECT_FALSE(RivalRules::settle(engine));
}

TEST_F(ClashRig, AFoughtStoryIsNotOfferedAgainNorGivesWayToTheOtherTable) {
  GameEngine& engine = start();
  Dict record = engine.state.rival.take();
  record.set("fought_stories", Array{"clash.a"});
  engine.state.rival = std::move(record);
  EXPECT_FALSE(RivalRules::settle(engine));
  EXPECT_EQ(active(), Id());
  at_step(4);  // only the stage table names a story here
  ASSERT_TRUE(RivalRules::settle(engine));
  EXPECT_EQ(active(), Id("clash.b"));
}

TEST_F(ClashRig, ADueStoryWaitsForAnOpenDrawPendingRewardsAndABattle) {
  const std::vector<std::pair<const char*, std::function<void(GameState&)>>> blockers = {
      {"draw", [](GameState& state) { state.draw.candidates = {Id("clash.v")}; }},
      {"rewards", [](GameState& state) { state.rewards.emplace_back(); }},
      {"battle", [](GameState& state) { state.pending_battle = Id("enemy.rival_traveler"); }},
      {"dead", [](GameState& state) { state.player().alive = false; }},
  };
  for (const auto& [name, block] : blockers) {
    SCOPED_TRACE(name);
    GameEngine& engine = start();
    block(engine.state);
    EXPECT_FALSE(RivalRules::settle(engine));
    EXPECT_EQ(active(), Id());
  }
}

TEST_F(ClashRig, AWonDuelOpensItsVictoryStoryAndCountsForTheDuelTalent) {
  for (BattleOutcome outcome : {BattleOutcome::DEFEAT, BattleOutcome::VICTORY}) {
    GameEngine& engine = start();
    Dict record = engine.state.rival.take();
    record.set("duel", Dict{{"final", false}, {"victory_story", "clash.v"}});
    engine.state.rival = std::move(record);
    engine.state.battle.phase = BattleState::Phase::ENDED;
    engine.state.battle.outcome = outcome;
    ASSERT_TRUE(RivalRules::settle(engine));
    EXPECT_FALSE(engine.state.rival.get().contains("duel"));
    const bool won = outcome == BattleOutcome::VICTORY;
    EXPECT_EQ(active(), won ? Id("clash.v") : Id());
    const auto& character = *engine.registry.find_as<CharacterDefinition>(Id("clash.host"));
    EXPECT_EQ(RivalRules::story_count(engine.state, character), won ? 1 : 0);
    if (won) complete_active();
    EXPECT_EQ(RivalRules::story_count(engine.state, character), won ? 1 : 0);
  }
}

TEST_F(ClashRig, TheFinaleIsOfferedOnceTheRivalIsReady) {
  GameEngine& engine = start();
  RivalRules::queue_final_duel(engine);
  EXPECT_EQ(engine.state.journey.phase, JourneyState::Phase::NARRATIVE);
  EXPECT_TRUE(engine.state.rival.get().contains("final_waiting"));
  // The rival's own run has reached its final.
  Dict record = engine.state.rival.take();
  Value checkpoint = record.at("checkpoint");
  checkpoint["run"]["rival"] = Dict{{"final_ready", true}};
  record.set("checkpoint", checkpoint);
  engine.state.rival = std::move(record);
  ASSERT_TRUE(RivalRules::settle(engine));
  EXPECT_FALSE(engine.state.rival.get().contains("final_waiting"));
  EXPECT_TRUE(engine.state.rival.get().contains("final_queued"));
  EXPECT_EQ(active(), Id("clash.v"));
}

}  // namespace
}  // namespace wf
