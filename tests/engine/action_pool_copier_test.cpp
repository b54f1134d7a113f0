#include "engine/action_pool_copier.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "fixtures/progression_fixture.h"
#include "model/contexts/action_context.h"
#include "platform/contains.h"

namespace wf {
namespace {

using fixtures::EngineFixture;
using fixtures::ScriptedAction;
using Category = ActionDefinition::Category;

ActionStepPtr strike(double amount, int64_t repeats) {
  return ActionStep::attack([amount, repeats](const ActionContext&) {
    AttackRequest request(amount);
    request.repeat_count = repeats;
    return request;
  });
}

// A recovery of 100 aimed at the actor itself, or at its opponent.
ActionStepPtr recover(Id resource, bool self = true) {
  return ActionStep::resource("recovery", [resource, self](const ActionContext& context) {
    const Id other = context.actor_id == Id("player") ? Id("enemy") : Id("player");
    return ResourceRequest(100, resource, self ? context.actor_id : other);
  });
}

// Eight actions with known scores for an actor with 10 mana.
struct Pools : ::testing::Test {
  Pools() {
    action("A.blade", {strike(100, 1)}).cooldown_turns = 2;  // 200 / 1.4
    action("A.heal", {recover("hp")});                       // 150
    action("A.mana", {recover("mp")});                       // 50
    action("A.wait", {});                                    // 0
    action("A.aid", {recover("hp", false)});                 // 0
    action("A.twin", {strike(100, 1)}).cooldown_turns = 2;   // as the blade
    action("A.pricey", {strike(500, 0)}).mp_cost = 50;       // cannot be paid
    action("A.aux", {strike(100, 0)}).category = Category::AUXILIARY;
    action("A.aux2", {}).category = Category::AUXILIARY;
    action("A.old", {});
    action("A.passive", {}).category = Category::AUXILIARY;
    f.acquire_directly();
  }
  ScriptedAction& action(Id id, ActionSteps steps) {
    ScriptedAction& made = f.content.define<ScriptedAction>(id);
    made.make_steps = [steps](const ActionContext&) { return steps; };
    return made;
  }
  GameEngine& start(const std::vector<Id>& owned) {
    GameEngine& engine = f.start();
    // Room for every recovery of 100 under the maxima.
    ActorState& player = engine.state.player();
    player.stats.base = {{"hp_max", 1000}, {"mp_max", 1000}};
    player.hp = 500;
    player.mp = 10;
    player.initialized = true;
    for (Id id : owned) f.own(id);
    ActorState& enemy = f.add_enemy();
    enemy.stats.base = {{"hp_max", 80}, {"mp_max", 30}};
    enemy.hp = 5;
    engine.rebuild();
    return engine;
  }
  std::vector<Id> enemy_owned() {
    std::vector<Id> ids;
    for (const InstanceRef& instance : f.engine().state.instances)
      if (instance->owner_id == Id("enemy")) ids.push_back(instance->definition_id);
    return ids;
  }
  EngineFixture f;
};

TEST_F(Pools, AnActionScoresItsDamageAndSelfHealingPerCooldown) {
  GameEngine& engine = start({"A.blade", "A.heal", "A.mana", "A.wait", "A.aid", "A.pricey", "A.aux"});
  struct Case {
    Id id;
    double score;
  };
  for (Case c : {Case{"A.blade", 200 / 1.4}, Case{"A.heal", 150}, Case{"A.mana", 50}, Case{"A.wait", 0},
                 Case{"A.aid", 0}, Case{"A.pricey", -1}, Case{"A.aux", -1}, Case{"T.none", -1}}) {
    SCOPED_TRACE(c.id.str());
    EXPECT_NEAR(ActionPoolCopier::score(engine, "player", c.id), c.score, 1e-9);
  }
}

TEST_F(Pools, TheBestActionIsTheFirstOfTheHighestScoresOffCooldown) {
  GameEngine& engine = start({"A.blade", "A.heal", "A.mana", "A.wait", "A.twin", "A.pricey", "A.aux"});
  f.start_battle();
  engine.state.battle.cooldowns.set("A.mana", 1);
  struct Case {
    const char* name;
    std::vector<Id> pool;
    Id best;
  };
  const Case cases[] = {
      {"the highest score", {"A.wait", "A.blade", "A.heal"}, "A.heal"},
      {"equal scores keep the first", {"A.twin", "A.blade"}, "A.twin"},
      {"nothing better than nothing", {"A.wait", "A.pricey"}, "A.wait"},
      {"cooling down is skipped", {"A.mana", "A.wait"}, "A.wait"},
      {"nothing that counts", {"A.pricey", "A.aux", "A.mana"}, Id()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ActionPoolCopier::best_action(engine, "player", c.pool), c.best);
  }
}

TEST_F(Pools, ACopiedPoolKeepsTheBestActionsAndEveryAuxiliaryOneWithFullResources) {
  GameEngine& engine = start({"A.blade", "A.aux", "A.heal", "A.mana", "A.wait", "A.aid", "A.twin", "A.aux2"});
  ActorState& enemy = engine.state.actor("enemy");
  enemy.actions = {"A.old"};
  enemy.passive_actions = {"A.passive"};
  f.command({RuleEffect::copy_action_pool("player", "enemy", 3)});
  EXPECT_EQ(engine.error_message, "");
  // The receiver scores them: at 5 of 80 hit points it has room for 75, so
  // the heal (112.5) comes after the blades.
  EXPECT_EQ(enemy.actions, (std::vector<Id>{"A.blade", "A.twin", "A.heal"}));
  EXPECT_EQ(enemy.passive_actions, (std::vector<Id>{"A.passive", "A.aux", "A.aux2"}));
  EXPECT_EQ(enemy.hp, 80);
  EXPECT_EQ(enemy.mp, 30);
  EXPECT_EQ(enemy_owned(),
            (std::vector<Id>{"A.blade", "A.aux", "A.heal", "A.mana", "A.wait", "A.aid", "A.twin", "A.aux2"}));
}

// Equal scores keep instance order however many there are: a sort that
// reorders ties would let a copied pool, and so a replay, drift.
TEST_F(Pools, ACopiedPoolKeepsEqualScoresInInstanceOrder) {
  std::vector<Id> owned;
  for (int i = 0; i < 40; ++i) {
    const Id id("A.tie" + std::to_string(i));
    action(id, {strike(10, 0)});
    owned.push_back(id);
  }
  GameEngine& engine = start(owned);
  f.command({RuleEffect::copy_action_pool("player", "enemy", 40)});
  EXPECT_EQ(engine.error_message, "");
  EXPECT_EQ(engine.state.actor("enemy").actions, owned);
}

// Each score is a dry run on a copy of the run: a late pool scored in one
// task held a frame for tens of milliseconds. Copying and appending score
// one action a task, and keep the order they would in one.
TEST_F(Pools, CopyingAndAppendingScoreOneActionATask) {
  std::vector<Id> owned;
  auto built = std::make_shared<std::vector<Id>>();  // the actions whose steps a task built
  for (int i = 0; i < 12; ++i) {
    const Id id("A.strike" + std::to_string(i));
    action(id, {strike(10.0 * (i % 4 + 1), 0)}).make_steps = [built, id, i](const ActionContext&) {
      if (!contains(*built, id)) built->push_back(id);
      return ActionSteps{strike(10.0 * (i % 4 + 1), 0)};
    };
    owned.push_back(id);
  }
  const struct {
    const char* name;
    EffectRef request;
    std::vector<Id> expected;
  } cases[] = {
      {"copy",
       RuleEffect::copy_action_pool("player", "enemy", 4),
       {"A.strike3", "A.strike7", "A.strike11", "A.strike2"}},
      {"append",
       RuleEffect::append_active_actions("player", "enemy", 3),
       {"A.strike3", "A.strike7", "A.strike11"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameEngine& engine = start(owned);
    ASSERT_EQ(engine.begin({c.request}), Err::OK);
    size_t most = 0;
    while (engine.is_busy()) {
      built->clear();
      engine.pump(1);
      most = std::max(most, built->size());
    }
    EXPECT_EQ(engine.error_message, "");
    EXPECT_LE(most, 1u);
    EXPECT_EQ(engine.state.actor("enemy").actions, c.expected);
  }
}

// An action the source holds twice is appended once.
TEST_F(Pools, AppendingAddsTheBestActionsTheReceiverLacks) {
  GameEngine& engine = start({"A.blade", "A.mana", "A.aux", "A.heal", "A.heal"});
  ActorState& enemy = engine.state.actor("enemy");
  enemy.actions = {"A.blade"};
  f.command({RuleEffect::append_active_actions("player", "enemy", 3)});
  EXPECT_EQ(engine.error_message, "");
  EXPECT_EQ(enemy.actions, (std::vector<Id>{"A.blade", "A.heal", "A.mana"}));
  EXPECT_EQ(enemy_owned(), (std::vector<Id>{"A.heal", "A.mana"}));
  EXPECT_EQ(enemy.hp, 5);
}

}  // namespace
}  // namespace wf
