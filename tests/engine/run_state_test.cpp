/*
 * Checks the state of a run: how it numbers its instances, writes and reads its records, is copied
 * for a projection, and finds instances by uid or by owner and definition. busy_run supplies a
 * filled run for the record and copy tests, built with add_instance and add_status. The lookups
 * depend on the holdings number, so a test that changes the instance list, a location or an owner
 * renews the number before it asks again. A record brings back what a busy run holds, while a copy
 * leaves some of it behind.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>

#include "engine/state_copier.h"
#include "fixtures/engine_fixture.h"
#include "model/definitions/character_definition.h"
#include "model/definitions/enemy_definition.h"
#include "model/definitions/equipment_definition.h"
#include "platform/printf_format.h"
#include "support/round_trip.h"

namespace wf {
namespace {

// Takes the next uid and order from the run's counter and appends the instance, then renews the
// holdings numbers of all owners. The renewal comes last because a lookup may answer from an index
// made at the old number.
InstanceRef add_instance(GameState& state, Id definition, Id owner = Id("player")) {
  InstanceRef instance = state.make_numbered(definition, owner);
  state.instances.push_back(instance);
  state.renew_holdings();
  return instance;
}

// Statuses take their uids from the same counter as instances. The actor must already be in the
// run. No holdings number is renewed here; find_instance finds the status all the same.
StatusRef add_status(GameState& state, Id definition, Id actor) {
  auto status = state.make_numbered<EffectInstance>(definition, actor);
  status->edit_progress() = {{"stacks", 2}};
  state.actor(actor).effects.push_back(status);
  return status;
}

// A run with a little of everything: instances, statuses, an enemy in battle.
GameState busy_run() {
  GameState state;
  state.character_id = "character.fixture.wanderer";
  state.player().definition_id = state.character_id;
  state.player().stats.base = {{"hp_max", 100}};
  state.player().stats.grow("atk", 2);
  state.player().hp = 55.5;
  state.set_gold(12);
  ActorState enemy(Id("enemy"));
  enemy.definition_id = "enemy.fixture.bandit";
  enemy.actions = {"A1"};
  state.set_actor(std::move(enemy));
  // The counter gives T1 i00000001, I1 i00000002 and S1 i00000003, which leaves next_instance at
  // 4. The tests below count on these uids and on I1 standing at index 1.
  add_instance(state, "T1")->edit_progress() = {{"count", 3}};
  add_instance(state, "I1")->equipped = true;
  state.item_order = {"i00000002"};
  add_status(state, "S1", "enemy");
  state.loadout = {"A1", "A2"};
  state.battle.phase = BattleState::Phase::RESOLVING;
  state.battle.round_number = 3;
  state.battle.cooldowns.set("A1", 1);
  state.clock.begin(GameClock::Unit::SPIN);
  state.luck_values = {{"T1", Dict{{"roll", 0.25}}}};
  state.item_ready_at = {{"I2", 4}};
  state.courtyard.definition_id = "courtyard.fixture";
  state.rewards.resize(1);
  // Written by hand, as are the merchant's uids, so the counter stays at 4.
  state.rewards[0].uid = "i00000009";
  state.rewards[0].item_id = "item.potion";
  MerchantInstance merchant;
  merchant.uid = "i00000010:shop";
  merchant.event_uid = "i00000010";
  merchant.stock.push_back(MerchantStock::from_offer(MerchantOffer("item.potion", "item.potion", 12, 2)));
  state.merchants = {merchant};
  state.pending_battle = "enemy.fixture.warlord";
  state.experience = 7.5;
  return state;
}

TEST(RunState, UidsAndOrdersCountUpFromOne) {
  GameState state;
  for (int i = 1; i <= 3; ++i) {
    InstanceRef instance = add_instance(state, "T1");
    EXPECT_EQ(instance->uid, wf::printf_format("i%08d", i));
    EXPECT_EQ(instance->order, i);
  }
  EXPECT_EQ(state.instances[0]->uid, "i00000001");
  // Eight characters is a minimum width: 0 gives i00000000, 123456789 keeps all nine digits, and
  // -5 gives i-0000005 because the sign takes one of the places.
  for (int64_t number : {int64_t{0}, int64_t{12345678}, int64_t{123456789}, int64_t{-5}, int64_t{1} << 62}) {
    state.next_instance = number;
    EXPECT_EQ(state.next_uid(), wf::printf_format("i%08d", number));
  }
}

TEST(RunState, TheRecordListsItsKeysInOrderAndTheRivalOnlyWhenSet) {
  GameState state;
  Value record = state.to_record();
  EXPECT_EQ(keys_of(record), (std::vector<std::string>{"pending_encounter",
                                                       "scheduled_damage",
                                                       "character_id",
                                                       "actors",
                                                       "instances",
                                                       "next_instance",
                                                       "next_execution",
                                                       "completed_steps",
                                                       "luck_values",
                                                       "luck_outcome",
                                                       "item_order",
                                                       "item_ready_at",
                                                       "history",
                                                       "loadout",
                                                       "clock",
                                                       "battle",
                                                       "pending_battle",
                                                       "pending_battle_confirmed",
                                                       "draw",
                                                       "journey",
                                                       "courtyard",
                                                       "events",
                                                       "merchants",
                                                       "merchant_requests",
                                                       "rewards",
                                                       "recipe_reservations",
                                                       "level",
                                                       "experience",
                                                       "total_experience"}));
  // Gold has no key at the top of the record, yet the round trip below brings it back, so it
  // travels inside another part.
  EXPECT_FALSE(record.as_dict().contains("gold"));
  state.rival = {{"seed", "7"}};
  state.rival_simulation = true;
  std::vector<std::string> names = keys_of(state.to_record());
  // The 29 keys above and the two rival keys make 31, so the new ones stand at 29 and 30. The
  // assertion stops the test before a shorter list is indexed.
  ASSERT_EQ(names.size(), 31u);
  EXPECT_EQ(names[29], "rival");
  EXPECT_EQ(names[30], "rival_simulation");
}

TEST(RunState, RecordsRoundTrip) {
  GameState run = busy_run();
  run.rival = {{"seed", "7"}};
  EXPECT_TRUE(round_trips(run));
  EXPECT_TRUE(round_trips(*run.actors[1]));
  EXPECT_TRUE(round_trips(run.courtyard));
  GameState back;
  ASSERT_EQ(GameState::from_record(run.to_record(), back), Err::OK);
  EXPECT_TRUE(identical(back.to_record(), run.to_record()));
  EXPECT_EQ(back.find_instance("i00000003")->definition_id, Id("S1"));  // the status
  EXPECT_EQ(back.find_instance("i00000099"), nullptr);
  EXPECT_EQ(back.gold(), 12);
}

TEST(RunState, MalformedRecordsAreRefusedAndLeaveTheTargetAlone) {
  using Edit = std::function<void(Dict&)>;
  // Each edit spoils one thing in a record that is otherwise well formed, so a refusal can be laid
  // to that edit alone.
  const std::vector<std::pair<const char*, Edit>> edits = {
      {"missing key", [](Dict& r) { r.erase("clock"); }},
      {"wrong type", [](Dict& r) { r.set("level", "high"); }},
      {"negative counter", [](Dict& r) { r.set("next_instance", -4); }},
      {"no player", [](Dict& r) { r.set("actors", Array{}); }},
      {"two players",
       [](Dict& r) {
         r.set("actors", Array{r.at("actors").as_array()[0], r.at("actors").as_array()[0]});
       }},
      {"broken instance",
       [](Dict& r) {
         r.set("instances", Array{Dict{{"uid", 3}}});
       }},
      {"broken status",
       [](Dict& r) { r.at("actors").as_array()[0].as_dict().set("effects", Array{Value(5)}); }},
      {"loadout of numbers", [](Dict& r) { r.set("loadout", Array{Value(1)}); }},
      {"ready time as text",
       [](Dict& r) {
         r.set("item_ready_at", Dict{{"I1", "soon"}});
       }},
      {"battle as a list", [](Dict& r) { r.set("battle", Array{}); }},
      {"courtyard floor below zero", [](Dict& r) { r.at("courtyard").as_dict().set("cleared_floor", -1); }},
  };
  for (const auto& [name, edit] : edits) {
    SCOPED_TRACE(name);
    Value record = busy_run().to_record();
    edit(record.as_dict());
    GameState target;
    // A marker: reading the record into the target before it is found malformed would overwrite
    // the 9.
    target.level = 9;
    EXPECT_EQ(GameState::from_record(record, target), Err::INVALID_DATA);
    EXPECT_EQ(target.level, 9);
  }
  Value infinite = GameState().to_record();
  // A NaN is not refused as malformed; it is read as positive infinity.
  infinite.as_dict().set("experience", std::numeric_limits<double>::quiet_NaN());
  GameState back;
  ASSERT_EQ(GameState::from_record(infinite, back), Err::OK);
  EXPECT_EQ(back.experience, std::numeric_limits<double>::infinity());
}

TEST(ActorStateRecord, OptionalKeysAreWrittenOnlyWhenSet) {
  ActorState fresh;
  EXPECT_EQ(keys_of(fresh.to_record()).size(), 13u);
  ActorState full(Id("enemy"));
  full.body_id = "enemy.b";
  full.build_character_id = "character.c";
  full.level_offset = -2;
  std::vector<std::string> names = keys_of(full.to_record());
  // The 13 keys of a fresh actor come first, so whatever follows them is optional, in the order
  // checked here.
  EXPECT_EQ(std::vector<std::string>(names.begin() + 13, names.end()),
            (std::vector<std::string>{"body_id", "build_character_id", "level_offset"}));
  ActorState back;
  ASSERT_EQ(ActorState::from_record(full.to_record(), back), Err::OK);
  EXPECT_EQ(back.level_offset, -2);
  EXPECT_EQ(back.build_character_id, Id("character.c"));
  EXPECT_EQ(back.id, Id("enemy"));
}

TEST(ActorStateRecord, BodiesAndIdentities) {
  fixtures::ContentFixture content;
  EnemyDefinition& body = content.define<EnemyDefinition>("enemy.body");
  body.actions = {"A", "B"};
  // B stands in both lists to show that body_actions joins them, actions first, and names a
  // repeated action once.
  body.passive_actions = {"B", "C"};
  content.define<CharacterDefinition>("character.c");
  content.define<CharacterDefinition>("character.own");
  const ContentRegistry& registry = content.registry();
  ActorState actor;
  actor.definition_id = "character.own";
  EXPECT_TRUE(actor.body_actions(registry).empty());
  // The identity is looked for in the body first, then the build character, then the actor's own
  // definition. The steps below fill in the stronger ids one by one while definition_id stays
  // character.own, so each answer shows which id wins.
  EXPECT_EQ(actor.identity_definition(registry)->id, Id("character.own"));
  actor.build_character_id = "character.c";
  EXPECT_EQ(actor.identity_definition(registry)->id, Id("character.c"));
  actor.body_id = "enemy.body";
  EXPECT_EQ(actor.identity_definition(registry)->id, Id("enemy.body"));
  EXPECT_EQ(actor.body_actions(registry), (std::vector<Id>{"A", "B", "C"}));
  actor.definition_id = actor.build_character_id = actor.body_id = Id();
  EXPECT_EQ(actor.identity_definition(registry), nullptr);
}

TEST(ActorStateRecord, AClonesSharesNothing) {
  GameState state = busy_run();
  ActorState& enemy = state.actor("enemy");
  ActorState copy = enemy.clone();
  copy.actions.push_back("A9");
  copy.death_grace.set("unit", 1);
  copy.stats.grow("atk", 5);
  // The effects are held by reference, so this write would reach the original enemy if the clone
  // had copied just the references.
  copy.effects[0]->edit_progress().set("stacks", 9);
  EXPECT_EQ(enemy.actions, std::vector<Id>{"A1"});
  EXPECT_TRUE(enemy.death_grace.empty());
  EXPECT_EQ(enemy.stats.value("atk"), 0);
  EXPECT_EQ(enemy.effects[0]->progress.at("stacks"), Value(2));
  // The cloned status keeps its uid: it is the same status in another object, not a newly numbered
  // one.
  EXPECT_EQ(copy.effects[0]->uid, enemy.effects[0]->uid);
}

TEST(StateCopies, ACopyTakesTheRunButNotWhatWaitsToBeOffered) {
  GameState live = busy_run();
  // The chances pass into the copy, while the candidates and requests do not: a copy's draw must
  // equal one with chances alone.
  live.draw.chances = 2;
  live.draw.candidates = {"T5"};
  live.draw.requests = 1;
  live.battle.extra_enemy_actions = 3;
  live.battle.end_chain_requested = true;
  GameState copy = StateCopier::copy(live);
  EXPECT_EQ(copy.pending_battle, Id());
  EXPECT_TRUE(copy.rewards.empty());
  EXPECT_TRUE(copy.merchants.empty());
  EXPECT_EQ(copy.courtyard, CourtyardState());
  DrawState chances_only;
  chances_only.chances = 2;
  EXPECT_EQ(copy.draw.to_record(), chances_only.to_record());
  EXPECT_EQ(copy.battle.phase, BattleState::Phase::RESOLVING);
  EXPECT_EQ(copy.battle.round_number, 3);
  EXPECT_EQ(copy.battle.cooldowns.get("A1"), 1);
  EXPECT_EQ(copy.battle.extra_enemy_actions, 3);
  EXPECT_FALSE(copy.battle.end_chain_requested);  // not stored, so not copied
  EXPECT_EQ(copy.experience, 7.5);
  EXPECT_EQ(copy.gold(), 12);
  // The copy goes on counting from the live run's 4, and its own counter moves on while the live
  // one stays.
  InstanceRef made = add_instance(copy, "T2");
  EXPECT_EQ(made->uid, "i00000004");
  EXPECT_EQ(live.next_instance, 4);
  // Index 1 is the equipped I1. This edit and the next would show in the live run if the copy
  // shared its instances or statuses.
  copy.instances[1]->equipped = false;
  copy.actor("enemy").effects[0]->edit_progress().clear();
  EXPECT_TRUE(live.instances[1]->equipped);
  EXPECT_FALSE(live.actor("enemy").effects[0]->progress.empty());
}

TEST(StateCopies, EquippingOnAProjectionLeavesTheLiveRunAlone) {
  fixtures::EngineFixture f;
  f.content.define<EquipmentDefinition>("I.sword").stat_modifiers = {ValueModifier::flat("atk", 5)};
  GameEngine& live = f.start();
  InstanceRef sword = f.own("I.sword");
  live.state.item_order = {sword->uid};
  live.rebuild();
  // A second engine on the same registry and rules. Its seed of 1 does not matter, because the
  // generator state is overwritten before anything is rebuilt.
  GameEngine projection(live.registry, 1, f.rules);
  projection.state = StateCopier::copy(live.state);
  projection.rng.set_state(live.rng.state());
  projection.state.instances[0]->equipped = true;
  projection.rebuild();
  EXPECT_EQ(projection.state.player().stats.value("atk"), 5);
  EXPECT_EQ(live.state.player().stats.value("atk"), 0);
  EXPECT_FALSE(sword->equipped);
  EXPECT_TRUE(live.build("player")->equipment.empty());
}

}  // namespace
// Uids chosen to agree in all but one part: the head, the tail, the length.
TEST(RunState, FindInstanceMatchesTheWholeUidOnly) {
  GameState state;
  // The first two differ in the first letter, the first and third in the last digit, and the
  // fourth is the first cut short by one. i7 and i70 repeat the last case with short uids.
  for (const char* uid : {"a12345678", "b12345678", "a12345679", "a1234567", "i7", "i70"}) {
    add_instance(state, "item.fixture.stone")->uid = uid;
    // The leading s gives each status a uid of its own, so a hit shows whether the instance or the
    // status was found.
    add_status(state, "status.fixture.burn", Id("player"))->uid = std::string("s") + uid;
  }
  for (const char* uid :
       {"a12345678", "b12345678", "a12345679", "a1234567", "i7", "i70", "sb12345678", "si7"}) {
    InstanceRef found = state.find_instance(uid);
    ASSERT_NE(found, nullptr) << uid;
    EXPECT_EQ(found->uid, uid);
  }
  // Near misses of the same kinds: another first letter, another digit in the middle or at the
  // end, one digit too many.
  for (const char* uid : {"c12345678", "b02345678", "a123456789", "i8", "", "sb12345679"})
    EXPECT_EQ(state.find_instance(uid), nullptr) << uid;
}

// Each owner's holdings number follows its own instances, the run's any change;
// a change of the item order (or of no known owner) renews every number.
TEST(RunState, EachOwnerHasAHoldingsNumberOfItsOwn) {
  GameState state;
  state.set_actor(ActorState(Id("enemy")));
  state.renew_holdings();
  const uint64_t player = state.holdings_of("player");
  uint64_t enemy = state.holdings_of("enemy");
  EXPECT_NE(player, enemy);
  uint64_t run = state.holdings_number();
  // Renewing one owner moves that owner's number and the run's, and leaves the player's as it was.
  state.renew_holdings("enemy");
  EXPECT_NE(state.holdings_number(), run);
  EXPECT_EQ(state.holdings_of("player"), player);
  EXPECT_NE(state.holdings_of("enemy"), enemy);
  enemy = state.holdings_of("enemy");
  run = state.holdings_number();
  state.renew_holdings("rival");  // no actor: a number of its own all the same
  EXPECT_EQ(state.holdings_of("enemy"), enemy);
  const uint64_t rival = state.holdings_of("rival");
  EXPECT_NE(rival, run);
  state.renew_holdings();
  for (const auto& [owner, before] : {std::pair{"player", player}, {"enemy", enemy}, {"rival", rival}})
    EXPECT_NE(state.holdings_of(owner), before) << owner;
  EXPECT_EQ(state.holdings_of("nobody"), state.holdings_number());  // reads the run's
}

// A run of many instances looks them up in an index made at each holdings
// number: it follows every renewed change, and the tests' check catches a
// change made under the old number.
TEST(RunState, ManyInstancesAreFoundAsTheHoldingsStand) {
  GameState state;
  std::vector<InstanceRef> made;
  // Even places hold gems and odd ones stones; places 0 to 29 are the player's, 30 to 39 the
  // enemy's. So the player's first stone is made[1] and the enemy's first gem made[30].
  for (int i = 0; i < 40; ++i)
    made.push_back(add_instance(state, i % 2 ? Id("item.fixture.stone") : Id("item.fixture.gem"),
                                i < 30 ? Id("player") : Id("enemy")));
  add_status(state, "status.fixture.burn", Id("player"))->uid = "s1";
  EXPECT_EQ(state.find_instance(made[17]->uid), made[17]);
  EXPECT_EQ(state.find_instance("s1")->definition_id, Id("status.fixture.burn"));
  EXPECT_EQ(state.find_instance("i99999999"), nullptr);
  EXPECT_EQ(state.find_owned("player", "item.fixture.stone"), made[1]);
  EXPECT_EQ(state.find_owned("enemy", "item.fixture.gem"), made[30]);

  // A dormant instance is passed over by find_owned, so the player's next stone, made[3], takes
  // its place once the number is renewed.
  made[1]->location = ContentInstance::Location::DORMANT;
  state.renew_holdings();
  EXPECT_EQ(state.find_owned("player", "item.fixture.stone"), made[3]);
  std::erase(state.instances.edit(), made[17]);
  state.renew_holdings();
  EXPECT_EQ(state.find_instance(made[17]->uid), nullptr);
  EXPECT_EQ(state.find_instance(made[18]->uid), made[18]);

  made[3]->owner_id = Id("enemy");  // and the number left as it is
  // The index was made while made[3] was the player's first stone, but a walk of the list would
  // now give made[5]; the lookup throws instead of answering.
  EXPECT_THROW(state.find_owned("player", "item.fixture.stone"), CheckFailure);
}

// The index made again from the first instance that changed: after each edit,
// renewed, every uid, every owner's first of a definition and the resolved
// item order read as a walk of the list finds them, an earlier instance of a
// name keeping its place over a later one.
TEST(RunState, TheIndexFollowsEditsAnywhereInTheList) {
  GameState state;
  std::vector<InstanceRef> made;
  const std::vector<Id> definitions{Id("item.fixture.stone"), Id("item.fixture.gem"), Id("item.fixture.ore")};
  for (int i = 0; i < 40; ++i) {
    made.push_back(add_instance(state, definitions[i % 3], i < 30 ? Id("player") : Id("enemy")));
    // The order names every instance added here, so the edits to the list are also tested through
    // ordered_items.
    state.item_order.push_back(made.back()->uid);
  }
  using Edit = std::function<void(GameState&)>;
  // The edits pile up: each starts from the state the one before it left, so their order matters.
  // The state shares its instances with made, which is why a change through made needs no access
  // to the state. After the uid edit made[4] and made[35] both read i00000005; the earlier one is
  // found until it goes, then the later.
  const std::vector<std::pair<const char*, Edit>> edits{
      {"append", [&](GameState& s) { made.push_back(add_instance(s, definitions[0], Id("enemy"))); }},
      {"drop the last", [](GameState& s) { s.instances.pop_back(); }},
      {"drop one in the middle", [&](GameState& s) { std::erase(s.instances.edit(), made[20]); }},
      {"an early one dormant", [&](GameState&) { made[0]->location = ContentInstance::Location::DORMANT; }},
      {"and owned again", [&](GameState&) { made[0]->location = ContentInstance::Location::OWNED; }},
      {"an early one changes owner", [&](GameState&) { made[2]->owner_id = Id("enemy"); }},
      {"a later one takes an earlier uid", [&](GameState&) { made[35]->uid = made[4]->uid; }},
      {"the earlier one goes", [&](GameState& s) { std::erase(s.instances.edit(), made[4]); }},
      {"one in front", [&](GameState& s) { s.instances.insert(s.instances.begin(), made[20]); }},
      {"the list reversed", [](GameState& s) { std::reverse(s.instances.begin(), s.instances.end()); }},
      {"the order reversed", [](GameState& s) { std::reverse(s.item_order.begin(), s.item_order.end()); }},
      {"an order entry of nothing", [](GameState& s) { s.item_order.insert(s.item_order.begin(), "i77777777"); }},
      {"few instances left", [](GameState& s) { s.instances.resize(10); }},
  };
  for (const auto& [name, edit] : edits) {
    edit(state);
    state.renew_holdings();
    // made also holds the instances already dropped, so a uid that is gone must give null. One
    // that another instance has taken over gives that instance.
    for (const InstanceRef& instance : made) {
      auto first = std::find_if(state.instances.begin(), state.instances.end(),
                                [&](const InstanceRef& held) { return held->uid == instance->uid; });
      EXPECT_EQ(state.find_instance(instance->uid), first == state.instances.end() ? nullptr : *first) << name;
    }
    for (Id owner : {Id("player"), Id("enemy")})
      for (Id definition : definitions) {
        // A plain walk gives the expected answer: the first instance with this owner and
        // definition whose location is OWNED.
        auto first = std::find_if(state.instances.begin(), state.instances.end(), [&](const InstanceRef& held) {
          return held->owner_id == owner && held->definition_id == definition &&
                 held->location == ContentInstance::Location::OWNED;
        });
        EXPECT_EQ(state.find_owned(owner, definition), first == state.instances.end() ? nullptr : *first)
            << name << " " << owner.str() << " " << definition.str();
      }
    const std::vector<const ContentInstance*> ordered = state.ordered_items();
    // An entry that names no instance keeps its place as a null, so i77777777 at the front does
    // not shift the others against the order and the two lists stay the same length.
    ASSERT_EQ(ordered.size(), state.item_order.size()) << name;
    for (size_t i = 0; i < ordered.size(); ++i) {
      const InstanceRef found = state.find_instance(state.item_order[i]);
      EXPECT_EQ(ordered[i], found.get()) << name << " " << i;
    }
  }
}

}  // namespace wf
