#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "content/kit/status_row.h"
#include "engine/context_snapshot.h"
#include "fixtures/engine_fixture.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/consumable_definition.h"
#include "model/definitions/definition_table.h"
#include "model/definitions/equipment_definition.h"
#include "model/definitions/status_definition.h"
#include "support/holdings_check.h"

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
  // A write of progress, whether a rebuild after it assembles the player
  // again, and the atk the player has then.
  struct ProgressWrite {
    const char* name;
    std::function<void()> change;
    bool assembles;
    double atk;
  };
  // A status of a class the table knows.
  void define_status(const DefinitionTable& table, const char* class_path, Id id,
                     std::vector<Id> categories = {},
                     StatusDefinition::Stacking stacking = StatusDefinition::Stacking::REFRESH) {
    std::unique_ptr<ContentDefinition> made = table.make(class_path);
    auto& definition = static_cast<StatusDefinition&>(*made);
    definition.id = id;
    definition.display_name = id.str();
    definition.categories = std::move(categories);
    definition.stacking = stacking;
    f.content.add(std::move(made));
  }
  // The player's inputs after a rebuild, kept as a computation that read the
  // source's whole progress keeps them.
  BuildInputs kept_reading(GameEngine& engine, const ContentInstance& source) {
    engine.rebuild();
    BuildInputs kept(engine.state, "player", &engine.registry);
    kept.progress_reads.set(source.uid, true);
    kept.keep_read_progress();
    return kept;
  }
  // The player's inputs kept over S.bolster then S.smolder, alone on its list.
  BuildInputs kept_over_bolster_and_smolder(GameEngine& engine) {
    engine.state.player().effects.clear();
    f.apply_status("S.bolster");
    f.apply_status("S.smolder");
    engine.rebuild();
    BuildInputs kept(engine.state, "player", &engine.registry);
    kept.keep_read_progress();
    EXPECT_TRUE(kept.holds(engine.state, "player"));
    return kept;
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
  EXPECT_TRUE(reassembles([&](GameEngine&) { counter->edit_progress().set("stacks", 2); }));
  EXPECT_FALSE(reassembles([&](GameEngine&) { quiet->edit_progress().set("stacks", 2); }));
}

// Inputs retaken under new holdings pair the reads with the sources afresh,
// though as many as before: the progress of a reader swapped in is kept, and
// a write of it counts.
TEST_F(Inputs, AReaderSwappedInUnderNewHoldingsIsKept) {
  f.scripted("T.counter");
  f.scripted("T.quiet");
  GameEngine& engine = start();
  const InstanceRef counter = f.own("T.counter");
  const InstanceRef quiet = f.own("T.quiet");
  BuildInputs kept = kept_reading(engine, *counter);
  std::erase_if(engine.state.instances.edit(), [&](const InstanceRef& i) { return i == quiet; });
  const InstanceRef tally = f.own("T.quiet");
  kept.retake(engine.state, "player");
  kept.progress_reads.set(counter->uid, true);
  kept.progress_reads.set(tally->uid, true);
  kept.keep_read_progress();
  EXPECT_TRUE(kept.holds(engine.state, "player"));
  tally->edit_progress().set("stacks", 1);
  EXPECT_FALSE(kept.progress_holds(*tally));
  EXPECT_FALSE(kept.holds(engine.state, "player"));
}

// Progress counts key by key: a hook that reads one key is assembled again
// for a write of that key (and sees it at once), never for a write of a key no
// hook read; a hook that reads the whole progress counts every key.
TEST_F(Inputs, AProgressWriteReassemblesOnlyWhereAHookReadThatKey) {
  int assemblies = 0;
  f.scripted("T.keyed").on_modifiers = [&assemblies](const ModifierContext& context) {
    ++assemblies;
    const Value* stacks = context.progress_at("stacks");
    return std::vector<ValueModifier>{ValueModifier::flat("atk", stacks ? stacks->as_real() : 0)};
  };
  f.scripted("T.whole").on_modifiers = [](const ModifierContext& context) {
    return std::vector<ValueModifier>{
        ValueModifier::flat("armor", static_cast<double>(context.progress().size()))};
  };
  f.scripted("T.unread");
  GameEngine& engine = start();
  InstanceRef keyed = f.own("T.keyed");
  InstanceRef unread = f.own("T.unread");
  engine.rebuild();
  const std::vector<ProgressWrite> cases = {
      {"read key", [&] { keyed->edit_progress().set("stacks", 2); }, true, 2},
      {"unread key", [&] { keyed->edit_progress().set("echo", 1); }, false, 2},
      {"unread key again", [&] { keyed->edit_progress().set("echo", 2); }, false, 2},
      {"read key to the same value", [&] { keyed->edit_progress().set("stacks", 2); }, false, 2},
      {"unread key erased", [&] { keyed->edit_progress().erase("echo"); }, false, 2},
      {"both keys in one command",
       [&] {
         keyed->edit_progress().set("stacks", 3);
         keyed->edit_progress().set("echo", 5);
         keyed->edit_progress().set("stacks", 4);
       },
       true, 4},
      {"read key erased", [&] { keyed->edit_progress().erase("stacks"); }, true, 0},
      {"read key written back", [&] { keyed->edit_progress().set("stacks", 1); }, true, 1},
      {"a source no hook read", [&] { unread->edit_progress().set("stacks", 9); }, false, 1},
  };
  for (const ProgressWrite& c : cases) {
    SCOPED_TRACE(c.name);
    const int before = assemblies;
    EXPECT_EQ(reassembles([&](GameEngine&) { c.change(); }), c.assembles);
    EXPECT_EQ(assemblies - before, c.assembles ? 1 : 0);
    EXPECT_EQ(engine.state.player().stats.value("atk"), c.atk);
  }
  // The whole dictionary read: any key of it counts.
  InstanceRef whole = f.own("T.whole");
  engine.rebuild();
  EXPECT_TRUE(reassembles([&](GameEngine&) { whole->edit_progress().set("echo", 1); }));
  EXPECT_EQ(engine.state.player().stats.value("armor"), 1);
  EXPECT_FALSE(reassembles([&](GameEngine&) { keyed->edit_progress().set("echo", 7); }));
}

// A key read as a band counts only as the band: a write that keeps the value
// between the same bounds keeps the build, one that leaves them assembles it
// again; above the last bound the hook reads the value itself, as the
// dreamer does, and every write of it counts.
TEST_F(Inputs, AProgressKeyReadAsABandReassemblesOnlyWhenTheValueLeavesIt) {
  f.scripted("T.banded").on_modifiers = [](const ModifierContext& context) {
    const double bounds[] = {20, 40};
    const size_t band = context.progress_band("depth", bounds);
    const double deep = band == 2 ? context.progress_at("depth")->as_real() : 0;
    return std::vector<ValueModifier>{ValueModifier::flat("atk", 10.0 * static_cast<double>(band) + deep)};
  };
  GameEngine& engine = start();
  InstanceRef banded = f.own("T.banded");
  engine.rebuild();
  auto depth = [&](Value value) { return [&banded, value] { banded->edit_progress().set("depth", value); }; };
  const std::vector<ProgressWrite> cases = {
      {"within the first band", depth(5), false, 0},
      {"at its upper bound", depth(20), false, 0},
      {"a text reads as 0", depth("deep"), false, 0},
      {"just past the bound", depth(20.5), true, 10},
      {"within the second band", depth(33), false, 10},
      {"at the second bound", depth(40), false, 10},
      {"the last band, read whole", depth(41), true, 61},
      {"moved in the last band", depth(45), true, 65},
      {"back into the first", depth(int64_t{3}), true, 0},
      {"erased", [&] { banded->edit_progress().erase("depth"); }, false, 0},
      {"an unread key", [&] { banded->edit_progress().set("other", 1); }, false, 0},
  };
  for (const ProgressWrite& c : cases) {
    SCOPED_TRACE(c.name);
    const std::shared_ptr<const ContextSnapshot> seen = engine.snapshot();
    EXPECT_EQ(reassembles([&](GameEngine&) { c.change(); }), c.assembles);
    EXPECT_EQ(engine.state.player().stats.value("atk"), c.atk);
    // A build kept leaves the hooks' snapshot of the run as it was.
    EXPECT_EQ(engine.snapshot() == seen, !c.assembles);
  }
}

