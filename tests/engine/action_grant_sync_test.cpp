#include <gtest/gtest.h>

#include "fixtures/engine_fixture.h"
#include "model/contexts/content_context.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/character_definition.h"
#include "support/check_message.h"

namespace wf {
namespace {

using fixtures::EngineFixture;
using Ids = std::vector<Id>;

// A talent granting its granted_actions, counting how often it is asked.
struct Granting : ContentDefinition {
  Granting() { kind = Kind::TALENT; }
  std::vector<Id> action_grants(const ContentContext&) const override {
    ++asks;
    return granted_actions;
  }
  mutable int asks = 0;
};

// A character whose fixed, locked and granted actions are the ids in its progress "fixed".
struct FixedHero : CharacterDefinition {
  static Ids fixed(const ContentContext& context) {
    Ids ids;
    if (const Value* list = context.progress().find("fixed"))
      for (const Value& id : list->as_array()) ids.push_back(id.as_id());
    return ids;
  }
  std::vector<Id> fixed_actions(const ContentContext& context) const override { return fixed(context); }
  bool locks_fixed_actions(const ContentContext&) const override { return true; }
  std::vector<Id> action_grants(const ContentContext& context) const override { return fixed(context); }
};

struct Grants : ::testing::Test {
  Grants() {
    for (const char* id : {"A1", "A2", "F1", "F2", "F3", "X", "A.unbodied"})
      f.content.define<ActionDefinition>(id);
    f.content.define<ActionDefinition>("A.aid").category = ActionDefinition::Category::AUXILIARY;
    granting("G1", {"A1"});
    granting("G2", {"A1"});
    granting("G.enemy", {"A.aid", "A2"});
    granting("G.bad", {"G1"});
    f.content.define<FixedHero>("character.fixed");
    f.content.define<CharacterDefinition>("character.spirit").unbodied_action = "A.unbodied";
  }
  Granting& granting(Id id, Ids actions) {
    Granting& made = f.content.define<Granting>(id);
    made.granted_actions = std::move(actions);
    return made;
  }
  const Granting& asked(Id id) { return *f.engine().registry.find_as<Granting>(id); }
  // The actor's action instances as "id[sources]" with a "!" for permanent ones.
  std::vector<std::string> actions(Id owner = Id("player")) {
    std::vector<std::string> lines;
    for (const InstanceRef& instance : f.engine().state.instances) {
      if (instance->owner_id != owner ||
          !f.engine().registry.find_as<ActionDefinition>(instance->definition_id))
        continue;
      std::string line = instance->definition_id.str() + (instance->permanent_action ? "!" : "") + "[";
      for (size_t i = 0; i < instance->action_sources.size(); ++i)
        line += (i ? "," : "") + instance->action_sources[i];
      lines.push_back(line + "]");
    }
    return lines;
  }
  InstanceRef remove(const InstanceRef& instance) {
    auto& instances = f.engine().state.instances;
    instances.erase(std::find(instances.begin(), instances.end(), instance));
    f.engine().rebuild();
    return instance;
  }
  EngineFixture f;
};

TEST_F(Grants, AGrantedActionLivesWhileAnySourceGrantsIt) {
  GameEngine& engine = f.start();
  InstanceRef first = f.own("G1");
  InstanceRef second = f.own("G2");
  engine.rebuild();
  EXPECT_EQ(actions(), std::vector<std::string>{"A1[i00000001,i00000002]"});
  engine.state.loadout = {"A1"};
  remove(first);
  EXPECT_EQ(actions(), std::vector<std::string>{"A1[i00000002]"});
  EXPECT_EQ(engine.state.loadout, Ids{"A1"});
  remove(second);
  EXPECT_TRUE(actions().empty());
  EXPECT_TRUE(engine.state.loadout.empty());
}

TEST_F(Grants, AnActionAcquiredOutrightOutlivesItsGrant) {
  GameEngine& engine = f.start();
  f.own("A1");  // learned: permanent
  InstanceRef grant = f.own("G1");
  engine.rebuild();
  EXPECT_EQ(actions(), std::vector<std::string>{"A1![i00000002]"});
  remove(grant);
  EXPECT_EQ(actions(), std::vector<std::string>{"A1![]"});
}

TEST_F(Grants, AnotherActorGetsGrantedActionsOnItsOwnLists) {
  GameEngine& engine = f.start();
  ActorState& enemy = f.add_enemy();
  f.own("G.enemy", "enemy");
  engine.rebuild();
  EXPECT_EQ(actions("enemy"), (std::vector<std::string>{"A.aid[i00000001]", "A2[i00000001]"}));
  EXPECT_EQ(enemy.passive_actions, Ids{"A.aid"});
  EXPECT_EQ(enemy.actions, Ids{"A2"});
  EXPECT_TRUE(engine.state.loadout.empty());
}

TEST_F(Grants, ALockedFixedSetKeepsItsPlaceAheadOfTheRestOfTheLoadout) {
  GameEngine& engine = f.start();
  f.own("X");
  engine.state.loadout = {"X", "F2"};
  InstanceRef hero = f.own("character.fixed");
  hero->progress = {{"fixed", Array{"F1", "F2"}}};
  engine.rebuild();
  EXPECT_EQ(engine.state.loadout, (Ids{"F1", "F2", "X"}));
  hero->progress = {{"fixed", Array{"F1", "F3"}}};
  engine.rebuild();
  EXPECT_EQ(actions(), (std::vector<std::string>{"X![]", "F1[i00000002]", "F3[i00000002]"}));
  EXPECT_EQ(engine.state.loadout, (Ids{"F1", "F3", "X"}));
}

TEST_F(Grants, ACharacterWithoutABodyWieldsOnlyItsUnbodiedAction) {
  GameEngine& engine = f.start();
  engine.state.player().definition_id = "character.spirit";
  f.own("character.spirit");
  f.own("X");
  engine.state.loadout = {"X"};
  engine.rebuild();
  EXPECT_EQ(engine.state.loadout, Ids{"A.unbodied"});
  EXPECT_EQ(actions(), (std::vector<std::string>{"X![]", "A.unbodied[i00000001]"}));
  engine.state.loadout = {"X", "A.unbodied"};
  engine.rebuild();
  EXPECT_EQ(engine.state.loadout, Ids{"A.unbodied"});
}

TEST_F(Grants, AnUnchangedActorIsNotAskedAgainUntilTheSyncForgetsIt) {
  GameEngine& engine = f.start();
  f.own("G1");
  engine.rebuild();
  const int asks = asked("G1").asks;
  EXPECT_FALSE(engine.grant_sync.sync(engine));
  EXPECT_EQ(asked("G1").asks, asks);
  engine.grant_sync.invalidate();
  EXPECT_FALSE(engine.grant_sync.sync(engine));
  EXPECT_EQ(asked("G1").asks, asks + 1);
}

TEST_F(Grants, AGrantOfSomethingThatIsNoActionIsAProgrammingError) {
  GameEngine& engine = f.start();
  f.own("G.bad");
  EXPECT_EQ(check_message([&] { engine.rebuild(); }), "Granted content is not an action: G.bad / G1");
}

}  // namespace
}  // namespace wf
