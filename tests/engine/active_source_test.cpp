#include "engine/active_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/rule_index.h"
#include "engine/state_copier.h"
#include "fixtures/content_fixture.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/consumable_definition.h"
#include "model/definitions/content_registry.h"
#include "model/definitions/equipment_definition.h"
#include "model/definitions/status_definition.h"
#include "model/records/game_fact.h"
#include "platform/check.h"
#include "support/holdings_check.h"

namespace wf {
namespace {

const Id PLAYER("player"), ENEMY("enemy");
using Phase = RuleAdjustment::Phase;

// Of every kind, what can be a source and what never is.
struct Sources : ::testing::Test {
  Sources() {
    content.talent({.id = Id("T.talent")});
    content.define<EquipmentDefinition>("E.worn");
    auto& charm = content.define<EquipmentDefinition>("E.charm");
    charm.active_when_carried = true;
    charm.listened_phases = {Phase::DAMAGE, Phase::RECOVERY};
    content.define<ConsumableDefinition>("C.passive").passive = true;
    content.define<ConsumableDefinition>("C.pebble");
    auto& aux = content.define<ActionDefinition>("A.aux");
    aux.category = ActionDefinition::Category::AUXILIARY;
    aux.listened_facts = {GameFact::NOTICE};
    content.define<ActionDefinition>("A.attack");
    // Heard only while slotted in battle, and no source otherwise.
    auto& watch = content.define<ActionDefinition>("A.watch");
    watch.listens_while_slotted = true;
    watch.listened_facts = {GameFact::NOTICE};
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
  template <class Listed>
  static std::vector<std::string> listed_uids(const Listed& listed) {
    std::vector<std::string> made;
    for (const auto& entry : listed) made.push_back(entry.instance->uid);
    return made;
  }
  // What a rule index answers of the actor: its phase lists and the kinds it hears.
  static std::vector<std::vector<std::string>> rules_of(const RuleIndex& index, Id actor) {
    std::vector<std::vector<std::string>> made;
    for (Phase phase : {Phase::DAMAGE, Phase::RECOVERY})
      made.push_back(listed_uids(index.indexed(actor, phase)));
    made.push_back({index.has_listener(GameFact::NOTICE, actor) ? "hears" : "deaf"});
    return made;
  }
  // Asked one uid at a time, every instance and status of the run (and one
  // of none) is active for the actor exactly when collect() lists it.
  void expect_each_as_collected(Id actor) {
    const std::vector<std::string> collected = uids(ActiveSource::collect(state, content.registry(), actor));
    std::vector<std::string> asked{"i99999999"};
    for (const InstanceRef& instance : state.instances) asked.push_back(instance->uid);
    for (const auto& holder : state.actors)
      for (const StatusRef& status : holder->effects) asked.push_back(status->uid);
    for (const std::string& uid : asked) {
      SCOPED_TRACE(uid);
      EXPECT_EQ(ActiveSource::is_active(state, content.registry(), state.actor(actor), uid),
                std::find(collected.begin(), collected.end(), uid) != collected.end());
    }
  }
  void expect_as_walked(const std::string& edit) {
    const GameState fresh = StateCopier::copy(state);
    rules.rebuild(state, content.registry());
    RuleIndex fresh_rules;
    fresh_rules.rebuild(fresh, content.registry());
    for (Id actor : {PLAYER, ENEMY}) {
      SCOPED_TRACE(edit + " " + actor.str());
      const std::vector<std::string> indexed = uids(ActiveSource::collect(state, content.registry(), actor));
      EXPECT_EQ(indexed, uids(ActiveSource::collect(fresh, content.registry(), actor)));
      expect_each_as_collected(actor);
      // The build input's sources, their owned part kept from before the edit where it stands.
      std::vector<BuildSnapshot::Source> input;
      std::vector<Id> categories;
      ActiveSource::collect_input(state, content.registry(), actor, input, categories);
      EXPECT_EQ(listed_uids(input), indexed);
      EXPECT_EQ(ActiveSource::owns_battle_only_source(state, content.registry(), actor),
                ActiveSource::owns_battle_only_source(fresh, content.registry(), actor));
      // The kept owned sources, and the prints the build inputs read of the rest.
      const auto kept = ActiveSource::owned(state, content.registry(), actor);
      const auto walked = ActiveSource::owned(fresh, content.registry(), actor);
      EXPECT_EQ(listed_uids(kept->candidates), listed_uids(walked->candidates));
      EXPECT_EQ(listed_uids(kept->actions), listed_uids(walked->actions));
      EXPECT_TRUE(kept->passive_sources == walked->passive_sources);
      EXPECT_TRUE(kept->passive_attributes == walked->passive_attributes);
      EXPECT_TRUE(kept->item_order == walked->item_order);
      // The rule index kept across the edits answers as one made now.
      EXPECT_EQ(rules_of(rules, actor), rules_of(fresh_rules, actor));
    }
  }
  fixtures::ContentFixture content;
  GameState state;
  RuleIndex rules;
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
  // One instance changed in place and noted as moved from where it stood.
  auto noted_move = [&made](size_t index, std::function<void(ContentInstance&)> change) -> Edit {
    return [&made, index, change](GameState& s) {
      const GameState::Place before = GameState::Place::of(*made[index]);
      change(*made[index]);
      s.note_moved(made[index], before);
    };
  };
  auto noted_removal = [&made](size_t index) -> Edit {
    return [&made, index](GameState& s) {
      std::erase(s.instances.edit(), made[index]);
      s.note_removed(made[index]);
    };
  };
  const std::vector<std::pair<const char*, Edit>> edits{
      {"a talent added", players([&] { made.push_back(add("T.talent")); })},
      {"a charm dropped", players([&] { std::erase(state.instances.edit(), made[2]); })},
      {"a talent dormant", players([&] { made[0]->location = Location::DORMANT; })},
      {"and owned again", players([&] { made[0]->location = Location::OWNED; })},
      {"a passive find claimed", players([&] { made[3]->location = Location::CLAIMED; })},
      {"a pebble becomes a charm", players([&] { made[4]->definition_id = "E.charm"; })},
      {"a pebble enhanced", players([&] { made[10]->enhancement = 0.5; })},
      {"a pebble grown", players([&] { made[16]->item_growth.set("atk", 1); })},
      {"a pebble's terms", players([&] { made[22]->accumulated.push_back(ValueModifier::flat("atk", 1)); })},
      {"an item received",
       [&](GameState& s) {
         s.item_order.push_back(made[28]->uid);
         s.renew_holdings();
       }},
      // Noted instead of renewed: the index follows the journal.
      {"a pebble noted added", [&](GameState& s) { s.note_added(made.emplace_back(add("C.pebble"))); }},
      {"a charm noted added", [&](GameState& s) { s.note_added(made.emplace_back(add("E.charm"))); }},
      {"an enemy's talent noted added", [&](GameState& s) { s.note_added(add("T.talent", ENEMY)); }},
      {"an auxiliary noted added", [&](GameState& s) { s.note_added(add("A.aux")); }},
      {"an item noted received",
       [&](GameState& s) {
         s.item_order.push_back(made.back()->uid);
         s.note_order_appended(made.back()->uid);
       }},
      {"an enemy's find noted removed",
       [&](GameState& s) {
         std::erase(s.instances.edit(), made[31]);
         s.note_removed(made[31]);
       }},
      {"the player's pebble noted removed",
       [&](GameState& s) {
         std::erase(s.instances.edit(), made[16]);
         s.note_removed(made[16]);
       }},
      {"a pebble noted revalued",
       [&](GameState& s) {
         made[22]->enhancement = 1.5;
         s.note_revalued(made[22]);
       }},
      {"a pebble noted given to the enemy", noted_move(28, [](ContentInstance& i) { i.owner_id = ENEMY; })},
      {"an item noted given away",
       [&](GameState& s) {
         std::erase(s.item_order.edit(), made[28]->uid);
         s.note_order_removed(made[28]->uid);
       }},
      // Each kind of change of an instance in the middle of the list, noted:
      // candidates and actions keep their places, passive prints are swapped.
      {"an unworn piece noted worn",
       [&](GameState& s) {
         made[7]->equipped = true;
         s.note_revalued(made[7]);
       }},
      {"and noted taken off",
       [&](GameState& s) {
         made[7]->equipped = false;
         s.note_revalued(made[7]);
       }},
      {"a talent noted dormant", noted_move(12, [](ContentInstance& i) { i.location = Location::DORMANT; })},
      {"and noted owned again", noted_move(12, [](ContentInstance& i) { i.location = Location::OWNED; })},
      {"a pebble noted turned into a charm", noted_move(10, [](ContentInstance& i) { i.definition_id = "E.charm"; })},
      {"the enemy's talent noted given to the player",
       noted_move(30, [](ContentInstance& i) { i.owner_id = PLAYER; })},
      {"an enemy's charm noted lent to the player, worn",
       noted_move(32, [](ContentInstance& i) {
         i.owner_id = PLAYER;
         i.equipped = true;
       })},
      {"an enemy's auxiliary noted handed to the player", noted_move(35, [](ContentInstance& i) { i.owner_id = PLAYER; })},
      {"a charm noted removed", noted_removal(14)},
      {"an auxiliary noted removed", noted_removal(11)},
      {"one pebble noted twice, another added and removed at once",
       [&](GameState& s) {
         made[22]->enhancement = 2.5;
         s.note_revalued(made[22]);
         made[22]->accumulated.push_back(ValueModifier::flat("def", 2));
         s.note_revalued(made[22]);
         const InstanceRef passing = add("C.pebble");
         s.note_added(passing);
         std::erase(s.instances.edit(), passing);
         s.note_removed(passing);
       }},
      {"worn", players([&] { made[1]->equipped = true; })},
      {"taken off", players([&] { made[1]->equipped = false; })},
      {"a talent to the enemy",
       [&](GameState& s) {
         made[6]->owner_id = ENEMY;
         s.renew_holdings(PLAYER);
         s.renew_holdings(ENEMY);
       }},
      {"the player's auxiliary actions dropped", players([&] {
         std::erase_if(state.instances.edit(), [](const InstanceRef& i) {
           return i->definition_id == Id("A.aux") && i->owner_id == PLAYER;
         });
       })},
      {"one learned again", players([&] { add("A.aux"); })},
      {"a battle", [](GameState& s) { s.battle.phase = BattleState::Phase::READY; }},
      {"the auxiliary slotted", [](GameState& s) { s.loadout = {"A.aux"}; }},
      {"a watch learned", players([&] { add("A.watch"); })},
      {"and slotted",
       [](GameState& s) {
         s.loadout = {"A.aux", "A.watch"};
       }},
      {"the battle over", [](GameState& s) { s.battle.phase = BattleState::Phase::ENDED; }},
      {"another begun", [](GameState& s) { s.battle.phase = BattleState::Phase::RESOLVING; }},
      {"the enemy's passive action gone", [](GameState& s) { s.actor(ENEMY).passive_actions.clear(); }},
      {"the list reversed",
       [](GameState& s) {
         std::reverse(s.instances.begin(), s.instances.end());
         s.renew_holdings();
       }},
  };
  for (const auto& [name, edit] : edits) {
    // What the journal tells is followed: the prints of every passive
    // instance are kept, not made again by a walk.
    const bool noted = std::string_view(name).find("noted") != std::string_view::npos;
    std::vector<std::shared_ptr<OwnedSources::Printed>> printed;
    for (Id actor : {PLAYER, ENEMY}) printed.push_back(ActiveSource::owned(state, content.registry(), actor)->printed.lock());
    edit(state);
    expect_as_walked(name);
    for (Id actor : {PLAYER, ENEMY}) {
      if (noted) {
        EXPECT_EQ(ActiveSource::owned(state, content.registry(), actor)->printed.lock(),
                  printed[actor == PLAYER ? 0 : 1])
            << name << " " << actor.str();
      }
    }
  }
}

}  // namespace
}  // namespace wf

namespace wf {
namespace {

// Passive finds are no rule holders: their coming and going leaves the rule
// index as it was, while a source among them makes it again.
TEST_F(Sources, PassiveFindsLeaveTheRuleIndexAlone) {
  add("E.charm");
  state.renew_holdings();
  ASSERT_TRUE(rules.rebuild(state, content.registry()));
  for (int i = 0; i < 20; ++i) add("C.pebble");
  state.renew_holdings(PLAYER);
  EXPECT_FALSE(rules.rebuild(state, content.registry()));
  state.instances.pop_back();
  state.renew_holdings(PLAYER);
  EXPECT_FALSE(rules.rebuild(state, content.registry()));
  add("E.charm");
  state.renew_holdings(PLAYER);
  EXPECT_TRUE(rules.rebuild(state, content.registry()));
  EXPECT_EQ(rules.indexed(PLAYER, Phase::DAMAGE).size(), 2u);
}

// The index is of the definitions it was made over: the same registry
// committed again (its old definitions gone, others at its address) is walked
// afresh, and so is its table of prints, not read as the last commit left it.
TEST_F(Sources, AnotherCommitOfTheRegistryIsIndexedAfresh) {
  ContentRegistry registry;
  // The new definitions are made while the old ones live: no address repeats.
  auto commit = [&registry] {
    std::vector<std::unique_ptr<ContentDefinition>> made;
    made.push_back(std::make_unique<fixtures::RowTalent>(fixtures::TalentRow{.id = Id("T.talent")}));
    made.push_back(std::make_unique<ConsumableDefinition>());
    made.back()->id = Id("C.pebble");
    registry.commit(std::move(made));
    return registry.find(Id("T.talent"));
  };
  const ContentDefinition* first = commit();
  add("T.talent");
  add("C.pebble");
  state.renew_holdings();
  ASSERT_EQ(ActiveSource::owned(state, registry, PLAYER)->candidates.at(0).definition, first);
  const ContentDefinition* second = commit();
  ASSERT_NE(second, first);
  {
    testing_support::UncheckedHoldings unchecked;  // what the index alone answers
    EXPECT_EQ(ActiveSource::owned(state, registry, PLAYER)->candidates.at(0).definition, second);
  }
  // And, followed from a noted change, as a walk of the new commit makes it.
  add("C.pebble");
  state.renew_holdings(PLAYER);
  const auto owned = ActiveSource::owned(state, registry, PLAYER);
  EXPECT_EQ(owned->candidates.at(0).definition, second);
  EXPECT_TRUE(ActiveSource::prints_hold(state, registry, PLAYER, *owned));
}

// Suspends the source whose uid its progress names.
struct SuspendingStatus : StatusDefinition {
  std::vector<std::string> suspended_uids(const Dict& progress) const override {
    const Value* uid = progress.find("uid");
    return uid ? std::vector<std::string>{uid->as_string()} : std::vector<std::string>{};
  }
};

// The build input's sources are collect()'s, in its order (statuses and owned
// sources mixed by instance order, suspended ones left out), and its
// categories every category of every known status in application order.
TEST_F(Sources, TheBuildInputListsWhatCollectDoes) {
  content.define<StatusDefinition>("S.marked").categories = {"poison", "debuff"};
  content.define<StatusDefinition>("S.plain");
  content.define<SuspendingStatus>("S.suspend");
  auto status = [&](Id definition, Id owner, Dict progress = {}) {
    auto made = state.make_numbered<EffectInstance>(definition, owner);
    made->edit_progress() = std::move(progress);
    state.actor(owner).effects.push_back(made);
    return made;
  };
  const InstanceRef talent = add("T.talent");
  status("S.marked", PLAYER);
  add("E.charm");
  const StatusRef late = state.make_numbered<EffectInstance>("S.plain", PLAYER);
  status("S.missing", PLAYER);
  status("S.marked", ENEMY);
  state.actor(PLAYER).effects.insert(state.actor(PLAYER).effects.begin(), late);  // applied first, numbered last
  add("E.worn")->equipped = true;
  state.renew_holdings();
  auto expect_as_collected = [&](const std::string& when, const std::vector<Id>& categories) {
    for (Id actor : {PLAYER, ENEMY}) {
      SCOPED_TRACE(when + " " + actor.str());
      std::vector<BuildSnapshot::Source> listed;
      std::vector<Id> listed_categories;
      ActiveSource::collect_input(state, content.registry(), actor, listed, listed_categories);
      const std::vector<ActiveSource> collected = ActiveSource::collect(state, content.registry(), actor);
      ASSERT_EQ(listed.size(), collected.size());
      for (size_t i = 0; i < listed.size(); ++i) {
        EXPECT_EQ(listed[i].instance, collected[i].instance.get());
        EXPECT_EQ(listed[i].definition, collected[i].definition);
      }
      const std::vector<Id> expected = actor == PLAYER ? categories : std::vector<Id>{"poison", "debuff"};
      EXPECT_EQ(listed_categories, expected);
      expect_each_as_collected(actor);
    }
  };
  expect_as_collected("none suspended", {"poison", "debuff"});
  EXPECT_EQ(uids(ActiveSource::collect(state, content.registry(), PLAYER)),
            (std::vector<std::string>{"i00000001", "i00000002", "i00000003", "i00000004", "i00000007"}));
  status("S.suspend", PLAYER, Dict{{"uid", talent->uid}});
  // A writer of a status renews its revision.
  state.actor(PLAYER).effects.front()->definition_id = "S.marked";
  state.actor(PLAYER).effects.front()->revision.renew();
  expect_as_collected("the talent suspended", {"poison", "debuff", "poison", "debuff"});
  EXPECT_EQ(uids(ActiveSource::collect(state, content.registry(), PLAYER)).front(), "i00000002");
  StatusList& effects = state.actor(PLAYER).effects;
  effects.erase(effects.begin() + 1);
  expect_as_collected("one taken out", {"poison", "debuff"});
  effects.back()->edit_progress() = Dict{{"uid", "i00000004"}};
  effects.back()->revision.renew();
  expect_as_collected("another suspended", {"poison", "debuff"});
  effects.front()->order = 100;
  effects.front()->revision.renew();
  expect_as_collected("one moved behind the rest", {"poison", "debuff"});
  effects.clear();
  expect_as_collected("none left", {});
}

// What the build input keeps of the statuses at the head of the list, while
// they are the very ones at their revisions, is trusted when unchecked and
// fails the verified mode when a writer left a revision as it was.
TEST_F(Sources, TheBuildInputTrustsUnchangedRevisionsAndIsCheckedInTests) {
  content.define<StatusDefinition>("S.marked").categories = {"poison"};
  content.define<StatusDefinition>("S.plain");
  StatusList& effects = state.actor(PLAYER).effects;
  const std::vector<std::pair<const char*, std::function<void(EffectInstance&)>>> writes = {
      {"its definition", [](EffectInstance& status) { status.definition_id = "S.plain"; }},
      {"its definition, unknown", [](EffectInstance& status) { status.definition_id = "S.missing"; }},
  };
  for (const auto& [name, write] : writes) {
    SCOPED_TRACE(name);
    effects.clear();
    add("T.talent");
    for (int i = 0; i < 3; ++i) effects.push_back(state.make_numbered<EffectInstance>("S.marked", PLAYER));
    state.renew_holdings();
    auto listed = [&] {
      std::vector<BuildSnapshot::Source> sources;
      std::vector<Id> categories;
      ActiveSource::collect_input(state, content.registry(), PLAYER, sources, categories);
      return std::make_pair(listed_uids(sources), categories.size());
    };
    const auto before = listed();
    EXPECT_EQ(before.second, 3u);
    write(*effects[1]);  // and the revision left as it is
    {
      const testing_support::UncheckedHoldings unchecked;
      EXPECT_EQ(listed(), before);
    }
    EXPECT_THROW(listed(), CheckFailure);
    effects[1]->revision.renew();
    EXPECT_NE(listed(), before);
  }
}

}  // namespace
}  // namespace wf