// A hook that reads a band but gives the value itself breaks what the band
// promises: trusted alone, its build keeps the stale terms; the verified mode
// holds the hook's terms on the progress now against those on the progress
// kept and says so.
TEST_F(Inputs, AHookThatReadsMoreThanItsBandFailsTheVerifiedMode) {
  ASSERT_TRUE(GameState::verify_holdings);
  f.scripted("T.lying").on_modifiers = [](const ModifierContext& context) {
    const double bounds[] = {20};
    context.progress_band("depth", bounds);
    const Value* depth = context.unrecorded_progress().find("depth");
    return std::vector<ValueModifier>{ValueModifier::flat("atk", depth ? depth->as_real() : 0)};
  };
  GameEngine& engine = start();
  InstanceRef lying = f.own("T.lying");
  lying->edit_progress().set("depth", 5);
  engine.rebuild();
  EXPECT_EQ(engine.state.player().stats.value("atk"), 5);
  {
    const testing_support::UncheckedHoldings unchecked;
    EXPECT_FALSE(reassembles([&](GameEngine&) { lying->edit_progress().set("depth", 7); }));
    EXPECT_EQ(engine.state.player().stats.value("atk"), 5);
  }
  lying->edit_progress().set("depth", 9);
  try {
    engine.rebuild();
    ADD_FAILURE() << "the band held a build whose terms moved";
  } catch (const CheckFailure& failure) {
    EXPECT_NE(std::string(failure.what()).find("kept in its band"), std::string::npos) << failure.what();
  }
}

// A status whose hook reads its dream as a band: 0 at -40 or below, else 5.
struct DreamingStatus : StatusDefinition {
  std::vector<ValueModifier> modifiers(const ModifierContext& context) const override {
    const double bounds[] = {-40};
    return {ValueModifier::flat("atk", 5.0 * static_cast<double>(context.progress_band("dream", bounds)))};
  }
};

// A status read as a band keeps its actor's build while written within it,
// through assemblies for other causes, and assembles it again once it leaves.
TEST_F(Inputs, AStatusHeldThroughItsBandStaysInPlaceThroughAnotherAssembly) {
  ASSERT_TRUE(GameState::verify_holdings);
  f.content.define<DreamingStatus>("S.dreaming");
  GameEngine& engine = start();
  ActorState& enemy_actor = f.add_enemy();
  const Id enemy = enemy_actor.id;
  StatusRef dreaming = f.apply_status("S.dreaming", enemy);
  dreaming->edit_progress().set("dream", 16);
  engine.rebuild();
  const auto enemy_reassembles = [&](const std::function<void()>& change) {
    rebuilt.clear();
    change();
    engine.rebuild();
    return std::find(rebuilt.begin(), rebuilt.end(), enemy.str()) != rebuilt.end();
  };
  const auto atk = [&] { return engine.state.actor(enemy).stats.value("atk"); };
  EXPECT_EQ(atk(), 5);
  for (int64_t dream : {14, 12}) {
    EXPECT_FALSE(enemy_reassembles([&] { dreaming->edit_progress().set("dream", dream); }));
    EXPECT_TRUE(enemy_reassembles([&] { enemy_actor.stats.base.set("atk", static_cast<double>(dream)); }));
    EXPECT_EQ(atk(), 5 + dream);
  }
  EXPECT_TRUE(enemy_reassembles([&] { dreaming->edit_progress().set("dream", -41); }));
  EXPECT_EQ(atk(), 12);
}

TEST_F(Inputs, SourcesLevelsLoadoutAndTheHistoryForceARebuild) {
  f.content.define<EquipmentDefinition>("I.sword");
  GameEngine& engine = start();
  f.add_enemy();
  InstanceRef sword = f.own("I.sword");
  EXPECT_TRUE(reassembles([&](GameEngine&) { sword->equipped = true; }));
  EXPECT_TRUE(reassembles([](GameEngine& e) { e.state.level = 4; }));
  EXPECT_EQ(rebuilt, std::vector<std::string>{"player"});  // the enemy's build is of its own level
  EXPECT_FALSE(reassembles([](GameEngine& e) { e.state.actor("enemy").level_offset = 2; }));
  EXPECT_EQ(rebuilt, std::vector<std::string>{"enemy"});
  EXPECT_EQ(engine.build("enemy")->level, 2);
  EXPECT_TRUE(reassembles([](GameEngine& e) { e.state.loadout = {"A1"}; }));
  EXPECT_TRUE(reassembles([](GameEngine& e) { e.state.history.record_acquisition("I.sword"); }));
  EXPECT_EQ(rebuilt, std::vector<std::string>{"player"});  // the enemy ignores the player's history
  // Once claims are read by no hook: a claim keeps the build.
  EXPECT_FALSE(reassembles([](GameEngine& e) { e.state.history.claim("k"); }));
  EXPECT_TRUE(reassembles([](GameEngine& e) { e.state.player().stats.grow("atk", 1); }));
  EXPECT_TRUE(reassembles([](GameEngine& e) { e.state.player().stats = StatSheet(); }));
  (void)engine;
}

