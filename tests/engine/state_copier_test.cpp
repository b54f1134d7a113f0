/*
 * Builds one run whose fields sit away from their initial values, then uses it to check what a
 * copied and a borrowed GameState keep, drop and share. The record comparison can only notice a
 * forgotten field if the source's value differs from a fresh one, so the first test checks the
 * fixture itself and the second relies on it. The later tests look at what a record does not show:
 * which instances and storage are shared, how the holdings numbers change, and which battle fields
 * start over.
 */
#include "engine/state_copier.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "model/records/value_modifier.h"

namespace wf {
namespace {

// Every key of a filled record that a fresh one also writes holds another
// value, and the keys written only when set are there: the part is filled.
void expect_filled(const Value& filled, const Value& fresh, const std::string& part,
                   const std::vector<std::string>& conditional = {}) {
  // The walk covers only keys that the filled record has, and a key unknown to the fresh record
  // passes. A missing "rival" would therefore go unnoticed here, which is why such keys are also
  // named in conditional.
  for (const auto& [key, value] : filled.as_dict()) {
    const Value* initial = fresh.as_dict().find(key);
    EXPECT_TRUE(initial == nullptr || !identical(*initial, value)) << part << " leaves " << key.text();
  }
  for (const std::string& key : conditional)
    EXPECT_TRUE(filled.as_dict().contains(key)) << part << " leaves " << key;
}

// Serves plain instances and statuses alike, so both get the shared fields from one place. A
// recorded field left at its initial value here fails the filling test for both.
void fill(ContentInstance& instance, Id definition, const std::string& uid, int64_t order) {
  instance.location = ContentInstance::Location::DORMANT;
  instance.uid = uid;
  instance.definition_id = definition;
  instance.order = order;
  instance.owner_id = "enemy";
  instance.edit_progress() = {{"count", 3}};
  instance.equipped = true;
  instance.quantity = 4;
  // A false counts as filled too: expect_filled asks only that the value differs from the fresh
  // record's.
  instance.permanent_action = false;
  instance.action_sources = {"i00000009"};
  instance.item_growth = {{"atk", 2.0}};
  instance.enhancement = 1.5;
  instance.accumulated = {ValueModifier::flat("armor", 3)};
}

// A run with every part away from its initial value.
GameState full_run() {
  GameState state;
  state.pending_encounter.rival_duel = true;
  state.scheduled_damage = {Dict{{"amount", 5.0}, {"target_id", "player"}}};
  state.character_id = "character.wanderer";
  state.player().definition_id = state.character_id;
  state.set_gold(12);

  // The enemy is completed as a local and handed over by move at the end, so anything to be set on
  // it must come before set_actor. It lands behind the player, and the filling test reads it at
  // index 1 of the recorded actors.
  ActorState enemy(Id("enemy"));
  enemy.definition_id = "enemy.bandit";
  enemy.build_character_id = "character.rogue";
  enemy.body_id = "enemy.wolf";
  enemy.stats.numerical_scale = 2;
  enemy.stats.base = {{"hp_max", 100}};
  enemy.stats.grow("atk", 2);
  enemy.stats.grow_modifier(ValueModifier::flat("armor", 1));
  enemy.gold = 3;
  enemy.level_offset = 1;
  enemy.baked_attributes = {"strength"};
  enemy.actions = {"A1"};
  enemy.passive_actions = {"A2"};
  enemy.hp = 55.5;
  enemy.mp = 4;
  enemy.alive = false;
  enemy.death_grace = {{"unit", 1}, {"until", 2}};
  enemy.initialized = true;
  auto status = std::make_shared<EffectInstance>();
  fill(*status, "S1", "i00000003", 3);
  status->suspended_remaining = 2;
  status->copy_lineage = {"player"};
  status->caster_id = "player";
  status->caster_values = {{"atk", 7.0}};
  status->snapshot_caster = false;
  status->bound_source_uid = "i00000001";
  status->effect_key = "burn";
  status->clock = GameClock::Unit::SPIN;
  status->applied_tick = 2;
  status->expires_at = 5;
  status->charges = 3;
  enemy.effects.push_back(status);
  state.set_actor(std::move(enemy));

  auto instance = std::make_shared<ContentInstance>();
  fill(*instance, "I1", "i00000002", 2);
  state.instances = {instance};
  state.next_instance = 12;
  state.next_execution = 7;
  state.completed_steps = 5;
  state.item_order = {"i00000002"};
  state.item_ready_at = {{"I2", 4}};
  state.history.claim("gift");
  state.luck_values = {{"T1", Dict{{"roll", 0.25}}}};
  state.luck_outcome = "lucky";
  state.loadout = {"A1", "A2"};
  state.clock.begin(GameClock::Unit::SPIN);
  state.battle.phase = BattleState::Phase::RESOLVING;
  state.battle.round_number = 3;
  state.battle.cooldowns.set("A1", 1);
  state.pending_battle = "enemy.warlord";
  state.pending_battle_confirmed = true;
  // The draw needs both fields set because a projection splits them: the 2 chances are expected in
  // the copy, the candidate T5 is not.
  state.draw.chances = 2;
  state.draw.candidates = {"T5"};
  state.journey.stage = 2;
  state.journey.region_id = "region.hills";
  state.courtyard.definition_id = "courtyard.garden";
  state.events.flags = {{"met", true}};
  MerchantInstance merchant;
  merchant.uid = "i00000010:shop";
  merchant.event_uid = "i00000010";
  state.merchants = {merchant};
  state.merchant_requests = {"event.shop"};
  PendingReward reward;
  reward.uid = "i00000011";
  reward.item_id = "item.potion";
  state.rewards = {reward};
  state.recipe_reservations = {"recipe.stew"};
  state.level = 3;
  state.experience = 7.5;
  state.total_experience = 30;
  state.rival = {{"seed", 9}};
  state.rival_simulation = true;
  return state;
}

// Guards the fixture for the test below: were a field still at its initial value, a copier that
// skipped it would yield the same record and nothing would fail.
TEST(StateCopy, TheRunToCopyFillsEveryPart) {
  const GameState state = full_run();
  const Value record = state.to_record();
  expect_filled(record, GameState().to_record(), "run", {"rival", "rival_simulation"});
  const Value& enemy = record["actors"].as_array()[1];
  expect_filled(enemy, ActorState(Id("fresh")).to_record(), "actor",
                {"body_id", "build_character_id", "level_offset"});
  expect_filled(enemy["stats"], StatSheet().to_record(), "stat sheet");
  expect_filled(enemy["effects"].as_array()[0], EffectInstance().to_record(), "status");
  expect_filled(record["instances"].as_array()[0], ContentInstance().to_record(), "instance");
}

// The copy's record is the source's but for what a projection leaves out, so
// a part that the copier forgets shows here.
TEST(StateCopy, TheCopysRecordIsTheSourcesButWhatItLeavesOut) {
  const GameState source = full_run();
  const Value fresh = GameState().to_record();
  Dict expected = source.to_record().as_dict();
  // These parts stay in the record but hold what a fresh run holds, so they are reset rather than
  // erased.
  for (const char* key : {"pending_encounter", "pending_battle", "pending_battle_confirmed", "courtyard",
                          "events", "merchants", "merchant_requests", "rewards", "recipe_reservations"})
    expected.set(key, fresh[key]);
  // Both keys are written only when set, so a projection without a rival has no such key at all.
  expected.erase("rival");
  expected.erase("rival_simulation");
  DrawState chances_only;  // of the draw, only its chances
  chances_only.chances = 2;
  expected.set("draw", chances_only.to_record());

  for (const auto copier : {&StateCopier::copy, &StateCopier::borrow}) {
    const GameState copy = copier(source);
    const Value copied = copy.to_record();
    // The loop below looks up only expected keys; the size is what exposes an extra one, such as a
    // "rival" that was carried over.
    EXPECT_EQ(copied.as_dict().size(), expected.size());
    for (const auto& [key, value] : expected) {
      const Value* got = copied.as_dict().find(key);
      EXPECT_TRUE(got != nullptr && identical(*got, value)) << key.text();
    }
  }
}

// A copy owns its instances and numbers its holdings afresh; a borrowed
// projection holds the source's instances under the source's number, until
// it renews its own.
TEST(StateCopy, ABorrowedProjectionSharesTheInstancesAndTheirNumber) {
  GameState source = full_run();
  source.renew_holdings();  // every actor a number of its own
  const Id player("player"), enemy("enemy");
  const GameState copy = StateCopier::copy(source);
  // Compares the handles, not the contents: a copied instance has equal fields but is another
  // object.
  EXPECT_NE(copy.instances[0], source.instances[0]);
  EXPECT_NE(copy.holdings_number(), source.holdings_number());
  EXPECT_NE(copy.holdings_of(enemy), source.holdings_of(enemy));

  GameState borrowed = StateCopier::borrow(source);
  EXPECT_EQ(borrowed.instances, source.instances);
  // Actors are separate objects even when borrowed; only the instances are shared.
  EXPECT_NE(borrowed.actors[0].get(), source.actors[0].get());
  EXPECT_EQ(borrowed.holdings_number(), source.holdings_number());
  EXPECT_EQ(borrowed.holdings_of(enemy), source.holdings_of(enemy));
  // The enemy's holdings change: the player's number still names the player's.
  borrowed.renew_holdings(enemy);
  // Renewing a single actor also renews the number of the state as a whole.
  EXPECT_NE(borrowed.holdings_number(), source.holdings_number());
  EXPECT_NE(borrowed.holdings_of(enemy), source.holdings_of(enemy));
  EXPECT_EQ(borrowed.holdings_of(player), source.holdings_of(player));
  borrowed.renew_holdings();
  EXPECT_NE(borrowed.holdings_of(player), source.holdings_of(player));
}

// A borrowed projection reads the run's very list and item order, copies
// neither until it writes one, and its writes never reach the run.
TEST(StateCopy, ABorrowedProjectionsWritesLeaveTheRunAlone) {
  using Write = std::function<void(GameState&)>;
  const std::vector<std::pair<const char*, Write>> writes = {
      {"an instance pushed", [](GameState& s) { s.instances.push_back(std::make_shared<ContentInstance>()); }},
      {"the first erased at a position read",
       [](GameState& s) { s.instances.erase(std::as_const(s).instances.begin()); }},
      {"one inserted before the last",
       [](GameState& s) {
         // The position is read through the const view, so it points into the storage still shared
         // with the source, while the insert must act on the projection's own list. With two
         // instances the new one lands at index 1.
         s.instances.insert(std::as_const(s).instances.end() - 1, std::make_shared<ContentInstance>());
       }},
      {"one replaced in place", [](GameState& s) { s.instances[0] = std::make_shared<ContentInstance>(); }},
      {"the list reversed", [](GameState& s) { std::reverse(s.instances.begin(), s.instances.end()); }},
      {"one dropped by value",
       [](GameState& s) {
         // Held by value, so the handle compared against stays put while the erase shifts the
         // elements.
         const InstanceRef first = std::as_const(s).instances.front();
         std::erase(s.instances.edit(), first);
       }},
      {"the list cleared", [](GameState& s) { s.instances.clear(); }},
      {"an item ordered", [](GameState& s) { s.item_order.push_back("i00000099"); }},
      {"the item order emptied", [](GameState& s) { s.item_order = {}; }},
  };
  for (const auto& [name, write] : writes) {
    SCOPED_TRACE(name);
    GameState source = full_run();
    // A second, distinct instance makes each write visible: with one element, reversing would
    // leave the list equal to what it was and the last check would fail.
    source.instances.push_back(std::make_shared<ContentInstance>(source.instances[0]->copy()));
    source.item_order = {"i00000001", "i00000002"};
    const std::vector<InstanceRef> instances = source.instances;
    const std::vector<std::string> order = source.item_order;
    // The address tells sharing from mere equality, since a duplicated list would still compare
    // equal.
    const InstanceRef* storage = source.instances.get().data();

    GameState borrowed = StateCopier::borrow(source);
    GameState projection = std::move(borrowed);  // as borrow hands it back
    EXPECT_EQ(projection.instances.get().data(), storage);
    EXPECT_EQ(projection.item_order.get().data(), source.item_order.get().data());
    const std::vector<InstanceRef> before = projection.instances;
    const std::vector<std::string> order_before = projection.item_order;
    write(projection);
    EXPECT_EQ(source.instances.get(), instances);
    // Equal contents are not enough: the source must also keep its storage, so it is the writer
    // that moves to a new list.
    EXPECT_EQ(source.instances.get().data(), storage);
    EXPECT_EQ(source.item_order.get(), order);
    // Proves that the write took effect, without which the checks on the source would pass
    // trivially. Either list may differ, as each write touches just one.
    EXPECT_TRUE(projection.instances.get() != before || projection.item_order.get() != order_before);
  }
}

// The battle's unrecorded fields belong to the turn in progress, not to the run.
TEST(StateCopy, TheBattlesTransientFieldsStartOver) {
  GameState source = full_run();
  source.battle.enemy_acting = true;
  source.battle.escape_reward_factor = 0.5;
  source.battle.rival_chain_spins = 2;
  const GameState copy = StateCopier::copy(source);
  EXPECT_FALSE(copy.battle.enemy_acting);
  EXPECT_EQ(copy.battle.escape_reward_factor, 0.0);
  EXPECT_EQ(copy.battle.rival_chain_spins, 0);
  // The round number is recorded and survives as 3, which shows that the battle was copied and not
  // simply reset.
  EXPECT_EQ(copy.battle.round_number, 3);
}

}  // namespace
}  // namespace wf
