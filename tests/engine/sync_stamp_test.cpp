#include "engine/sync_stamp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/actor_state.h"
#include "engine/game_engine.h"
#include "engine/game_state.h"
#include "engine/status_list.h"
#include "fixtures/engine_fixture.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/content_registry.h"
#include "model/definitions/definition_table.h"
#include "model/definitions/status_definition.h"
#include "model/records/game_fact.h"
#include "model/records/rule_effect.h"
#include "model/values/game_clock.h"
#include "support/check_message.h"
#include "support/holdings_check.h"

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

// Statuses taken off a stamped run are followed when they are exactly the
// ones named gone, each seen once, and the rest reads as stamped; then the
// stamp holds for the run as it is. Anything else leaves it as it was.
TEST(SyncStamp, FollowsOnlyTheStatusesNamedRemoved) {
  struct Case {
    std::string removal;
    std::function<std::vector<uint64_t>(EngineFixture&)> remove;  // the serials named
    bool follows;
  };
  const auto take_off = [](EngineFixture& f, Id actor, size_t at) {
    StatusList& effects = f.engine().state.actor(actor).effects;
    const StatusRef status = effects[at];
    effects.erase_if([&](const StatusRef& held) { return held == status; });
    return status->serial.value();
  };
  const std::vector<Case> cases = {
      {"a player's status", [&](EngineFixture& f) { return std::vector{take_off(f, Id("player"), 1)}; }, true},
      {"one of each actor",
       [&](EngineFixture& f) { return std::vector{take_off(f, Id("player"), 0), take_off(f, Id("enemy"), 0)}; }, true},
      {"one gone that was not named",
       [&](EngineFixture& f) {
         take_off(f, Id("enemy"), 0);
         return std::vector{take_off(f, Id("player"), 0)};
       },
       false},
      {"one named that was never seen",
       [&](EngineFixture& f) { return std::vector{take_off(f, Id("player"), 0), uint64_t{1} << 60}; }, false},
      {"one gone and one appended",
       [&](EngineFixture& f) {
         const uint64_t gone = take_off(f, Id("player"), 0);
         f.apply_status("S.plain");
         return std::vector{gone};
       },
       false},
      {"one gone after a depleting status's count moved",
       [&](EngineFixture& f) {
         f.engine().state.player().effects[1]->edit_progress().set("left", 1);
         return std::vector{take_off(f, Id("player"), 0)};
       },
       false},
      {"one gone beside an owned instance", [&](EngineFixture& f) {
         f.own("A1");
         return std::vector{take_off(f, Id("player"), 0)};
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.removal);
    EngineFixture f;
    f.content.define<ActionDefinition>("A1");
    plain_status(f, "S.ward").depletion_key = "left";
    plain_status(f, "S.plain");
    f.start();
    f.add_enemy();
    f.apply_status("S.plain");
    f.apply_status("S.ward")->edit_progress().set("left", 3);
    f.apply_status("S.plain");
    f.apply_status("S.plain", Id("enemy"));
    const GameState& state = f.engine().state;
    const ContentRegistry& registry = f.engine().registry;
    SyncStamp stamp;
    EXPECT_FALSE(stamp.follow_removed(state, registry, {}));  // never taken
    stamp.take(state, registry);
    const std::vector<uint64_t> named = c.remove(f);
    EXPECT_EQ(stamp.follow_removed(state, registry, named), c.follows);
    EXPECT_EQ(stamp.holds(state, registry), c.follows);
  }
}

// Through the engine: statuses the syncs do not read that run out pass over
// them on a stamped run, and over the index unless it heard one of them,
// but not when another status is bound to one, which the syncs then drop
// with it; with the checks beside them and without, the run ends the same.
TEST(SyncStamp, AnExpiryTheSyncsDoNotReadPassesOverThemUnlessItEndsASource) {
  struct Case {
    const char* name;
    Id status;
    bool bound;  // the lasting status is bound to the one that runs out
    size_t left;
  };
  const Case cases[] = {
      {"a status of a category", "S.mark", false, 1},
      {"a status the index hears", "S.heard", false, 1},
      {"a status of a category another is bound to", "S.mark", true, 0},
  };
  for (const Case& c : cases)
    for (const bool checked : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (checked ? ", checked" : ", unchecked"));
      std::optional<testing_support::UncheckedHoldings> unchecked;
      if (!checked) unchecked.emplace();
      EngineFixture f;
      plain_status(f, "S.mark").categories = {"debuff"};
      plain_status(f, "S.heard").listened_facts = {GameFact::RESOURCE_LOST};
      plain_status(f, "S.plain");
      plain_status(f, "S.bound").binding = StatusDefinition::Binding::WHILE_SOURCE_ACTIVE;
      f.start();
      f.add_enemy();
      GameEngine& engine = f.engine();
      const StatusRef mark = f.apply_status(c.status);
      const StatusRef lasting = f.apply_status(c.bound ? "S.bound" : "S.plain");
      lasting->expires_at = 100;
      if (c.bound) lasting->bound_source_uid = mark->uid;
      engine.rebuild();
      engine.rebuild();  // stamped
      const auto heard = [&] { return engine.rule_index.has_listener(GameFact::RESOURCE_LOST, Id("player")); };
      EXPECT_EQ(heard(), c.status == Id("S.heard"));
      EXPECT_EQ(f.command({RuleEffect::clock_end(GameClock::Unit::ADVANCE)}), Err::OK);
      EXPECT_EQ(engine.error_message, "");
      EXPECT_EQ(engine.state.player().effects.size(), c.left);
      EXPECT_FALSE(heard());
    }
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