// A passive find is no source, but the build counts it: its coming, its
// fields and its place in the item order reassemble, as a source's do.
TEST_F(Inputs, PassiveFindsReassembleThroughThePrintsOfTheSourceIndex) {
  f.content.define<ConsumableDefinition>("C.pebble");
  f.scripted("T.plain");
  start();
  f.own("T.plain");
  InstanceRef pebble;
  EXPECT_TRUE(reassembles([&](GameEngine&) { pebble = f.own("C.pebble"); }));
  EXPECT_TRUE(reassembles([&](GameEngine&) { pebble->enhancement = 0.5; }));
  EXPECT_TRUE(reassembles([&](GameEngine& e) { e.state.item_order.push_back(pebble->uid); }));
  EXPECT_FALSE(reassembles([&](GameEngine&) { pebble->quantity = 3; }));  // no build reads it
  EXPECT_TRUE(reassembles([&](GameEngine& e) { std::erase(e.state.instances.edit(), pebble); }));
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
      // Progress writers renew the instance's revision, as every writer in a command does.
      {"read progress", [&](GameEngine&) { counter->edit_progress().set("stacks", 3); }},
      {"unread progress", [&](GameEngine&) { blade->edit_progress().set("stacks", 3); }},
      {"read resource", [](GameEngine& e) { e.state.player().mp = 7; }},
      {"unread resource", [](GameEngine& e) { e.state.player().gold = 7; }},
      // Each change of the holdings renews their number, as every writer does.
      {"equipment",
       [&](GameEngine& e) {
         blade->equipped = true;
         e.state.renew_holdings();
       }},
      {"growth",
       [&](GameEngine& e) {
         blade->item_growth.set("atk", 2.0);
         e.state.renew_holdings();
       }},
      {"enhancement",
       [&](GameEngine& e) {
         blade->enhancement = 1.5;
         e.state.renew_holdings();
       }},
      {"accumulated term",
       [&](GameEngine& e) {
         blade->accumulated.push_back(ValueModifier::flat("atk", 1));
         e.state.renew_holdings();
       }},
      {"attribute", [](GameEngine& e) { e.state.player().stats.grow("atk", 1); }},
      {"history", [](GameEngine& e) { e.state.history.record_acquisition("T.counter"); }},
      {"unread once claim", [](GameEngine& e) { e.state.history.claim("k"); }},
      {"history bits", [](GameEngine& e) { e.state.history.purchase_spent = -0.0; }},
      {"loadout", [](GameEngine& e) { e.state.loadout = {"A1"}; }},
      {"item order",
       [&](GameEngine& e) {
         e.state.item_order = {blade->uid};
         e.state.renew_holdings();
       }},
      {"lost source",
       [&](GameEngine& e) {
         std::erase(e.state.instances.edit(), blade);
         e.state.renew_holdings();
       }},
      // Behind the growth above, which stays: the checks that pass over it see the rest.
      {"base value", [](GameEngine& e) { e.state.player().stats.base.set("atk", 5); }},
      {"growth rewritten", [](GameEngine& e) { e.state.player().stats.permanent.set("atk", 9); }},
      // Maps and id lists are compared as blocks: a change in their last word counts.
      {"first base value rewritten", [](GameEngine& e) { e.state.player().stats.base.set("hp_max", 90); }},
      {"last base value rewritten", [](GameEngine& e) { e.state.player().stats.base.set("atk", 6); }},
      {"action", [](GameEngine& e) { e.state.player().actions.push_back("A2"); }},
      {"last action", [](GameEngine& e) { e.state.player().actions.back() = "A3"; }},
      {"passive action", [](GameEngine& e) { e.state.player().passive_actions.push_back("A4"); }},
      {"baked attribute", [](GameEngine& e) { e.state.player().baked_attributes.push_back("atk"); }},
      {"last loadout slot", [](GameEngine& e) { e.state.loadout = {"A5"}; }},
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
    // Found equal first, the growth is passed over.
    if (kept.same_growth(engine.state.player().stats.permanent)) {
      EXPECT_EQ(kept.holds(engine.state, "player", true), fresh.matches(kept));
      EXPECT_EQ(kept.holds_given_sources(engine.state, "player", fresh, true), fresh.matches(kept));
    }
    EXPECT_EQ(fresh.matches(kept),
              std::string_view(name) == "nothing" || std::string_view(name).starts_with("unread"));
  }
}

// A growth taken in place leaves the words fresh inputs have: a named stat's
// value word alone, or every growth word, or the words taken whole when a
// stat is new. A stat named beside another growth fails the verified mode.
TEST_F(Inputs, AGrowthTakenInPlaceIsTheFreshInputsGrowth) {
  struct Case {
    const char* name;
    std::vector<std::pair<Id, double>> growths;
    Id named;
    bool vouched;
  };
  const std::vector<Case> cases{
      {"first stat named", {{"atk", 3}}, "atk", true},
      {"middle stat named", {{"armor", 4}}, "armor", true},
      {"last stat named", {{"hp_max", 5}}, "hp_max", true},
      {"none named", {{"atk", 3}, {"armor", -1}}, Id(), true},
      {"new stat named", {{"luck", 2}}, "luck", true},
      {"named beside another", {{"atk", 3}, {"armor", 1}}, "atk", false},
  };
  GameEngine& engine = start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StatMap& permanent = engine.state.player().stats.permanent;
    permanent = {{"atk", 1}, {"armor", 2}, {"hp_max", 3}};
    engine.rebuild();
    BuildInputs kept(engine.state, "player", &engine.registry);
    for (const auto& [stat, gain] : c.growths) engine.state.player().stats.grow(stat, gain);
    const BuildInputs fresh(engine.state, "player", &engine.registry);
    try {
      kept.take_growth(engine.state.player(), c.named);
      EXPECT_TRUE(c.vouched);
      EXPECT_EQ(kept.attributes, fresh.attributes);
      EXPECT_TRUE(kept.same_growth(permanent));
    } catch (const CheckFailure& failure) {
      EXPECT_FALSE(c.vouched) << failure.what();
    }
  }
}

// While the holdings number stands, kept inputs trust it and compare only the
// actor's own part; a walk that finds the holdings unchanged under a new
// number takes that number. Every test also walks the holdings behind each
// trusted check, which catches a writer that forgot to renew the number.
TEST_F(Inputs, AnUnchangedHoldingsNumberIsTrustedAndCheckedInTests) {
  f.content.define<EquipmentDefinition>("I.blade");
  GameEngine& engine = start();
  InstanceRef blade = f.own("I.blade");
  engine.rebuild();
  const BuildInputs kept(engine.state, "player");
  engine.state.renew_holdings();  // nothing changed
  EXPECT_TRUE(kept.holds(engine.state, "player"));
  blade->equipped = true;  // and the number left as it is
  {
    const testing_support::UncheckedHoldings unchecked;
    EXPECT_TRUE(kept.sources_hold(engine.state, "player"));
    EXPECT_TRUE(kept.holds(engine.state, "player"));
  }
  EXPECT_THROW(kept.sources_hold(engine.state, "player"), CheckFailure);
  EXPECT_THROW(kept.holds(engine.state, "player"), CheckFailure);
  engine.state.renew_holdings();
  EXPECT_FALSE(kept.sources_hold(engine.state, "player"));
  EXPECT_FALSE(kept.holds(engine.state, "player"));
}

// A battle beginning or ending counts only for an actor with a source that
// acts only in battle: an auxiliary action, active while slotted.
TEST_F(Inputs, ABattleCountsOnlyForAnActorWithASourceOfBattle) {
  f.scripted("T.plain");
  f.content.define<ActionDefinition>("A.aux").category = ActionDefinition::Category::AUXILIARY;
  GameEngine& engine = start();
  f.own("T.plain");
  auto battle = [this](bool on) {
    return [this, on](GameEngine& e) {
      if (on)
        f.start_battle();
      else
        e.state.battle = BattleState();
    };
  };
  EXPECT_FALSE(reassembles(battle(true)));
  EXPECT_FALSE(reassembles(battle(false)));
  f.own("A.aux");
  engine.state.loadout = {"A.aux"};
  EXPECT_TRUE(reassembles(battle(true)));
  EXPECT_TRUE(reassembles(battle(false)));
}

// The player's kept inputs stay trusted while only the enemy's instances change.
TEST_F(Inputs, AnotherOwnersChangeLeavesTheTrustedNumberAlone) {
  f.content.define<EquipmentDefinition>("I.blade");
  GameEngine& engine = start();
  f.add_enemy();
  InstanceRef blade = f.own("I.blade");
  engine.rebuild();
  const BuildInputs kept(engine.state, "player");
  f.own("I.blade", "enemy");  // renews the enemy's number
  blade->equipped = true;     // and the player's left as it is
  {
    const testing_support::UncheckedHoldings unchecked;
    EXPECT_TRUE(kept.sources_hold(engine.state, "player"));
  }
  EXPECT_THROW(kept.sources_hold(engine.state, "player"), CheckFailure);
  engine.state.renew_holdings("player");
  EXPECT_FALSE(kept.sources_hold(engine.state, "player"));
}

// Within a rebuild, what a build input takes of the actor's owned instances
// is kept under its holdings number: another owner's change, which renews the
// run's number and with it the run's lookups, leaves it as it was; a check
// walks it in tests.
// A run with an enemy, the player owning T.first; T.second and I.blade defined.
GameEngine& start_with_one_talent(Inputs& inputs) {
  inputs.f.scripted("T.first");
  inputs.f.scripted("T.second");
  inputs.f.content.define<EquipmentDefinition>("I.blade");
  GameEngine& engine = inputs.start();
  inputs.f.add_enemy();
  inputs.f.own("T.first");
  return engine;
}

