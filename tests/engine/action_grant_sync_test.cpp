/*
 * Checks how a rebuild turns the grants of owned content and statuses into action instances, the
 * player's loadout and an enemy's action lists, and when the grant sync may leave an actor alone.
 * The tests define content before f.start(), edit the state and then rebuild, since the lists they
 * compare are brought up to date there. Grants compares the resulting actions as printed lines.
 * Settling builds on it and holds a rebuild after an edit against one forced to start afresh with
 * invalidate(), so a wrongly skipped actor shows up as a difference.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "fixtures/engine_fixture.h"
#include "model/contexts/content_context.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/character_definition.h"
#include "model/definitions/definition_table.h"
#include "model/definitions/enemy_definition.h"
#include "model/definitions/status_definition.h"
#include "platform/contains.h"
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
  // Mutable because the hook that counts is const. The tests compare counts before and after a
  // step, so they do not depend on how often the first rebuild asks.
  mutable int asks = 0;
};

// A character whose fixed, locked and granted actions are the ids in its progress "fixed".
struct FixedHero : CharacterDefinition {
  // Read from the progress at every call, so a test changes the set by editing the instance's
  // progress and rebuilding. As the same ids are both fixed and granted, an id dropped from the
  // progress loses its place and its grant together. Without a "fixed" entry the set is empty.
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
    // G1 and G2 share an action so that one source can go while the other stays. G.enemy mixes an
    // auxiliary action with a plain one, and G.bad names a talent where an action belongs.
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
  // Looks the definition up in the engine's registry, where the engine's own calls raise the
  // counter. The id must be a Granting there, as the result is dereferenced.
  const Granting& asked(Id id) { return *f.engine().registry.find_as<Granting>(id); }
  // The actor's action instances as "id[sources]" with a "!" for permanent ones.
  std::vector<std::string> actions(Id owner = Id("player")) {
    std::vector<std::string> lines;
    // The lines keep the order of the state's instances, so the expected lists below depend on the
    // order in which things were acquired. "A1![i00000002]" is a permanent A1 with one source, the
    // instance i00000002; "A1![]" has none.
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
  // Pass a handle held outside the instance list, and one still in it: the erase shifts the list's
  // own elements and needs a found position. It rebuilds at once, so the caller can compare
  // actions() straight after.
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
  // Put in by hand so that the two removals below can show its fate: A1 keeps its place while G2
  // still grants it, and leaves the loadout with its last source.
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
  // The learned A1 is i00000001 and G1 is i00000002. The grant adds itself as a source to the
  // existing instance instead of making a second A1, so removing it empties the sources and the
  // permanent flag keeps the action.
  EXPECT_EQ(actions(), std::vector<std::string>{"A1![i00000002]"});
  remove(grant);
  EXPECT_EQ(actions(), std::vector<std::string>{"A1![]"});
}

TEST_F(Grants, AnotherActorGetsGrantedActionsOnItsOwnLists) {
  GameEngine& engine = f.start();
  ActorState& enemy = f.add_enemy();
  f.own("G.enemy", "enemy");
  engine.rebuild();
  // Both actions name the same source but part ways by category: the auxiliary A.aid goes to
  // passive_actions, A2 to actions. The player's loadout must stay untouched.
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
  hero->edit_progress() = {{"fixed", Array{"F1", "F2"}}};
  engine.rebuild();
  // F2 was already in the loadout behind X; it moves forward into the fixed set's order and is not
  // listed twice.
  EXPECT_EQ(engine.state.loadout, (Ids{"F1", "F2", "X"}));
  hero->edit_progress() = {{"fixed", Array{"F1", "F3"}}};
  engine.rebuild();
  // F2 has lost its only source and is gone, while X, owned outright, keeps its instance and its
  // place after the fixed set.
  EXPECT_EQ(actions(), (std::vector<std::string>{"X![]", "F1[i00000002]", "F3[i00000002]"}));
  EXPECT_EQ(engine.state.loadout, (Ids{"F1", "F3", "X"}));
}

TEST_F(Grants, ACharacterWithoutABodyWieldsOnlyItsUnbodiedAction) {
  GameEngine& engine = f.start();
  // The player must both be this character and own its instance: the instance, i00000001, is the
  // source that A.unbodied names below.
  engine.state.player().definition_id = "character.spirit";
  f.own("character.spirit");
  f.own("X");
  engine.state.loadout = {"X"};
  engine.rebuild();
  EXPECT_EQ(engine.state.loadout, Ids{"A.unbodied"});
  EXPECT_EQ(actions(), (std::vector<std::string>{"X![]", "A.unbodied[i00000001]"}));
  // X is still owned, so only the rebuild keeps it out: putting it back by hand must not last.
  engine.state.loadout = {"X", "A.unbodied"};
  engine.rebuild();
  EXPECT_EQ(engine.state.loadout, Ids{"A.unbodied"});
}

TEST_F(Grants, AnUnchangedActorIsNotAskedAgainUntilTheSyncForgetsIt) {
  GameEngine& engine = f.start();
  f.own("G1");
  engine.rebuild();
  const int asks = asked("G1").asks;
  // sync() answers false both here and after invalidate(), since the actions do not change either
  // time. Only the ask counter tells an actor that was skipped from one that was checked and found
  // the same.
  EXPECT_FALSE(engine.grant_sync.sync(engine));
  EXPECT_EQ(asked("G1").asks, asks);
  engine.grant_sync.invalidate();
  EXPECT_FALSE(engine.grant_sync.sync(engine));
  EXPECT_EQ(asked("G1").asks, asks + 1);
}

TEST_F(Grants, AGrantOfSomethingThatIsNoActionIsAProgrammingError) {
  GameEngine& engine = f.start();
  f.own("G.bad");
  // G1 is defined, so the failure is about its kind and not about an unknown id. The message names
  // the granting content first, then what it granted.
  EXPECT_EQ(check_message([&] { engine.rebuild(); }), "Granted content is not an action: G.bad / G1");
}

// Classes the definition table knows, so that it sets their flags.
struct GrantingByField : ContentDefinition {  // grants its granted_actions field and asks nothing
  GrantingByField() { kind = Kind::TALENT; }
};
struct WatchingTheBuild : ContentDefinition {  // grants A4 while its owner's build lists a marked status
  WatchingTheBuild() { kind = Kind::TALENT; }
  std::vector<Id> action_grants(const ContentContext& context) const override {
    // "marked" is the category that Settling gives S.marked, not that status's id.
    return context.build->has_status("marked") ? Ids{"A4"} : Ids{};
  }
};
// Overrides no hook, so a status of this type differs from the next only by the fields set on it,
// such as granted actions, categories or listened facts.
struct GrantSyncStatus : StatusDefinition {};
struct TermStatus : StatusDefinition {
  std::vector<ValueModifier> modifiers(const ModifierContext&) const override {
    return {ValueModifier::flat("atk", 5)};
  }
};
struct GrantingStatus : StatusDefinition {
  std::vector<Id> action_grants(const ContentContext&) const override { return {"A3"}; }
};
struct SuspendingSource : StatusDefinition {
  std::vector<std::string> suspended_uids(const Dict& progress) const override {
    // The uid comes from the status's own progress, so a freshly applied one suspends nothing
    // until a test writes it there.
    const Value* uid = progress.find("uid");
    return uid ? std::vector<std::string>{uid->as_string()} : std::vector<std::string>{};
  }
};

struct Settling : Grants {
  Settling() {
    for (const char* id : {"A3", "A4", "B1"}) f.content.define<ActionDefinition>(id);
    f.content.define<EnemyDefinition>("body.beast").actions = {"B1"};
    // Besides granting, the talent listens to a fact, so suspending or removing it can show in the
    // rule index as well as in the actions.
    made<GrantingByField>("T.field", {"A1"}).listened_facts = {GameFact::NOTICE};
    made<WatchingTheBuild>("T.watch");
    made<TermStatus>("S.bolster");
    made<GrantSyncStatus>("S.marked").categories = {"marked"};
    made<GrantSyncStatus>("S.granting", {"A2"}).categories = {"granted"};
    made<GrantingStatus>("S.hooked");
    made<SuspendingSource>("S.suspend");
    made<GrantSyncStatus>("S.hearing").listened_facts = {GameFact::NOTICE};
    made<GrantSyncStatus>("S.asking").listened_phases = {AdjustmentPhase::DAMAGE};
  }
  template <class T>
  T& made(Id id, Ids granted = {}) {
    // The table lives for one call, so the key "made" can serve every time; the real id is set on
    // the finished definition afterwards.
    DefinitionTable table;
    table.add<T>("made");
    std::unique_ptr<ContentDefinition> definition = table.make("made");
    definition->id = id;
    definition->display_name = id.str();
    definition->granted_actions = std::move(granted);
    // The cast holds because the table was told to make a T under this key. Moving the pointer
    // into the content leaves the object where it is, so the constructor can go on setting fields
    // through the returned reference.
    T& out = static_cast<T&>(*definition);
    f.content.add(std::move(definition));
    return out;
  }
  // What the sync leaves of the run.
  std::vector<std::vector<std::string>> outcome() {
    const GameState& state = f.engine().state;
    // Reads the actor "enemy", so a test adds one with f.add_enemy() before it compares outcomes.
    const ActorState& enemy = state.actor("enemy");
    auto ids = [](const Ids& list) {
      std::vector<std::string> out;
      for (Id id : list) out.push_back(id.str());
      return out;
    };
    return {actions(), actions("enemy"), ids(state.loadout), ids(enemy.actions), ids(enemy.passive_actions)};
  }
  // What a rule index answers of each actor.
  static std::vector<std::vector<std::string>> rules_of(const RuleIndex& index) {
    // Gives four lists: the player's sources for the damage phase, then {"hears"} or {"deaf"} for
    // the notice, then the same two for the enemy.
    std::vector<std::vector<std::string>> made;
    for (Id actor : {"player", "enemy"}) {
      std::vector<std::string> asked;
      for (const PhaseSource& source : index.indexed(actor, AdjustmentPhase::DAMAGE))
        asked.push_back(source.instance->uid);
      made.push_back(asked);
      made.push_back({index.has_listener(GameFact::NOTICE, actor) ? "hears" : "deaf"});
    }
    return made;
  }
  // The rebuild after the edit left what a full sync and a fresh index give.
  void expect_as_full(const std::string& edit) {
    SCOPED_TRACE(edit);
    // The order matters: the engine's index and outcome are taken while they still come from the
    // rebuild after the edit. Only then does invalidate() make the next rebuild check every actor
    // anew, and its outcome must equal the one kept.
    GameEngine& engine = f.engine();
    RuleIndex fresh;
    fresh.rebuild(engine.state, engine.registry);
    EXPECT_EQ(rules_of(engine.rule_index), rules_of(fresh));
    const auto kept = outcome();
    engine.grant_sync.invalidate();
    engine.rebuild();
    EXPECT_EQ(outcome(), kept);
  }
  // Whether a sync now leaves each actor alone, neither checking nor taking its sources.
  std::vector<bool> skipped() {
    // Call it after the edit and before the rebuild, whose own sync would already have taken the
    // edit in. left_alone() is read right after the sync it describes.
    GameEngine& engine = f.engine();
    engine.state.renew_holdings();  // as the rebuild would
    engine.grant_sync.sync(engine);
    std::vector<bool> made;
    for (Id actor : {"player", "enemy"}) made.push_back(contains(engine.grant_sync.left_alone(), actor));
    return made;
  }
};

TEST_F(Settling, ASyncSkippedForSourcesThatCannotGrantLeavesWhatAFullSyncLeaves) {
  // As with character.spirit above, the player starts without a body, which gives the cases that
  // put a body on and take it off something to change.
  made<CharacterDefinition>("character.plain").unbodied_action = "A.unbodied";
  GameEngine& engine = f.start();
  f.add_enemy();
  engine.state.player().definition_id = "character.plain";
  f.own("character.plain");
  InstanceRef field = f.own("T.field");
  engine.rebuild();
  StatusRef granting, hooked, suspending, marked;
  auto drop = [&](StatusRef& status) { erase(f.engine().state.player().effects, status); };
  auto enemy = [&]() -> ActorState& { return f.engine().state.actor("enemy"); };
  using Skips = std::vector<bool>;  // player, enemy
  // True means the sync left that actor alone. ENEMY therefore says that the player was checked
  // and the enemy was not, and NEITHER that both were.
  const Skips BOTH{true, true}, ENEMY{false, true}, NEITHER{false, false};
  // The cases run in this order on one run, and later ones use what earlier ones left: the
  // removals need the statuses stored in granting, hooked, suspending and marked, and the talent
  // owned again replaces the one just removed. Moving a case changes what those after it start
  // from.
  const struct {
    const char* edit;
    std::function<void()> made;
    Skips skipped;
  } CASES[] = {
      {"a status that grants nothing applied", [&] { f.apply_status("S.bolster"); }, BOTH},
      {"a status granting by its field applied", [&] { granting = f.apply_status("S.granting"); }, ENEMY},
      {"a status granting by a hook applied", [&] { hooked = f.apply_status("S.hooked"); }, ENEMY},
      {"the two granting statuses removed", [&] { drop(granting), drop(hooked); }, ENEMY},
      {"a status suspending the granting talent applied",
       [&] {
         suspending = f.apply_status("S.suspend");
         suspending->edit_progress() = {{"uid", field->uid}};
       },
       ENEMY},
      {"the suspension lifted", [&] { drop(suspending); }, ENEMY},
      {"the granting talent removed", [&] { std::erase(f.engine().state.instances.edit(), field); }, ENEMY},
      {"a talent granting again owned", [&] { field = f.own("T.field"); }, ENEMY},
      {"a body worn", [&] { f.engine().state.player().body_id = "body.beast"; }, ENEMY},
      {"the loadout edited by hand", [&] { f.engine().state.loadout = {"A1"}; }, ENEMY},
      {"the body taken off", [&] { f.engine().state.player().body_id = Id(); }, ENEMY},
      {"a status that grants nothing applied again", [&] { f.apply_status("S.bolster"); }, BOTH},
      // From here on, the talent whose hook reads the build has the player's every sync ask it.
      {"a talent whose hook reads the build owned", [&] { f.own("T.watch"); }, ENEMY},
      {"a status the hook reads applied", [&] { marked = f.apply_status("S.marked"); }, ENEMY},
      {"that status removed", [&] { drop(marked); }, ENEMY},
      {"a listening status applied to the enemy", [&] { f.apply_status("S.hearing", "enemy"); }, ENEMY},
      {"a status asked for a phase applied to the enemy", [&] { f.apply_status("S.asking", "enemy"); },
       ENEMY},
      {"the enemy's statuses removed", [&] { enemy().effects.clear(); }, ENEMY},
      {"a status granting by its field applied to the enemy", [&] { f.apply_status("S.granting", "enemy"); },
       NEITHER},
  };
  for (const auto& c : CASES) {
    c.made();
    // Comes before the rebuild, as it runs the sync for this edit itself. The rebuild is still
    // needed after it, because expect_as_full compares the engine's rule index too.
    EXPECT_EQ(skipped(), c.skipped) << c.edit;
    engine.rebuild();
    expect_as_full(c.edit);
  }
  // The enemy's statuses were cleared one case earlier, so the first effect is the S.granting
  // applied last. Its uid is the source of A2.
  EXPECT_EQ(actions("enemy"), std::vector<std::string>{"A2[" + enemy().effects[0]->uid + "]"});
  EXPECT_EQ(enemy().actions, Ids{"A2"});
}

TEST_F(Settling, StatusesThatNeitherListenNorSuspendLeaveTheRuleIndexAsItWas) {
  GameEngine& engine = f.start();
  f.own("T.field");
  engine.rebuild();
  const uint64_t revision = engine.rule_index.revision();
  f.apply_status("S.bolster");  // gives the build a term, and the index nothing
  engine.rebuild();
  EXPECT_EQ(engine.rule_index.revision(), revision);
  // The revision rises by exactly one although this status has no uid in its progress and so
  // suspends nothing yet.
  f.apply_status("S.suspend");
  engine.rebuild();
  EXPECT_EQ(engine.rule_index.revision(), revision + 1);
}

// Neither a category nor a term of its own: its grant alone makes the build see it.
TEST_F(Settling, AStatusGrantingByItsFieldAloneGrantsWhileItLasts) {
  made<GrantSyncStatus>("S.bare", {"A2"});
  GameEngine& engine = f.start();
  f.add_enemy();
  engine.rebuild();
  StatusRef bare = f.apply_status("S.bare");
  engine.rebuild();
  // The source is the status's own uid, just as an owned talent's instance uid is for the actions
  // it grants.
  EXPECT_EQ(actions(), std::vector<std::string>{"A2[" + bare->uid + "]"});
  expect_as_full("the status applied");
  // Erasing takes away only the status; the action it granted goes with the rebuild that follows.
  erase(engine.state.player().effects, bare);
  engine.rebuild();
  EXPECT_TRUE(actions().empty());
  expect_as_full("the status removed");
}

}  // namespace
}  // namespace wf
