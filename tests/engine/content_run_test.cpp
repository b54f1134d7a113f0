/*
 * Plays one scripted run through the engine and checks after each command that the checkpoint
 * holds everything the run needs to go on. A step plays the command to its end, loads the
 * checkpoint into a fresh engine, compares the bytes captured again, and lets the engine copied
 * one step earlier play the same command. The stored form of each step is hashed, and the test
 * closes by comparing the hashes with a fixed list. The commands, their order and the start value
 * 2024 are therefore part of the expected result.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/dormancy_rules.h"
#include "engine/random_item_request.h"
#include "fixtures/engine_fixture.h"
#include "fixtures/fixture_items.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/character_definition.h"
#include "platform/digest.h"
#include "platform/value_codec.h"

namespace wf {
namespace {

using fixtures::EngineFixture;

// A run driven by commands through acquisition, growth, equipment, grants,
// random grants and dormancy; after every command its checkpoint must load
// into a fresh engine and be captured again with the same bytes, and both
// engines must then play the next command alike.
struct ContentRun : ::testing::Test {
  ContentRun() {
    fixtures::add_item_fixtures(f.content);
    fixtures::deliver_directly(*f.rules);
    CharacterDefinition& hero = f.content.define<CharacterDefinition>("character.hero");
    // The run comes to hold four talents, T1, T.blade, T2 and T3, so a base of three slots is
    // already one short before a later step cuts it to two.
    hero.base_stats = {{"hp_max", 90}, {"mp_max", 25}, {"strength", 4}, {"talent_slots", 3}};
    hero.starting_level = 2;
    hero.starting_content = {"T1"};
    f.content.define<ActionDefinition>("A.slash");
    ContentDefinition& blade = f.content.define<ContentDefinition>("T.blade");
    blade.kind = ContentDefinition::Kind::TALENT;
    // No command acquires A.slash; the test finds its instance at the end because T.blade grants
    // it.
    blade.granted_actions = {"A.slash"};
    f.content.talent({.id = "T1"}).talent({.id = "T2"}).talent({.id = "T3"});
    f.start(2024);
  }
  Value capture() { return f.engine().capture_checkpoint(); }

  // A failed ASSERT leaves only this step: the test goes on with the next command, and the list of
  // digests ends up shorter than expected.
  void step(const std::function<void(GameEngine&)>& command) {
    GameEngine& engine = f.engine();
    command(engine);
    f.run();
    ASSERT_TRUE(engine.error_message.empty()) << engine.error_message;
    const Value checkpoint = capture();
    // The fresh engine shares only the registry and the rules with the run, so the rest of its
    // state has to come out of the checkpoint.
    auto copy = std::make_unique<GameEngine>(engine.registry, 1, f.rules);
    ASSERT_EQ(copy->load_checkpoint(checkpoint), Err::OK) << copy->error_message;
    EXPECT_FALSE(copy->load_changed_run());
    EXPECT_EQ(encode_value(copy->capture_checkpoint()), encode_value(checkpoint)) << steps;
    // The first command has no earlier copy to replay it, so of the eight commands seven are
    // played twice.
    if (previous_copy) {
      // The copy made after the last command plays this one as the run did.
      command(*previous_copy);
      // The pumps are bounded so that a command that never settles ends in a failed comparison and
      // not in a hanging test.
      for (int i = 0; i < 100000 && previous_copy->is_busy(); ++i) previous_copy->pump();
      EXPECT_EQ(encode_value(previous_copy->capture_checkpoint()), encode_value(checkpoint)) << steps;
    }
    // Each copy plays one command and is then replaced by one loaded from the newest checkpoint,
    // so a difference is reported at the step that caused it and does not spread.
    previous_copy = std::move(copy);
    // The stored form written straight is the tree's encoding, byte for byte.
    Bytes written;
    engine.encode_checkpoint(written);
    EXPECT_EQ(written, encode_value(checkpoint)) << steps;
    digests.push_back(sha256_hex(written));
    ++steps;
  }
  // The list is made anew for each engine that plays the command, so uids are looked up in that
  // engine and not carried over from the run.
  static std::function<void(GameEngine&)> effects(std::function<EffectList(GameEngine&)> make) {
    return [make](GameEngine& engine) { ASSERT_EQ(engine.begin(make(engine)), Err::OK); };
  }
  // Returns the first match in instance order, or an empty string when nothing has that
  // definition.
  static std::string uid_of(const GameEngine& engine, Id id) {
    for (const InstanceRef& instance : engine.state.instances)
      if (instance->definition_id == id) return instance->uid;
    return "";
  }

  EngineFixture f;
  std::unique_ptr<GameEngine> previous_copy;
  std::vector<std::string> digests;
  int steps = 0;
};

TEST_F(ContentRun, CheckpointsOfEveryStepRoundTripAndPlayOnAlike) {
  auto sword = [](const GameEngine& e) { return uid_of(e, fixtures::SWORD); };
  step(effects([](GameEngine&) { return EffectList{RuleEffect::acquire("character.hero")}; }));
  step(effects([](GameEngine&) {
    return EffectList{RuleEffect::receive_item(fixtures::SWORD, 1, true),
                      RuleEffect::receive_item(fixtures::POTION, 3),
                      RuleEffect::receive_item(fixtures::POTION, 2),
                      RuleEffect::receive_item(fixtures::TONIC), RuleEffect::receive_item(fixtures::PLATE)};
  }));
  step(effects([](GameEngine&) {
    return EffectList{RuleEffect::acquire("T.blade"), RuleEffect::acquire("T2"), RuleEffect::acquire("T3")};
  }));
  // Both once effects share the key first_blood, so the second is passed over: armor ends at 2,
  // not at 9 or 11.
  step(effects([&](GameEngine& e) {
    return EffectList{
        RuleEffect::grow("strength", 6),
        RuleEffect::grow_modifier(ValueModifier::pool_increase("hp_max", 0.1, CalculationRules::ATTRIBUTE)),
        RuleEffect::grow_item_stat(sword(e), "atk", 12),
        RuleEffect::enhance_item(sword(e), 0.3),
        RuleEffect::once("first_blood", {RuleEffect::grow("armor", 2)}),
        RuleEffect::once("first_blood", {RuleEffect::grow("armor", 9)})};
  }));
  // Two of these effects choose at random, and the copy must choose alike from nothing but what
  // the checkpoint gave it.
  step(effects([](GameEngine& e) {
    return EffectList{RuleEffect::equip(uid_of(e, fixtures::PLATE)),
                      RuleEffect::equip(uid_of(e, fixtures::SWORD), false),
                      RuleEffect::random_item(std::make_shared<RandomItemRequest>(), 1),
                      RuleEffect::remove_random(static_cast<int>(ContentDefinition::Kind::CONSUMABLE), {})};
  }));
  // Fewer slots: the newest talents and items sleep.
  step([](GameEngine& e) {
    // The slots are written straight into the base stats and the refit is queued as a task of a
    // started command. The task refers to e, which step() pumps to the end before letting go of
    // it.
    e.state.player().stats.base.set("talent_slots", 2);
    e.state.player().stats.base.set("inventory_slots", 1);
    ASSERT_EQ(e.start_command(), Err::OK);
    e.push_task([&e] { DormancyRules::refit_slots(e); });
  });
  std::vector<std::string> asleep;
  for (const InstanceRef& instance : f.engine().state.instances)
    if (instance->location == ContentInstance::Location::DORMANT)
      asleep.push_back(instance->definition_id.str());
  // The names stand in instance order, not in the order of falling asleep. T1 and T.blade keep the
  // two talent slots.
  EXPECT_EQ(asleep, (std::vector<std::string>{fixtures::SWORD, fixtures::TONIC, "T2", "T3"}));
  // T3 is already held and asleep here, so this covers a second grant of dormant content while
  // slots are short.
  step(effects([](GameEngine&) {
    return EffectList{RuleEffect::acquire("T3"), RuleEffect::receive_item(fixtures::POTION, 1)};
  }));
  // More slots: everything wakes again.
  step([](GameEngine& e) {
    e.state.player().stats.base.set("talent_slots", 24);
    e.state.player().stats.base.set("inventory_slots", 6);
    ASSERT_EQ(e.start_command(), Err::OK);
    e.push_task([&e] { DormancyRules::refit_slots(e); });
  });

  const GameState& state = f.engine().state;
  EXPECT_EQ(state.level, 2);
  EXPECT_NE(uid_of(f.engine(), "A.slash"), "");
  EXPECT_EQ(state.rewards.size(), 1u);  // the random grant waits as a reward
  for (const InstanceRef& instance : state.instances)
    EXPECT_EQ(instance->location, ContentInstance::Location::OWNED) << instance->definition_id.str();
  EXPECT_EQ(state.player().stats.permanent.get("armor"), 2);
  // The checkpoint of every step keeps the bytes it had when the stored form
  // was made by building a tree and encoding it.
  EXPECT_EQ(digests,
            (std::vector<std::string>{"9dd5779cf32132991acc98ddb81ed2b1d230d2c5400c8cdf5b2d2dfc388d39f2",
                                      "df724e011569298625b286b58f412b0a72195834f0a0bb83c971451e5050a2de",
                                      "3e99029254b03407c80b4af50ad4e65a71f10e8ab74bfbe6fbf94b32d19cde5d",
                                      "f16c0130887164e69857b0ab9c4ca30c009de2d865ca654bcbe91d89dd6b61c6",
                                      "f2d7186f914654fbfe1c4ec209c353c3b7d7287a1bd503dc3f6f793dada83d31",
                                      "3cd192eb6f63c9b79829222fb4ecd05e9e2dccbf6d3454cb1bc9d3802c20f4d0",
                                      "a0b064bbe16e0688738af9d754d400c4949ffa2292a73013d2646b3e1a85fc1a",
                                      "6569335d9351522cbbbcc09c126a3e01f6189c56b43534df74c981d350f6f26b"}));
}

}  // namespace
}  // namespace wf