TEST_F(Inputs, TheOwnedPartOfABuildInputIsKeptUnderTheOwnersNumber) {
  GameEngine& engine = start_with_one_talent(*this);
  GameEngine::OwnedInputs kept;
  auto talents = [&] {
    return GameEngine::build_input(engine.state, engine.registry, "player", &kept).talents.size();
  };
  EXPECT_EQ(talents(), 1u);
  engine.state.instances.push_back(engine.state.make_numbered("T.second", "player"));
  f.own("I.blade", "enemy");  // renews the enemy's number and the run's, the player's left as it is
  {
    const testing_support::UncheckedHoldings unchecked;
    EXPECT_EQ(talents(), 1u);
  }
  try {
    talents();
    ADD_FAILURE() << "the kept owned instances passed a changed holdings";
  } catch (const CheckFailure& failure) {
    EXPECT_NE(std::string(failure.what()).find("kept for its build"), std::string::npos) << failure.what();
  }
  engine.state.renew_holdings("player");
  EXPECT_EQ(talents(), 2u);
}

TEST_F(Inputs, AnotherOwnersChangingHoldingsLeaveTheOwnedPartKeptOfAnActor) {
  GameEngine& engine = start_with_one_talent(*this);
  GameEngine::OwnedInputs kept;
  auto talents = [&](Id actor) {
    return GameEngine::build_input(engine.state, engine.registry, actor, &kept).talents.size();
  };
  EXPECT_EQ(talents("player"), 1u);
  // More numbers of the enemy's than there are places: each new one takes the enemy's oldest.
  for (int i = 0; i < 6; ++i) {
    f.own("I.blade", "enemy");
    EXPECT_EQ(talents("enemy"), 0u);
  }
  // A talent slipped in under the player's number: only the kept part, still in place, leaves it out.
  engine.state.instances.push_back(engine.state.make_numbered("T.second", "player"));
  const testing_support::UncheckedHoldings unchecked;
  EXPECT_EQ(talents("player"), 1u);
}

// Statuses of classes the definition table knows.
struct Smoldering : StatusDefinition {
  EffectList on_tick(const RuleContext&) const override { return {}; }
};
struct Bolstering : StatusDefinition {
  std::vector<ValueModifier> modifiers(const ModifierContext&) const override {
    return {ValueModifier::flat("atk", 5)};
  }
};
// S.smolder, which the build does not see, and S.bolster, which it does.
void define_smolder_and_bolster(Inputs& inputs) {
  DefinitionTable table;
  table.add<Smoldering>("Smoldering");
  table.add<Bolstering>("Bolstering");
  inputs.define_status(table, "Smoldering", "S.smolder");
  inputs.define_status(table, "Bolstering", "S.bolster");
}

// A status whose class gives the build nothing, with no category and no
// terms of its own, comes and goes without a reassembly; any of those makes one.
TEST_F(Inputs, OnlyStatusesTheBuildCanSeeRebuildIt) {
  DefinitionTable table;
  table.add<Smoldering>("Smoldering");
  table.add<Bolstering>("Bolstering");
  define_status(table, "Smoldering", "S.smolder");
  define_status(table, "Smoldering", "S.mark", {"debuff"});
  define_status(table, "Bolstering", "S.bolster");
  // A row of swaps alone reaches the build through them.
  table.add<content::RowStatus>("Swapping", content::StatusRow{.swaps = {{"strength", "atk"}}});
  define_status(table, "Swapping", "S.swap");
  GameEngine& engine = start();
  const StatSheet& stats = engine.state.player().stats;
  engine.state.player().stats.base.set("strength", 7);
  engine.rebuild();
  const double strength = stats.value("strength"), atk = stats.value("atk");
  auto apply = [&](Id id) { return [this, id](GameEngine&) { f.apply_status(id); }; };
  auto clear = [](GameEngine& e) { e.state.player().effects.clear(); };
  EXPECT_TRUE(reassembles(apply("S.swap")));
  EXPECT_EQ(stats.value("atk"), strength);
  EXPECT_EQ(stats.value("strength"), atk);
  EXPECT_TRUE(reassembles(clear));
  engine.state.player().stats.base.erase("strength");
  EXPECT_FALSE(reassembles(apply("S.smolder")));
  EXPECT_FALSE(reassembles(clear));
  EXPECT_TRUE(reassembles(apply("S.mark")));  // the build lists its category
  EXPECT_TRUE(reassembles(clear));
  EXPECT_TRUE(reassembles(apply("S.bolster")));
  EXPECT_EQ(engine.state.player().stats.value("atk"), 5);
  EXPECT_TRUE(reassembles(clear));
  EXPECT_EQ(engine.state.player().stats.value("atk"), 0);
  EXPECT_TRUE(reassembles([&](GameEngine&) {
    f.apply_status("S.smolder")->accumulated.push_back(ValueModifier::flat("atk", 2));
  }));
  EXPECT_EQ(engine.state.player().stats.value("atk"), 2);
}

struct Counting : StatusDefinition {
  std::vector<ValueModifier> modifiers(const ModifierContext& context) const override {
    const Value* stacks = context.progress().find("stacks");
    return {ValueModifier::flat("atk", stacks ? stacks->as_real() : 0)};
  }
};

// While the actor's statuses keep the revisions seen last, kept inputs pass
// over their words; every writer of a status renews its revision. Every test
// also feeds the statuses behind each trusted check, which catches a writer
// that forgot to.
TEST_F(Inputs, UnchangedStatusRevisionsAreTrustedAndCheckedInTests) {
  DefinitionTable table;
  table.add<Counting>("Counting");
  define_status(table, "Counting", "S.count");
  GameEngine& engine = start();
  const StatusRef counter = f.apply_status("S.count");
  auto kept_now = [&] { return kept_reading(engine, *counter); };
  const std::vector<std::pair<const char*, std::function<void()>>> writes = {
      {"progress", [&] { counter->edit_progress().set("stacks", 2); }},
      {"a term", [&] { counter->accumulate(ValueModifier::flat("atk", 1)); }},
      {"the list", [&] { engine.state.player().effects.clear(); }},
  };
  for (const auto& [name, write] : writes) {
    SCOPED_TRACE(name);
    const BuildInputs kept = kept_now();
    const testing_support::UncheckedHoldings unchecked;
    EXPECT_TRUE(kept.holds(engine.state, "player"));
    write();
    EXPECT_FALSE(kept.holds(engine.state, "player"));
  }
  engine.state.player().effects = {counter};
  const BuildInputs kept = kept_now();
  counter->revision.renew();  // and nothing changed: the words are found the same
  EXPECT_TRUE(kept.holds(engine.state, "player"));
  counter->progress.set("stacks", 5);  // and the revision left as it is
  {
    const testing_support::UncheckedHoldings unchecked;
    EXPECT_TRUE(kept.holds(engine.state, "player"));
  }
  EXPECT_THROW(kept.holds(engine.state, "player"), CheckFailure);
  counter->revision.renew();
  EXPECT_FALSE(kept.holds(engine.state, "player"));
}

