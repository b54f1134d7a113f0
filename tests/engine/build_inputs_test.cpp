#include <gtest/gtest.h>

#include "fixtures/engine_fixture.h"
#include "model/definitions/equipment_definition.h"

namespace wf {
namespace {

using fixtures::EngineFixture;

struct Inputs : ::testing::Test {
  GameEngine& start() {
    GameEngine& engine = f.start();
    ActorState& player = engine.state.player();
    player.stats.base = {{"hp_max", 100}};
    player.hp = 60;
    engine.actor_build_changed.connect([this](Id actor, int64_t, Id) { rebuilt.push_back(actor.str()); });
    return engine;
  }
  // Whether a rebuild after the change reassembles the player.
  bool reassembles(const std::function<void(GameEngine&)>& change) {
    f.engine().rebuild();
    rebuilt.clear();
    change(f.engine());
    f.engine().rebuild();
    return std::find(rebuilt.begin(), rebuilt.end(), "player") != rebuilt.end();
  }
  EngineFixture f;
  std::vector<std::string> rebuilt;
};

TEST_F(Inputs, ResourcesCountOnlyWhenAHookReadThem) {
  f.scripted("T.reads").on_modifiers = [](const ModifierContext& context) {
    return std::vector<ValueModifier>{ValueModifier::flat("atk", context.mp())};
  };
  GameEngine& engine = start();
  EXPECT_FALSE(reassembles([](GameEngine& e) { e.state.player().hp = 10; }));
  f.own("T.reads");
  EXPECT_FALSE(reassembles([](GameEngine& e) { e.state.player().hp = 20; }));
  EXPECT_TRUE(reassembles([](GameEngine& e) { e.state.player().mp = 3; }));
  EXPECT_EQ(engine.state.player().stats.value("atk"), 3);
}

TEST_F(Inputs, AHitPointThresholdRebuildsOnlyWhenItsSideChanges) {
  for (bool inclusive : {false, true}) {
    SCOPED_TRACE(inclusive);
    EngineFixture fresh;
    std::swap(f, fresh);
    f.scripted("T.desperate").on_conversions = [inclusive](const ModifierContext& context) {
      return std::vector<AttributeConversion>{
          context.below_hp_ratio(ValueModifier::flat("atk", 10), 0.5, inclusive)};
    };
    GameEngine& engine = start();
    f.own("T.desperate");
    auto hp = [](double value) { return [value](GameEngine& e) { e.state.player().hp = value; }; };
    EXPECT_FALSE(reassembles(hp(55)));
    EXPECT_EQ(engine.state.player().stats.value("atk"), 0);
    EXPECT_EQ(reassembles(hp(50)), inclusive);
    EXPECT_TRUE(reassembles(hp(45)) || inclusive);
    EXPECT_EQ(engine.state.player().stats.value("atk"), 10);
    EXPECT_TRUE(reassembles(hp(70)));
    EXPECT_EQ(engine.state.player().stats.value("atk"), 0);
  }
}

TEST_F(Inputs, ProgressCountsOnlyWhereAHookReadIt) {
  f.scripted("T.counter").on_modifiers = [](const ModifierContext& context) {
    const Value* stacks = context.progress().find("stacks");
    return std::vector<ValueModifier>{ValueModifier::flat("atk", stacks ? stacks->as_real() : 0)};
  };
  f.scripted("T.quiet");
  start();
  InstanceRef counter = f.own("T.counter");
  InstanceRef quiet = f.own("T.quiet");
  EXPECT_TRUE(reassembles([&](GameEngine&) { counter->progress.set("stacks", 2); }));
  EXPECT_FALSE(reassembles([&](GameEngine&) { quiet->progress.set("stacks", 2); }));
}

TEST_F(Inputs, SourcesLevelsLoadoutAndTheHistoryForceARebuild) {
  f.content.define<EquipmentDefinition>("I.sword");
  GameEngine& engine = start();
  f.add_enemy();
  InstanceRef sword = f.own("I.sword");
  EXPECT_TRUE(reassembles([&](GameEngine&) { sword->equipped = true; }));
  EXPECT_TRUE(reassembles([](GameEngine& e) { e.state.level = 4; }));
  EXPECT_TRUE(reassembles([](GameEngine& e) { e.state.loadout = {"A1"}; }));
  EXPECT_TRUE(reassembles([](GameEngine& e) { e.state.history.claim("k"); }));
  EXPECT_EQ(rebuilt, std::vector<std::string>{"player"});  // the enemy ignores the player's history
  EXPECT_TRUE(reassembles([](GameEngine& e) { e.state.player().stats.grow("atk", 1); }));
  EXPECT_TRUE(reassembles([](GameEngine& e) { e.state.player().stats = StatSheet(); }));
  (void)engine;
}

TEST_F(Inputs, TheSourceComparisonIgnoresTheSheetAndResources) {
  GameEngine& engine = start();
  BuildInputs before(engine.state, "player");
  ActorState& player = engine.state.player();
  player.gold = 9;
  player.hp = 1;
  player.stats.grow("atk", 2);
  BuildInputs after(engine.state, "player");
  EXPECT_TRUE(after.matches_sources(before));
  EXPECT_FALSE(after.matches(before));
  f.own("T.any");
  EXPECT_FALSE(BuildInputs(engine.state, "player").matches_sources(before));
}

// Kept inputs checking the run in place answer as fresh inputs taken of it would.
TEST_F(Inputs, InPlaceChecksAgreeWithFreshInputs) {
  f.scripted("T.counter").on_modifiers = [](const ModifierContext& context) {
    const Value* stacks = context.progress().find("stacks");
    return std::vector<ValueModifier>{
        ValueModifier::flat("atk", stacks ? stacks->as_real() + context.mp() : 0)};
  };
  f.content.define<EquipmentDefinition>("I.blade");
  GameEngine& engine = start();
  InstanceRef counter = f.own("T.counter");
  InstanceRef blade = f.own("I.blade");
  const std::vector<std::pair<const char*, std::function<void(GameEngine&)>>> changes = {
      {"nothing", [](GameEngine&) {}},
      {"read progress", [&](GameEngine&) { counter->progress.set("stacks", 3); }},
      {"unread progress", [&](GameEngine&) { blade->progress.set("stacks", 3); }},
      {"read resource", [](GameEngine& e) { e.state.player().mp = 7; }},
      {"unread resource", [](GameEngine& e) { e.state.player().gold = 7; }},
      {"equipment", [&](GameEngine&) { blade->equipped = true; }},
      {"growth", [&](GameEngine&) { blade->item_growth.set("atk", 2.0); }},
      {"enhancement", [&](GameEngine&) { blade->enhancement = 1.5; }},
      {"accumulated term", [&](GameEngine&) { blade->accumulated.push_back(ValueModifier::flat("atk", 1)); }},
      {"attribute", [](GameEngine& e) { e.state.player().stats.grow("atk", 1); }},
      {"history", [](GameEngine& e) { e.state.history.claim("k"); }},
      {"history bits", [](GameEngine& e) { e.state.history.purchase_spent = -0.0; }},
      {"loadout", [](GameEngine& e) { e.state.loadout = {"A1"}; }},
      {"item order", [&](GameEngine& e) { e.state.item_order = {blade->uid}; }},
      {"lost source", [&](GameEngine& e) { std::erase(e.state.instances, blade); }},
  };
  for (const auto& [name, change] : changes) {
    SCOPED_TRACE(name);
    engine.rebuild();
    BuildInputs kept(engine.state, "player");
    kept.progress_reads.set(counter->uid, true);
    kept.resource_reads.set("mp", true);
    kept.keep_read_progress();
    change(engine);
    const BuildInputs fresh(engine.state, "player");
    EXPECT_EQ(kept.sources_hold(engine.state, "player"), fresh.matches_sources(kept));
    EXPECT_EQ(kept.holds(engine.state, "player"), fresh.matches(kept));
    EXPECT_EQ(kept.holds_given_sources(engine.state, "player", fresh), fresh.matches(kept));
    EXPECT_EQ(fresh.matches(kept),
              std::string_view(name) == "nothing" || std::string_view(name).starts_with("unread"));
  }
}

}  // namespace
}  // namespace wf
