#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/action_execution.h"
#include "fixtures/engine_fixture.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/consumable_definition.h"
#include "model/definitions/definition_table.h"
#include "model/definitions/equipment_definition.h"
#include "support/build_battles.h"
#include "support/check_message.h"
#include "support/holdings_check.h"

namespace wf {
namespace {

using fixtures::EngineFixture;
using fixtures::Scripted;
using fixtures::ScriptedStatus;
using Phase = RuleAdjustment::Phase;
using Consume = StatusDefinition::Consume;

struct Index : ::testing::Test {
  GameEngine& start() {
    GameEngine& engine = f.start();
    f.add_enemy();
    return engine;
  }
  // Definition ids of the sources that hear a fact of the kind from the actor.
  std::vector<std::string> hear(Id kind, Id actor = Id("player"), Dict data = {},
                                const ExecutionFrame* execution = nullptr) {
    data.set("actor_id", actor);
    GameFact fact(kind, std::move(data));
    std::vector<std::string> ids;
    ActiveSources scratch;
    for (const ActiveSource& source : f.engine().rule_index.listeners(f.engine(), fact, execution, scratch))
      ids.push_back(source.definition->id.str());
    return ids;
  }
  std::vector<std::string> asked(Id actor, Phase phase, const Query& query = {}, bool observing = false,
                                 const ExecutionFrame* execution = nullptr,
                                 std::vector<StatusRef> incoming = {}) {
    std::vector<std::string> ids;
    for (const ActiveSource& source : f.engine().rule_index.select_phase_sources(
             f.engine().registry, actor, phase, query, execution, incoming, observing))
      ids.push_back(source.definition->id.str());
    return ids;
  }
  EngineFixture f;
};

TEST_F(Index, AnEnemysSourcesHearFactsOnlyInBattle) {
  f.scripted("E1", {GameFact::BATTLE_STARTED}, {Phase::DAMAGE});
  GameEngine& engine = start();
  f.own("E1", "enemy");
  engine.rebuild();
  EXPECT_TRUE(hear(GameFact::BATTLE_STARTED).empty());
  EXPECT_EQ(asked("enemy", Phase::DAMAGE), std::vector<std::string>{"E1"});  // phases do not wait for battle
  f.start_battle();
  engine.rebuild();
  EXPECT_EQ(hear(GameFact::BATTLE_STARTED), std::vector<std::string>{"E1"});
  EXPECT_TRUE(engine.rule_index.has_listener(GameFact::BATTLE_STARTED, "enemy"));
  EXPECT_FALSE(engine.rule_index.has_listener(GameFact::BATTLE_STARTED, "player"));
}

TEST_F(Index, ActionsTakePartOnlyInBattleAndOnlyWhenSlotted) {
  auto action = [&](Id id, ActionDefinition::Category category, bool while_slotted) {
    ActionDefinition& made = f.content.define<ActionDefinition>(id);
    made.category = category;
    made.listens_while_slotted = while_slotted;
    made.listened_facts = {GameFact::SPIN_ENDED};
  };
  action("A.aux", ActionDefinition::Category::AUXILIARY, false);
  action("A.slotted", ActionDefinition::Category::ATTACK, true);
  action("A.plain", ActionDefinition::Category::ATTACK, false);
  GameEngine& engine = start();
  for (Id id : {"A.aux", "A.slotted", "A.plain"}) {
    f.own(id);
    f.own(id, "enemy");
  }
  engine.state.loadout = {"A.aux", "A.slotted", "A.plain"};
  engine.state.actor("enemy").actions = {"A.slotted"};
  engine.state.actor("enemy").passive_actions = {"A.aux"};
  engine.rebuild();
  EXPECT_TRUE(hear(GameFact::SPIN_ENDED).empty());
  f.start_battle();
  engine.rebuild();
  EXPECT_EQ(hear(GameFact::SPIN_ENDED),
            (std::vector<std::string>{"A.aux", "A.aux", "A.slotted", "A.slotted"}));
  engine.state.loadout = {"A.plain"};
  engine.rebuild();
  EXPECT_EQ(hear(GameFact::SPIN_ENDED), (std::vector<std::string>{"A.aux", "A.slotted"}));  // the enemy's
}

TEST_F(Index, ItemsTakePartWhenWornCarriedActiveOrPassive) {
  f.content.define<EquipmentDefinition>("I.worn").listened_facts = {GameFact::NOTICE};
  EquipmentDefinition& carried = f.content.define<EquipmentDefinition>("I.carried");
  carried.active_when_carried = true;
  carried.listened_facts = {GameFact::NOTICE};
  f.content.define<ConsumableDefinition>("I.potion").listened_facts = {GameFact::NOTICE};
  ConsumableDefinition& charm = f.content.define<ConsumableDefinition>("I.charm");
  charm.passive = true;
  charm.listened_facts = {GameFact::NOTICE};
  GameEngine& engine = start();
  InstanceRef worn = f.own("I.worn");
  for (Id id : {"I.carried", "I.potion", "I.charm"}) f.own(id);
  engine.rebuild();
  EXPECT_EQ(hear(GameFact::NOTICE), (std::vector<std::string>{"I.carried", "I.charm"}));
  worn->equipped = true;
  engine.rebuild();
  EXPECT_EQ(hear(GameFact::NOTICE), (std::vector<std::string>{"I.worn", "I.carried", "I.charm"}));
}

TEST_F(Index, ASuspendedTalentIsNoSourceButTheSuspendingStatusIs) {
  f.scripted("T1", {GameFact::NOTICE});
  ScriptedStatus& seal = f.status("S.seal");
  seal.listened_facts = {GameFact::NOTICE};
  seal.suspends = {"i00000001"};
  GameEngine& engine = start();
  f.own("T1");
  engine.rebuild();
  EXPECT_EQ(hear(GameFact::NOTICE), std::vector<std::string>{"T1"});
  f.apply_status("S.seal");
  engine.rebuild();
  EXPECT_EQ(hear(GameFact::NOTICE), std::vector<std::string>{"S.seal"});
}

TEST_F(Index, ConsumedStatusesAreHeardOnlyThroughTheirExecutionOrAttack) {
  for (auto [id, consume] : {std::pair{"S.first_hit", Consume::FIRST_HIT},
                             {"S.execution", Consume::EXECUTION},
                             {"S.incoming", Consume::NEXT_DIRECT_DAMAGE},
                             {"S.item", Consume::NEXT_ITEM}}) {
    ScriptedStatus& status = f.status(id);
    status.consume = consume;
    status.listened_facts = {GameFact::ATTACK_RESOLVED};
    status.listened_phases = {Phase::DAMAGE};
    if (consume == Consume::NEXT_ITEM) status.scope = {{"item_id", "I.potion"}};
  }
  GameEngine& engine = start();
  StatusRef first_hit = f.apply_status("S.first_hit");
  StatusRef execution_status = f.apply_status("S.execution");
  StatusRef incoming = f.apply_status("S.incoming");
  f.apply_status("S.item");
  engine.rebuild();
  // Of the consumed statuses only the next-item kind is indexed, and asked for a
  // phase only when it applies.
  EXPECT_EQ(hear(GameFact::ATTACK_RESOLVED), std::vector<std::string>{"S.item"});
  EXPECT_TRUE(asked("player", Phase::DAMAGE).empty());
  EXPECT_EQ(asked("player", Phase::DAMAGE, {{"item_id", "I.potion"}}), std::vector<std::string>{"S.item"});

  ActionExecution execution;
  execution.actor_id = "player";
  execution.prepared = {first_hit, execution_status};
  execution.used_prepared = {{first_hit->uid, true}, {execution_status->uid, true}};
  ExecutionFrame frame;
  frame.actor_id = execution.actor_id;
  frame.prepared = &execution.prepared;
  frame.used_prepared = &execution.used_prepared;
  EXPECT_EQ(hear(GameFact::ATTACK_RESOLVED, "player", {}, &frame),
            (std::vector<std::string>{"S.first_hit", "S.execution", "S.item"}));
  // A spent prepared status is asked no more, unless it is spent per execution.
  EXPECT_EQ(asked("player", Phase::DAMAGE, {}, false, &frame), std::vector<std::string>{"S.execution"});
  EXPECT_TRUE(asked("enemy", Phase::DAMAGE, {}, false, &frame).empty());
  EXPECT_EQ(asked("player", Phase::DAMAGE, {}, false, nullptr, {incoming}),
            std::vector<std::string>{"S.incoming"});
}

TEST_F(Index, ObservingAsksOnlyTheObservers) {
  f.scripted("T.listens", {}, {Phase::LUCK_CHECK});
  f.scripted("T.observes", {}, {Phase::LUCK_CHECK}).observed_phases = {Phase::LUCK_CHECK};
  GameEngine& engine = start();
  f.own("T.listens");
  f.own("T.observes");
  engine.rebuild();
  EXPECT_EQ(asked("player", Phase::LUCK_CHECK), (std::vector<std::string>{"T.listens", "T.observes"}));
  EXPECT_EQ(asked("player", Phase::LUCK_CHECK, {}, true), std::vector<std::string>{"T.observes"});
}

// A question reads what the index was told of each source; with the caches
// checked a source whose definition now says otherwise fails the question.
TEST_F(Index, ASourceIndexedWithAnotherWordThanItsDefinitionFailsTheCheck) {
  Scripted& talent = f.scripted("T.listens", {}, {Phase::LUCK_CHECK});
  GameEngine& engine = start();
  f.own("T.listens");
  engine.rebuild();
  talent.observed_phases = {Phase::LUCK_CHECK};
  EXPECT_EQ(check_message([&] { asked("player", Phase::LUCK_CHECK); }),
            "T.listens is indexed with another word than its definition gives");
}

TEST_F(Index, ItemUseFactsReachOnlyTheUsersSources) {
  f.scripted("T1", {GameFact::ITEM_USED, GameFact::NOTICE});
  GameEngine& engine = start();
  f.own("T1");
  engine.rebuild();
  EXPECT_TRUE(hear(GameFact::ITEM_USED, "enemy").empty());
  EXPECT_EQ(hear(GameFact::ITEM_USED, "player"), std::vector<std::string>{"T1"});
  EXPECT_EQ(hear(GameFact::NOTICE, "enemy"), std::vector<std::string>{"T1"});
}

// Every kind is heard by its listeners alone, however the kinds crowd the
// index's slots; and a kind whose listener left is heard by nobody.
TEST_F(Index, EveryKindReachesItsListenersAndNoOther) {
  std::vector<Id> even, odd;
  for (size_t i = 0; i < GameFact::kinds().size(); ++i) (i % 2 ? odd : even).push_back(GameFact::kinds()[i]);
  f.scripted("T.even", even);
  f.scripted("T.odd", odd);
  GameEngine& engine = start();
  InstanceRef odd_talent = f.own("T.odd");
  f.own("T.even");
  engine.rebuild();
  for (const auto& [kinds, hearing] : {std::pair{&even, "T.even"}, std::pair{&odd, "T.odd"}})
    for (Id kind : *kinds) EXPECT_EQ(hear(kind), std::vector<std::string>{hearing}) << kind.str();
  auto& instances = engine.state.instances;
  instances.erase(std::find(instances.begin(), instances.end(), odd_talent));
  engine.state.renew_holdings(Id("player"));
  engine.rebuild();
  for (Id kind : odd) EXPECT_TRUE(hear(kind).empty()) << kind.str();
  for (Id kind : even) EXPECT_EQ(hear(kind), std::vector<std::string>{"T.even"}) << kind.str();
}

TEST_F(Index, AnIdleLandingIsHeardByTheActionThatLanded) {
  ActionDefinition& action = f.content.define<ActionDefinition>("A.idle");
  action.listened_facts = {GameFact::IDLED};
  GameEngine& engine = start();
  f.own("A.idle");
  engine.state.loadout = {"A.idle"};
  f.start_battle();
  engine.rebuild();
  EXPECT_TRUE(hear(GameFact::IDLED).empty());
  EXPECT_EQ(hear(GameFact::IDLED, "player", {{"landing", "A.idle"}}), std::vector<std::string>{"A.idle"});
}

TEST_F(Index, InADuelTurnFactsReachOneSide) {
  f.scripted("T1", {GameFact::SPIN_ENDED, GameFact::ENEMY_ACTION_STARTED});
  GameEngine& engine = start();
  f.own("T1");
  f.own("T1", "enemy");
  f.start_battle(true);
  engine.rebuild();
  auto owners = [&](Id kind, Id actor) {
    std::vector<std::string> ids;
    GameFact fact(kind, Dict{{"actor_id", actor}});
    ActiveSources scratch;
    for (const ActiveSource& source : engine.rule_index.listeners(engine, fact, nullptr, scratch))
      ids.push_back(source.instance->owner_id.str());
    return ids;
  };
  EXPECT_EQ(owners(GameFact::SPIN_ENDED, "enemy"), std::vector<std::string>{"enemy"});
  EXPECT_EQ(owners(GameFact::ENEMY_ACTION_STARTED, "enemy"), std::vector<std::string>{"player"});
  f.start_battle(false);
  engine.rebuild();
  EXPECT_EQ(owners(GameFact::SPIN_ENDED, "enemy"), (std::vector<std::string>{"player", "enemy"}));
}

TEST_F(Index, TheIndexRebuildsOnlyWhenItsKeyChanges) {
  f.scripted("T1", {GameFact::NOTICE});
  GameEngine& engine = start();
  InstanceRef talent = f.own("T1");
  engine.rebuild();
  const uint64_t revision = engine.rule_index.revision();
  talent->edit_progress().set("count", 3);
  talent->quantity = 2;
  engine.rebuild();
  EXPECT_EQ(engine.rule_index.revision(), revision);
  engine.state.instances[0] = std::make_shared<ContentInstance>(talent->copy());  // equal, but another object
  engine.rebuild();
  EXPECT_EQ(engine.rule_index.revision(), revision + 1);
}

// A rebuild makes again only the parts of the actors whose sources changed and
// keeps the others' lists; it gives what a fresh index of the run gives, also
// when a status is held by an actor that does not own it.
TEST_F(Index, ARebuildMakesOnlyTheChangedActorsPartsAgain) {
  f.scripted("T1", {GameFact::NOTICE}, {Phase::DAMAGE});
  f.status("S1").listened_phases = {Phase::DAMAGE};
  GameEngine& engine = start();
  f.own("T1");
  f.own("T1", "enemy");
  f.start_battle();
  engine.rebuild();
  RuleIndex& index = engine.rule_index;
  auto ids = [](const auto& sources) {
    std::vector<std::string> made;
    for (const auto& source : sources)
      made.push_back(source.instance->uid + "/" + source.instance->owner_id.str());
    return made;
  };
  auto as_fresh = [&] {
    RuleIndex fresh;
    fresh.rebuild(engine.state, engine.registry);
    for (Id actor : {Id("player"), Id("enemy")}) {
      EXPECT_EQ(ids(index.indexed(actor, Phase::DAMAGE)), ids(fresh.indexed(actor, Phase::DAMAGE)))
          << actor.str();
      ActiveSources scratch, fresh_scratch;
      const GameFact notice(GameFact::NOTICE, Dict{{"actor_id", actor}});
      EXPECT_EQ(ids(index.listeners(engine, notice, nullptr, scratch)),
                ids(fresh.listeners(engine, notice, nullptr, fresh_scratch)));
    }
  };
  const auto* kept = index.indexed("player", Phase::DAMAGE).data();
  f.own("T1", "enemy");  // renews the enemy's number alone
  EXPECT_TRUE(index.rebuild(engine.state, engine.registry));
  EXPECT_EQ(index.indexed("player", Phase::DAMAGE).data(), kept);
  EXPECT_EQ(index.indexed("enemy", Phase::DAMAGE).size(), 2u);
  as_fresh();
  engine.state.battle = BattleState();  // nobody owns an action of battle: the parts stay
  EXPECT_TRUE(index.rebuild(engine.state, engine.registry));
  EXPECT_EQ(index.indexed("player", Phase::DAMAGE).data(), kept);
  as_fresh();
  f.start_battle();
  EXPECT_TRUE(index.rebuild(engine.state, engine.registry));
  f.apply_status("S1", "enemy")->owner_id = Id("player");  // held by the enemy, owned by the player
  EXPECT_TRUE(index.rebuild(engine.state, engine.registry));
  EXPECT_EQ(index.indexed("player", Phase::DAMAGE).size(), 2u);
  as_fresh();
  engine.state.actor("enemy").effects.clear();
  EXPECT_TRUE(index.rebuild(engine.state, engine.registry));
  as_fresh();
}

// The fact lists are made of the sources that listen to facts alone, and an
// actor's phase lists of its sources: a change of the others keeps them, and
// so does a change of key whose sources come out as they were (a status heard
// only through its execution). Each change is judged by the shortcuts alone
// and held to a fresh index.
TEST(IndexLists, TheListsStandWhileTheirSourcesDo) {
  struct Case {
    const char* name;
    std::function<void(EngineFixture&)> change;
    std::vector<std::string> hearing;  // of a notice from the player, after it
    std::vector<std::string> asked;    // of the player's damage phase
  };
  const Case cases[] = {
      {"a status that asks", [](EngineFixture& f) { f.apply_status("S.asking"); }, {"T.hearing"},
       {"S.asking"}},
      {"a talent that asks", [](EngineFixture& f) { f.own("T.asking"); }, {"T.hearing"}, {"T.asking"}},
      {"the enemy's status that asks", [](EngineFixture& f) { f.apply_status("S.asking", "enemy"); },
       {"T.hearing"}, {}},
      {"a status heard through its execution", [](EngineFixture& f) { f.apply_status("S.spent"); },
       {"T.hearing"}, {}},
      {"a status that hears", [](EngineFixture& f) { f.apply_status("S.hearing"); },
       {"T.hearing", "S.hearing"}, {}},
      {"the enemy's status that hears", [](EngineFixture& f) { f.apply_status("S.hearing", "enemy"); },
       {"T.hearing", "S.hearing"}, {}},
      {"a talent that hears", [](EngineFixture& f) { f.own("T.hearing"); }, {"T.hearing", "T.hearing"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EngineFixture f;
    f.scripted("T.hearing", {GameFact::NOTICE});
    f.scripted("T.asking", {}, {Phase::DAMAGE});
    f.status("S.asking").listened_phases = {Phase::DAMAGE};
    ScriptedStatus& spent = f.status("S.spent");
    spent.listened_phases = {Phase::DAMAGE};
    spent.consume = Consume::FIRST_ATTACK;
    f.status("S.hearing").listened_facts = {GameFact::NOTICE};
    GameEngine& engine = f.start();
    f.add_enemy();
    f.own("T.hearing");
    f.start_battle();
    engine.rebuild();
    c.change(f);
    {
      const testing_support::UncheckedHoldings unchecked;
      engine.rebuild();
    }
    auto ids = [](const auto& sources) {
      std::vector<std::string> made;
      for (const ActiveSource& source : sources) made.push_back(source.definition->id.str());
      return made;
    };
    RuleIndex fresh;
    fresh.rebuild(engine.state, engine.registry);
    const GameFact notice(GameFact::NOTICE, Dict{{"actor_id", Id("player")}});
    ActiveSources scratch;
    for (const RuleIndex* index : {&engine.rule_index, &fresh}) {
      EXPECT_EQ(ids(index->listeners(engine, notice, nullptr, scratch)), c.hearing);
      EXPECT_EQ(ids(index->indexed("player", Phase::DAMAGE)), c.asked);
    }
  }
}

struct QuietStatus : StatusDefinition {
  EffectList on_tick(const RuleContext&) const override { return {}; }
};

// A status of a class the table knows that suspends nothing, as the table
// makes it (so it says so), under the id; shaped before it joins the content.
std::unique_ptr<StatusDefinition> quiet_status(const char* id) {
  DefinitionTable table;
  table.add<QuietStatus>("QuietStatus");
  std::unique_ptr<StatusDefinition> made = build_battles::make<StatusDefinition>(table, "QuietStatus");
  made->id = Id(id);
  made->display_name = id;
  return made;
}

// Statuses that give the index no entry come and go without a rebuild: one of
// a class the table knows that listens to nothing and suspends nothing, and
// one consumed by its execution or attack, heard only through it though it
// listens. One that listens and is indexed (also one spent on the next item)
// rebuilds it. A key that held over a change of what the index lists would
// fail the verified mode's check.
TEST_F(Index, StatusesThatGiveNoEntryLeaveTheIndexAlone) {
  struct Case {
    const char* id;
    Consume consume;
    std::vector<Id> facts;
    std::vector<Phase> phases;
    bool indexed;
  };
  const std::vector<Case> cases = {
      {"S.quiet", Consume::NEVER, {}, {}, false},
      {"S.execution", Consume::EXECUTION, {GameFact::ATTACK_RESOLVED}, {Phase::DAMAGE}, false},
      {"S.first_hit", Consume::FIRST_HIT, {GameFact::ATTACK_RESOLVED}, {Phase::DAMAGE}, false},
      {"S.hearing", Consume::NEVER, {GameFact::NOTICE}, {}, true},
      {"S.item", Consume::NEXT_ITEM, {GameFact::ATTACK_RESOLVED}, {Phase::DAMAGE}, true},
  };
  for (const Case& c : cases) {
    std::unique_ptr<StatusDefinition> made = quiet_status(c.id);
    made->consume = c.consume;
    made->listened_facts = c.facts;
    made->listened_phases = c.phases;
    f.content.add(std::move(made));
  }
  GameEngine& engine = start();
  engine.rebuild();
  uint64_t revision = engine.rule_index.revision();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    f.apply_status(c.id);
    engine.rebuild();
    if (c.indexed) ++revision;
    EXPECT_EQ(engine.rule_index.revision(), revision);
  }
  EXPECT_EQ(hear(GameFact::NOTICE), std::vector<std::string>{"S.hearing"});
  EXPECT_EQ(hear(GameFact::ATTACK_RESOLVED), std::vector<std::string>{"S.item"});
  engine.state.player().effects.erase_if([&](const StatusRef& status) {
    return std::none_of(cases.begin(), cases.end(),
                        [&](const Case& c) { return c.indexed && status->definition_id == Id(c.id); });
  });
  engine.rebuild();
  EXPECT_EQ(engine.rule_index.revision(), revision);
  EXPECT_EQ(engine.state.player().effects.size(), 2u);
}

}  // namespace
}  // namespace wf
