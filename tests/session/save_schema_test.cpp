/*
 * Builds one checkpoint that validates without a message, then damages copies of it and compares
 * the exact messages SaveSchema::validate returns. The fixture defines the content first, starts a
 * run that refers to it, and captures the result as the sound record. Tests change a copy in place
 * through a small path helper and validate it against the registry that made it. Messages are
 * compared as whole lists, so their text, count and order all matter. The last tests cover the
 * version range and a real load, which must refuse a bad checkpoint and leave the engine's state
 * alone.
 */
#include "session/save_schema.h"

#include <gtest/gtest.h>

#include <functional>

#include "fixtures/engine_fixture.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/character_definition.h"
#include "model/definitions/consumable_definition.h"
#include "model/definitions/courtyard_definition.h"
#include "model/definitions/enemy_definition.h"
#include "model/definitions/event_definition.h"
#include "model/definitions/event_node.h"
#include "model/definitions/merchant_definition.h"
#include "model/definitions/recipe_definition.h"
#include "model/definitions/region_definition.h"
#include "model/definitions/region_location.h"
#include "run/event_instance.h"
#include "run/reward_grant.h"

namespace wf {
namespace {

using fixtures::EngineFixture;
using Messages = std::vector<std::string>;

// A run that names content of every kind a checkpoint refers to, all known.
struct SaveChecks : ::testing::Test {
  // Definitions come first, then the run and its references, and the capture last, since a
  // reference set after the capture would not be in the record. The tests index into what is built
  // here, such as actors[0] or pending_rewards[1], so adding or reordering entries can shift what
  // they edit.
  SaveChecks() {
    f.scripted("T1");
    f.status("S.burn");
    f.content.define<EnemyDefinition>("enemy.wolf");
    f.content.define<ActionDefinition>("A.slash");
    f.content.define<ConsumableDefinition>("I.herb");
    // The location has a key but a null value. The checkpoint still validates, so knowing a
    // location means finding its id in the region.
    f.content.define<RegionDefinition>("region.hills").locations.insert({Id("glade"), nullptr});
    f.content.define<EventDefinition>("event.road").nodes.insert({Id("start"), EventNode::make()});
    f.content.define<CourtyardDefinition>("courtyard.tower");
    f.content.define<RecipeDefinition>("recipe.salve");
    f.content.define<MerchantDefinition>("merchant.peddler");
    for (const char* id : {"T.ex1", "T.ex2"}) f.scripted(id).quality = ContentDefinition::Quality::EX;
    f.scripted("T.ssr").quality = ContentDefinition::Quality::SSR;
    // T.ssr is left out on purpose: the two EX talents need this list to be valid candidates,
    // while the SSR one passes without it.
    f.content.define<CharacterDefinition>("character.soul").opening_talents = {"T.ex1", "T.ex2"};

    GameState& state = f.start().state;
    f.own("T1");
    f.apply_status("S.burn");
    state.player().body_id = "enemy.wolf";
    state.loadout = {"A.slash"};
    state.rewards.emplace_back().item_id = "I.herb";
    state.battle.pending_body = "enemy.wolf";
    // The order matters to the grants case, which breaks the kind of entry 0 (gold) and the id of
    // entry 1 (the herb).
    state.battle.pending_rewards = {RewardGrant::pack(*RuleEffect::gold(5)),
                                    RewardGrant::pack(*RuleEffect::acquire_item("I.herb"))};
    state.battle.reward_summary =
        Dict{{"enemy_id", "enemy.wolf"}, {"received", Array{Dict{{"id", "I.herb"}}}}};
    state.pending_battle = "enemy.wolf";
    state.journey.region_id = "region.hills";
    state.journey.location_id = "glade";
    // The archive is keyed by region id and is checked apart from the current region_id and
    // location_id, so a test can break one and leave the other sound.
    state.journey.regions.set("region.hills", Dict{{"location_id", "glade"}});
    state.courtyard.definition_id = "courtyard.tower";
    auto event = std::make_shared<EventInstance>();
    event->uid = "e1";
    event->definition_id = "event.road";
    event->node = "start";
    state.events.instances.push_back(event);
    state.recipe_reservations = {"recipe.salve"};
    MerchantInstance& merchant = state.merchants.emplace_back();
    merchant.definition_id = "merchant.peddler";
    merchant.stock.emplace_back().item_id = "I.herb";
    state.character_id = "character.soul";
    state.draw.opening = true;
    state.draw.candidates = {"T.ex1", "T.ex2", "T.ssr"};
    good = f.engine().capture_checkpoint();
  }
  Messages validate(const Value& checkpoint) { return SaveSchema::validate(checkpoint, f.engine().registry); }