// Statuses added behind unchanged ones are told at once; the in-place check
// agrees with fresh inputs whichever way the list changed.
TEST_F(Inputs, StatusesAddedBehindUnchangedOnesAgreeWithFreshInputs) {
  define_smolder_and_bolster(*this);
  GameEngine& engine = start();
  using Change = std::function<void()>;
  StatusList& effects = engine.state.player().effects;
  const std::vector<std::tuple<const char*, Change, bool>> changes = {
      // the change, whether the kept inputs still hold
      {"an unseen status", [&] { f.apply_status("S.smolder"); }, true},
      {"a seen status", [&] { f.apply_status("S.bolster"); }, false},
      {"an unseen, then a seen one",
       [&] {
         f.apply_status("S.smolder");
         f.apply_status("S.bolster");
       },
       false},
      {"a written first status and an unseen one",
       [&] {
         effects.front()->revision.renew();
         f.apply_status("S.smolder");
       },
       true},
      {"the first gone, a seen one added",
       [&] {
         effects.erase(effects.begin());
         f.apply_status("S.bolster");
       },
       false},
      {"a copy of the seen one",
       [&] { effects.push_back(std::make_shared<EffectInstance>(*effects.front())); }, false},
      // Around the seen ones, unseen statuses may come, go or change.
      {"the unseen one gone", [&] { effects.erase(effects.begin() + 1); }, true},
      {"the unseen one renewed", [&] { effects.back()->revision.renew(); }, true},
      {"the unseen one put first",
       [&] {
         const StatusRef unseen = effects.back();
         effects.pop_back();
         unseen->revision.renew();
         effects.insert(effects.begin(), unseen);
       },
       true},
      {"the seen one gone, the unseen one kept", [&] { effects.erase(effects.begin()); }, false},
      {"a seen one put before the unseen one",
       [&] {
         const StatusRef copy = std::make_shared<EffectInstance>(*effects.front());
         copy->revision.renew();
         effects.insert(effects.begin() + 1, copy);
       },
       false},
      {"the seen one given a term, the unseen one gone",
       [&] {
         effects.front()->accumulate(ValueModifier::flat("atk", 1));
         effects.pop_back();
       },
       false},
      {"the seen one put behind the unseen one, renewed",
       [&] {
         const StatusRef seen = effects.front();
         effects.erase(effects.begin());
         seen->revision.renew();
         effects.push_back(seen);
       },
       true},
  };
  for (const auto& [name, change, holds] : changes) {
    SCOPED_TRACE(name);
    BuildInputs kept = kept_over_bolster_and_smolder(engine);
    change();
    EXPECT_EQ(kept.holds(engine.state, "player"), holds);
    EXPECT_EQ(kept.holds_through_growth(engine.state, "player"), holds);
    EXPECT_EQ(BuildInputs(engine.state, "player", &engine.registry).matches(kept), holds);
  }
}

// S.bolster, S.count and S.smolder, each applied stacking on its own.
void define_independent_statuses(Inputs& inputs, DefinitionTable& table) {
  table.add<Bolstering>("Bolstering");
  table.add<Counting>("Counting");
  table.add<Smoldering>("Smoldering");
  constexpr auto INDEPENDENT = StatusDefinition::Stacking::INDEPENDENT;
  inputs.define_status(table, "Bolstering", "S.bolster", {}, INDEPENDENT);
  inputs.define_status(table, "Counting", "S.count", {}, INDEPENDENT);
  inputs.define_status(table, "Smoldering", "S.smolder", {}, INDEPENDENT);
}

// Three S.count statuses on the player and an I.blade to own; inputs kept over
// the statuses as read, then retaken after a change past them, so that all
// three keep their words.
struct KeptCounts {
  explicit KeptCounts(Inputs& inputs) : inputs(inputs) {
    define_independent_statuses(inputs, table);
    inputs.f.content.define<EquipmentDefinition>("I.blade");
    engine = &inputs.start();
  }
  StatusList& effects() const { return engine->state.player().effects; }
  // The statuses' reads as given (null: not read), told to begin with the head.
  void read(BuildInputs& kept, const std::vector<Value>& reads, AnswerReadsHead head = {}) const {
    for (size_t i = 0; i < reads.size(); ++i)
      if (!reads[i].is_null()) kept.progress_reads.set(effects()[i]->uid, reads[i]);
    kept.reads_head = head;
    kept.keep_read_progress();
  }
  BuildInputs retaken(const std::vector<Value>& reads, AnswerReadsHead head = {}) {
    effects().clear();
    for (int i = 0; i < 3; ++i) inputs.f.apply_status("S.count");
    engine->rebuild();
    BuildInputs kept(engine->state, "player", &engine->registry);
    read(kept, reads, head);
    inputs.f.own("I.blade");
    kept.retake(engine->state, "player");
    EXPECT_EQ(kept.unchanged().statuses, 3u);
    return kept;
  }
  Inputs& inputs;
  DefinitionTable table;
  GameEngine* engine = nullptr;
};

// A status's arrival reassembles only what it touches: through arrivals,
// removals and a checkpoint loaded in the middle, the sheet is always the one
// a fresh engine makes from the same run.
// The list's number moves with every write but an append, and with every
// renewal of a status it holds; a status it let go, or a copy, moves it no more.
// Across the last few writes it still vouches for the head before the first
// place they touched, but not across a renewal.
TEST(StatusLists, TheChangeNumberVouchesForTheHeadBeforeTheWrites) {
  const auto status = [] { return std::make_shared<EffectInstance>(); };
  using Write = std::function<void(StatusList&, std::vector<StatusRef>&)>;
  const std::vector<std::tuple<const char*, Write, size_t>> writes = {
      // the write, how many of the two seen statuses the list still vouches for
      {"nothing", [](StatusList&, std::vector<StatusRef>&) {}, 2},
      {"an append", [&](StatusList& list, std::vector<StatusRef>&) { list.push_back(status()); }, 2},
      {"a held status renewed", [](StatusList&, std::vector<StatusRef>& held) { held[1]->revision.renew(); },
       0},
      {"a held status assigned",
       [](StatusList&, std::vector<StatusRef>& held) { *held[0] = EffectInstance(); }, 0},
      {"an appended one renewed",
       [&](StatusList& list, std::vector<StatusRef>&) {
         list.push_back(status());
         list.back()->revision.renew();
       },
       0},
      {"the second taken out", [](StatusList& list, std::vector<StatusRef>& held) { erase(list, held[1]); },
       1},
      {"the first taken out", [](StatusList& list, std::vector<StatusRef>& held) { erase(list, held[0]); },
       0},
      {"one put in front",
       [&](StatusList& list, std::vector<StatusRef>&) { list.insert(list.begin(), status()); }, 0},
      {"one put in behind the first",
       [&](StatusList& list, std::vector<StatusRef>&) { list.insert(list.begin() + 1, status()); }, 1},
      {"the last dropped", [](StatusList& list, std::vector<StatusRef>&) { list.pop_back(); }, 1},
      {"an appended one dropped",
       [&](StatusList& list, std::vector<StatusRef>&) {
         list.push_back(status());
         list.pop_back();
       },
       2},
      {"writes at the end, then one nearer the head",
       [&](StatusList& list, std::vector<StatusRef>&) {
         list.push_back(status());
         list.pop_back();
         list.pop_back();
       },
       1},
      {"more writes than the list remembers",
       [&](StatusList& list, std::vector<StatusRef>&) {
         for (int i = 0; i < 5; ++i) {
           list.push_back(status());
           list.pop_back();
         }
       },
       0},
      {"the second taken out after a held one renewed",
       [](StatusList& list, std::vector<StatusRef>& held) {
         held[0]->revision.renew();
         erase(list, held[1]);
       },
       0},
      {"cleared", [](StatusList& list, std::vector<StatusRef>&) { list.clear(); }, 0},
      {"a copy renewed",
       [](StatusList&, std::vector<StatusRef>& held) { EffectInstance(*held[0]).revision.renew(); }, 2},
      {"moved to another list",
       [](StatusList& list, std::vector<StatusRef>&) {
         StatusList other = std::move(list);
         list = std::move(other);
       },
       2},
  };
  for (const auto& [name, write, vouched] : writes) {
    SCOPED_TRACE(name);
    StatusList list;
    std::vector<StatusRef> held = {status(), status()};
    for (const StatusRef& each : held) list.push_back(each);
    const StatusList::Mark seen = list.mark();
    write(list, held);
    EXPECT_EQ(list.unchanged_since(seen), vouched);
  }
  // Let go, a status tells the list nothing more; another list is never vouched for by this one's mark.
  StatusList list;
  StatusRef gone = status();
  list.push_back(gone);
  list.push_back(status());
  erase(list, gone);
  const StatusList::Mark seen = list.mark();
  gone->revision.renew();
  EXPECT_EQ(list.unchanged_since(seen), 1u);
  EXPECT_EQ(StatusList().unchanged_since(seen), 0u);
}

