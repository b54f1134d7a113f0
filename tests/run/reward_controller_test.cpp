/*
 * Follows won items and battle grants from the moment they are offered until they reach the player
 * or are refused. An acquired item first becomes an offer in state.rewards, while battle effects
 * are packed into records in battle.pending_rewards. A claim only starts a command, so the engine
 * has to be run before its result can be read. Further tests check that a checkpoint with a
 * malformed offer is rejected on loading, and that packing and unpacking a grant keeps its
 * contents.
 */
#include "run/reward_controller.h"

#include <gtest/gtest.h>

#include "fixtures/engine_fixture.h"
#include "fixtures/fixture_items.h"
#include "run/reward_grant.h"
#include "support/check_message.h"

namespace wf {
namespace {

using fixtures::POTION;
using fixtures::SWORD;
using fixtures::TONIC;

struct Rewards : ::testing::Test {
  Rewards() { fixtures::add_item_fixtures(f.content); }
  // The slot count sets how many separate stacks the inventory takes, which lets a test fill it
  // with a single item. The rebuild follows the direct edits to the base stats.
  GameEngine& start(double slots = 6) {
    GameEngine& engine = f.start();
    engine.state.player().stats.base = {{"inventory_slots", slots}, {"equipment_slots", 6}, {"hp_max", 10}};
    engine.state.player().hp = 10;
    engine.state.player().initialized = true;
    engine.rebuild();
    return engine;
  }
  // Leaves the item as an offer; nothing is held until a claim has been settled.
  void win(Id item, int64_t quantity) {
    ASSERT_EQ(f.command({RuleEffect::acquire_item(item, quantity)}), Err::OK);
  }
  // Adds up quantities instead of counting instances, since one instance can hold a whole stack,
  // as the five potions do.
  int64_t held(Id item) {
    int64_t count = 0;
    for (const InstanceRef& instance : f.engine().state.instances)
      if (instance->definition_id == item) count += instance->quantity;
    return count;
  }
  void settle() { f.run(); }
  fixtures::EngineFixture f;
};

TEST_F(Rewards, ClaimsDeliverOnePortionAndClaimAllWhatFits) {
  GameEngine& engine = start();
  win(TONIC, 3);
  win(POTION, 5);
  ASSERT_EQ(engine.state.rewards.size(), 2u);
  EXPECT_EQ(RewardController::view(engine)[0]["available"], Value(true));

  // Tonics are delivered one at a time: 3 - 1 leaves 2 in the same offer, so the potions are still
  // at index 1.
  ASSERT_EQ(RewardController::claim(engine, engine.state.rewards[0].uid), Err::OK);
  settle();
  EXPECT_EQ(held(TONIC), 1);
  EXPECT_EQ(engine.state.rewards[0].quantity, 2);
  ASSERT_EQ(RewardController::claim(engine, engine.state.rewards[1].uid),
            Err::OK);  // the whole stack at once
  settle();
  EXPECT_EQ(held(POTION), 5);
  // Takes the two tonics left over, which makes three held and empties the list.
  ASSERT_EQ(RewardController::claim_all(engine), Err::OK);
  settle();
  EXPECT_EQ(held(TONIC), 3);
  EXPECT_TRUE(engine.state.rewards.empty());
  // An unknown uid is NOT_FOUND, while claiming everything from an empty list is UNAVAILABLE.
  EXPECT_EQ(RewardController::claim(engine, "i99999999"), Err::NOT_FOUND);
  EXPECT_EQ(RewardController::claim_all(engine), Err::UNAVAILABLE);
}

TEST_F(Rewards, AFullInventoryTakesOnlyWhatJoinsItsStacks) {
  GameEngine& engine = start(1);
  win(POTION, 1);
  ASSERT_EQ(RewardController::claim_all(engine), Err::OK);
  settle();
  // The potion fills the only slot, and a sword cannot join its stack.
  win(SWORD, 1);
  ASSERT_EQ(RewardController::claim_all(engine), Err::NO_ROOM);
  EXPECT_FALSE(engine.is_busy());  // nothing fits: no command started
  win(POTION, 2);
  // Succeeds as soon as one offer fits: the two potions join the first to make three, and the
  // sword stays on offer.
  ASSERT_EQ(RewardController::claim_all(engine), Err::OK);
  settle();
  EXPECT_EQ(held(POTION), 3);
  ASSERT_EQ(engine.state.rewards.size(), 1u);
  EXPECT_EQ(RewardController::claim(engine, engine.state.rewards[0].uid), Err::NO_ROOM);
}

TEST_F(Rewards, BattleGrantsWaitPackedAndRunInOrder) {
  f.log_kind(RuleEffect::Kind::EXPERIENCE);
  GameEngine& engine = start();
  engine.state.battle.pending_body = "enemy.wolf";
  EffectRef experience = RuleEffect::experience(5);
  EffectRef sword = RuleEffect::acquire_item(SWORD, 1);
  GameEngine::assign_origin({experience, sword}, "", "player", {});
  RewardController::add_battle_rewards(engine, {experience, sword});
  // Adding the grants only stores them; neither effect has run yet.
  ASSERT_EQ(engine.state.battle.pending_rewards.size(), 2u);
  EXPECT_TRUE(RewardController::has_pending(engine));
  EXPECT_EQ(RewardController::claim_battle(engine), Err::UNAVAILABLE);  // a body offer is open
  engine.state.battle.pending_body = Id();
  ASSERT_EQ(RewardController::claim_battle(engine), Err::OK);
  settle();
  EXPECT_EQ(f.log, std::vector<std::string>{"EXPERIENCE:"});
  EXPECT_EQ(held(SWORD), 1);  // offered, then delivered as it fits
  EXPECT_FALSE(RewardController::has_pending(engine));

  RewardController::add_battle_rewards(engine, {experience});
  engine.state.battle.reward_summary = {{"gold", 3}};
  ASSERT_EQ(RewardController::finish_rewards(engine), Err::OK);
  settle();
  EXPECT_TRUE(engine.state.battle.pending_rewards.empty());
  EXPECT_TRUE(engine.state.battle.reward_summary.empty());
}

// What a claim would stop on is refused when the checkpoint loads.
TEST_F(Rewards, ACheckpointWithAnUnclaimableRewardDoesNotLoad) {
  f.log_kind(RuleEffect::Kind::EXPERIENCE);
  GameEngine& engine = start();
  win(TONIC, 2);
  RewardController::add_battle_rewards(engine,
                                       {RuleEffect::experience(5), RuleEffect::acquire_item(SWORD, 1)});
  settle();
  // Captured once, with the experience grant at index 0 and the sword at index 1. Each case below
  // spoils one field of it.
  const Value good = engine.capture_checkpoint();
  using Edit = std::function<void(Dict & run)>;
  // Picks the sword's grant, the one whose quantity says how many units to acquire.
  auto grant = [](Dict& run) -> Dict& {
    return run.at("battle").as_dict().at("pending_rewards").as_array()[1].as_dict();
  };
  const std::vector<std::pair<const char*, Edit>> edits = {
      {"a grant without its quantity", [&](Dict& run) { grant(run).erase("quantity"); }},
      {"a grant of a kind never packed", [&](Dict& run) { grant(run).set("kind", 1); }},
      {"an acquisition of no unit", [&](Dict& run) { grant(run).set("quantity", 0); }},
      {"a reward of no unit",
       [](Dict& run) { run.at("rewards").as_array()[0].as_dict().set("quantity", 0); }},
      {"a reward of fewer than none",
       [](Dict& run) { run.at("rewards").as_array()[0].as_dict().set("quantity", -2); }},
  };
  for (const auto& [name, edit] : edits) {
    SCOPED_TRACE(name);
    Value checkpoint = good;
    edit(checkpoint.as_dict().at("run").as_dict());
    // A new engine for each case, so a refused load leaves nothing behind for the next.
    GameEngine copy(engine.registry, 1, f.rules);
    EXPECT_EQ(copy.load_checkpoint(checkpoint), Err::INVALID_DATA);
  }
  // The unedited checkpoint has to load and be claimable; otherwise the refusals above could have
  // some other cause.
  GameEngine copy(engine.registry, 1, f.rules);
  ASSERT_EQ(copy.load_checkpoint(good), Err::OK);
  ASSERT_EQ(RewardController::claim_battle(copy), Err::OK);
  while (copy.is_busy()) copy.pump();
  EXPECT_EQ(copy.error_message, "");
  EXPECT_EQ(held(SWORD), 0);  // the fixture's engine is untouched
  EXPECT_TRUE(copy.state.battle.pending_rewards.empty());
}

TEST_F(Rewards, ADeadPlayerClaimsNothing) {
  GameEngine& engine = start();
  win(TONIC, 1);
  RewardController::add_battle_rewards(engine, {RuleEffect::experience(1)});
  // Both kinds of offer exist by now, so the refusals come from the death and not from empty
  // lists.
  engine.state.player().alive = false;
  EXPECT_EQ(RewardController::claim(engine, engine.state.rewards[0].uid), Err::UNAVAILABLE);
  EXPECT_EQ(RewardController::claim_all(engine), Err::UNAVAILABLE);
  EXPECT_EQ(RewardController::claim_battle(engine), Err::UNAVAILABLE);
  // The command is opened by hand because receive_available is called directly here. Its effect
  // would show as queued tasks, and none may appear.
  engine.start_command();
  RewardController::receive_available(engine);
  EXPECT_EQ(engine.task_count(), 0u);
}

TEST(RewardGrants, PackOnlyRolledGrantsAndUnpackThemForThePlayer) {
  EffectRef gold = RuleEffect::gold(12);
  gold->reward_origin = "enemy.wolf";
  // Filled in so that the round trip below covers the causal flags and the ancestry as well as the
  // amount.
  gold->causal = {{"kill", true}, {"kill_critical", false}};
  gold->ancestry = {"i00000003"};
  const Dict record = RewardGrant::pack(*gold);
  // Stored grants carry the kind as this number, so renumbering the effect kinds would change the
  // meaning of saved records.
  EXPECT_EQ(record.at("kind"), Value(26));
  EffectRef back;
  ASSERT_EQ(RewardGrant::unpack(record, back), Err::OK);
  // Compares records, not effects: packing the unpacked grant must give the same record again.
  EXPECT_EQ(Value(RewardGrant::pack(*back)), Value(record));
  // The test names no actor or caster on the effect; both are the player after unpacking.
  EXPECT_EQ(back->actor_id, Id("player"));
  EXPECT_EQ(back->caster_id, Id("player"));

  Dict random = record;
  random.set("kind", 27);
  // Bad stored data is answered with an error code, whereas packing an unsuitable effect fails a
  // check with a message.
  EXPECT_EQ(RewardGrant::unpack(random, back), Err::INVALID_DATA);
  EXPECT_EQ(check_message([] { RewardGrant::pack(*RuleEffect::restore_hp(3)); }),
            "Unsupported reward grant kind: RESTORE_HP");
  // A range of 1 to 5 has no amount yet, and a packed grant must hold a settled one.
  EXPECT_EQ(check_message([] { RewardGrant::pack(*RuleEffect::gold_range(1, 5)); }),
            "Roll random reward amounts before offering them");
}

}  // namespace
}  // namespace wf
