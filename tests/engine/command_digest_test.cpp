/*
 * Plays a fixed sequence of commands on one engine and compares hashes of what each command leaves
 * behind with pinned values. The fixture defines the content and starts the engine. The step
 * helper then runs one command, adds a digest of the saved state to one list, and adds a digest of
 * the facts and build announcements to another. Commands come either as effect lists or as tasks
 * that write the state by hand and rebuild. Each command builds on the state left by the ones
 * before it, so their order is part of what is pinned.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fixtures/engine_fixture.h"
#include "fixtures/fixture_items.h"
#include "fixtures/progression_fixture.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/character_definition.h"
#include "model/values/build_tags.h"
#include "platform/digest.h"
#include "platform/value_codec.h"

namespace wf {
namespace {

using fixtures::EngineFixture;

// Counts its own "heat" progress towards the "fire" tag.
struct Kindling : ContentDefinition {
  Kindling() { kind = Kind::TALENT; }
  std::vector<TagContribution> tag_contributions(const ContentContext& context) const override {
    const Value* heat = context.progress().find("heat");
    // Missing or non-integer heat still yields a "fire" contribution, of zero. Heat of 2
    // contributes 2.
    return {TagContribution("fire", heat && heat->is_int() ? heat->as_int() : 0)};
  }
};

// Grants its action only while its "armed" progress is set.
struct Trigger : ContentDefinition {
  Trigger() { kind = Kind::TALENT; }
  std::vector<Id> action_grants(const ContentContext& context) const override {
    const Value* armed = context.progress().find("armed");
    // The flag must be present, a bool and true. In every other case the list is empty, so writing
    // false later withdraws A.spark again.
    return armed && armed->is_bool() && armed->as_bool() ? std::vector<Id>{"A.spark"} : std::vector<Id>{};
  }
};

// One fixed run through the rebuild's paths: grants that come and go, luck
// values rolled on acquisition, hooks that read progress, tags, mana and a
// hit-point threshold, statuses bound to their source, equipment and an enemy.
// After every command the checkpoint bytes, and the facts with every build
// announcement, must hash to the digests this run gave when it was pinned.
struct CommandDigests : ::testing::Test {
  // T1 is defined before the engine starts because the hero names it as starting content. The
  // listener is connected after the start, so builds announced during the start itself are not
  // recorded.
  CommandDigests() {
    fixtures::add_item_fixtures(f.content);
    fixtures::deliver_directly(*f.rules);
    CharacterDefinition& hero = f.content.define<CharacterDefinition>("character.hero");
    hero.base_stats = {{"hp_max", 90}, {"mp_max", 25}, {"strength", 4}, {"talent_slots", 9}};
    hero.starting_level = 2;
    hero.starting_content = {"T1"};
    f.content.define<ActionDefinition>("A.slash");
    f.content.define<ActionDefinition>("A.spark");
    f.content.define<ActionDefinition>("A.guard").category = ActionDefinition::Category::AUXILIARY;
    ContentDefinition& blade = f.content.define<ContentDefinition>("T.blade");
    blade.kind = ContentDefinition::Kind::TALENT;
    blade.granted_actions = {"A.slash"};
    ContentDefinition& shield = f.content.define<ContentDefinition>("T.shield");
    shield.kind = ContentDefinition::Kind::TALENT;
    shield.granted_actions = {"A.guard"};
    f.content.define<fixtures::Fluctuating>("T.lucky").entries = {
        LuckFluctuation("edge", 0.5, 4.5, 0.5, ValueModifier::flat("crit_chance", 0)),
        LuckFluctuation("mana", -20, 20, 5, ValueModifier::flat("mp_max", 0)).scaled(-1)};
    f.scripted("T.counter").on_modifiers = [](const ModifierContext& context) {
      // Without a "stacks" entry the term is still returned, with amount 0. Once the run writes 3,
      // it adds 3 attack.
      const Value* stacks = context.progress().find("stacks");
      return std::vector<ValueModifier>{ValueModifier::flat("atk", stacks ? stacks->as_real() : 0)};
    };
    f.scripted("T.reads").on_modifiers = [](const ModifierContext& context) {
      // Ties this build to two inputs outside its own progress. Mana of 10 gives 10 / 5 = 2 armor,
      // and the "fire" count carries T.kindling's heat into luck, so a write to one talent moves
      // the terms of another.
      return std::vector<ValueModifier>{ValueModifier::flat("armor", context.mp() / 5),
                                        ValueModifier::flat("luck", context.tag_counts->get("fire"))};
    };
    f.scripted("T.desperate").on_conversions = [](const ModifierContext& context) {
      return std::vector<AttributeConversion>{context.below_hp_ratio(ValueModifier::flat("atk", 10), 0.5)};
    };
    f.content.define<Kindling>("T.kindling");
    f.content.define<Trigger>("T.trigger");
    StatusDefinition& ward = f.status("status.ward");
    ward.binding = StatusDefinition::Binding::WHILE_SOURCE_ACTIVE;
    f.content.talent({.id = "T1", .tags = {"fire"}}).talent({.id = "T2"});
    GameEngine& engine = f.start(77);
    engine.actor_build_changed.connect([this](Id actor, int64_t depth, Id source) {
      announcements.push_back(actor.str() + "/" + std::to_string(depth) + "/" + source.str());
    });
  }

  // Runs one command and records its two digests. Announcements are cleared first so that a
  // history covers this command alone, and f.run() comes before the captures so that they see its
  // results. If the engine reports an error, the assertion returns from this function before
  // either digest is added, which leaves both lists shorter than the pinned ones.
  void step(const std::function<void(GameEngine&)>& command) {
    GameEngine& engine = f.engine();
    announcements.clear();
    command(engine);
    f.run();
    ASSERT_TRUE(engine.error_message.empty()) << engine.error_message;
    // The first 16 hex digits keep 64 of the hash's 256 bits, enough to notice a change while
    // keeping the pinned lists readable.
    checkpoints.push_back(sha256_hex(encode_value(engine.capture_checkpoint())).substr(0, 16));
    Sha256 events;
    // Facts are hashed first and announcements after them, with a newline closing each entry.
    // Order within each group therefore affects the digest, but how facts and announcements
    // interleaved does not.
    for (const FactRef& fact : engine.last_facts())
      events.update(fact->kind.str() + " " + fact->source_uid + " " + Value(fact->data).debug_text() + "\n");
    for (const std::string& line : announcements) events.update(line + "\n");
    histories.push_back(events.finish_hex().substr(0, 16));
  }
  // Takes a function rather than a finished list, because the effects name uids that exist only
  // once the earlier commands have run. The whole list is built before its first effect is
  // applied.
  static std::function<void(GameEngine&)> effects(std::function<EffectList(GameEngine&)> make) {
    return [make](GameEngine& engine) { ASSERT_EQ(engine.begin(make(engine)), Err::OK); };
  }
  static std::function<void(GameEngine&)> task(std::function<void(GameEngine&)> work) {
    return [work](GameEngine& engine) {
      ASSERT_EQ(engine.start_command(), Err::OK);
      // The task holds its own copy of the work, since it may run after this lambda has returned.
      // The engine is held by reference and must outlive the task.
      engine.push_task([&engine, work] { work(engine); });
    };
  }
  // Returns the first match in instance order, or an empty string when the owner holds none. The
  // owner matters because the player and the enemy can each hold a T.counter.
  static std::string uid_of(const GameEngine& engine, Id id, Id owner = Id("player")) {
    for (const InstanceRef& instance : engine.state.instances)
      if (instance->definition_id == id && instance->owner_id == owner) return instance->uid;
    return "";
  }
  // Changes the effect it is given and hands the same one back, so it can wrap a factory call
  // inside a list.
  static EffectRef for_enemy(EffectRef effect) {
    effect->actor_id = "enemy";
    return effect;
  }

  EngineFixture f;
  std::vector<std::string> announcements;
  std::vector<std::string> checkpoints;
  std::vector<std::string> histories;
};

TEST_F(CommandDigests, EveryCommandLeavesThePinnedCheckpointAndFacts) {
  step(effects([](GameEngine&) { return EffectList{RuleEffect::acquire("character.hero")}; }));
  step(effects([](GameEngine&) {
    return EffectList{RuleEffect::acquire("T.blade"),     RuleEffect::acquire("T.lucky"),
                      RuleEffect::acquire("T.counter"),   RuleEffect::acquire("T.reads"),
                      RuleEffect::acquire("T.desperate"), RuleEffect::acquire("T.kindling"),
                      RuleEffect::acquire("T.trigger")};
  }));
  step(effects([](GameEngine&) {
    return EffectList{RuleEffect::receive_item(fixtures::SWORD, 1, true),
                      RuleEffect::receive_item(fixtures::POTION, 2),
                      RuleEffect::receive_item(fixtures::PLATE)};
  }));
  step(effects([](GameEngine& e) {
    return EffectList{RuleEffect::progress(uid_of(e, "T.counter"), "stacks", 3),
                      RuleEffect::progress(uid_of(e, "T.kindling"), "heat", 2),
                      RuleEffect::progress(uid_of(e, "T.trigger"), "armed", true),
                      RuleEffect::progress(uid_of(e, "T1"), "unread", 1)};
  }));
  step(effects([](GameEngine& e) {
    return EffectList{RuleEffect::grow("strength", 3),
                      RuleEffect::grow_item_stat(uid_of(e, fixtures::SWORD), "atk", 4),
                      RuleEffect::enhance_item(uid_of(e, fixtures::SWORD), 0.2),
                      RuleEffect::equip(uid_of(e, fixtures::PLATE))};
  }));
  // Mana that a hook reads, hit points below and above the threshold, gold nobody reads.
  step(task([](GameEngine& e) {
    // Ten mana gives T.reads 2 armor. The 20 hit points set next lie below half of the hero's base
    // maximum, 45, which meets T.desperate's condition.
    e.state.player().mp = 10;
    e.rebuild();
    e.state.player().hp = 20;
    e.rebuild();
    e.state.player().gold = 40;
    e.rebuild();
  }));
  step(task([](GameEngine& e) {
    // Full hit points end T.desperate's condition again.
    e.state.player().hp = e.state.player().stats.value("hp_max");
    e.rebuild("T.counter");
  }));
  // A ward bound to the counter goes with it; the blade's action goes with the blade.
  step(task([](GameEngine& e) {
    StatusRef ward = e.state.make_numbered<EffectInstance>("status.ward", Id("player"));
    // The binding names the instance by uid, not the definition, so the ward depends on this
    // particular T.counter.
    ward->bound_source_uid = uid_of(e, "T.counter");
    e.state.player().effects.push_back(ward);
    e.rebuild();
  }));
  step(effects([](GameEngine& e) {
    return EffectList{RuleEffect::remove(uid_of(e, "T.counter")), RuleEffect::remove(uid_of(e, "T.blade")),
                      RuleEffect::progress(uid_of(e, "T.trigger"), "armed", false)};
  }));
  // This actor is written into the state by hand instead of through an effect. It has to exist
  // before the later commands that address "enemy".
  step(task([](GameEngine& e) {
    ActorState enemy(Id("enemy"));
    enemy.stats.base = {{"hp_max", 50}, {"atk", 7}};
    enemy.hp = 50;
    enemy.initialized = true;
    e.state.set_actor(std::move(enemy));
    e.rebuild();
  }));
  step(effects([](GameEngine&) {
    return EffectList{for_enemy(RuleEffect::acquire("T.shield")), for_enemy(RuleEffect::acquire("T.counter")),
                      RuleEffect::acquire("T.blade"), RuleEffect::acquire("T2")};
  }));
  step(effects([](GameEngine& e) {
    // The player's T.counter is already gone, and the owner argument picks the enemy's. Its 5
    // stacks add 5 to the enemy's base attack of 7.
    return EffectList{RuleEffect::progress(uid_of(e, "T.counter", "enemy"), "stacks", 5),
                      RuleEffect::equip(uid_of(e, fixtures::SWORD), false),
                      for_enemy(RuleEffect::remove(uid_of(e, "T.shield", "enemy"))),
                      RuleEffect::remove(uid_of(e, "T.lucky")), RuleEffect::acquire("T.lucky")};
  }));

  // Entry n of either list belongs to the nth step, so the first difference shows which command
  // changed. Both lists are checked with EXPECT, so a mismatch here still lets the histories be
  // compared.
  EXPECT_EQ(checkpoints,
            (std::vector<std::string>{"6f8eb0b4014406a5", "8072c6ce9d1fd18e", "e6e3994df1124eea",
                                      "b83a6339c78e18be", "059c019baadef8cd", "71ea62d619372601",
                                      "134857f0812a54cf", "6b812bc947995882", "235154cb519748e5",
                                      "4702003b18a9954a", "ae2c3c18c7d5f4e3", "872776673fd75f67"}));
  EXPECT_EQ(histories, (std::vector<std::string>{
                           "5f0a40c01072a252", "b0aa038fa972885d", "c947184e725dd2fc", "90caa360bc62dc5d",
                           "fd0cd616d948506d", "6a094a89e9e51cef", "453aefb42d24d889", "1ff602c4d4deadd9",
                           "de69cd56ffe9d481", "00c9b034368e2807", "12010e1d5a58a835", "95baeb61628a42c1"}));
}

}  // namespace
}  // namespace wf