// A status renewed behind its list's back breaks what the list's number
// vouches for: the verified mode walks the statuses beside it and says so.
TEST_F(Inputs, AStatusRenewedBehindItsListFailsTheVerifiedCheck) {
  ASSERT_TRUE(GameState::verify_holdings);
  define_smolder_and_bolster(*this);
  GameEngine& engine = start();
  BuildInputs kept = kept_over_bolster_and_smolder(engine);
  const StatusRef& first = engine.state.player().effects.front();
  first->revision.watch(nullptr);
  first->revision.renew();
  try {
    kept.holds(engine.state, "player");
    ADD_FAILURE() << "the check took the renewed status as standing";
  } catch (const CheckFailure& failure) {
    EXPECT_NE(std::string(failure.what()).find("unchanged list number"), std::string::npos) << failure.what();
  }
}

TEST_F(Inputs, ArrivalsAndRemovalsLeaveTheSheetAFullRebuildMakes) {
  DefinitionTable table;
  define_independent_statuses(*this, table);
  GameEngine& engine = start();
  auto put_on = [](Id id, Dict params = {}) {
    EffectRef status = RuleEffect::status(id, "player", "test", params);
    status->caster_id = Id("player");
    return status;
  };
  auto remove_first = [&](Id id) {
    for (const StatusRef& status : engine.state.player().effects)
      if (status->definition_id == id) return RuleEffect::remove_status(status->uid);
    return EffectRef();
  };
  // A fresh engine over the same checkpoint trusts nothing it kept.
  auto full_rebuild = [&] {
    GameEngine fresh(engine.registry, 1, f.rules);
    EXPECT_EQ(fresh.load_checkpoint(engine.capture_checkpoint()), Err::OK);
    return *fresh.state.player().stats.shared_snapshot();
  };
  const Value midway_record = [&] {
    EXPECT_EQ(f.command({put_on("S.bolster"), put_on("S.count", {{"stacks", 3}}), put_on("S.smolder")}),
              Err::OK);
    return engine.capture_checkpoint();
  }();
  const std::vector<std::pair<const char*, std::function<void()>>> steps = {
      {"more arrivals",
       [&] {
         f.command({put_on("S.bolster"), put_on("S.count", {{"stacks", 2}})});
       }},
      {"a removal", [&] { f.command({remove_first("S.bolster")}); }},
      {"an arrival again", [&] { f.command({put_on("S.bolster")}); }},
      {"the checkpoint of the middle", [&] { EXPECT_EQ(engine.load_checkpoint(midway_record), Err::OK); }},
      {"an arrival after the load",
       [&] {
         f.command({put_on("S.count", {{"stacks", 7}})});
       }},
      {"a removal after the load", [&] { f.command({remove_first("S.count")}); }},
      {"a progress write", [&] { engine.state.player().effects.back()->edit_progress().set("stacks", 5); }},
      {"an arrival after it", [&] { f.command({put_on("S.bolster")}); }},
  };
  for (const auto& [name, step] : steps) {
    SCOPED_TRACE(name);
    step();
    engine.rebuild();
    EXPECT_EQ(*engine.state.player().stats.shared_snapshot(), full_rebuild());
  }
  EXPECT_EQ(engine.state.player().stats.value("atk"), 5 + 5 + 5);
}

// A rebuild outside a command, where the run may have been set up by hand,
// keeps the holdings number and the statuses' revisions of what is just as it
// last saw it, and renews them for anything written by hand in between.
TEST_F(Inputs, AnIdleRebuildRenewsOnlyWhatWasWrittenByHand) {
  DefinitionTable table;
  table.add<Counting>("Counting");
  define_status(table, "Counting", "S.count");
  f.content.define<EquipmentDefinition>("I.blade");
  f.content.define<EquipmentDefinition>("I.axe");
  GameEngine& engine = start();
  InstanceRef blade = f.own("I.blade");
  const StatusRef counter = f.apply_status("S.count");
  engine.state.item_order = {blade->uid};
  using Write = std::function<void(GameEngine&)>;
  const std::vector<std::tuple<const char*, Write, bool, bool>> writes = {
      // what is written, whether the holdings number and the status's revision are renewed
      {"nothing", [](GameEngine&) {}, false, false},
      {"unread progress", [&](GameEngine&) { blade->edit_progress().set("stacks", 3); }, false, false},
      {"wear", [&](GameEngine&) { blade->equipped = !blade->equipped; }, true, false},
      {"growth", [&](GameEngine&) { blade->item_growth.set("atk", 2.0); }, true, false},
      {"enhancement", [&](GameEngine&) { blade->enhancement += 0.5; }, true, false},
      {"term", [&](GameEngine&) { blade->accumulated.push_back(ValueModifier::flat("atk", 1)); }, true,
       false},
      {"permanence", [&](GameEngine&) { blade->permanent_action = !blade->permanent_action; }, true, false},
      {"definition", [&](GameEngine&) { blade->definition_id = Id("I.axe"); }, true, false},
      {"owner", [&](GameEngine&) { blade->owner_id = Id("enemy"); }, true, false},
      {"location", [&](GameEngine&) { blade->location = ContentInstance::Location::DORMANT; }, true, false},
      {"item order", [&](GameEngine& e) { e.state.item_order.push_back("i09999999"); }, true, false},
      {"a copy in its place",
       [&](GameEngine& e) {
         blade = std::make_shared<ContentInstance>(blade->copy());
         e.state.instances.edit().back() = blade;
       },
       true, false},
      {"an instance more", [&](GameEngine&) { f.own("I.axe"); }, true, false},
      {"status progress", [&](GameEngine&) { counter->edit_progress().set("stacks", 4.0); }, false, true},
      {"status term", [&](GameEngine&) { counter->accumulated.push_back(ValueModifier::flat("atk", 1)); },
       false, true},
      {"status order", [&](GameEngine&) { counter->order += 1000; }, false, true},
  };
  for (const auto& [name, write, renews_holdings, renews_status] : writes) {
    SCOPED_TRACE(name);
    engine.rebuild();
    const uint64_t holdings = engine.state.holdings_number();
    const uint64_t revision = counter->revision.value();
    write(engine);
    engine.rebuild();
    EXPECT_EQ(engine.state.holdings_number() != holdings, renews_holdings);
    EXPECT_EQ(counter->revision.value() != revision, renews_status);
    // The sheet is what a rebuild that trusts nothing makes.
    const StatMap kept = *engine.state.player().stats.shared_snapshot();
    engine.state.renew_holdings();
    counter->revision.renew();
    engine.rebuild();
    EXPECT_EQ(*engine.state.player().stats.shared_snapshot(), kept);
  }
}

