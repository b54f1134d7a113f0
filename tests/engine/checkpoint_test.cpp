/*
 * Puts a small battle into an engine, captures it as a tree of values and checks what capture,
 * load and the direct byte writer promise about that run. One fixture registers the content,
 * writes the run and loads a checkpoint into a second engine built over the same registry and
 * rules. Captures need an idle engine that has not failed, so commands are pumped to their end
 * before the next capture. Equality of content is judged by encoded bytes or by comparing values,
 * sharing between captures by the address of the array or dict behind a value.
 */
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "fixtures/engine_fixture.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/character_definition.h"
#include "model/definitions/courtyard_definition.h"
#include "platform/check.h"
#include "platform/digest.h"
#include "platform/value_codec.h"
#include "support/round_trip.h"

namespace wf {
namespace {

using fixtures::EngineFixture;

// A character with a courtyard of none and a duel talent, so a load has two repairs to make.
struct Checkpoints : ::testing::Test {
  // Of the two characters only character.hero names a duel talent, so the id passed to start()
  // decides whether a run has a talent to be granted.
  Checkpoints() {
    CharacterDefinition& hero = f.content.define<CharacterDefinition>("character.hero");
    hero.duel_talent = "T.duel";
    f.content.define<CharacterDefinition>("character.plain");
    f.content.define<CourtyardDefinition>("courtyard.stray");
    f.scripted("T.duel");
    f.content.define<ActionDefinition>("A.new");
    f.acquire_directly();
    f.scripted("T1");
    f.status("S1");
  }
  // A run with instances, statuses and a battle in progress.
  GameEngine& start(Id character = "character.plain") {
    // The state is written directly, then rebuild() and an empty command bring builds and run into
    // step. The engine comes back idle, with the player as actor 0, the enemy as actor 1 and the
    // status as the enemy's effects[0]; later tests count on those positions.
    GameEngine& engine = f.start(42);
    GameState& state = engine.state;
    state.character_id = character;
    state.player().definition_id = character;
    state.player().stats.base = {{"hp_max", 100}, {"mp_max", 20}};
    // Below the hp_max of 100, so a load that refilled it would show in the bytes.
    state.player().hp = 64;
    state.player().initialized = true;
    f.own(character);
    f.own("T1")->edit_progress() = {{"count", 2}};
    ActorState& enemy = f.add_enemy("enemy.none");
    enemy.hp = 30;
    f.apply_status("S1", "enemy")->expires_at = 4;
    f.start_battle();
    engine.rebuild();
    f.command({});
    return engine;
  }
  // A fresh engine over the same content and rules with the checkpoint loaded.
  std::unique_ptr<GameEngine> loaded(const Value& checkpoint, Err expected = Err::OK) {
    // The result is an EXPECT, so a refused load still hands back the engine and the test can read
    // its error_message and state.
    auto engine = std::make_unique<GameEngine>(f.engine().registry, 1, f.rules);
    EXPECT_EQ(engine->load_checkpoint(checkpoint), expected);
    return engine;
  }
  // gtest builds a new fixture for each test, so edits to content, rules or state do not reach the
  // next one.
  EngineFixture f;
};

// The two directions refuse differently: a capture gives an empty dict, a load gives an error
// code.
TEST_F(Checkpoints, OnlyAnIdleEngineWithoutErrorIsCaptured) {
  GameEngine& engine = start();
  Value checkpoint = engine.capture_checkpoint();
  // Compared as a list, so the order of the keys counts as well as their names.
  EXPECT_EQ(keys_of(checkpoint), (std::vector<std::string>{"schema_version", "content_revision", "rng_state",
                                                           "combat_rules", "run"}));
  EXPECT_EQ(checkpoint["schema_version"], Value(41));
  EXPECT_EQ(checkpoint["content_revision"], Value(54));
  // Nothing pumps this command, so the engine stays busy for the capture and the load that follow.
  engine.start_command();
  EXPECT_TRUE(engine.capture_checkpoint().as_dict().empty());
  EXPECT_EQ(engine.load_checkpoint(checkpoint), Err::BUSY);
  engine.fail("broken");
  EXPECT_TRUE(engine.capture_checkpoint().as_dict().empty());
}

TEST_F(Checkpoints, CaptureLoadCaptureGivesTheSameBytesAndTheSameNextRolls) {
  GameEngine& engine = start();
  // Negative and wider than 32 bits: the generator's state travels as decimal text, and both the
  // sign and each digit must survive.
  engine.rng.set_state(-1234567890123LL);
  Value checkpoint = engine.capture_checkpoint();
  EXPECT_EQ(checkpoint["rng_state"], Value("-1234567890123"));
  int settled = 0;
  // Built here and not by loaded(), because the settled handler has to be connected before the
  // load to count its signal.
  auto copy = std::make_unique<GameEngine>(engine.registry, 1, f.rules);
  copy->settled.connect([&] { ++settled; });
  ASSERT_EQ(copy->load_checkpoint(checkpoint), Err::OK);
  EXPECT_EQ(settled, 1);
  EXPECT_FALSE(copy->load_changed_run());
  // Must come before the rolls below, which move the generator on and would change rng_state.
  EXPECT_EQ(encode_value(copy->capture_checkpoint()), encode_value(checkpoint));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(copy->rng.next_u32(), engine.rng.next_u32());
  // The load itself announces nothing, though it has just built everything anew.
  EXPECT_TRUE(copy->last_facts().empty());
  EXPECT_TRUE(copy->state.battle.is_active());
  EXPECT_EQ(copy->state.actor("enemy").effects[0]->expires_at, 4);
}

// Every optional and nested part set: the stored form must keep the bytes it
// had when it was made by building a tree and encoding it.
TEST_F(Checkpoints, TheStoredFormKeepsItsBytes) {
  // Starts from the common run and fills in what start() leaves out, so that parts written only
  // when set also reach the bytes.
  GameEngine& engine = start();
  GameState& state = engine.state;
  InstanceRef item = f.own("T1");
  item->equipped = true;
  item->quantity = 3;
  item->enhancement = 0.25;
  item->action_sources = {"i00000002", "grant"};
  item->item_growth = {{"atk", 1.5}, {"armor", 2.0}};
  item->accumulate(ValueModifier::flat("atk", 2));
  item->edit_progress() = {
      {"charges", 2}, {"timer", Dict{{"unit", 1}, {"ready_at", 9}}}, {"tags", Array{"a", 3.0}}};
  ActorState& enemy = state.actor("enemy");
  enemy.body_id = "enemy.none";
  enemy.build_character_id = "character.plain";
  enemy.level_offset = -2;
  enemy.death_grace = {{"unit", 1}, {"until", 5}};
  enemy.actions = {"A.new"};
  state.player().stats.grow("atk", 4);
  state.player().stats.grow_modifier(
      ValueModifier::pool_increase("hp_max", 0.1, CalculationRules::ATTRIBUTE));
  StatusRef status = state.actor("enemy").effects[0];
  status->copy_lineage = {"player"};
  status->caster_values = {{"atk", 25.0}};
  status->bound_source_uid = item->uid;
  state.item_order.push_back(item->uid);
  state.loadout = {"A.new"};
  state.rival = {{"level", 3}, {"gold", 12.5}};
  state.rival_simulation = true;
  engine.rng.set_state(-77);
  // The tree's bytes serve twice: the digest ties them to a fixed form, and the direct writer is
  // then held to the same bytes.
  const Bytes tree = encode_value(engine.capture_checkpoint());
  // A change of field order, of a default or of a number's type fails here even if the tree and
  // the direct writer still agree with each other. Such a change alters the stored form, not just
  // this test.
  EXPECT_EQ(sha256_hex(tree), "27100a673015ee02cc4e491518dd0b84edde206d0d1f14e425bc6d68185cf645");
  // Written straight, after whatever the buffer already held.
  Bytes written = {0x01, 0x02};
  // The writer appends and does not clear the buffer, so a tree of n bytes leaves n + 2 here and
  // the comparison starts at offset 2.
  engine.encode_checkpoint(written);
  EXPECT_EQ(Bytes(written.begin() + 2, written.end()), tree);
}

// A capture takes from the capture before the records of the instances that
// did not change, shared, and shares the rival's record with the run instead
// of copying it; each record is what a fresh one would be.
TEST_F(Checkpoints, ACaptureSharesWhatDidNotChange) {
  // Equal addresses mean one body held by two values. The earlier capture is kept alive while the
  // later one is made, so an address cannot match merely because freed memory was used again.
  GameEngine& engine = start();
  GameState& state = engine.state;
  InstanceRef counter = f.own("T1");
  f.own("T.duel");
  engine.rebuild();
  state.rival = {{"checkpoint", Dict{{"run", Dict{{"completed_steps", 3}}}}}, {"commands", Array{1, 2}}};
  auto records = [](const Value& checkpoint) -> const Value& { return checkpoint["run"]["instances"]; };
  // Writes each instance's record from scratch, past anything a capture has kept, as the reference
  // for content.
  auto fresh = [&] {
    Array made;
    for (const InstanceRef& instance : state.instances) made.push_back(instance->to_record());
    return Value(std::move(made));
  };
  const Value first = engine.capture_checkpoint();
  EXPECT_EQ(&first["run"]["rival"].as_dict(), &state.rival.get());
  // With no edit between the two captures the whole array is shared, not only the records in it.
  const Value same = engine.capture_checkpoint();
  EXPECT_EQ(&records(same).as_array(), &records(first).as_array());

  using Edit = std::function<void()>;
  // The edits add up on one run, each compared with the capture just before it. Losing the counter
  // comes last, since the first three edits need it in the list; the local reference keeps the
  // instance alive after that.
  const std::vector<std::pair<const char*, Edit>> edits = {
      {"progress", [&] { counter->edit_progress().set("count", 9); }},
      {"quantity", [&] { counter->quantity = 3; }},
      {"action sources", [&] { counter->action_sources = {"i00000001"}; }},
      {"a new instance", [&] { f.own("A.new"); }},
      {"a lost instance",
       [&] {
         std::erase(state.instances.edit(), counter);
         // Goes with the change to the list: a capture refuses holdings that changed under an old
         // number, as the end of this test shows.
         state.renew_holdings();
       }},
  };
  Value before = same;
  for (const auto& [name, edit] : edits) {
    SCOPED_TRACE(name);
    edit();
    const Value after = engine.capture_checkpoint();
    EXPECT_TRUE(identical(records(after), fresh()));
    // One changed record is enough for a new array, while the unchanged records inside it are
    // still shared.
    EXPECT_NE(&records(after).as_array(), &records(before).as_array());
    // The first instance did not change: its record is the one written before.
    EXPECT_EQ(&records(after).as_array()[0].as_dict(), &records(before).as_array()[0].as_dict());
    before = after;
  }
  state.instances.front()->equipped = true;  // and the holdings number left as it is
  // The quantity edit above got by without a new holdings number, but equipped does not: the
  // capture throws instead of giving out a record that may be stale.
  EXPECT_THROW(engine.capture_checkpoint(), CheckFailure);
}

// Each part of the run and of its actors that did not change since the
// capture before is the record written then, shared; after any edit the
// capture is what the stored form writes, and the edited part is made again.
TEST_F(Checkpoints, ACaptureSharesEveryUnchangedPartAndRemakesAnEditedOne) {
  // Two things are checked after each edit: the content, against the direct writer, and the
  // sharing, part by part, against the list of parts expected to be new.
  GameEngine& engine = start();
  GameState& state = engine.state;
  // Stays valid through the edits, none of which adds or removes an actor.
  ActorState& enemy = *state.actors.back();
  using Path = std::vector<std::string>;
  // Walks down from the run, reading a step as an index where it stands on an array and as a key
  // elsewhere: actors, 1, stats goes to the second actor and then to its stats. Two empty parts
  // both give null and so count as not made again.
  auto body = [](const Value& checkpoint, const Path& path) -> const void* {
    const Value* at = &checkpoint["run"];
    for (const std::string& step : path)
      at = at->is_array() ? &at->as_array()[std::stoul(step)] : &(*at)[step];
    // An empty part has no body to share: its copies cost nothing.
    if (at->is_array() ? at->as_array().empty() : at->as_dict().empty()) return nullptr;
    // The address of the body, not of the Value around it: each capture may have its own Value
    // while the body is shared.
    return at->is_array() ? static_cast<const void*>(&at->as_array()) : &at->as_dict();
  };
  auto stored = [&engine] {
    Bytes bytes;
    engine.encode_checkpoint(bytes);
    return bytes;
  };
  const Path ENEMY_CASTER = {"actors", "1", "effects", "0", "caster_values"};
  // Stats are listed whole and by piece, because an edit to one piece must remake that piece and
  // the record around it but leave its siblings shared. Growing atk, for example, renews stats and
  // permanent, not base.
  const std::vector<Path> parts = {{"battle"},
                                   {"draw"},
                                   {"history"},
                                   {"journey"},
                                   {"loadout"},
                                   {"actors", "0", "stats"},
                                   {"actors", "0", "stats", "base"},
                                   {"actors", "0", "stats", "permanent"},
                                   {"actors", "0", "stats", "permanent_modifiers"},
                                   ENEMY_CASTER};
  using Edit = std::function<void()>;
  // The third entry names exactly the watched parts that must be new. An empty list does not mean
  // an unchanged run: the flag is stored too, but none of the watched parts holds it. The order
  // matters, as some edits repeat the values of the one before.
  const std::vector<std::tuple<const char*, Edit, std::vector<Path>>> edits = {
      {"nothing", [] {}, {}},
      {"the battle's round", [&] { ++state.battle.round_number; }, {{"battle"}}},
      {"a draw's chances",
       [&] {
         state.draw.prd.set("x/y", Dict{{"failures", 1}});
       },
       {{"draw"}}},
      {"a visit", [&] { state.history.visited_locations.push_back("region/place"); }, {{"history"}}},
      {"the stage", [&] { ++state.journey.stage; }, {{"journey"}}},
      {"a flag", [&] { state.events.flags.set("seen", true); }, {}},
      {"the wheel", [&] { state.loadout.push_back("A.new"); }, {{"loadout"}}},
      {"a base stat",
       [&] {
         state.player().stats.base = {{"hp_max", 100}, {"mp_max", 21}};
       },
       {{"actors", "0", "stats"}, {"actors", "0", "stats", "base"}}},
      {"the same bits written again",
       [&] {
         // Assigns the values the previous edit left, so the part must stay shared: a write alone
         // does not count as a change, only different content does.
         state.player().stats.base = {{"hp_max", 100}, {"mp_max", 21}};
       },
       {}},
      {"permanent growth",
       [&] { state.player().stats.grow("atk", 2); },
       {{"actors", "0", "stats"}, {"actors", "0", "stats", "permanent"}}},
      {"a permanent term",
       [&] { state.player().stats.grow_modifier(ValueModifier::flat("atk", 1)); },
       {{"actors", "0", "stats"}, {"actors", "0", "stats", "permanent_modifiers"}}},
      {"the scale", [&] { state.player().stats.numerical_scale = 2; }, {{"actors", "0", "stats"}}},
      {"caster values",
       [&] {
         enemy.effects[0]->caster_values = Dict{{"atk", 3.0}};
       },
       {ENEMY_CASTER}},
      {"the same values held as a map",
       [&] {
         // The same number as before, but held in a StatMap instead of a Dict: the change of
         // holder is enough for the record to be made again.
         enemy.effects[0]->caster_values = CasterValues(StatMap{{"atk", 3.0}});
       },
       {ENEMY_CASTER}},
      {"that map again",
       [&] {
         // A second, separate map with equal content leaves the record shared, so maps are told
         // apart by content and not by address.
         enemy.effects[0]->caster_values = CasterValues(StatMap{{"atk", 3.0}});
       },
       {}},
      {"a caster value changed", [&] { enemy.effects[0]->caster_values.set("atk", 4.0); }, {ENEMY_CASTER}},
      {"a status applied", [&] { f.apply_status("S1", "enemy"); }, {}},
  };
  Value before = engine.capture_checkpoint();
  for (const auto& [name, edit, remade] : edits) {
    SCOPED_TRACE(name);
    edit();
    const Value after = engine.capture_checkpoint();
    // A record reused when it should have been remade would show here as a difference from the
    // bytes written straight from the state.
    EXPECT_EQ(encode_value(after), stored());
    for (const Path& part : parts) {
      SCOPED_TRACE(fmt::format("{}", fmt::join(part, "/")));
      EXPECT_TRUE(after["run"].is_dict());
      const bool made_again = std::find(remade.begin(), remade.end(), part) != remade.end();
      // Fails both ways: when an unchanged part was copied needlessly and when an edited part was
      // still shared.
      EXPECT_EQ(body(after, part) != body(before, part), made_again);
    }
    // The baseline moves on, so the next edit is measured alone and not together with those before
    // it.
    before = after;
  }
}

TEST_F(Checkpoints, ABusyOrFailedEngineWritesAnEmptyRecord) {
  GameEngine& engine = start();
  Bytes before;
  engine.encode_checkpoint(before);  // leaves a size hint behind
  // The direct writer puts down an encoded empty dict, not zero bytes, which matches the empty
  // dict a capture gives in the same states.
  const Bytes empty = encode_value(Dict{});
  engine.start_command();
  Bytes busy;
  engine.encode_checkpoint(busy);
  EXPECT_EQ(busy, empty);
  engine.fail("broken");
  Bytes failed;
  engine.encode_checkpoint(failed);
  EXPECT_EQ(failed, empty);
}

TEST_F(Checkpoints, AfterALoadOnlyRealBuildChangesAreAnnounced) {
  GameEngine& engine = start();
  // The copy begins with builds made by the load; the empty command after it must find nothing to
  // report against them.
  auto copy = loaded(engine.capture_checkpoint());
  ASSERT_EQ(copy->begin({}), Err::OK);
  while (copy->is_busy()) copy->pump();
  EXPECT_TRUE(copy->last_facts().empty());
  // Two edits, to a stat and to the loadout, but both belong to the player, so one fact is
  // expected.
  copy->state.player().stats.grow("atk", 1);
  copy->state.loadout = {"A.new"};
  copy->rebuild();
  copy->begin({});
  while (copy->is_busy()) copy->pump();
  // An ASSERT, since the next line reads the first fact.
  ASSERT_EQ(copy->last_facts().size(), 1u);
  EXPECT_EQ(copy->last_facts()[0]->data.at("actor_id"), Value("player"));
}

// A forged record with tens of thousands of actors took minutes to load; a run
// never holds more than a few.
TEST_F(Checkpoints, ActorCountsNoRunReachesAreRefused) {
  GameEngine& engine = start();
  // Takes a new capture on each call and repeats the last actor up to the count. The run has two
  // actors, so the first copy is enemy.2, and a count of 2 adds none. Each copy needs an id of its
  // own, or the record would be refused as a duplicate before its size was tested.
  auto with_actors = [&](size_t count) {
    Value checkpoint = engine.capture_checkpoint();
    Array& actors = checkpoint["run"]["actors"].as_array();
    const Value enemy = actors.back();
    for (size_t i = actors.size(); i < count; ++i) {
      actors.push_back(enemy);
      actors.back().as_dict().set("id", fmt::format("enemy.{}", i));
    }
    return checkpoint;
  };
  // The limit is inclusive: exactly MAX_ACTORS loads without an error, one more is refused.
  auto most = loaded(with_actors(GameState::MAX_ACTORS));
  EXPECT_EQ(most->state.actors.size(), GameState::MAX_ACTORS);
  EXPECT_EQ(most->error_message, "");
  for (size_t count : {GameState::MAX_ACTORS + 1, size_t{40'000}}) {
    auto copy = loaded(with_actors(count), Err::INVALID_DATA);
    EXPECT_EQ(copy->error_message,
              fmt::format("Malformed checkpoint: run ({} actors, at most {})", count, GameState::MAX_ACTORS));
  }
  // Two records of one actor, told apart by the index of ids.
  Value twice = with_actors(2);
  // Makes three records, the last two with the same id. The message carries no count, which shows
  // that the id was the reason and not the number of actors.
  twice["run"]["actors"].as_array().push_back(twice["run"]["actors"].as_array().back());
  EXPECT_EQ(loaded(twice, Err::INVALID_DATA)->error_message, "Malformed checkpoint: run");
}

TEST_F(Checkpoints, OnlySupportedVersionsLoad) {
  GameEngine& engine = start();
  const Value good = engine.capture_checkpoint();
  // Each pair breaks one thing: a schema of 40, a revision just outside either end of the range, a
  // revision of 50.0 that lies inside it but is not an integer, one given as text, and a schema
  // that is missing its value.
  const std::vector<std::pair<Value, Value>> versions = {{40, 54},   {41, 46},   {41, 55},
                                                         {41, 50.0}, {41, "54"}, {Value(), 54}};
  for (const auto& [schema, revision] : versions) {
    SCOPED_TRACE(schema.debug_text() + " / " + revision.debug_text());
    Value checkpoint = good;
    checkpoint.as_dict().set("schema_version", schema);
    checkpoint.as_dict().set("content_revision", revision);
    auto copy = loaded(checkpoint, Err::INVALID_DATA);
    EXPECT_EQ(copy->error_message, "Unsupported save/content version; migration required");
    EXPECT_FALSE(copy->is_failed());
  }
  Value oldest = good;
  // The lower end is inclusive: 47 loads, where 46 was refused above. At the upper end 54, which
  // captures write, loads and 55 does not.
  oldest.as_dict().set("content_revision", 47);
  auto copy = loaded(oldest);
  EXPECT_EQ(copy->error_message, "");
}

// A refused load reports its problem and keeps the engine's run: the engine
// stays usable and an autosave of it still writes the run it holds.
TEST_F(Checkpoints, AMalformedCheckpointIsRefusedAndChangesNothing) {
  GameEngine& engine = start();
  const Value good = engine.capture_checkpoint();
  using Edit = std::function<void(Dict&)>;
  // Each edit gets the top dict of its own copy of the good checkpoint. The message names the top
  // section only, so a fault deep in an actor or the battle is reported as the run.
  const std::vector<std::tuple<const char*, Edit, const char*>> edits = {
      {"no run", [](Dict& c) { c.erase("run"); }, "Malformed checkpoint: run"},
      {"run as text", [](Dict& c) { c.set("run", "run"); }, "Malformed checkpoint: run"},
      {"actor without stats",
       [](Dict& c) { c.at("run").as_dict().at("actors").as_array()[1].as_dict().erase("stats"); },
       "Malformed checkpoint: run"},
      {"no generator", [](Dict& c) { c.erase("rng_state"); }, "Malformed checkpoint: rng_state"},
      {"generator as a number", [](Dict& c) { c.set("rng_state", 12); }, "Malformed checkpoint: rng_state"},
      {"generator with a space", [](Dict& c) { c.set("rng_state", "12 "); },
       "Malformed checkpoint: rng_state"},
      {"generator too large", [](Dict& c) { c.set("rng_state", "99999999999999999999"); },
       "Malformed checkpoint: rng_state"},
      {"rules without a key", [](Dict& c) { c.at("combat_rules").as_dict().erase("armor_scale"); },
       "Malformed checkpoint: combat_rules"},
      {"rules as text", [](Dict& c) { c.at("combat_rules").as_dict().set("armor_scale", "x"); },
       "Malformed checkpoint: combat_rules"},
      {"an armour scale of 0", [](Dict& c) { c.at("combat_rules").as_dict().set("armor_scale", 0.0); },
       "Malformed checkpoint: combat_rules"},
      {"battle without a phase", [](Dict& c) { c.at("run").as_dict().at("battle").as_dict().erase("phase"); },
       "Malformed checkpoint: run"},
  };
  for (const auto& [name, edit, message] : edits) {
    SCOPED_TRACE(name);
    Value checkpoint = good;
    edit(checkpoint.as_dict());
    auto copy = std::make_unique<GameEngine>(engine.registry, 1, f.rules);
    // A mark on the run held before the load. The checkpoint is of another run, so a load that
    // installed any of it before refusing could lose the 7.
    copy->state.level = 7;
    EXPECT_EQ(copy->load_checkpoint(checkpoint), Err::INVALID_DATA);
    EXPECT_EQ(copy->error_message, message);
    EXPECT_EQ(copy->state.level, 7);
    EXPECT_FALSE(copy->is_failed());
    EXPECT_EQ(copy->capture_checkpoint()["run"]["level"], Value(7));
    // Unlike a failed engine, one that refused a load accepts the next command.
    EXPECT_EQ(copy->start_command(), Err::OK);
    EXPECT_EQ(copy->error_message, "");  // the next command clears the report
  }
}

// A checkpoint that passes its checks but breaks in the repairs or the rebuild
// of the load: the previous run, its builds and its index stay installed.
TEST_F(Checkpoints, ALoadThatBreaksInItsRebuildPutsThePreviousRunBack) {
  bool thrown_as_check = true;
  // The switch is captured by reference, so the loop below picks the kind of exception for each
  // load. The return type is spelled out because no path returns a value and it would otherwise be
  // deduced as void.
  f.scripted("T.broken").on_modifiers = [&](const ModifierContext&) -> std::vector<ValueModifier> {
    if (thrown_as_check) WF_CHECK(false, "Broken hook: %s", "T.broken");
    throw std::runtime_error("hook broke");
  };
  GameEngine& engine = start();
  const Value good = engine.capture_checkpoint();
  Value broken = good;
  Array& instances = broken.as_dict().at("run").as_dict().at("instances").as_array();
  // A copy of a valid record, so it passes the reading of the run; the hook throws only once
  // modifiers are collected for it. The new uid keeps it from being a duplicate of the instance it
  // was copied from.
  Value extra = instances[0];
  extra.as_dict().set("definition_id", "T.broken");
  extra.as_dict().set("uid", "i00000099");
  instances.push_back(extra);

  for (bool as_check : {true, false}) {
    SCOPED_TRACE(as_check ? "a failed check" : "another exception");
    thrown_as_check = as_check;
    auto copy = loaded(good);
    copy->state.player().hp = 50;  // a change of the held run since its load
    copy->rebuild();
    const Value before = copy->capture_checkpoint();
    // The index is not part of a checkpoint, so equal bytes would not show that it was put back;
    // its revision does.
    const uint64_t index_revision = copy->rule_index.revision();
    int settled = 0;
    copy->settled.connect([&] { ++settled; });
    // Both kinds of exception must end as an error code with their text in error_message, not
    // escape from the load.
    EXPECT_EQ(copy->load_checkpoint(broken), Err::INVALID_DATA);
    EXPECT_EQ(copy->error_message, as_check ? "Broken hook: T.broken" : "hook broke");
    EXPECT_EQ(settled, 0);
    EXPECT_FALSE(copy->is_failed());
    EXPECT_FALSE(copy->load_changed_run());
    EXPECT_EQ(copy->rule_index.revision(), index_revision);
    EXPECT_EQ(encode_value(copy->capture_checkpoint()), encode_value(before));
    // The kept builds and signatures: a command announces no build change.
    ASSERT_EQ(copy->begin({}), Err::OK);
    while (copy->is_busy()) copy->pump();
    EXPECT_TRUE(copy->last_facts().empty());
    // Counts from before the refused load: none from the load, one from the command.
    EXPECT_EQ(settled, 1);
  }
}

TEST_F(Checkpoints, ARefusedLoadLeavesAFailedEngineFailed) {
  GameEngine& engine = start();
  // Taken before fail(), since a failed engine captures only an empty dict.
  Value stale = engine.capture_checkpoint();
  stale.as_dict().set("schema_version", 40);
  engine.fail("broken");
  EXPECT_EQ(engine.load_checkpoint(stale), Err::INVALID_DATA);
  // The report is replaced by that of the refused load, but the failure under it stays, so an
  // engine's health is read from is_failed() and not from the message.
  EXPECT_EQ(engine.error_message, "Unsupported save/content version; migration required");
  EXPECT_TRUE(engine.is_failed());
  EXPECT_TRUE(engine.capture_checkpoint().as_dict().empty());
  EXPECT_EQ(engine.start_command(), Err::UNAVAILABLE);
}

TEST_F(Checkpoints, TheBattleTravelsWithTheCheckpointAlsoInTheMiddleOfAChain) {
  GameEngine& engine = start();
  // Set on the running engine after its start; the last check expects the copy to take it from the
  // checkpoint.
  engine.combat_rules.armor_scale = 80;
  BattleState& battle = engine.state.battle;
  // Between two spins of the player's chain in a duel: the rival has been
  // granted acts during the chain, and the chain is asked to end.
  battle.encounter.rival_duel = true;
  // Optional, so it is given an empty history before anything is recorded through it.
  battle.rival_history = RunHistory();
  battle.rival_history->record_acquisition("T1");
  battle.rival_luck_values = {{"T1", Dict{{"roll", 0.5}}}};
  battle.chain_spins = 2;
  battle.guaranteed_spins = 1;
  battle.cooldowns = {{"A.new", 2}};
  battle.cooldown_revisions = {{"A.new", 1}};
  battle.last_landing = "A.new";
  battle.last_draws = {Dict{{"id", "A.new"}, {"point", 0.25}, {"fraction", 0.5}}};
  battle.wheel_overlays = {
      Dict{{"actor_id", "enemy"}, {"start", 0.1}, {"coverage", 0.2}, {"source_uid", ""}}};
  battle.player_revivals = 1;
  EffectRef granted = RuleEffect::extra_wheel_spin();
  granted->actor_id = "enemy";
  // The extra act and the request to end the chain come about by a command, as in play, while the
  // other battle fields are set by hand.
  f.command({granted, RuleEffect::end_player_chain()});
  ASSERT_EQ(battle.extra_enemy_actions, 1);
  ASSERT_TRUE(battle.end_chain_requested);

  const Value checkpoint = engine.capture_checkpoint();
  EXPECT_TRUE(identical(checkpoint["run"]["battle"], battle.to_record()));
  EXPECT_EQ(checkpoint["run"]["battle"]["extra_enemy_actions"], Value(1));
  Value decoded;
  // Through bytes and back, so the load gets a tree that shares no record with the engine it came
  // from.
  ASSERT_EQ(decode_value(encode_value(checkpoint), decoded), Err::OK);
  auto copy = loaded(decoded);
  EXPECT_EQ(encode_value(copy->capture_checkpoint()), encode_value(checkpoint));
  EXPECT_EQ(copy->state.battle.extra_enemy_actions, 1);
  EXPECT_EQ(copy->state.battle.chain_spins, 2);
  EXPECT_FALSE(copy->state.battle.end_chain_requested);  // not stored
  EXPECT_EQ(copy->combat_rules.armor_scale, 80);
}

TEST_F(Checkpoints, LoadRepairsAreMadeOnceAndReported) {
  GameEngine& engine = start("character.hero");
  engine.state.courtyard.definition_id = "courtyard.stray";
  engine.state.courtyard.cleared_floor = 2;
  // The talent is granted at the settles; a checkpoint taken without it is repaired by the load.
  std::erase_if(engine.state.instances.edit(),
                [](const InstanceRef& i) { return i->definition_id == Id("T.duel"); });
  // Captured straight after the removal: a command in between would settle the run and grant the
  // talent again, leaving nothing to repair.
  const Value stale = engine.capture_checkpoint();
  auto first = loaded(stale);
  EXPECT_TRUE(first->load_changed_run());
  EXPECT_EQ(first->state.courtyard, CourtyardState());
  // Exactly one: the repair must add the missing talent without doubling it.
  ASSERT_EQ(std::count_if(first->state.instances.begin(), first->state.instances.end(),
                          [](const InstanceRef& i) { return i->definition_id == Id("T.duel"); }),
            1);
  const Value repaired = first->capture_checkpoint();
  // Loading the repaired run must find nothing left to do, and must write the same bytes again.
  auto second = loaded(repaired);
  EXPECT_FALSE(second->load_changed_run());
  EXPECT_EQ(encode_value(second->capture_checkpoint()), encode_value(repaired));
}

TEST_F(Checkpoints, ADormantDuelTalentCountsAsHeld) {
  GameEngine& engine = start("character.hero");
  InstanceRef dormant = nullptr;
  for (const InstanceRef& instance : engine.state.instances)
    if (instance->definition_id == Id("T.duel")) dormant = instance;
  ASSERT_NE(dormant, nullptr);  // granted by the first settle
  // Still among the instances but no longer in its usual place. If the settle or the load
  // overlooked it there, a second talent would be granted and the load would report a changed run.
  dormant->location = ContentInstance::Location::DORMANT;
  engine.rebuild();
  f.command({});
  EXPECT_EQ(engine.error_message, "");
  auto copy = loaded(engine.capture_checkpoint());
  EXPECT_FALSE(copy->load_changed_run());
}

}  // namespace
}  // namespace wf