  EngineFixture f;
  Value good;
};

// Returns a reference into the record, so a set on the result changes the checkpoint itself. Steps
// go through dictionaries by key; an array on the way needs as_array() and an index, after which a
// second call can go on from that element. Callers name keys the record already holds.
Value& at(Value& record, std::initializer_list<Key> path) {
  Value* value = &record;
  for (const Key& key : path) value = &value->as_dict().at(key);
  return *value;
}

TEST_F(SaveChecks, EveryUnknownReferenceIsReportedWithItsText) {
  // The cases expect nothing but the messages of their own edit, so the unedited checkpoint must
  // give none.
  ASSERT_EQ(validate(good), Messages{});
  using Edit = std::function<void(Value & run)>;
  const std::vector<std::tuple<const char*, Edit, Messages>> cases = {
      {"instances",
       [](Value& run) {
         Array& instances = at(run, {"instances"}).as_array();
         instances[0].as_dict().set("definition_id", "T.gone");
         // The copy repeats the same unknown id, and two equal messages are expected: duplicates
         // are not merged.
         instances.push_back(instances[0]);
       },
       {"Missing definition: T.gone", "Missing definition: T.gone"}},
      {"pending body that is an action",
       [](Value& run) { at(run, {"battle"}).as_dict().set("pending_body", "A.slash"); },
       {"Missing pending body: A.slash"}},
      {"actor body and status",
       [](Value& run) {
         Value& player = at(run, {"actors"}).as_array()[0];
         player.as_dict().set("body_id", "enemy.gone");
         at(player, {"effects"}).as_array()[0].as_dict().set("definition_id", "S.gone");
       },
       {"Missing possessed body: enemy.gone", "Missing status definition: S.gone"}},
      {"loadout entry that is an item",
       [](Value& run) { run.as_dict().set("loadout", Array{"I.herb"}); },
       {"Missing action definition: I.herb"}},
      {"reward of an enemy",
       [](Value& run) { at(run, {"rewards"}).as_array()[0].as_dict().set("item_id", "enemy.wolf"); },
       {"Missing reward item: enemy.wolf"}},
      {"grants",
       [](Value& run) {
         // An unsupported kind does not stop the check. The second grant keeps its valid kind, so
         // its unknown id is still looked up and reported.
         Array& grants = at(run, {"battle", "pending_rewards"}).as_array();
         grants[0].as_dict().set("kind", 999);
         grants[1].as_dict().set("id", "I.gone");
       },
       {"Unsupported reward grant kind: 999", "Missing pending reward definition: I.gone"}},
      {"grant kind as text",
       [](Value& run) {
         // A kind of the wrong type is reported as an unsupported kind with its text, not as a
         // malformed checkpoint, unlike the wrong types tested further down.
         at(run, {"battle", "pending_rewards"}).as_array()[0].as_dict().set("kind", "x");
       },
       {"Unsupported reward grant kind: x"}},
      {"reward summary",
       [](Value& run) {
         Value& summary = at(run, {"battle", "reward_summary"});
         // T1 is defined, but not as an enemy, so a reference must match the kind of definition as
         // well as the id.
         summary.as_dict().set("enemy_id", "T1");
         at(summary, {"received"}).as_array()[0].as_dict().set("id", "I.gone");
       },
       {"Missing reward enemy: T1", "Missing received reward: I.gone"}},
      {"pending battle",
       [](Value& run) { run.as_dict().set("pending_battle", "enemy.gone"); },
       {"Missing pending enemy: enemy.gone"}},
      {"archived regions",
       [](Value& run) {
         at(run, {"journey", "regions", "region.hills"}).as_dict().set("location_id", "cave");
         // The unknown region gives one message for itself and none for its location "cave", as
         // there is no definition to look the location up in. The known region above is reported
         // with both names.
         at(run, {"journey", "regions"}).as_dict().set("region.gone", Dict{{"location_id", "cave"}});
       },
       {"Missing archived journey location: region.hills / cave", "Missing archived region: region.gone"}},
      {"courtyard",
       [](Value& run) { at(run, {"courtyard"}).as_dict().set("definition_id", "courtyard.gone"); },
       {"Missing courtyard definition: courtyard.gone"}},
      {"current location",
       [](Value& run) { at(run, {"journey"}).as_dict().set("location_id", "cave"); },
       {"Missing journey location: cave"}},
      {"current region",
       [](Value& run) { at(run, {"journey"}).as_dict().set("region_id", "region.gone"); },
       {"Missing region definition: region.gone"}},
      {"event node",
       [](Value& run) {
         // The definition is known and the node is not, yet the message names just the definition.
         // An id that is no event gives the same wording.
         at(run, {"events", "instances"}).as_array()[0].as_dict().set("node", "end");
       },
       {"Missing event definition/node: event.road"}},
      {"event definition",
       [](Value& run) {
         at(run, {"events", "instances"}).as_array()[0].as_dict().set("definition_id", "T1");
       },
       {"Missing event definition/node: T1"}},
      {"recipe",
       [](Value& run) { run.as_dict().set("recipe_reservations", Array{"recipe.gone"}); },
       {"Missing recipe: recipe.gone"}},
      {"merchant and its shelf",
       [](Value& run) {
         Value& merchant = at(run, {"merchants"}).as_array()[0];
         merchant.as_dict().set("definition_id", "merchant.gone");
         // A.slash exists as an action but is no merchant item. The shelf is checked even though
         // the merchant's own definition is unknown.
         at(merchant, {"stock"}).as_array()[0].as_dict().set("item_id", "A.slash");
       },
       {"Missing merchant: merchant.gone", "Missing merchant item: A.slash"}},
      {"in record order",
       [](Value& run) {
         // The edits are made in the reverse of the expected order: recipe, loadout, instance
         // here, but instance, loadout, recipe in the messages. The order of reports therefore
         // does not follow the order of changes.
         run.as_dict().set("recipe_reservations", Array{"recipe.gone"});
         run.as_dict().set("loadout", Array{"A.gone"});
         at(run, {"instances"}).as_array()[0].as_dict().set("definition_id", "T.gone");
       },
       {"Missing definition: T.gone", "Missing action definition: A.gone", "Missing recipe: recipe.gone"}},
  };
  for (const auto& [name, edit, messages] : cases) {
    SCOPED_TRACE(name);
    // A fresh copy for each case keeps one edit from adding its messages to the next.
    Value checkpoint = good;
    edit(at(checkpoint, {"run"}));
    EXPECT_EQ(validate(checkpoint), messages);
  }
}

TEST_F(SaveChecks, HighQualityCandidatesAreValidOnlyAsTheCharactersOpeningTalents) {
  ASSERT_EQ(validate(good), Messages{});
  // With opening false, the same three candidates lose T.ex1 and T.ex2 but keep T.ssr, so quality
  // alone decides there. With opening true, an item and an unknown id are still refused, so the
  // flag does not excuse ids that are no talent.
  const std::vector<std::tuple<const char*, Value, Messages>> cases = {
      {"not the opening",
       Dict{{"opening", false}, {"candidates", Array{"T.ex1", "T.ex2", "T.ssr"}}},
       {"Invalid saved candidate: T.ex1", "Invalid saved candidate: T.ex2"}},
      {"an item or a missing id",
       Dict{{"opening", true}, {"candidates", Array{"I.herb", "T.gone"}}},
       {"Invalid saved candidate: I.herb", "Invalid saved candidate: T.gone"}},
      {"an empty draw", Dict{}, {}},
  };
  for (const auto& [name, draw, messages] : cases) {
    SCOPED_TRACE(name);
    Value checkpoint = good;
    at(checkpoint, {"run"}).as_dict().set("draw", draw);
    EXPECT_EQ(validate(checkpoint), messages);
  }
  // The exception needs the run's character to name those talents.
  Value checkpoint = good;
  // The opening flag stays true, but T1 is no character and so supplies no opening talents. The
  // two EX candidates are refused, and the bad character_id adds no message of its own.
  at(checkpoint, {"run"}).as_dict().set("character_id", "T1");
  EXPECT_EQ(validate(checkpoint),
            (Messages{"Invalid saved candidate: T.ex1", "Invalid saved candidate: T.ex2"}));
}

TEST_F(SaveChecks, AbsentPartsCountAsEmptyAndAPartOfTheWrongTypeIsNamed) {
  Value bare = good;
  // The parts left in the run, such as the loadout and recipe reservations, still hold known ids,
  // so an empty result shows that the erased ones count as empty.
  for (const char* key : {"instances", "actors", "battle", "journey", "draw", "events", "merchants"})
    at(bare, {"run"}).as_dict().erase(key);
  EXPECT_EQ(validate(bare), Messages{});
  Value no_run = good;
  no_run.as_dict().erase("run");
  EXPECT_EQ(validate(no_run), Messages{});

  using Edit = std::function<void(Value & run)>;
  // The expected path gives keys joined by dots and array positions from zero. In the loadout case
  // "A.slash" at 0 is sound and 3.5 at 1 is not a string, which gives run.loadout[1].
  const std::vector<std::tuple<Edit, std::string>> cases = {
      {[](Value& run) { run.as_dict().set("instances", Dict{}); }, "run.instances"},
      {[](Value& run) { at(run, {"actors"}).as_array()[0].as_dict().set("effects", 5); },
       "run.actors[0].effects"},
      {[](Value& run) { at(run, {"actors"}).as_array()[0].as_dict().set("body_id", 5); },
       "run.actors[0].body_id"},
      {[](Value& run) {
         run.as_dict().set("loadout", Array{"A.slash", 3.5});
       },
       "run.loadout[1]"},
      {[](Value& run) { at(run, {"battle"}).as_dict().set("pending_rewards", Array{"x"}); },
       "run.battle.pending_rewards[0]"},
      {[](Value& run) { at(run, {"journey"}).as_dict().set("regions", Array{}); }, "run.journey.regions"},
      {[](Value& run) { at(run, {"merchants"}).as_array()[0].as_dict().set("stock", Array{Array{}}); },
       "run.merchants[0].stock[0]"},
      {[](Value& run) { at(run, {"draw"}).as_dict().set("candidates", "T.ex1"); }, "run.draw.candidates"},
  };
  for (const auto& [edit, path] : cases) {
    SCOPED_TRACE(path);
    Value checkpoint = good;
    // This goes before the edit because one case sets the loadout itself; done afterwards, it
    // would overwrite that case's 3.5 entry.
    at(checkpoint, {"run"}).as_dict().set("loadout", Array{"A.gone"});  // a second problem is not reported
    edit(at(checkpoint, {"run"}));
    EXPECT_EQ(validate(checkpoint), Messages{"Malformed checkpoint: " + path});
  }
  Value run_list = good;
  // A run that is present but is a list is malformed, while an absent run, tested above, is valid.
  run_list.as_dict().set("run", Array{});
  EXPECT_EQ(validate(run_list), Messages{"Malformed checkpoint: run"});
}

TEST(SaveSchemaVersions, OnlyTheSchemaAndTheRevisionRangeAreSupported) {
  // The schema must be exactly 41 and the revision from 47 to 54, both ends included; 46 and 55
  // fall just outside. Types count too: 54.0 is refused though equal in value to 54, and so is a
  // null schema.
  const std::tuple<Value, Value, bool> cases[] = {
      {41, 47, true},  {41, 54, true},  {41, 46, false},   {41, 55, false},
      {40, 50, false}, {42, 50, false}, {41, 54.0, false}, {Value(), 54, false},
  };
  for (const auto& [schema, revision, supported] : cases)
    EXPECT_EQ(SaveSchema::is_supported(schema, revision), supported)
        << schema.debug_text() << " " << revision.debug_text();
}

TEST_F(SaveChecks, AnUnsupportedVersionIsTheOnlyMessage) {
  Value checkpoint = good;
  // The revision stands beside the run at the top of the checkpoint, and 46 is one below the
  // range. The unknown action set next is not reported, so an unsupported version ends the check
  // before any reference is looked up.
  checkpoint.as_dict().set("content_revision", 46);
  at(checkpoint, {"run"}).as_dict().set("loadout", Array{"A.gone"});
  EXPECT_EQ(validate(checkpoint), Messages{"Unsupported save/content version; migration required"});
}

TEST_F(SaveChecks, ACheckpointNamingUnknownContentIsRefusedWithEveryMessage) {
  Value checkpoint = good;
  at(checkpoint, {"run"}).as_dict().set("loadout", Array{"A.gone"});
  at(checkpoint, {"run"}).as_dict().set("recipe_reservations", Array{"recipe.gone"});
  // The second engine shares the registry, so the sound references resolve and just the two edited
  // ones can cause the refusal.
  GameEngine copy(f.engine().registry, 1, f.rules);
  // A mark on the state from before the load: finding 3 again afterwards shows that the refused
  // load did not replace it.
  copy.state.level = 3;
  EXPECT_EQ(copy.load_checkpoint(checkpoint), Err::INVALID_DATA);
  // The messages are joined by a line break, in the order validate gives them, with none after the
  // last.
  EXPECT_EQ(copy.error_message, "Missing action definition: A.gone\nMissing recipe: recipe.gone");
  EXPECT_EQ(copy.state.level, 3);
}

}  // namespace
}  // namespace wf