// Kept inputs brought up to date in place keep the words and read progress
// of the statuses whose revisions stand and retake the rest: whatever
// changed, they are the inputs fresh ones would be (the verified mode compares
// every piece with fresh ones), and their checks answer as before.
TEST_F(Inputs, InputsRetakenInPlaceAreTheFreshOnes) {
  DefinitionTable table;
  define_independent_statuses(*this, table);
  f.content.define<EquipmentDefinition>("I.blade");
  GameEngine& engine = start();
  StatusList& effects = engine.state.player().effects;
  using Change = std::function<void()>;
  const std::vector<std::tuple<const char*, Change, size_t>> changes = {
      // the change, how many of the three statuses keep their words
      {"nothing", [] {}, 3},
      {"a seen status added", [&] { f.apply_status("S.bolster"); }, 3},
      {"an unseen status added", [&] { f.apply_status("S.smolder"); }, 3},
      {"the last written", [&] { effects.back()->edit_progress().set("stacks", 4); }, 2},
      {"the first written", [&] { effects.front()->edit_progress().set("stacks", 6); }, 0},
      {"the middle one gone", [&] { effects.erase(effects.begin() + 1); }, 1},
      {"a term on the first", [&] { effects.front()->accumulate(ValueModifier::flat("atk", 1)); }, 0},
      {"a base value", [&] { engine.state.player().stats.base.set("hp_max", 90); }, 3},
      // More words before the statuses move all of them: taken whole.
      {"a base value more", [&] { engine.state.player().stats.base.set("atk", 3); }, 0},
      {"growth of a new stat", [&] { engine.state.player().stats.grow("atk", 2); }, 3},
      {"an action more", [&] { engine.state.player().actions.push_back("A.more"); }, 0},
      {"an owned source", [&] { f.own("I.blade"); }, 3},
  };
  for (const auto& [name, change, unchanged] : changes) {
    SCOPED_TRACE(name);
    effects.clear();
    for (const char* status : {"S.count", "S.bolster", "S.count"}) f.apply_status(status);
    engine.rebuild();
    BuildInputs kept(engine.state, "player", &engine.registry);
    for (const StatusRef& status : effects) kept.progress_reads.set(status->uid, true);
    kept.keep_read_progress();
    change();
    kept.retake(engine.state, "player");
    EXPECT_EQ(kept.unchanged().statuses, unchanged);
    // Nothing holds on them before their progress is kept, as after an assembly that failed.
    EXPECT_FALSE(kept.holds(engine.state, "player"));
    EXPECT_FALSE(BuildInputs(engine.state, "player", &engine.registry).matches(kept));
    for (const StatusRef& status : effects) kept.progress_reads.set(status->uid, true);
    kept.keep_read_progress();
    EXPECT_TRUE(kept.holds(engine.state, "player"));
    const BuildInputs fresh(engine.state, "player", &engine.registry);
    EXPECT_TRUE(fresh.matches(kept));
    effects.front()->edit_progress().set("stacks", 9);
    EXPECT_FALSE(kept.holds(engine.state, "player"));
  }
}

