#include "engine/active_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/state_copier.h"
#include "fixtures/content_fixture.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/consumable_definition.h"
#include "model/definitions/equipment_definition.h"
#include "support/holdings_check.h"

namespace wf {
namespace {

const Id PLAYER("player"), ENEMY("enemy");

// Of every kind, what can be a source and what never is.
struct Sources : ::testing::Test {
  Sources() {
    content.talent({.id = Id("T.talent")});
    content.define<EquipmentDefinition>("E.worn");
    content.define<EquipmentDefinition>("E.charm").active_when_carried = true;
    content.define<ConsumableDefinition>("C.passive").passive = true;
    content.define<ConsumableDefinition>("C.pebble");
    content.define<ActionDefinition>("A.aux").category = ActionDefinition::Category::AUXILIARY;
    content.define<ActionDefinition>("A.attack");
    state.actors.push_back(std::make_unique<ActorState>(ENEMY));
    state.actors.back()->passive_actions = {"A.aux"};
  }
  InstanceRef add(Id definition, Id owner = PLAYER) {
    InstanceRef instance = state.make_numbered(definition, owner);
    state.instances.push_back(instance);
    return instance;
  }
  // The actor's sources as uids: what the index answers, and what a walk of
  // the same run under fresh numbers (a copy, which no index has seen) does.
  static std::vector<std::string> uids(const std::vector<ActiveSource>& sources) {
    std::vector<std::string> made;
    for (const ActiveSource& source : sources) made.push_back(source.instance->uid);
    return made;
  }
  void expect_as_walked(const std::string& edit) {
    for (Id actor : {PLAYER, ENEMY}) {
      const std::vector<std::string> indexed = uids(ActiveSource::collect(state, content.registry(), actor));
      const GameState fresh = StateCopier::copy(state);
      EXPECT_EQ(indexed, uids(ActiveSource::collect(fresh, content.registry(), actor)))
          << edit << " " << actor.str();
      EXPECT_EQ(ActiveSource::owns_battle_only_source(state, content.registry(), actor),
                ActiveSource::owns_battle_only_source(fresh, content.registry(), actor))
          << edit << " " << actor.str();
    }
  }
  fixtures::ContentFixture content;
  GameState state;
};

TEST_F(Sources, PassiveItemsAndUnwornEquipmentAreNoSources) {
  add("T.talent");
  const InstanceRef worn = add("E.worn");
  add("E.worn");
  add("E.charm");
  add("C.passive");
  for (int i = 0; i < 50; ++i) add("C.pebble");
  add("A.aux");
  add("A.attack");
  worn->equipped = true;
  state.renew_holdings();
  EXPECT_EQ(uids(ActiveSource::collect(state, content.registry(), PLAYER)),
            (std::vector<std::string>{"i00000001", "i00000002", "i00000004", "i00000005"}));
  EXPECT_TRUE(ActiveSource::owns_battle_only_source(state, content.registry(), PLAYER));
  EXPECT_FALSE(ActiveSource::owns_battle_only_source(state, content.registry(), ENEMY));
  state.battle.phase = BattleState::Phase::READY;
  state.loadout = {"A.aux", "A.attack"};
  EXPECT_EQ(ActiveSource::collect(state, content.registry(), PLAYER).size(), 5u);  // the slotted auxiliary
}

// After each kind of edit of the holdings, renewed as the rules' writers
// renew it, and each change of the battle or the wheel, which renews nothing,
// the index answers what a fresh walk does.
TEST_F(Sources, TheIndexFollowsEveryWriterOfTheHoldings) {
  std::vector<InstanceRef> made;
  const std::vector<Id> definitions{"T.talent", "E.worn", "E.charm", "C.passive", "C.pebble", "A.aux"};
  for (int i = 0; i < 36; ++i)
    made.push_back(add(definitions[i % definitions.size()], i < 30 ? PLAYER : ENEMY));
  state.renew_holdings();
  testing_support::UncheckedHoldings trusted;
  expect_as_walked("as made");
  using Edit = std::function<void(GameState&)>;
  using Location = ContentInstance::Location;
  // An edit of the player's holdings, renewed as their writers renew it.
  auto players = [](std::function<void()> change) -> Edit {
    return [change](GameState& s) {
      change();
      s.renew_holdings(PLAYER);
    };
  };
  const std::vector<std::pair<const char*, Edit>> edits{
      {"a talent added", players([&] { made.push_back(add("T.talent")); })},
      {"a charm dropped", players([&] { std::erase(state.instances, made[2]); })},
      {"a talent dormant", players([&] { made[0]->location = Location::DORMANT; })},
      {"and owned again", players([&] { made[0]->location = Location::OWNED; })},
      {"a passive find claimed", players([&] { made[3]->location = Location::CLAIMED; })},
      {"a pebble becomes a charm", players([&] { made[4]->definition_id = "E.charm"; })},
      {"worn", players([&] { made[1]->equipped = true; })},
      {"taken off", players([&] { made[1]->equipped = false; })},
      {"a talent to the enemy",
       [&](GameState& s) {
         made[6]->owner_id = ENEMY;
         s.renew_holdings(PLAYER);
         s.renew_holdings(ENEMY);
       }},
      {"the player's auxiliary actions dropped", players([&] {
         std::erase_if(state.instances, [](const InstanceRef& i) {
           return i->definition_id == Id("A.aux") && i->owner_id == PLAYER;
         });
       })},
      {"one learned again", players([&] { add("A.aux"); })},
      {"a battle", [](GameState& s) { s.battle.phase = BattleState::Phase::READY; }},
      {"the auxiliary slotted", [](GameState& s) { s.loadout = {"A.aux"}; }},
      {"the enemy's passive action gone", [](GameState& s) { s.actor(ENEMY).passive_actions.clear(); }},
      {"the list reversed",
       [](GameState& s) {
         std::reverse(s.instances.begin(), s.instances.end());
         s.renew_holdings();
       }},
  };
  for (const auto& [name, edit] : edits) {
    edit(state);
    expect_as_walked(name);
  }
}

}  // namespace
}  // namespace wf
