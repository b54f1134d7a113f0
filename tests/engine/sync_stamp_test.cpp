#include "engine/sync_stamp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/actor_state.h"
#include "engine/game_engine.h"
#include "engine/game_state.h"
#include "fixtures/engine_fixture.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/content_registry.h"
#include "model/definitions/definition_table.h"
#include "model/definitions/status_definition.h"
#include "support/check_message.h"

namespace wf {
namespace {

using fixtures::EngineFixture;

// A status of a class the table knows, so that it is known to hook nothing.
StatusDefinition& plain_status(EngineFixture& f, Id id) {
  DefinitionTable table;
  table.add<StatusDefinition>("Plain");
  std::unique_ptr<ContentDefinition> made = table.make("Plain");
  auto& definition = static_cast<StatusDefinition&>(*made);
  definition.id = id;
  definition.display_name = id.str();
  f.content.add(std::move(made));
  return definition;
}

// Every write the syncs read ends the stamp; writes they do not read leave it.
TEST(SyncStamp, HoldsUntilSomethingTheSyncsReadIsWritten) {
  struct Case {
    std::string write;
    std::function<void(EngineFixture&)> apply;
    bool holds;
  };
  const std::vector<Case> cases = {
      {"nothing", [](EngineFixture&) {}, true},
      {"resources", [](EngineFixture& f) { EngineFixture::stand(f.engine().state.player(), 3, 2); }, true},
      {"gold", [](EngineFixture& f) { f.engine().state.player().gold += 5; }, true},
      {"a status", [](EngineFixture& f) { f.apply_status("S.calm"); }, false},
      // The status sync reads the progress of a depleting status and of one
      // that may suspend sources; a plain one's is read by none of the syncs.
      {"a suspending status's progress",
       [](EngineFixture& f) { f.engine().state.player().effects[0]->edit_progress().set("count", 2); }, false},
      {"a depleting status's count",
       [](EngineFixture& f) { f.engine().state.player().effects[1]->edit_progress().set("left", 2); }, false},
      {"a plain status's progress",
       [](EngineFixture& f) { f.engine().state.player().effects[2]->edit_progress().set("count", 2); }, true},
      {"a status gone", [](EngineFixture& f) { f.engine().state.player().effects.clear(); }, false},
      {"an owned instance", [](EngineFixture& f) { f.own("A1"); }, false},
      {"the loadout", [](EngineFixture& f) { f.engine().state.loadout.push_back(Id("A1")); }, false},
      {"an enemy's actions", [](EngineFixture& f) { f.engine().state.actors.back()->actions.push_back(Id("A1")); },
       false},
      {"an enemy's passive actions",
       [](EngineFixture& f) { f.engine().state.actors.back()->passive_actions.push_back(Id("A1")); }, false},
      {"a body", [](EngineFixture& f) { f.engine().state.player().body_id = Id("body.any"); }, false},
      {"a battle", [](EngineFixture& f) { f.start_battle(); }, false},
      {"an enemy replaced by one that reads the same", [](EngineFixture& f) { f.add_enemy(); }, true},
      {"an actor", [](EngineFixture& f) { f.engine().state.set_actor(ActorState(Id("ally"))); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.write);
    EngineFixture f;
    f.content.define<ActionDefinition>("A1");
    f.status("S.calm");
    plain_status(f, "S.ward").depletion_key = "left";
    plain_status(f, "S.plain");
    f.start();
    f.add_enemy();
    f.apply_status("S.calm");
    f.apply_status("S.ward")->edit_progress().set("left", 3);
    f.apply_status("S.plain");
    const ContentRegistry& registry = f.engine().registry;
    SyncStamp stamp;
    EXPECT_FALSE(stamp.holds(f.engine().state, registry));  // never taken
    stamp.take(f.engine().state, registry);
    c.apply(f);
    EXPECT_EQ(stamp.holds(f.engine().state, registry), c.holds);
    stamp.take(f.engine().state, registry);
    EXPECT_TRUE(stamp.holds(f.engine().state, registry));
    stamp.forget();
    EXPECT_FALSE(stamp.holds(f.engine().state, registry));
  }
}

// A status appended since is judged alone: one that stays, suspends nothing
// and touches no grant keeps the syncs' answer (not the index's); any other
// ends the stamp.
TEST(SyncStamp, AnAppendedStatusTheSyncsDoNotReadKeepsTheirAnswer) {
  using Hold = SyncStamp::Hold;
  struct Case {
    std::string appended;
    std::function<void(EngineFixture&)> apply;
    Hold hold;
  };
  const std::vector<Case> cases = {
      {"a plain status", [](EngineFixture& f) { f.apply_status("S.plain"); }, Hold::SYNCS},
      {"an enemy's plain status", [](EngineFixture& f) { f.apply_status("S.plain", Id("enemy")); },
       Hold::SYNCS},
      {"a depleting status with its budget",
       [](EngineFixture& f) { f.apply_status("S.ward")->edit_progress().set("left", 3); }, Hold::SYNCS},
      {"a depleting status spent",
       [](EngineFixture& f) { f.apply_status("S.ward")->edit_progress().set("left", 0); }, Hold::NONE},
      {"a depleting status without its budget", [](EngineFixture& f) { f.apply_status("S.ward"); },
       Hold::NONE},
      {"a status bound to an active source",
       [](EngineFixture& f) {
         f.apply_status("S.bound")->bound_source_uid = f.engine().state.instances.front()->uid;
       },
       Hold::SYNCS},
      {"a status bound to a source gone",
       [](EngineFixture& f) { f.apply_status("S.bound")->bound_source_uid = "gone"; }, Hold::NONE},
      {"a copy of a bound status",
       [](EngineFixture& f) {
         StatusRef copy = f.apply_status("S.bound");
         copy->bound_source_uid = "gone";
         copy->copy_lineage.push_back(Id("enemy"));
       },
       Hold::SYNCS},
      {"a status that grants an action", [](EngineFixture& f) { f.apply_status("S.grant"); }, Hold::NONE},
      {"a status that may suspend sources", [](EngineFixture& f) { f.apply_status("S.calm"); }, Hold::NONE},
      {"a plain status and a granting one",
       [](EngineFixture& f) {
         f.apply_status("S.plain");
         f.apply_status("S.grant");
       },
       Hold::NONE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.appended);
    EngineFixture f;
    f.content.define<ActionDefinition>("A1");
    f.scripted("T1");
    f.status("S.calm");
    plain_status(f, "S.ward").depletion_key = "left";
    plain_status(f, "S.plain");
    plain_status(f, "S.bound").binding = StatusDefinition::Binding::WHILE_SOURCE_ACTIVE;
    plain_status(f, "S.grant").granted_actions = {Id("A1")};
    f.start();
    f.own("T1");
    f.add_enemy();
    f.apply_status("S.plain");
    const ContentRegistry& registry = f.engine().registry;
    SyncStamp stamp;
    stamp.take(f.engine().state, registry);
    c.apply(f);
    EXPECT_EQ(stamp.hold(f.engine().state, registry), c.hold);
    if (c.hold != Hold::SYNCS) continue;
    stamp.take_appended(f.engine().state, registry);
    EXPECT_EQ(stamp.hold(f.engine().state, registry), Hold::ALL);
  }
}

// Through the engine: statuses appended to a stamped run are judged as the
// syncs would, and with the syncs run beside (the verified mode) they agree.
TEST(SyncStamp, TheEngineSyncsWhatAnAppendedStatusChanges) {
  ASSERT_TRUE(GameState::verify_holdings);
  EngineFixture f;
  f.content.define<ActionDefinition>("A1");
  plain_status(f, "S.plain");
  plain_status(f, "S.bound").binding = StatusDefinition::Binding::WHILE_SOURCE_ACTIVE;
  StatusDefinition& grant = plain_status(f, "S.grant");
  grant.granted_actions = {Id("A1")};
  grant.categories = {"granted"};
  f.start();
  f.add_enemy();
  GameEngine& engine = f.engine();
  engine.rebuild();
  engine.rebuild();  // stamped
  const auto count = [&](Id id) {
    return std::count_if(engine.state.instances.begin(), engine.state.instances.end(),
                         [&](const InstanceRef& instance) { return instance->definition_id == id; });
  };
  f.apply_status("S.plain");
  engine.rebuild();
  EXPECT_EQ(engine.state.player().effects.size(), 1u);
  f.apply_status("S.grant");
  engine.rebuild();
  EXPECT_EQ(count("A1"), 1);
  f.apply_status("S.bound")->bound_source_uid = "gone";
  engine.rebuild();
  EXPECT_EQ(engine.state.player().effects.size(), 2u);  // the bound one dropped
  EXPECT_EQ(count("A1"), 1);
}

// A status whose identity moves behind its list's back breaks what the list's
// number vouches for: the verified mode walks beside it, in the check and in a
// retake that keeps the statuses seen before, and says so.
TEST(SyncStamp, AStatusChangedBehindItsListFailsTheVerifiedStamp) {
  ASSERT_TRUE(GameState::verify_holdings);
  const std::vector<std::pair<const char*, std::function<void(SyncStamp&, const GameEngine&)>>> readers = {
      {"the check", [](SyncStamp& stamp, const GameEngine& engine) { stamp.holds(engine.state, engine.registry); }},
      {"a retake", [](SyncStamp& stamp, const GameEngine& engine) { stamp.take(engine.state, engine.registry); }},
  };
  for (const auto& [name, read] : readers) {
    SCOPED_TRACE(name);
    EngineFixture f;
    f.status("S.calm");
    f.start();
    f.apply_status("S.calm");
    SyncStamp stamp;
    stamp.take(f.engine().state, f.engine().registry);
    f.engine().state.player().effects.front()->serial.renew();
    const std::string said = check_message([&] { read(stamp, f.engine()); });
    EXPECT_NE(said.find("changed under an unchanged list number"), std::string::npos) << said;
  }
}

}  // namespace
}  // namespace wf