// The progress kept of unchanged statuses stays only where the assembly after
// a retake read it as before: a status read otherwise now (the whole progress
// where one key was, or not at all), or read where it was not, is taken as
// read now. A write of a key a hook no longer reads keeps the inputs; a write
// of one it reads now does not.
TEST_F(Inputs, ProgressKeptOfUnchangedStatusesIsWhatTheAssemblyReadNow) {
  KeptCounts counts(*this);
  GameEngine& engine = *counts.engine;
  StatusList& effects = counts.effects();
  const Value whole(true);
  const Value stacks(Dict{{"stacks", true}});
  const Value none;  // not read
  struct Case {
    const char* name;
    std::vector<Value> before, now;  // of each of the three statuses
  };
  const std::vector<Case> cases = {
      {"read as before", {whole, stacks, whole}, {whole, stacks, whole}},
      {"one key read whole now", {whole, stacks, whole}, {whole, whole, whole}},
      {"the whole read as one key now", {stacks, whole, whole}, {stacks, stacks, whole}},
      {"one no longer read", {whole, stacks, whole}, {whole, none, whole}},
      {"one read that was not", {none, stacks, whole}, {whole, stacks, whole}},
      {"none read now", {whole, stacks, whole}, {none, none, none}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BuildInputs kept = counts.retaken(c.before);
    counts.read(kept, c.now);
    EXPECT_TRUE(kept.holds(engine.state, "player"));
    for (size_t i = 0; i < effects.size(); ++i) {
      SCOPED_TRACE(i);
      const StatusRef& status = effects[i];
      const Dict was = status->progress;
      status->edit_progress().set("echo", 1);
      EXPECT_EQ(kept.holds(engine.state, "player"), !c.now[i].is_bool());
      status->edit_progress() = was;
      status->edit_progress().set("stacks", 7);
      EXPECT_EQ(kept.holds(engine.state, "player"), c.now[i].is_null());
      status->edit_progress() = was;
      EXPECT_TRUE(kept.holds(engine.state, "player"));
    }
  }
}

// Reads told to begin with the held answer reads that the kept progress was
// last paired with (grown only at their end since) stand as far as both go,
// without a look; the verified mode looks all the same and fails reads told
// so otherwise than they are. Reads that begin with other answer reads, or
// with fewer of them than differ, are paired in full.
TEST_F(Inputs, ProgressPairedWithTheSameHeldAnswerReadsStandsWithoutALook) {
  KeptCounts counts(*this);
  GameEngine& engine = *counts.engine;
  StatusList& effects = counts.effects();
  const Value whole(true);
  const Value stacks(Dict{{"stacks", true}});
  const std::vector<Value> before{whole, stacks, whole};
  struct Case {
    const char* name;
    std::vector<Value> now;
    AnswerReadsHead head;  // told now; before, {7, 3}
    bool told_otherwise;   // told to stand where the second read changed
  };
  const Case cases[] = {
      {"the same answer reads, read as before", before, {7, 3}, false},
      {"the same answer reads, read otherwise", {whole, whole, whole}, {7, 3}, true},
      {"other answer reads", {whole, whole, whole}, {8, 3}, false},
      {"the same answer reads, but the first", {whole, whole, whole}, {7, 1}, false},
      {"no answer reads", {whole, whole, whole}, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const bool verified : {true, false}) {
      SCOPED_TRACE(verified ? "verified" : "unchecked");
      BuildInputs kept = counts.retaken(before, {7, 3});
      if (verified && c.told_otherwise) {
        EXPECT_THROW(counts.read(kept, c.now, c.head), CheckFailure);
        continue;
      }
      {
        std::optional<testing_support::UncheckedHoldings> unchecked;
        if (!verified) unchecked.emplace();
        counts.read(kept, c.now, c.head);
      }
      // Where the reads were told to stand, the second is kept as it was read before.
      const std::vector<Value>& kept_reads = c.told_otherwise ? before : c.now;
      EXPECT_TRUE(kept.holds(engine.state, "player"));
      for (size_t i = 0; i < effects.size(); ++i) {
        SCOPED_TRACE(i);
        const Dict was = effects[i]->progress;
        effects[i]->edit_progress().set("echo", 1);
        EXPECT_EQ(kept.holds(engine.state, "player"), !kept_reads[i].is_bool());
        effects[i]->edit_progress() = was;
      }
    }
  }
}

// A kept piece that no longer stands for the run, because a writer left a
// status's revision or the holdings number as it was, is trusted when
// unchecked and fails the verified mode.
TEST_F(Inputs, APieceKeptInPlaceUnderAStaleRevisionFailsTheVerifiedMode) {
  DefinitionTable table;
  table.add<Counting>("Counting");
  define_status(table, "Counting", "S.count", {}, StatusDefinition::Stacking::INDEPENDENT);
  f.content.define<EquipmentDefinition>("I.blade");
  GameEngine& engine = start();
  const InstanceRef blade = f.own("I.blade");
  const std::vector<std::pair<const char*, std::function<void(ContentInstance&)>>> writes = {
      {"a status's words", [](ContentInstance& status) { status.order += 1000; }},
      {"a status's progress", [](ContentInstance& status) { status.progress.set("stacks", 5); }},
      {"an owned source's words", [&](ContentInstance&) { blade->enhancement += 1; }},
  };
  for (const auto& [name, write] : writes) {
    SCOPED_TRACE(name);
    engine.state.player().effects.clear();
    const StatusRef first = f.apply_status("S.count");
    engine.rebuild();
    // How many statuses kept their words.
    auto retaken = [&](BuildInputs& inputs) {
      inputs.retake(engine.state, "player");
      const size_t unchanged = inputs.unchanged().statuses;
      for (const StatusRef& status : engine.state.player().effects) inputs.progress_reads.set(status->uid, true);
      inputs.keep_read_progress();
      return unchanged;
    };
    BuildInputs kept(engine.state, "player", &engine.registry);
    kept.progress_reads.set(first->uid, true);
    kept.keep_read_progress();
    BuildInputs trusted = kept;
    write(*first);  // and the revision left as it is
    f.apply_status("S.count");
    {
      const testing_support::UncheckedHoldings unchecked;
      EXPECT_EQ(retaken(trusted), 1u);
    }
    EXPECT_THROW(retaken(kept), CheckFailure);
  }
}

// An owned source's revision, seen since the run was last rechecked for
// writes by hand (by an idle rebuild, or as a command began), vouches for its
// progress: a write through edit_progress is seen, one by hand passes unseen
// until the next recheck, and the verified mode catches it.
TEST_F(Inputs, AnOwnedSourcesRevisionVouchesForItsProgressUntilARecheck) {
  f.scripted("T.counter").on_modifiers = [](const ModifierContext& context) {
    const Value* stacks = context.progress().find("stacks");
    return std::vector<ValueModifier>{ValueModifier::flat("atk", stacks ? stacks->as_real() : 0)};
  };
  GameEngine& engine = start();
  const InstanceRef counter = f.own("T.counter");
  auto kept_now = [&] { return kept_reading(engine, *counter); };
  {
    const BuildInputs kept = kept_now();
    const testing_support::UncheckedHoldings unchecked;
    EXPECT_TRUE(kept.holds(engine.state, "player"));
    counter->edit_progress().set("stacks", 2);
    EXPECT_FALSE(kept.holds(engine.state, "player"));
  }
  const std::vector<std::pair<const char*, std::function<void()>>> rechecks = {
      {"an idle recheck", [&] { engine.state.recheck_holdings(); }},
      {"a command begun", [&] { ASSERT_EQ(engine.start_command(), Err::OK); }},
  };
  double stacks = 5;
  for (const auto& [name, recheck] : rechecks) {
    SCOPED_TRACE(name);
    const BuildInputs kept = kept_now();
    counter->revision.renew();  // and nothing changed: the progress is found the same
    EXPECT_TRUE(kept.holds(engine.state, "player"));
    counter->progress.set("stacks", ++stacks);  // by hand, the revision left as it is
    {
      const testing_support::UncheckedHoldings unchecked;
      EXPECT_TRUE(kept.holds(engine.state, "player"));
    }
    EXPECT_THROW(kept.holds(engine.state, "player"), CheckFailure);
    recheck();
    const testing_support::UncheckedHoldings unchecked;
    EXPECT_FALSE(kept.holds(engine.state, "player"));
  }
}

// The owned sources follow the statuses among the sources, the read ones told
// by their places kept with the holdings: retaken under the same holdings,
// the reads of the owned sources are told wherever the statuses before them
// came or went; under new holdings, as many sources as before, they are told
// anew. A write of a reader's progress is seen, of the quiet one's not, with
// no check in place to find it.
TEST_F(Inputs, TheOwnedSourcesReadAreToldWhereverTheStatusesBeforeThemMoved) {
  DefinitionTable table;
  define_independent_statuses(*this, table);
  for (const char* talent : {"T.first", "T.quiet", "T.last"}) f.scripted(talent);
  GameEngine& engine = start();
  StatusList& effects = engine.state.player().effects;
  std::vector<InstanceRef> owned = {f.own("T.first"), f.own("T.quiet"), f.own("T.last")};
  auto read = [&](BuildInputs& kept) {
    for (const StatusRef& status : effects) kept.progress_reads.set(status->uid, true);
    kept.progress_reads.set(owned[0]->uid, true);
    kept.progress_reads.set(owned[2]->uid, Dict{{"stacks", true}});
    kept.keep_read_progress();
  };
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"nothing", [] {}},
      {"a status added", [&] { f.apply_status("S.bolster"); }},
      {"a status gone", [&] { effects.erase(effects.begin()); }},
      {"the statuses gone", [&] { effects.clear(); }},
      {"a reader swapped for another",
       [&] {
         std::erase_if(engine.state.instances.edit(), [&](const InstanceRef& i) { return i == owned[0]; });
         owned[0] = f.own("T.first");
       }},
  };
  for (const auto& [name, change] : changes) {
    SCOPED_TRACE(name);
    effects.clear();
    for (int i = 0; i < 2; ++i) f.apply_status("S.count");
    engine.rebuild();
    BuildInputs kept(engine.state, "player", &engine.registry);
    read(kept);
    // Kept twice under the same holdings, the second time on the bits of the first.
    kept.retake(engine.state, "player");
    read(kept);
    change();
    kept.retake(engine.state, "player");
    read(kept);
    const testing_support::UncheckedHoldings unchecked;
    EXPECT_TRUE(kept.holds(engine.state, "player"));
    for (size_t i = 0; i < owned.size(); ++i) {
      SCOPED_TRACE(i);
      owned[i]->edit_progress().set("stacks", 3);
      EXPECT_EQ(kept.progress_holds(*owned[i]), i == 1);
      EXPECT_EQ(kept.holds(engine.state, "player"), i == 1);
      owned[i]->edit_progress() = Dict();
      EXPECT_TRUE(kept.holds(engine.state, "player"));
    }
  }
}

// The print of the permanent terms is passed over only while the terms are
// the very ones it was made of: a term merged in place, their count the
// same, is seen; so is one merged into a scoped term, which is printed anew.
TEST_F(Inputs, PermanentTermsAreComparedBeforeTheirPrintIsPassedOver) {
  GameEngine& engine = start();
  StatSheet& sheet = engine.state.player().stats;
  auto scoped = [](double amount) {
    ValueModifier term = ValueModifier::flat("armor", amount);
    term.scope.set("action_category", Value("attack"));
    return term;
  };
  struct Change {
    const char* name;
    std::function<void()> change;
    bool adds, held;
  };
  const std::vector<Change> changes = {
      {"nothing", [] {}, false, true},
      {"merged in place", [&] { sheet.grow_modifier(ValueModifier::flat("atk", 2)); }, false, false},
      {"another term", [&] { sheet.grow_modifier(ValueModifier::flat("hp_max", 1)); }, true, false},
      {"a scoped term", [&] { sheet.grow_modifier(scoped(1)); }, true, false},
      {"merged into the scoped term", [&] { sheet.grow_modifier(scoped(2)); }, false, false},
      {"nothing beside the scoped term", [] {}, false, true},
  };
  sheet.grow_modifier(ValueModifier::flat("atk", 1));
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    engine.rebuild();
    BuildInputs kept(engine.state, "player", &engine.registry);
    kept.keep_read_progress();
    const size_t terms = sheet.permanent_modifiers().size();
    c.change();
    EXPECT_EQ(sheet.permanent_modifiers().size(), terms + (c.adds ? 1 : 0));
    const testing_support::UncheckedHoldings unchecked;
    EXPECT_EQ(kept.holds(engine.state, "player"), c.held);
    EXPECT_EQ(BuildInputs(engine.state, "player", &engine.registry).matches(kept), c.held);
  }
}

}  // namespace
}  // namespace wf
