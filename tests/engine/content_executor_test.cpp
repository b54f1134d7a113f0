#include "engine/content_executor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "battle/loadout_planner.h"
#include "content/kit/status_row.h"
#include "content/kit/talent_rows.h"
#include "engine/experience_rules.h"
#include "fixtures/engine_fixture.h"
#include "fixtures/fixture_items.h"
#include "model/contexts/stat_reader.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/character_definition.h"
#include "model/definitions/definition_table.h"
#include "model/definitions/equipment_definition.h"
#include "model/definitions/status_definition.h"
#include "model/records/attack_request.h"
#include "model/records/resource_request.h"
#include "model/records/value_modifier.h"
#include "model/values/attribute_conversion.h"
#include "model/values/game_clock.h"
#include "model/values/numeric.h"
#include "platform/value_codec.h"
#include "run/base_stat_defaults.h"
#include "stats/stat_assembler.h"
#include "stats/stat_sheet.h"
#include "support/check_message.h"
#include "support/fact_log.h"
#include "support/holdings_check.h"

namespace wf {
namespace {

using fixtures::EngineFixture;
using Kind = RuleEffect::Kind;
using Location = ContentInstance::Location;
using Quality = ContentDefinition::Quality;

// A talent whose acquisition grows the owner's attack.
struct Hooked : ContentDefinition {
  Hooked() {
    kind = Kind::TALENT;
    quality = Quality::SSR;
  }
  EffectList on_acquired(const RuleContext&) const override { return {RuleEffect::grow("atk", 3)}; }
};

// Draws n numbers from a copy of the generator: where the run's must stand after n draws.
Rng after_draws(Rng generator, int n) {
  for (int i = 0; i < n; ++i) generator.next_u32();
  return generator;
}

struct Operations : ::testing::Test {
  Operations() {
    fixtures::add_item_fixtures(f.content);
    fixtures::deliver_directly(*f.rules);
    f.content.define<Hooked>("T.hook");
    f.content.talent({.id = "T1"}).talent({.id = "T2"}).talent({.id = "T3"});
    f.content.talent({.id = "T.bound", .removal_policy = ContentDefinition::RemovalPolicy::COMBINATION_ONLY});
    f.content.define<ActionDefinition>("A1");
    // Answers every acquisition with a notice, to show when the fact is delivered.
    f.scripted("T.listen", {GameFact::ACQUIRED}).on_react = [](const GameFact& fact, const RuleContext&) {
      return EffectList{RuleEffect::publish(std::make_shared<GameFact>(
          GameFact::NOTICE, Dict{{"text", "heard " + fact.data.at("id").as_string()}}))};
    };
  }
  // A run whose player has the default base stats (six equipment slots).
  GameEngine& start() {
    GameEngine& engine = f.start(7);
    engine.state.player().stats.base = BaseStatDefaults::stat_table({});
    engine.rebuild();
    f.command({});
    return engine;
  }
  EffectRef acquire(Id id, Dict parameters = {}) {
    EffectRef effect = RuleEffect::acquire(id);
    effect->parameters = std::move(parameters);
    return effect;
  }
  InstanceRef only(Id id) {
    InstanceRef found;
    for (const InstanceRef& instance : f.engine().state.instances)
      if (instance->definition_id == id) {
        EXPECT_EQ(found, nullptr) << "two instances of " << id.str();
        found = instance;
      }
    return found;
  }
  EngineFixture f;
};

TEST_F(Operations, AcquisitionRecordsTheInstanceThenDeliversTheFactBeforeTheHookEffects) {
  GameEngine& engine = start();
  f.own("T.listen");
  engine.rebuild();
  ASSERT_EQ(f.command({acquire("T.hook", {{"charges", 2}})}), Err::OK);
  InstanceRef made = only("T.hook");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->uid, "i00000002");
  EXPECT_EQ(made->order, 2);
  EXPECT_EQ(made->owner_id, Id("player"));
  EXPECT_EQ(made->progress, Value(Dict{{"charges", 2}}));
  EXPECT_EQ(engine.state.history.acquisitions.at("T.hook"), Value(1));
  EXPECT_EQ(engine.state.history.quality_firsts.at(static_cast<int64_t>(Quality::SSR)), Value("T.hook"));
  EXPECT_EQ(fact_log(engine),
            (std::vector<std::string>{
                R"(acquired {"id":"T.hook","kind":1,"uid":"i00000002","actor_id":"player","quantity":1})",
                R"(notice {"text":"heard T.hook"})",
                R"(stat_gained {"actor_id":"player","stat":"atk","amount":3.0})"}));
  // The hook's effects descend from the new instance.
  EXPECT_EQ(engine.last_facts()[2]->ancestry, (std::vector<std::string>{"i00000002"}));
  EXPECT_DOUBLE_EQ(engine.state.player().stats.permanent.get("atk"), 3);
}

TEST_F(Operations, UidsAreSharedWithPendingRewardsAndOrderFollowsTheUid) {
  GameEngine& engine = start();
  ASSERT_EQ(f.command({acquire(fixtures::SWORD), acquire("T1")}), Err::OK);
  ASSERT_EQ(engine.state.rewards.size(), 1u);
  EXPECT_EQ(engine.state.rewards[0].uid, "i00000001");
  EXPECT_EQ(engine.state.rewards[0].reason, Id("reward"));
  InstanceRef talent = only("T1");
  EXPECT_EQ(talent->uid, "i00000002");
  EXPECT_EQ(talent->order, 2);
  EXPECT_EQ(fact_log(engine, false), (std::vector<std::string>{"reward_offered", "acquired"}));
}

TEST_F(Operations, ATalentHeldOrDormantIsNotAcquiredAgainAndAnOwnedActionBecomesPermanent) {
  GameEngine& engine = start();
  f.own("T1")->location = Location::DORMANT;
  InstanceRef granted = f.own("A1");
  granted->permanent_action = false;
  granted->action_sources = {"i00000009"};
  const Value before = engine.state.to_record();
  ASSERT_EQ(f.command({acquire("T1")}), Err::OK);
  EXPECT_TRUE(identical(engine.state.to_record(), before));
  EXPECT_TRUE(fact_log(engine).empty());

  ASSERT_EQ(f.command({acquire("A1")}), Err::OK);
  EXPECT_TRUE(only("A1")->permanent_action);
  EXPECT_TRUE(fact_log(engine).empty());

  // Two sources may grant the same talent: the second grant comes to nothing.
  f.own("T2");
  const Value owned = engine.state.to_record();
  ASSERT_EQ(f.command({acquire("T2")}), Err::OK);
  EXPECT_EQ(engine.error_message, "");
  EXPECT_TRUE(identical(engine.state.to_record(), owned));
  EXPECT_EQ(f.passed_over, std::vector<std::string>{"Passed over (T2): A talent acquired again: T2"});
}

TEST_F(Operations, AStackWakesAndGrowsAndTheFactReportsTheCountAdded) {
  GameEngine& engine = start();
  InstanceRef stack = f.own(fixtures::POTION);
  stack->quantity = 2;
  stack->location = Location::DORMANT;
  EffectRef delivery = RuleEffect::receive_item(fixtures::POTION, 3);
  ASSERT_EQ(f.command({delivery}), Err::OK);
  EXPECT_EQ(stack->location, Location::OWNED);
  EXPECT_EQ(stack->quantity, 5);
  EXPECT_EQ(engine.state.instances.size(), 1u);
  EXPECT_EQ(
      fact_log(engine),
      (std::vector<std::string>{
          R"(acquired {"id":"fixture.item.potion","kind":4,"uid":"i00000001","actor_id":"player","quantity":3})"}));
}

TEST_F(Operations, AWornDeliveryIsEquippedAfterTheFactAndTheHookEffects) {
  GameEngine& engine = start();
  f.own("T.listen");
  engine.rebuild();
  ASSERT_EQ(f.command({RuleEffect::receive_item(fixtures::PLATE, 1, true)}), Err::OK);
  EXPECT_EQ(fact_log(engine, false),
            (std::vector<std::string>{"acquired", "notice", "notice", "equipment_changed"}));
  EXPECT_EQ(engine.last_facts()[1]->data.at("text"), Value("heard fixture.item.plate"));
  InstanceRef plate = only(fixtures::PLATE);
  EXPECT_TRUE(plate->equipped);
  EXPECT_EQ(engine.state.item_order, (std::vector<std::string>{plate->uid}));
}

TEST_F(Operations, ACharacterSetsTheRunLevelTheBaseTableAndFullResources) {
  CharacterDefinition& hero = f.content.define<CharacterDefinition>("character.hero");
  hero.starting_level = 3;
  hero.base_stats = {{"hp_max", 80}, {"mp_max", 20}, {"talent_slots", 10}};
  hero.starting_content = {"T1"};
  GameEngine& engine = start();
  ASSERT_EQ(f.command({acquire("character.hero")}), Err::OK);
  const ActorState& player = engine.state.player();
  EXPECT_EQ(engine.state.character_id, Id("character.hero"));
  EXPECT_EQ(engine.state.level, 3);
  EXPECT_EQ(player.definition_id, Id("character.hero"));
  EXPECT_EQ(player.stats.base.size(), CalculationRules::standard().targets().size());
  EXPECT_EQ(player.stats.base.get("talent_slots"), 10);
  EXPECT_EQ(player.stats.base.get("inventory_slots"), 6);
  EXPECT_EQ(player.stats.base.get("equipment_slots"), 6);
  EXPECT_EQ(player.stats.base.get("hp_max"), 80);
  EXPECT_TRUE(player.initialized);
  EXPECT_EQ(player.hp, 80);
  EXPECT_EQ(player.mp, 20);
  EXPECT_NE(only("T1"), nullptr);  // the starting content, after the character's fact
  EXPECT_EQ(fact_log(engine, false), (std::vector<std::string>{"acquired", "acquired"}));

  f.command({acquire("character.hero")});
  EXPECT_EQ(engine.error_message, "Only a run without a character takes one, for the player: character.hero");
}

TEST_F(Operations, RemovalPublishesTheReasonAndRespectsTheRemovalPolicy) {
  GameEngine& engine = start();
  InstanceRef talent = f.own("T1");
  StatusRef status = f.apply_status("S.none");
  EffectRef removal = RuleEffect::remove(talent->uid);
  removal->reason = Id("discard");
  ASSERT_EQ(f.command({removal, RuleEffect::remove(status->uid)}), Err::OK);
  EXPECT_TRUE(engine.state.instances.empty());
  EXPECT_TRUE(engine.state.player().effects.empty());
  EXPECT_EQ(fact_log(engine),
            (std::vector<std::string>{R"(removed {"id":"T1","uid":"i00000001","reason":"discard"})",
                                      R"(removed {"id":"S.none","uid":"i00000002","reason":"reward"})"}));

  // Bound to its combination: passed over, and the run goes on.
  const std::string bound = f.own("T.bound")->uid;
  EXPECT_EQ(f.command({RuleEffect::remove(bound)}), Err::OK);
  EXPECT_TRUE(engine.error_message.empty());
  EXPECT_NE(engine.state.find_instance(bound), nullptr);
  EXPECT_TRUE(fact_log(engine).empty());
}

// A fact names the definition of the instance its cause came from as the
// run holds it when the fact is published: each of two sources under one
// holdings its own, and a reaction that removed its own source none.
TEST_F(Operations, FactsNameTheSourceTheirCauseLeftInTheRun) {
  f.scripted("T.self", {GameFact::NOTICE}).on_react = [](const GameFact&, const RuleContext& context) {
    return EffectList{RuleEffect::grow("atk", 2), RuleEffect::remove(context.source_uid)};
  };
  f.scripted("T.kept", {GameFact::NOTICE}).on_react = [](const GameFact&, const RuleContext&) {
    return EffectList{RuleEffect::grow("atk", 1), RuleEffect::grow("atk", 1)};
  };
  GameEngine& engine = start();
  const std::string kept = f.own("T.kept")->uid;
  const std::string removed_uid = f.own("T.self")->uid;
  engine.rebuild();
  ASSERT_EQ(f.command({RuleEffect::publish(std::make_shared<GameFact>(GameFact::NOTICE, Dict{}))}), Err::OK);
  ASSERT_TRUE(engine.error_message.empty()) << engine.error_message;
  EXPECT_EQ(engine.state.find_instance(removed_uid), nullptr);
  std::vector<std::pair<std::string, std::string>> named;  // fact kind and source uid -> source definition
  for (const FactRef& fact : engine.last_facts())
    if (fact->kind == GameFact::STAT_GAINED || fact->kind == GameFact::REMOVED)
      named.emplace_back(fact->kind.str() + " " + fact->source_uid, fact->source_definition_id.str());
  EXPECT_EQ(named, (std::vector<std::pair<std::string, std::string>>{
                       {"stat_gained " + kept, "T.kept"},
                       {"stat_gained " + kept, "T.kept"},
                       {"stat_gained " + removed_uid, "T.self"},
                       {"removed " + removed_uid, ""},
                   }));
}

TEST_F(Operations, RandomRemovalDrawsOneIndexPerRemovalThenRunsTheChildren) {
  struct Case {
    int talents;
    Value removals;  // null: the default of one
    int removed;
  };
  for (const Case& c : {Case{3, 2, 2}, Case{1, 3, 1}, Case{0, 2, 0}, Case{2, Value(), 1}, Case{2, 0, 0}}) {
    EngineFixture g;
    g.content.talent({.id = "T1"})
        .talent({.id = "T.bound", .removal_policy = ContentDefinition::RemovalPolicy::COMBINATION_ONLY});
    GameEngine& engine = g.start(11);
    for (int i = 0; i < c.talents; ++i) g.own("T1");
    g.own("T.bound");
    g.own("T1")->location = Location::DORMANT;
    engine.rebuild();
    EffectRef removal = RuleEffect::remove_random(static_cast<int>(ContentDefinition::Kind::TALENT),
                                                  {RuleEffect::grow("atk", 1)});
    if (!c.removals.is_null()) removal->parameters.set("removals", c.removals);
    const Rng expected = after_draws(engine.rng, c.removed);
    ASSERT_EQ(g.command({removal}), Err::OK) << c.talents;
    EXPECT_EQ(engine.rng, expected) << c.talents;
    std::vector<std::string> expected_log(c.removed, "removed");
    expected_log.push_back("stat_gained");
    EXPECT_EQ(fact_log(engine, false), expected_log) << c.talents;
    EXPECT_EQ(engine.state.instances.size(), static_cast<size_t>(c.talents - c.removed + 2)) << c.talents;
  }
}

TEST_F(Operations, RandomRemovalTakesTheDrawnCandidateOutOfTheList) {
  GameEngine& engine = start();
  for (int i = 0; i < 4; ++i) f.own("T1");
  engine.rebuild();
  Rng probe = engine.rng;
  const int64_t first = probe.random_int(0, 3);
  const int64_t second = probe.random_int(0, 2);
  std::vector<std::string> uids = {"i00000001", "i00000002", "i00000003", "i00000004"};
  const std::string expected_first = uids[first];
  uids.erase(uids.begin() + first);
  const std::string expected_second = uids[second];
  EffectRef removal = RuleEffect::remove_random(static_cast<int>(ContentDefinition::Kind::TALENT), {});
  removal->parameters.set("removals", 2);
  ASSERT_EQ(f.command({removal}), Err::OK);
  EXPECT_EQ(fact_log(engine),
            (std::vector<std::string>{
                R"(removed {"id":"T1","uid":")" + expected_first + R"(","reason":"reward"})",
                R"(removed {"id":"T1","uid":")" + expected_second + R"(","reason":"reward"})"}));
}

// Adjustments of growth for the player, as a talent proposes them.
struct Growth : Operations {
  void propose(std::vector<std::pair<RuleAdjustment::Kind, std::pair<Id, double>>> proposals,
               double factor = 1.0) {
    f.scripted("T.growth", {}, {AdjustmentPhase::GROWTH, AdjustmentPhase::PRIMARY_GROWTH}).on_before =
        [this, proposals, factor](AdjustmentPhase phase, const AdjustmentContext&) {
          RuleAdjustments made;
          if (phase == AdjustmentPhase::GROWTH) {
            RuleAdjustment growth;
            growth.kind = RuleAdjustment::Kind::GROWTH_FACTOR;
            growth.efficiency = factor;
            made.push_back(growth);
            return made;
          }
          ++primary_asks;
          for (const auto& [kind, share] : proposals) {
            RuleAdjustment adjustment;
            adjustment.kind = kind;
            adjustment.edit_details().growth_attribute = share.first;
            adjustment.efficiency = share.second;
            made.push_back(adjustment);
          }
          return made;
        };
  }
  // The player's bounds grown by a command, and both resources filled to them.
  void grow_and_fill(double hp_max, double mp_max) {
    GameEngine& engine = f.engine();
    engine.state.player().initialized = true;
    engine.rebuild();
    ASSERT_EQ(f.command({RuleEffect::grow("hp_max", hp_max), RuleEffect::grow("mp_max", mp_max)}), Err::OK);
    ActorState& player = engine.state.player();
    player.hp = player.stats.value("hp_max");
    player.mp = player.stats.value("mp_max");
    engine.rebuild();
  }
  std::vector<std::pair<Id, double>> gains(const EffectRef& growth) {
    f.own("T.growth");
    f.engine().rebuild();
    EXPECT_EQ(f.command({growth}), Err::OK);
    std::vector<std::pair<Id, double>> result;
    for (const FactRef& fact : f.engine().last_facts())
      if (fact->kind == GameFact::STAT_GAINED)
        result.emplace_back(fact->data.at("stat").as_id(), fact->data.at("amount").as_real());
    for (const auto& [stat, gain] : result)
      EXPECT_NEAR(f.engine().state.player().stats.permanent.get(stat), gain, 1e-9) << stat.str();
    return result;
  }
  int primary_asks = 0;
};

using Share = std::pair<RuleAdjustment::Kind, std::pair<Id, double>>;
constexpr auto SHARE = RuleAdjustment::Kind::PRIMARY_GROWTH_SHARE;
constexpr auto SYNC = RuleAdjustment::Kind::PRIMARY_GROWTH_SYNC;

void expect_gains(const std::vector<std::pair<Id, double>>& actual,
                  const std::vector<std::pair<Id, double>>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size(); ++i) {
    EXPECT_EQ(actual[i].first, expected[i].first) << i;
    EXPECT_NEAR(actual[i].second, expected[i].second, 1e-9) << expected[i].first.str();
  }
}

TEST_F(Growth, AShareOnTheGrownAttributeSpreadsToTheOtherTwo) {
  propose({Share{SHARE, {"strength", 0.2}}});
  start();
  EffectRef growth = RuleEffect::grow("strength", 10);
  expect_gains(gains(growth), {{"strength", 10}, {"agility", 2}, {"intelligence", 2}});
  EXPECT_DOUBLE_EQ(growth->amount, 10);
}

TEST_F(Growth, AShareNamingNoPrimaryAttributeSharesNothing) {
  propose({Share{SHARE, {"atk", 5}}, Share{SHARE, {"strength", 0.2}}, Share{SHARE, {"", 5}}});
  start();
  expect_gains(gains(RuleEffect::grow("strength", 10)),
               {{"strength", 10}, {"agility", 2}, {"intelligence", 2}});
}

TEST_F(Growth, EqualSharesOnAllThreeSolveTogether) {
  propose({Share{SHARE, {"strength", 0.2}}, Share{SHARE, {"agility", 0.1}}, Share{SHARE, {"agility", 0.1}},
           Share{SHARE, {"intelligence", 0.2}}});
  start();
  expect_gains(gains(RuleEffect::grow("strength", 10)),
               {{"strength", 100.0 / 9}, {"agility", 25.0 / 9}, {"intelligence", 25.0 / 9}});
}

TEST_F(Growth, AnAttributeWithoutItsOwnShareGrowsAlone) {
  propose({Share{SHARE, {"strength", 0.2}}});
  start();
  expect_gains(gains(RuleEffect::grow("agility", 10)), {{"agility", 10}});
}

TEST_F(Growth, SynchronisedGrowthEndsTheReadingAndGivesTheGrowthFactorsAmountToAll) {
  propose({Share{SHARE, {"intelligence", 0.5}}, Share{SYNC, {"", 1}}, Share{SHARE, {"strength", 9}}}, 2.0);
  start();
  expect_gains(gains(RuleEffect::grow("intelligence", 5)),
               {{"intelligence", 10}, {"strength", 10}, {"agility", 10}});
}

TEST_F(Growth, ANonPositiveAmountOrAnotherStatNeverAsksForShares) {
  propose({Share{SYNC, {"", 1}}}, 0.0);
  start();
  expect_gains(gains(RuleEffect::grow("strength", 10)), {{"strength", 0}});
  expect_gains(gains(RuleEffect::grow("atk", -4)), {{"atk", 0}});
  EXPECT_EQ(primary_asks, 0);
}

// A growth computed as NaN, by its amount or by the growth factor, grows
// nothing in release builds, never +inf (a debug build stops at it); an
// infinite growth, which a rule may ask for, stays.
TEST_F(Growth, AGrowthComputedAsNanGrowsNothing) {
  propose({});
  start();
  ASSERT_EQ(f.command({RuleEffect::grow("hp_max", Numeric::INF)}), Err::OK);
  EXPECT_EQ(f.engine().state.player().stats.permanent.get("hp_max"), Numeric::INF);
  ValueModifier term = ValueModifier::flat("armor", 1);
  term.amount = NAN;  // set by hand, past the factories
#ifdef NDEBUG
  expect_gains(gains(RuleEffect::grow("atk", NAN)), {{"atk", 0}});
  expect_gains(gains(RuleEffect::grow_modifier(term)), {{"armor", 0}});
#else
  f.command({RuleEffect::grow("atk", NAN)});
  EXPECT_NE(f.engine().error_message.find("computed as NaN"), std::string::npos);
#endif
}

TEST_F(Growth, AGrowthFactorOfNanGrowsNothing) {
  propose({}, NAN);
  start();
#ifdef NDEBUG
  expect_gains(gains(RuleEffect::grow("atk", 5)), {{"atk", 0}});
#else
  f.command({RuleEffect::grow("atk", 5)});
  EXPECT_NE(f.engine().error_message.find("computed as NaN"), std::string::npos);
#endif
}

TEST_F(Growth, SharesThatDoNotConvergeStopTheRun) {
  propose({Share{SHARE, {"strength", 2}}, Share{SHARE, {"agility", 2}}});
  start();
  gains(RuleEffect::grow("strength", 1));
  EXPECT_EQ(f.engine().error_message, "Primary growth shares must converge");
}

TEST_F(Growth, GrowthIsAskedWithTheStatPoolCriticalOriginAndSource) {
  Query seen;
  f.scripted("T.watch", {}, {AdjustmentPhase::GROWTH}).on_before = [&seen](AdjustmentPhase,
                                                                           const AdjustmentContext& context) {
    seen = context.query();
    return RuleAdjustments{};
  };
  GameEngine& engine = start();
  f.own("T.watch");
  engine.rebuild();
  EffectRef growth =
      RuleEffect::grow_modifier(ValueModifier::pool_increase("hp_max", 0.2, CalculationRules::ATTRIBUTE));
  growth->causal = {{"critical", true}};
  growth->source_uid = "i00000001";
  growth->actor_id = Id("player");
  engine.start_command();
  engine.enqueue({growth});
  f.run();
  EXPECT_EQ(
      seen.to_record().debug_text(),
      R"({"actor_id":"player","stat":"hp_max","pool":"attribute","origin_critical":true,"source_uid":"i00000001"})");
}

TEST_F(Growth, AGrownTermIsAdjustedFirstAndKeptPermanently) {
  propose({}, 1.5);
  GameEngine& engine = start();
  f.own("T.growth");
  engine.rebuild();
  const ValueModifier term = ValueModifier::pool_increase("hp_max", 0.2, CalculationRules::ATTRIBUTE);
  EffectRef growth = RuleEffect::grow_modifier(term);
  ASSERT_EQ(f.command({growth}), Err::OK);
  ASSERT_EQ(engine.state.player().stats.permanent_modifiers().size(), 1u);
  EXPECT_NEAR(engine.state.player().stats.permanent_modifiers()[0].amount, 0.3, 1e-12);
  EXPECT_NEAR(growth->modifier->amount, 0.3, 1e-12);
  ASSERT_EQ(fact_log(engine, false), (std::vector<std::string>{"stat_gained"}));
  const std::vector<FactRef> facts = engine.last_facts();
  const Dict& data = facts[0]->data;
  EXPECT_EQ(data.at("pool"), Value("attribute"));
  EXPECT_EQ(data.at("modifier"), growth->modifier->to_record());
}

// Growths that change nothing, between growths that do and in packages, as one
// command: the rebuilds they pass over leave the run, its facts and its
// checkpoint as the full rebuilds do, with and without the check beside them.
TEST_F(Growth, GrowthsThatChangeNothingLeaveTheRunAsFullRebuildsDo) {
  propose({});
  f.scripted("T.count", {GameFact::STAT_GAINED});
  start();
  f.own("T.growth");
  f.own("T.count");
  f.engine().rebuild();
  ASSERT_EQ(f.command({RuleEffect::grow("atk", 2), RuleEffect::grow("hp_max", 5)}), Err::OK);
  auto play = [this] {
    const EffectList growths{RuleEffect::grow("atk", 0),    RuleEffect::grow("hp_max", 0),
                             RuleEffect::grow("atk", 3),    RuleEffect::grow("atk", 0),
                             RuleEffect::grow("hp_max", 0), RuleEffect::grow("hp_max", 4),
                             RuleEffect::grow("atk", 0),    RuleEffect::grant_growth(2)};
    EXPECT_EQ(f.command(growths), Err::OK);
    return std::make_pair(fact_log(f.engine()), f.engine().capture_checkpoint());
  };
  const Value before = f.engine().capture_checkpoint();
  const auto checked = play();
  ASSERT_EQ(f.engine().load_checkpoint(before), Err::OK);
  testing_support::UncheckedHoldings unchecked;
  const auto shortcut = play();
  EXPECT_EQ(shortcut.first, checked.first);
  EXPECT_EQ(encode_value(shortcut.second), encode_value(checked.second));
  EXPECT_EQ(checked.first.size(), 7u + 2 * ExperienceRules::GROWTH_STATS.size());
}

// A package's rewards are kept while the sheet's reads of them stand: a
// per-package stat that reads what the packages before grew moves with every
// package, kept or checked alike.
TEST_F(Growth, EachPackageOfAGrantReadsWhatThePackagesBeforeItGrew) {
  propose({});
  f.scripted("T.compound").on_conversions = [](const ModifierContext&) {
    return std::vector<AttributeConversion>{AttributeConversion(
        ValueModifier::flat("strength_growth", 0), {"strength"},
        [](const StatReader& reader) { return reader.value("strength"); })};
  };
  start();
  f.own("T.growth");
  f.own("T.compound");
  f.engine().rebuild();
  ASSERT_EQ(f.command({RuleEffect::grow("strength", 2)}), Err::OK);
  auto play = [this] {
    EXPECT_EQ(f.command({RuleEffect::grant_growth(3)}), Err::OK);
    std::vector<double> strength;
    for (const FactRef& fact : f.engine().last_facts())
      if (fact->kind == GameFact::STAT_GAINED && fact->data.at("stat").as_id() == Id("strength"))
        strength.push_back(fact->data.at("amount").as_real());
    return std::make_pair(strength, encode_value(f.engine().capture_checkpoint()));
  };
  const Value before = f.engine().capture_checkpoint();
  const auto checked = play();
  ASSERT_EQ(f.engine().load_checkpoint(before), Err::OK);
  testing_support::UncheckedHoldings unchecked;
  const auto kept = play();
  EXPECT_EQ(kept, checked);
  ASSERT_EQ(checked.first.size(), 3u);
  EXPECT_LT(checked.first[0], checked.first[1]);
  EXPECT_LT(checked.first[1], checked.first[2]);
}

// The stacking talent of the growth checks below, read by the build.
std::string STACKS_UID;

// The shortcuts trust that nothing wrote the run between two growths but the
// deliveries of their facts. A write there by hand shows each: unchecked, the
// later growth leaves the run as it stood (hit points unclamped after a growth
// of nothing, a talent missing from the build after a real one, a build that
// read a talent's progress as it was, after a stat's growth or a permanent
// term's, a loadout check as written where the growth at rest before it found
// the check's record); checked, the engine stops.
TEST_F(Growth, ARunWrittenBetweenTwoGrowthsFailsTheCheckedShortcut) {
  struct Case {
    const char* name;
    std::vector<double> gains;
    int written_after;  // this many facts of growth
    void (*write)(fixtures::EngineFixture&, double hp_max);
    bool (*stale)(const GameEngine&, double hp_max);
    const char* message;
    double term = 0;  // of attack, grown permanently after the growths
    double recovered = 0;  // hit points recovered at rest before the term, the write after it
  };
  auto write_stacks = [](fixtures::EngineFixture& f, double) {
    f.engine().state.find_instance(STACKS_UID)->edit_progress().set("stacks", 7);
  };
  // The stacks add nothing to the attack grown by a term of one.
  auto stale_by_term = [](const GameEngine& engine, double) {
    const StatSheet& stats = engine.state.player().stats;
    return stats.value("atk") == stats.base.get("atk", 0.0) + stats.permanent.get("atk", 0.0) + 1;
  };
  const Case cases[] = {
      {"nothing grown, hit points raised",
       {1, 0},
       1,
       [](fixtures::EngineFixture& f, double hp_max) { f.engine().state.player().hp = hp_max + 100; },
       [](const GameEngine& engine, double hp_max) { return engine.state.player().hp == hp_max + 100; },
       "A growth that changed nothing found the run changed since the last growth's rebuild"},
      {"attack grown, a listener added",
       {1, 1},
       1,
       [](fixtures::EngineFixture& f, double) { f.own("T.ear"); },
       [](const GameEngine& engine, double) { return facts_of_kind(engine, GameFact::NOTICE).empty(); },
       "A growth found more of the run changed since the last growth's rebuild than its actor's sheet"},
      {"attack grown, a read progress written",
       {1, 1},
       1,
       write_stacks,
       [](const GameEngine& engine, double) {
         // The stacks add nothing to the attack yet: it is its original value alone.
         const StatSheet& stats = engine.state.player().stats;
         return stats.value("atk") == stats.base.get("atk", 0.0) + stats.permanent.get("atk", 0.0);
       },
       "The build of player through a growth at rest holds otherwise than its whole check says"},
      {"attack grown after one at rest, the loadout check written",
       {1, 1, 1},
       2,
       [](fixtures::EngineFixture& f, double) {
         f.engine().loadout_check = Value(Dict{{"written", true}});
       },
       [](const GameEngine& engine, double) {
         return identical(engine.loadout_check, Value(Dict{{"written", true}}));
       },
       "What the last growth at rest of player found of its rebuild moved by the next"},
      {"attack grown, a read progress written, a term of attack grown",
       {1},
       1,
       write_stacks,
       stale_by_term,
       "A term's growth at rest of player changed more than its actor's sheet",
       1},
      {"attack grown, hit points recovered, a read progress written, a term of attack grown",
       {1},
       0,
       write_stacks,
       stale_by_term,
       "A term's growth at rest of player changed more than its actor's sheet",
       1,
       10},
  };
  propose({});
  f.scripted("T.stacks").on_modifiers = [](const ModifierContext& context) {
    const Value* stacks = context.progress().find("stacks");
    return std::vector<ValueModifier>{ValueModifier::flat("atk", stacks ? stacks->as_real() : 0)};
  };
  // Heard only when the rule index takes it in before the second growth's fact.
  f.scripted("T.ear", {GameFact::STAT_GAINED}).on_react = [](const GameFact&, const RuleContext&) {
    return EffectList{
        RuleEffect::publish(std::make_shared<GameFact>(GameFact::NOTICE, Dict{{"text", "heard"}}))};
  };
  GameEngine& engine = start();
  f.own("T.growth");
  STACKS_UID = f.own("T.stacks")->uid;
  engine.state.player().initialized = true;
  engine.rebuild();
  ASSERT_EQ(f.command({RuleEffect::grow("atk", 2), RuleEffect::grow("hp_max", 50)}), Err::OK);
  const double hp_max = engine.state.player().stats.value("hp_max");
  ASSERT_GT(hp_max, 0);
  const Value before = engine.capture_checkpoint();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto play = [&] {
      int heard = 0;
      const auto connection = engine.fact_published.connect([&](const FactRef& fact) {
        if ((fact->kind == GameFact::STAT_GAINED && ++heard == c.written_after) ||
            (fact->kind == GameFact::RESOURCE_RECOVERED && c.recovered > 0))
          c.write(f, hp_max);
      });
      EffectList growths;
      for (double gain : c.gains) growths.push_back(RuleEffect::grow("atk", gain));
      if (c.recovered > 0) {
        engine.state.player().hp = hp_max - 2 * c.recovered;
        growths.push_back(RuleEffect::resource_change(ResourceRequest(c.recovered, Id("hp"))));
      }
      if (c.term != 0) growths.push_back(RuleEffect::grow_modifier(ValueModifier::flat("atk", c.term)));
      EXPECT_EQ(engine.begin(growths), Err::OK);
      f.run();
      engine.fact_published.disconnect(connection);
      return c.stale(engine, hp_max);
    };
    {
      testing_support::UncheckedHoldings unchecked;
      ASSERT_EQ(engine.load_checkpoint(before), Err::OK);
      EXPECT_TRUE(play());
      EXPECT_EQ(engine.error_message, "");
    }
    ASSERT_EQ(engine.load_checkpoint(before), Err::OK);
    play();
    EXPECT_EQ(engine.error_message, c.message);
  }
}

// A talent whose build reads one key of its progress, and a command that
// writes that key and others between growths: the writes no build read pass
// over their rebuilds, leaving the run, its facts and its checkpoint as full
// rebuilds do, with and without the check beside them.
struct ProgressWrites : Growth {
  GameEngine& start_counting() {
    propose({});
    f.scripted("T.counted").on_modifiers = [](const ModifierContext& context) {
      const Value* stacks = context.progress_at("stacks");
      return std::vector<ValueModifier>{ValueModifier::flat("atk", stacks ? stacks->as_real() : 0)};
    };
    // Attack by the depth's band alone: up to 10, up to 20, past 20.
    f.scripted("T.banded").on_modifiers = [](const ModifierContext& context) {
      constexpr double BOUNDS[] = {10, 20};
      const auto band = static_cast<double>(context.progress_band(Id("depth"), BOUNDS));
      return std::vector<ValueModifier>{ValueModifier::flat("atk", 5 * band)};
    };
    f.status("S.rest");
    GameEngine& engine = start();
    f.own("T.growth");
    uid = f.own("T.counted")->uid;
    banded = f.own("T.banded")->uid;
    engine.state.player().initialized = true;
    engine.rebuild();
    EXPECT_EQ(f.command({RuleEffect::grow("atk", 2), RuleEffect::grow("hp_max", 50)}), Err::OK);
    return engine;
  }
  // What the play gives with the checks, held to what it gives without them from the same run.
  template <class Play>
  auto played_both_ways(Play play) {
    const Value before = f.engine().capture_checkpoint();
    const auto checked = play();
    EXPECT_EQ(f.engine().load_checkpoint(before), Err::OK);
    testing_support::UncheckedHoldings unchecked;
    EXPECT_EQ(play(), checked);
    return checked;
  }
  // Plays the effects with a write by hand of hit points over their bound
  // right after the first fact of the kind: whether the write still stands.
  bool written_over_after(Id kind, const EffectList& effects, double hp_max) {
    GameEngine& engine = f.engine();
    bool written = false;
    const auto connection = engine.fact_published.connect([&](const FactRef& fact) {
      if (fact->kind != kind || written) return;
      written = true;
      engine.state.player().hp = hp_max + 100;
    });
    EXPECT_EQ(engine.begin(effects), Err::OK);
    f.run();
    engine.fact_published.disconnect(connection);
    return engine.state.player().hp == hp_max + 100;
  }
  // What a play that writes by hand before a shortcut tells from the run as
  // it was before: trusted, the write stands exactly when the shortcut was
  // taken; checked, the engine stops with the message exactly when it would
  // have been taken, the write standing then only where the engine stops
  // before what reads it is made again (else it never stands).
  template <class Play>
  void expect_shortcut_shown(const Value& before, Play play, bool taken, const std::string& message,
                             bool stands_checked = false) {
    GameEngine& engine = f.engine();
    {
      testing_support::UncheckedHoldings unchecked;
      ASSERT_EQ(engine.load_checkpoint(before), Err::OK);
      EXPECT_EQ(play(), taken);
      EXPECT_EQ(engine.error_message, "");
    }
    ASSERT_EQ(engine.load_checkpoint(before), Err::OK);
    EXPECT_EQ(play(), taken && stands_checked);
    EXPECT_EQ(engine.error_message.find(message) == 0, taken) << engine.error_message;
  }
  EffectRef write(const char* key, int64_t value) { return RuleEffect::progress(uid, key, value); }
  EffectRef depth(int64_t value) { return RuleEffect::progress(banded, "depth", value); }
  static EffectRef recover(double hp) { return RuleEffect::resource_change(ResourceRequest(hp, Id("hp"))); }
  std::string uid, banded;
};

TEST_F(ProgressWrites, WritesNoBuildReadLeaveTheRunAsFullRebuildsDo) {
  GameEngine& engine = start_counting();
  auto play = [&] {
    EXPECT_EQ(f.command({RuleEffect::grow("atk", 1), write("hits", 1), write("hits", 2), write("stacks", 3),
                         write("hits", 3), RuleEffect::grow("atk", 0), write("hits", 4)}),
              Err::OK);
    // Recoveries into a full pool and out of a short one between writes in
    // and across the bands.
    engine.state.player().hp -= 30;
    EXPECT_EQ(f.command({depth(4), recover(10), depth(12), depth(15), recover(50),
                         recover(5), depth(19), write("hits", 5), depth(20), depth(21), depth(40)}),
              Err::OK);
    EXPECT_EQ(engine.error_message, "");
    return std::make_tuple(fact_log(engine), encode_value(engine.capture_checkpoint()),
                           engine.state.player().stats.value("atk"));
  };
  const auto checked = played_both_ways(play);
  // The read key moved the attack, the others did not; the depth's last band adds 10.
  const StatSheet& stats = engine.state.player().stats;
  EXPECT_EQ(std::get<2>(checked), stats.base.get("atk", 0.0) + stats.permanent.get("atk", 0.0) + 3 + 10);
}

// Writes at rest that builds read: only the build of the written talent's
// owner assembles, the other actor's passed over, and the clamp follows the
// bound a write moved (under the hit points, then over them). Each leaves
// the run, its facts and its checkpoint as full rebuilds do, with and
// without the checks beside them.
TEST_F(ProgressWrites, AWriteAtRestAssemblesOnlyTheBuildsThatReadIt) {
  f.scripted("T.cut").on_modifiers = [](const ModifierContext& context) {
    const Value* cut = context.progress_at("cut");
    return std::vector<ValueModifier>{ValueModifier::flat("hp_max", cut ? -cut->as_real() : 0)};
  };
  GameEngine& engine = start_counting();
  const std::string cut = f.own("T.cut")->uid;
  ActorState& enemy = f.add_enemy();
  const std::string theirs = f.own("T.counted", enemy.id)->uid;
  enemy.initialized = true;
  engine.rebuild();
  const double hp_max = engine.state.player().stats.value("hp_max");
  ASSERT_GT(hp_max, 30);
  const double enemy_atk = engine.state.actor("enemy").stats.value("atk");
  auto play = [&] {
    engine.state.player().hp = hp_max;
    EXPECT_EQ(f.command({RuleEffect::grow("atk", 1), RuleEffect::progress(cut, "cut", 20),
                         RuleEffect::progress(theirs, "stacks", 4), depth(12), write("stacks", 2),
                         RuleEffect::progress(cut, "cut", 5), RuleEffect::progress(theirs, "stacks", 1)}),
              Err::OK);
    EXPECT_EQ(engine.error_message, "");
    return std::make_tuple(fact_log(engine), encode_value(engine.capture_checkpoint()),
                           engine.state.player().hp, engine.state.player().stats.value("atk"),
                           engine.state.actor("enemy").stats.value("atk"));
  };
  const auto checked = played_both_ways(play);
  // Cut by 20 the hit points were clamped, and stayed so when the bound rose again.
  EXPECT_EQ(std::get<2>(checked), hp_max - 20);
  EXPECT_EQ(engine.state.player().stats.value("hp_max"), hp_max - 5);
  EXPECT_EQ(std::get<4>(checked), enemy_atk + 1);
}

// Talent rows of the guard count: a counter whose progress adds to it, its
// own terms reading the qualities held or the counter itself; two readers
// of the count; one of the hit points, which no build answers.
constexpr content::TalentRow TALLY_ROWS[] = {
    {.id = "T.tally",
     .quality = Quality::SSR,
     .contributions = {{.tag = content::tag::GUARD, .per = "extra"}},
     .modifiers = [](const content::TalentRow&, const ModifierContext& c) -> std::vector<ValueModifier> {
       const auto ssr = static_cast<size_t>(Quality::SSR);
       return {ValueModifier::flat("armor", static_cast<double>(c.build->quality_counts[ssr]))};
     },
     .hook_reads = content::reads_only_qualities()},
    {.id = "T.tally_read",
     .terms = {content::flat(content::stat::ARMOR, content::param("extra"))},
     .contributions = {{.tag = content::tag::GUARD, .per = "extra"}}},
    {.id = "T.apex", .terms = {content::flat(content::stat::ATK, content::tag::GUARD * 3.0)}},
    {.id = "T.second", .terms = {content::flat(content::stat::HP_MAX, content::tag::GUARD * 5.0)}},
    {.id = "T.wounded", .terms = {content::flat(content::stat::ATK, content::quantity::HP * 0.1)}},
};

// Writes at rest of a counter that only the guard count reads: where one
// held answer alone reads the count, and every source is answered as the
// kept walk holds it, that source is asked again on the held build, the
// recipe kept; a second reader, a counter its own terms read, no reader,
// or a source no walk keeps assemble in full (a new recipe where the sheet
// moved). Either way the sheet, the facts and the checkpoint are those of
// full rebuilds, with the checks and without.
TEST_F(ProgressWrites, ACounterOnlyATagCountReadsAsksItsOneReaderAgain) {
  // Between the first write and the next: a status spent by rules, which no
  // build sees, appended; or a growth the build holds through.
  enum class Between : uint8_t { NOTHING, SPENT_STATUS, GROWTH };
  struct Case {
    const char* name;
    std::vector<Id> owned;
    bool kept;
    Between between = Between::NOTHING;
  };
  const Case cases[] = {
      {"the one reader after the counter", {"T.tally", "T.apex"}, true},
      {"the one reader before it", {"T.apex", "T.tally"}, true},
      {"after a status no build sees", {"T.tally", "T.apex"}, true, Between::SPENT_STATUS},
      {"on a sheet grown since", {"T.tally", "T.apex"}, true, Between::GROWTH},
      {"a second reader", {"T.tally", "T.apex", "T.second"}, false},
      {"a counter its own terms read", {"T.tally_read", "T.apex"}, false},
      // Nothing the sheet holds moved: the whole assembly keeps the recipe too.
      {"no reader", {"T.tally"}, true},
      {"beside a source no walk keeps", {"T.tally", "T.apex", "T.wounded"}, false},
  };
  for (const content::TalentRow& row : TALLY_ROWS)
    f.content.add(DefinitionTable::make_row<content::RowTalent>(row, nullptr));
  constexpr content::StatusRow PRIMED = {.id = "status.test.primed", .consume = StatusDefinition::Consume::FIRST_HIT};
  f.content.add(DefinitionTable::make_row<content::RowStatus>(PRIMED, nullptr));
  GameEngine& engine = start();
  engine.state.player().initialized = true;
  const Value start = engine.capture_checkpoint();
  const Id player("player");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(engine.load_checkpoint(start), Err::OK);
    std::string counter;
    for (Id id : c.owned)
      if (const InstanceRef owned = f.own(id); id.str().starts_with("T.tally")) counter = owned->uid;
    engine.rebuild();
    auto play = [&] {
      const StatSheet& sheet = engine.state.player().stats;
      std::vector<const void*> recipes;
      const auto connection = engine.actor_build_changed.connect([&](Id actor, int64_t, Id) {
        if (actor == player) recipes.push_back(sheet.last_recipe());
      });
      EffectList effects{RuleEffect::grow("atk", 1), RuleEffect::progress(counter, "extra", 1)};
      if (c.between == Between::SPENT_STATUS)
        effects.push_back(RuleEffect::status("status.test.primed", player, Id("primed")));
      if (c.between == Between::GROWTH) effects.push_back(RuleEffect::grow("atk", 2));
      effects.push_back(RuleEffect::progress(counter, "extra", 3));
      effects.push_back(RuleEffect::progress(counter, "extra", 4));
      EXPECT_EQ(f.command(effects), Err::OK);
      engine.actor_build_changed.disconnect(connection);
      EXPECT_EQ(engine.error_message, "");
      // Made while the last is held, a new recipe never takes its place.
      const size_t count = recipes.size();
      const bool kept =
          count >= 3 && recipes[count - 1] == recipes[count - 2] && recipes[count - 2] == recipes[count - 3];
      return std::make_tuple(kept, sheet.value("atk"), sheet.value("armor"), sheet.value("hp_max"),
                             fact_log(engine), encode_value(engine.capture_checkpoint()));
    };
    const auto played = played_both_ways(play);
    EXPECT_EQ(std::get<0>(played), c.kept);
  }
}

// A write whose rebuild clamps the hit points under the bound it lowered
// leaves the run at rest for the next write unless a build reads them: one
// that does was assembled on the hit points before the clamp, and the next
// write assembles it again. Each leaves the run, its facts and its
// checkpoint as full rebuilds do, with and without the checks beside them.
TEST_F(ProgressWrites, AWriteThatClampsRestsUnlessABuildReadsTheResources) {
  static double full = 0;
  f.scripted("T.cut").on_modifiers = [](const ModifierContext& context) {
    const Value* cut = context.progress_at("cut");
    return std::vector<ValueModifier>{ValueModifier::flat("hp_max", cut ? -cut->as_real() : 0)};
  };
  f.scripted("T.hp").on_modifiers = [](const ModifierContext& context) {
    return std::vector<ValueModifier>{ValueModifier::flat("atk", context.hp() > full - 10 ? 1 : 0)};
  };
  GameEngine& engine = start_counting();
  const std::string cut = f.own("T.cut")->uid;
  engine.rebuild();
  full = engine.state.player().stats.value("hp_max");
  ASSERT_GT(full, 30);
  const Value before = engine.capture_checkpoint();
  for (const bool read : {false, true}) {
    SCOPED_TRACE(read ? "a build reads the hit points" : "none reads them");
    ASSERT_EQ(engine.load_checkpoint(before), Err::OK);
    if (read) f.own("T.hp");
    engine.state.player().hp = full;
    engine.rebuild();
    // With the hit points full, as each play starts.
    const double atk = engine.state.player().stats.value("atk");
    auto play = [&] {
      engine.state.player().hp = full;
      EXPECT_EQ(f.command({RuleEffect::grow("atk", 1), RuleEffect::progress(cut, "cut", 20), write("hits", 1),
                           write("hits", 2)}),
                Err::OK);
      EXPECT_EQ(engine.error_message, "");
      return std::make_tuple(fact_log(engine), encode_value(engine.capture_checkpoint()),
                             engine.state.player().hp, engine.state.player().stats.value("atk"));
    };
    const auto checked = played_both_ways(play);
    EXPECT_EQ(std::get<2>(checked), full - 20);
    // Clamped, the hit points no longer give the attack they gave.
    EXPECT_EQ(std::get<3>(checked), atk + 1 - (read ? 1 : 0));
  }
}

// The shortcut trusts that nothing wrote the run between the task that left
// it at rest and the progress write but the deliveries of its facts. A write
// there by hand shows it: unchecked, the write leaves the run as it stood
// (hit points unclamped); checked, the engine stops.
TEST_F(ProgressWrites, ARunWrittenBeforeAnUnreadWriteFailsTheCheckedShortcut) {
  GameEngine& engine = start_counting();
  const double hp_max = engine.state.player().stats.value("hp_max");
  ASSERT_GT(hp_max, 0);
  const Value before = engine.capture_checkpoint();
  auto play = [&] {
    bool written = false;
    const auto connection = engine.fact_published.connect([&](const FactRef& fact) {
      if (fact->kind != GameFact::STAT_GAINED || written) return;
      written = true;
      engine.state.player().hp = hp_max + 100;
    });
    EXPECT_EQ(engine.begin({RuleEffect::grow("atk", 1), write("hits", 1)}), Err::OK);
    f.run();
    engine.fact_published.disconnect(connection);
    return engine.state.player().hp == hp_max + 100;
  };
  {
    testing_support::UncheckedHoldings unchecked;
    ASSERT_EQ(engine.load_checkpoint(before), Err::OK);
    EXPECT_TRUE(play());
    EXPECT_EQ(engine.error_message, "");
  }
  ASSERT_EQ(engine.load_checkpoint(before), Err::OK);
  EXPECT_FALSE(play()) << engine.state.player().hp << " " << hp_max;
  EXPECT_EQ(engine.error_message,
            "A progress write its kept reads held through found the run changed since the last rebuild: hits of " +
                uid);
}

// No rest outlives its command: tests and tools write the run by hand
// between commands, so the first write of the next one, unread as it is,
// rebuilds and takes the hand write (the hit points clamped), checked or not.
TEST_F(ProgressWrites, ARunWrittenBetweenCommandsIsTakenByTheNextWrite) {
  GameEngine& engine = start_counting();
  const double hp_max = engine.state.player().stats.value("hp_max");
  ASSERT_GT(hp_max, 0);
  const Value before = engine.capture_checkpoint();
  auto play = [&] {
    // The last write of this command finds the run at rest and leaves it so.
    EXPECT_EQ(engine.begin({RuleEffect::grow("atk", 1), write("hits", 1)}), Err::OK);
    f.run();
    engine.state.player().hp = hp_max + 100;
    EXPECT_EQ(engine.begin({write("hits", 1)}), Err::OK);
    f.run();
    return engine.state.player().hp;
  };
  for (const bool checked : {true, false}) {
    SCOPED_TRACE(checked ? "checked" : "trusted");
    std::optional<testing_support::UncheckedHoldings> unchecked;
    if (!checked) unchecked.emplace();
    ASSERT_EQ(engine.load_checkpoint(before), Err::OK);
    EXPECT_EQ(play(), hp_max);
    EXPECT_EQ(engine.error_message, "");
  }
}

// What leaves the run at rest for a write its builds hold through: a growth,
// a change that moved hit points (its rebuild its last write), a recovery
// into a full pool (no write), a status applied, a modifier grown, and a write kept in its
// band. A write by hand after the fact named shows each: unchecked, the
// write after it leaves the hit points unclamped; checked, the engine stops. A write out of its band,
// or a loss of no hit points (which may write all the same), rests nothing:
// the write rebuilds, clamping them.
TEST_F(ProgressWrites, WhatLeavesTheRunAtRestForAWriteHeldThrough) {
  struct Case {
    const char* name;
    double short_by;  // of the hit points before the command
    std::vector<EffectRef> effects;
    Id written_after;  // the kind of fact
    bool rests;
  };
  GameEngine& engine = start_counting();
  const double hp_max = engine.state.player().stats.value("hp_max");
  ASSERT_GT(hp_max, 30);
  ResourceRequest loss(20, Id("hp"));
  loss.operation = ResourceRequest::Operation::LOSE;
  ResourceRequest none = loss;
  none.amount = 0;
  const EffectRef applied = RuleEffect::status(Id("S.rest"), Id("player"), Id("rest"));
  const Case cases[] = {
      {"full pool", 0, {RuleEffect::grow("atk", 1), recover(10), write("hits", 1)},
       GameFact::RESOURCE_RECOVERED, true},
      {"moved hit points", 20, {RuleEffect::grow("atk", 1), recover(10), write("hits", 1)},
       GameFact::RESOURCE_RECOVERED, true},
      {"kept in its band", 0, {RuleEffect::grow("atk", 1), depth(3), depth(9)}, GameFact::STAT_GAINED, true},
      {"status applied", 0, {RuleEffect::grow("atk", 1), applied, write("hits", 1)}, GameFact::STATUS_APPLIED,
       true},
      {"modifier grown", 0, {RuleEffect::grow_modifier(ValueModifier::final_add(Id("atk"), 1)), write("hits", 1)},
       GameFact::STAT_GAINED, true},
      {"out of its band", 0, {RuleEffect::grow("atk", 1), depth(11)}, GameFact::STAT_GAINED, false},
      {"lost hit points", 0, {RuleEffect::grow("atk", 1), RuleEffect::resource_change(loss), write("hits", 1)},
       GameFact::RESOURCE_LOST, true},
      {"lost none", 0, {RuleEffect::grow("atk", 1), RuleEffect::resource_change(none), write("hits", 1)},
       GameFact::RESOURCE_LOST, false},
  };
  const Value before = engine.capture_checkpoint();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto play = [&] {
      engine.state.player().hp = hp_max - c.short_by;
      return written_over_after(c.written_after, c.effects, hp_max);
    };
    expect_shortcut_shown(before, play, c.rests,
                          "A progress write its kept reads held through found the run changed");
  }
}

// Moved at rest by its own change, hit points or mana that no build reads
// and that a clamp would leave pass over the rebuild. A write by hand of
// progress a build reads, just before the change, shows it: unchecked, the
// attack stays as the write found it past a skipped rebuild; checked, the
// engine stops at the change it would have skipped. A loss of hit points and
// a build that reads them take their rebuild.
TEST_F(ProgressWrites, OnlyResourceMovesNoRebuildReadsPassOverIt) {
  f.scripted("T.hp").on_modifiers = [](const ModifierContext& context) {
    return std::vector<ValueModifier>{ValueModifier::flat("atk", context.hp() > 1e9 ? 1 : 0)};
  };
  struct Case {
    const char* name;
    double amount;
    Id resource;
    ResourceRequest::Operation operation;
    bool read;  // a build reads hit points
    bool rests;
  };
  using Operation = ResourceRequest::Operation;
  const Case cases[] = {
      {"hit points recovered", 10, Id("hp"), Operation::RECOVER, false, true},
      {"mana recovered", 10, Id("mp"), Operation::RECOVER, false, true},
      {"mana lost", 5, Id("mp"), Operation::LOSE, false, true},
      {"hit points lost", 5, Id("hp"), Operation::LOSE, false, false},
      {"hit points recovered under a build that reads them", 10, Id("hp"), Operation::RECOVER, true, false},
  };
  GameEngine& engine = start_counting();
  engine.state.player().stats.base.set("mp_max", 50);
  engine.rebuild();
  const double hp_max = engine.state.player().stats.value("hp_max");
  ASSERT_GT(hp_max, 30);
  const Value before = engine.capture_checkpoint();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto play = [&] {
      engine.state.player().hp = hp_max - 20;
      engine.state.player().mp = 30;
      if (c.read) f.own("T.hp");
      engine.rebuild();
      double written_at = 0;
      bool written = false;
      const auto connection = engine.fact_published.connect([&](const FactRef& fact) {
        if (fact->kind != GameFact::STAT_GAINED || written) return;
        written = true;
        written_at = engine.state.player().stats.value("atk");
        engine.state.find_instance(uid)->edit_progress().set("stacks", 7);
      });
      ResourceRequest change(c.amount, c.resource);
      change.operation = c.operation;
      EXPECT_EQ(engine.begin({RuleEffect::grow("atk", 1), RuleEffect::resource_change(change)}), Err::OK);
      f.run();
      engine.fact_published.disconnect(connection);
      return engine.state.player().stats.value("atk") == written_at;
    };
    expect_shortcut_shown(before, play, c.rests,
                          "A resource change no rebuild reads changed the run at rest");
  }
}

// Statuses of classes the definition table knows, so that what they hook is known.
struct StatusesAtRest : ProgressWrites {
  struct Bolstering : StatusDefinition {
    std::vector<ValueModifier> modifiers(const ModifierContext&) const override {
      return {ValueModifier::flat("atk", 5)};
    }
  };
  // Attack by the depth's band alone: up to 10, past 10.
  struct Banded : StatusDefinition {
    std::vector<ValueModifier> modifiers(const ModifierContext& context) const override {
      constexpr double BOUNDS[] = {10};
      return {
          ValueModifier::flat("atk", 3 * static_cast<double>(context.progress_band(Id("depth"), BOUNDS)))};
    }
  };
  // Attack by the depth's band, up to 10, up to 20 and past 20; past 20 the
  // worn equipment amplified by half too.
  struct Sharpened : StatusDefinition {
    std::vector<ValueModifier> modifiers(const ModifierContext& context) const override {
      constexpr double BOUNDS[] = {10, 20};
      const int64_t band = context.progress_band(Id("depth"), BOUNDS);
      std::vector<ValueModifier> terms{ValueModifier::flat("atk", 3 * static_cast<double>(band))};
      if (band == 2) terms.push_back(ValueModifier::flat("equipment_amplification", 0.5));
      return terms;
    }
  };
  // Read by the rule index alone: one hears the growths (and tells of those
  // of attack), one lengthens what is applied after it.
  struct Hearing : StatusDefinition {
    EffectList react(const GameFact& fact, const RuleContext&) const override {
      const Value* stat = fact.data.find("stat");
      if (!stat || !stat->is_string() || stat->as_string() != "atk") return {};
      return {RuleEffect::publish(std::make_shared<GameFact>(GameFact::NOTICE, Dict{{"text", "heard"}}))};
    }
  };
  struct Stretching : StatusDefinition {
    void before(AdjustmentPhase, const AdjustmentContext&, RuleAdjustments& out) const override {
      out.push_back(RuleAdjustment::duration_factor(3));
    }
  };
  GameEngine& start_with_statuses() {
    DefinitionTable table;
    table.add<Sharpened>("Sharpened");
    define(table, "Sharpened", "S.sharpened");
    table.add<StatusDefinition>("Plain");
    table.add<Bolstering>("Bolstering");
    table.add<Banded>("Banded");
    define(table, "Banded", "S.banded");
    define(table, "Plain", "S.plain");
    define(table, "Bolstering", "S.bolster");
    define(table, "Plain", "S.mark").categories = {Id("debuff")};
    define(table, "Plain", "S.ward").depletion_key = Id("left");
    define(table, "Banded", "S.banded_ward").depletion_key = Id("left");
    define(table, "Plain", "S.bound").binding = StatusDefinition::Binding::WHILE_SOURCE_ACTIVE;
    define(table, "Plain", "S.heard").listened_facts = {GameFact::RESOURCE_LOST};
    table.add<Hearing>("Hearing");
    table.add<Stretching>("Stretching");
    define(table, "Hearing", "S.ear").listened_facts = {GameFact::STAT_GAINED};
    define(table, "Stretching", "S.stretch").listened_phases = {AdjustmentPhase::STATUS_DURATION};
    // Owned, each application it casts carries a term of its own, larger each time.
    f.scripted("T.caster", {}, {AdjustmentPhase::STATUS_APPLY}).on_before = [this](AdjustmentPhase,
                                                                                   const AdjustmentContext&) {
      return RuleAdjustments{RuleAdjustment::term(ValueModifier::flat("atk", ++cast_terms))};
    };
    return start_counting();
  }
  double cast_terms = 0;
  StatusDefinition& define(const DefinitionTable& table, const char* class_path, Id id) {
    std::unique_ptr<ContentDefinition> made = table.make(class_path);
    auto& definition = static_cast<StatusDefinition&>(*made);
    definition.id = id;
    definition.display_name = id.str();
    f.content.add(std::move(made));
    return definition;
  }
  static EffectRef applied(Id id, const Dict& data = {}) {
    return RuleEffect::status(id, Id("player"), Id("at_rest"), data);
  }
  // What a command that ends by applying S.plain gives: its facts, the
  // checkpoint, how many growths of attack were told of, how long S.plain
  // lasts and how many statuses the player holds.
  auto ended_by_plain(const EffectList& effects) {
    GameEngine& engine = f.engine();
    EXPECT_EQ(f.command(effects), Err::OK);
    EXPECT_EQ(engine.error_message, "");
    const EffectInstance& plain = *engine.state.player().effects.back();
    return std::make_tuple(fact_log(engine), encode_value(engine.capture_checkpoint()),
                           facts_of_kind(engine, GameFact::NOTICE).size(),
                           plain.expires_at - plain.applied_tick, engine.state.player().effects.size());
  }
  static constexpr const char* UNREAD = "A status no rebuild reads changed the run at rest";
  static constexpr const char* INDEXED = "A status only the rule index reads changed the run at rest";
};

// Applied at rest, a status that no build, sync or the rule index reads
// passes over its rebuild, appended or stacked again; the run, its facts
// and its checkpoint are those of full rebuilds, with the checks and without.
TEST_F(StatusesAtRest, UnreadStatusesLeaveTheRunAsFullRebuildsDo) {
  GameEngine& engine = start_with_statuses();
  const double atk = engine.state.player().stats.value("atk");
  auto play = [&] {
    EXPECT_EQ(f.command({RuleEffect::grow("hp_max", 1), applied("S.plain"), applied("S.plain"),
                         applied("S.ward", {{"left", 2}}), applied("S.bolster"), applied("S.plain"),
                         applied("S.ward", {{"left", 1}}), applied("S.bolster"), applied("S.mark"),
                         applied("S.banded", {{"depth", 12}}), applied("S.banded", {{"depth", 14}}),
                         applied("S.heard"), applied("S.banded", {{"depth", 2}})}),
              Err::OK);
    EXPECT_EQ(engine.error_message, "");
    return std::make_tuple(fact_log(engine), encode_value(engine.capture_checkpoint()),
                           engine.state.player().stats.value("atk"), engine.state.player().effects.size());
  };
  const auto checked = played_both_ways(play);
  EXPECT_EQ(std::get<2>(checked), atk + 5);
  EXPECT_EQ(std::get<3>(checked), 6u);
}

// Appended at rest, statuses the rule index alone reads pass over the
// rest of their rebuild: at once the index hears them and asks them, and
// the run, its facts and its checkpoint are those of full rebuilds, with
// the checks and without.
TEST_F(StatusesAtRest, StatusesOnlyTheIndexReadsAreHeardAndAskedAtOnce) {
  start_with_statuses();
  auto play = [&] {
    return ended_by_plain({RuleEffect::grow("hp_max", 1), applied("S.stretch"), applied("S.ear"),
                           RuleEffect::grow("atk", 1), applied("S.plain")});
  };
  const auto checked = played_both_ways(play);
  EXPECT_EQ(std::get<2>(checked), 1u);  // the growth after it, not the one before
  EXPECT_EQ(std::get<3>(checked), 3);
  EXPECT_EQ(std::get<4>(checked), 3u);
}

// Taken off at rest, statuses the rule index alone reads leave it at once:
// neither is heard nor asked after, and the run, its facts and its
// checkpoint are those of full rebuilds, with the checks and without. A
// write by hand before the removal shows that it passed over the rest of
// its rebuild, unless another status is bound to the one removed (not
// merely from it) or a build reads it.
TEST_F(StatusesAtRest, StatusesOnlyTheIndexReadsLeaveItAtOnce) {
  GameEngine& engine = start_with_statuses();
  auto removed = [](const char* uid) { return RuleEffect::remove_status(uid); };
  auto play = [&] {
    EXPECT_EQ(f.command({applied("S.ear"), applied("S.stretch")}), Err::OK);
    const std::string ear = engine.state.player().effects[0]->uid;
    const std::string stretch = engine.state.player().effects[1]->uid;
    return ended_by_plain({RuleEffect::grow("hp_max", 1), removed(ear.c_str()), removed(stretch.c_str()),
                           RuleEffect::grow("atk", 1), applied("S.plain")});
  };
  const auto checked = played_both_ways(play);
  EXPECT_EQ(std::get<2>(checked), 0u);
  EXPECT_EQ(std::get<3>(checked), 1);
  EXPECT_EQ(std::get<4>(checked), 1u);

  struct Case {
    const char* name;
    Id status;
    Id named_by;  // a status held too, with the one removed as its source
    bool taken;
  };
  const Case cases[] = {
      {"heard by the index alone", "S.ear", {}, true},
      {"asked by the index alone", "S.stretch", {}, true},
      {"another status bound to it", "S.ear", "S.bound", false},
      {"another status from it, bound to nothing", "S.ear", "S.plain", true},
      {"read by a build", "S.bolster", {}, false},
  };
  const double hp_max = engine.state.player().stats.value("hp_max");
  const Value before = engine.capture_checkpoint();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto removal = [&] {
      engine.state.player().hp = hp_max;
      EXPECT_EQ(f.command({applied(c.status)}), Err::OK);
      const std::string uid = engine.state.player().effects.back()->uid;
      if (!c.named_by.empty()) {
        f.apply_status(c.named_by)->bound_source_uid = uid;
        engine.rebuild();
      }
      return written_over_after(GameFact::STAT_GAINED, {RuleEffect::grow("hp_max", 1), removed(uid.c_str())},
                                hp_max);
    };
    expect_shortcut_shown(before, removal, c.taken, INDEXED);
  }
}

// Which applications at rest pass over their rebuild. A write by hand just
// before the last application shows it: unchecked, hit points written over
// their bound stay so past a skipped rebuild, and a rebuild clamps them;
// checked, the engine stops at the application it would have skipped. A
// term or a category appended, a depleting count written again, progress a
// build reads moved out of its band and a source that is gone each take
// their rebuild; a status the index alone reads takes the index's part.
TEST_F(StatusesAtRest, OnlyStatusesNoRebuildReadsPassOverIt) {
  struct Case {
    const char* name;
    Id status;
    Dict data;
    bool again;  // applied a second time, stacking onto the first
    bool rests;
    Dict second = {};   // the second application's, when not the first's
    bool cast = false;  // each application carries a term the caster gives it
    const char* message = UNREAD;
  };
  const Dict left{{"left", 2}};
  const Case cases[] = {
      {"a plain status", "S.plain", {}, false, true},
      {"a plain status stacked again", "S.plain", {}, true, true},
      {"a depleting status appended", "S.ward", left, false, true},
      {"a depleting status stacked again", "S.ward", left, true, false},
      {"a status with a term", "S.bolster", {}, false, false},
      {"a status with a term stacked again", "S.bolster", {}, true, true},
      {"read progress stacked again in its band", "S.banded", {{"depth", 3}}, true, true, {{"depth", 9}}},
      {"read progress stacked again out of its band",
       "S.banded",
       {{"depth", 3}},
       true,
       false,
       {{"depth", 11}}},
      {"a status of a category", "S.mark", {}, false, false},
      {"a status bound to no source", "S.bound", {}, false, false},
      {"a status the index alone hears", "S.heard", {}, false, true, {}, false, INDEXED},
      {"a status the index alone hears, reacting", "S.ear", {}, false, true, {}, false, INDEXED},
      {"a status the index hears stacked again", "S.ear", {}, true, true},
      {"a status the index alone asks", "S.stretch", {}, false, true, {}, false, INDEXED},
      {"a cast term moved, stacked again", "S.plain", {}, true, false, {}, true},
  };
  GameEngine& engine = start_with_statuses();
  const double hp_max = engine.state.player().stats.value("hp_max");
  const Value before = engine.capture_checkpoint();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto play = [&] {
      engine.state.player().hp = hp_max;
      cast_terms = 0;
      if (c.cast) {
        f.own("T.caster");
        engine.rebuild();
      }
      EffectList effects{RuleEffect::grow("atk", 1), applied(c.status, c.data)};
      if (c.again) effects.push_back(applied(c.status, c.second.empty() ? c.data : c.second));
      return written_over_after(c.again ? GameFact::STATUS_APPLIED : GameFact::STAT_GAINED, effects, hp_max);
    };
    expect_shortcut_shown(before, play, c.rests, c.message);
  }
}

// Tasks that wrote nothing a rebuild reads keep a rest noted before them, and
// those whose last write was followed by a rebuild leave the run at rest: a
// progress write no build reads after them rebuilds nothing (shown by a write
// by hand of hit points at the fact named, as for the applications). A
// cleanse that finds nothing of its category and a removal of a status no one
// holds write nothing, whether the cleanse would draw its statuses at random
// or take them all; damage whose loss lands within its task rebuilds last, a
// hit and settled damage alike. Damage that deals nothing rests nothing, and
// a cleanse or a removal that takes a status rebuilds, clamping the hand write.
TEST_F(StatusesAtRest, TasksThatWriteNothingOrRebuildLastLeaveTheRunAtRest) {
  using Type = AttackRequest::DamageType;
  struct Case {
    const char* name;
    std::function<EffectRef(const std::string& held)> effect;  // given the uid of a held status
    Id written_after;
    bool rests;
  };
  const Id player("player");
  const Case cases[] = {
      {"a cleanse of nothing, all taken",
       [&](const std::string&) { return RuleEffect::cleanse(player, "buff"); }, GameFact::STAT_GAINED, true},
      {"a cleanse of nothing, one drawn",
       [&](const std::string&) { return RuleEffect::cleanse(player, "buff", 1); }, GameFact::STAT_GAINED,
       true},
      {"a cleanse of a held status",
       [&](const std::string&) { return RuleEffect::cleanse(player, "debuff"); }, GameFact::STAT_GAINED,
       false},
      {"a hit that deals a loss",
       [&](const std::string&) { return RuleEffect::damage(AttackRequest(10), player, player); },
       GameFact::DAMAGE_DEALT, true},
      {"settled damage that deals a loss",
       [&](const std::string&) {
         return RuleEffect::settled_damage(10, Type::PHYSICAL, "burn", player, player);
       },
       GameFact::DAMAGE_DEALT, true},
      {"a hit that deals nothing",
       [&](const std::string&) { return RuleEffect::damage(AttackRequest(0), player, player); },
       GameFact::STAT_GAINED, false},
      {"a removal of a status no one holds",
       [](const std::string&) { return RuleEffect::remove_status("gone"); }, GameFact::STAT_GAINED, true},
      {"a removal of a held status", [](const std::string& held) { return RuleEffect::remove_status(held); },
       GameFact::STAT_GAINED, false},
  };
  GameEngine& engine = start_with_statuses();
  ASSERT_EQ(f.command({applied("S.plain"), applied("S.mark")}), Err::OK);
  const std::string held = engine.state.player().effects.front()->uid;
  const double hp_max = engine.state.player().stats.value("hp_max");
  const Value before = engine.capture_checkpoint();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto play = [&] {
      engine.state.player().hp = hp_max;
      return written_over_after(c.written_after,
                                {RuleEffect::grow("atk", 1), c.effect(held), write("hits", 1)}, hp_max);
    };
    expect_shortcut_shown(before, play, c.rests,
                          "A progress write its kept reads held through found the run changed");
  }
}

// Which expiries at rest pass over their rebuild, shown as the applications
// above are: a status no rebuild reads runs out leaving the run standing; one
// with a term, of a category or heard by the index, one beside it that is,
// and one another status is bound to (which the syncs drop with it) each
// take their rebuild.
TEST_F(StatusesAtRest, OnlyExpiriesNoRebuildReadsPassOverIt) {
  struct Case {
    const char* name;
    std::vector<Id> statuses;  // each runs out at the next battle tick
    bool rests;
    bool binds = false;  // a status of another clock is bound to the first
  };
  const Case cases[] = {
      {"a plain status", {"S.plain"}, true},
      {"a depleting status", {"S.ward"}, true},
      {"a status with a term", {"S.bolster"}, false},
      {"a status of a category", {"S.mark"}, false},
      {"a status the index hears", {"S.heard"}, false},
      {"a plain status beside one with a term", {"S.plain", "S.bolster"}, false},
      {"a plain status another is bound to", {"S.plain"}, false, true},
      {"a status with a term another is bound to", {"S.bolster"}, false, true},
  };
  GameEngine& engine = start_with_statuses();
  const double hp_max = engine.state.player().stats.value("hp_max");
  const Value start = engine.capture_checkpoint();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(engine.load_checkpoint(start), Err::OK);
    EffectList applications;
    for (Id status : c.statuses) applications.push_back(applied(status, {{"left", 2}}));
    ASSERT_EQ(f.command(applications), Err::OK);
    if (c.binds) {
      f.apply_status("S.bound")->bound_source_uid = engine.state.player().effects.front()->uid;
      engine.rebuild();
    }
    engine.state.clock.begin(GameClock::Unit::BATTLE);
    const Value before = engine.capture_checkpoint();
    auto play = [&] {
      engine.state.player().hp = hp_max;
      const bool written = written_over_after(
          GameFact::STAT_GAINED, {RuleEffect::grow("atk", 1), RuleEffect::clock_end(GameClock::Unit::BATTLE)},
          hp_max);
      // The bound status goes with its source.
      EXPECT_EQ(engine.state.player().effects.size(), 0u);
      return written;
    };
    expect_shortcut_shown(before, play, c.rests, "A status expiry no rebuild reads changed the run at rest");
  }
}

// Stacked onto at rest, a status whose progress its holder's build reads
// moves that build alone, as a progress write does: the enemy's build is
// passed over. Restacked out of the band and back, the run, its facts and
// its checkpoint are those of full rebuilds, with the checks and without.
TEST_F(StatusesAtRest, AStatusRestackedAtRestAssemblesOnlyTheBuildsThatReadIt) {
  GameEngine& engine = start_with_statuses();
  ActorState& enemy = f.add_enemy();
  f.own("T.counted", enemy.id);
  enemy.initialized = true;
  engine.rebuild();
  const double atk = engine.state.player().stats.value("atk");
  const double enemy_atk = engine.state.actor("enemy").stats.value("atk");
  auto play = [&] {
    EXPECT_EQ(f.command({RuleEffect::grow("atk", 1), applied("S.banded", {{"depth", 3}}),
                         applied("S.banded", {{"depth", 12}}), applied("S.banded", {{"depth", 5}}),
                         applied("S.banded", {{"depth", 14}})}),
              Err::OK);
    EXPECT_EQ(engine.error_message, "");
    return std::make_tuple(fact_log(engine), encode_value(engine.capture_checkpoint()),
                           engine.state.player().stats.value("atk"), engine.state.actor("enemy").stats.value("atk"));
  };
  const auto checked = played_both_ways(play);
  EXPECT_EQ(std::get<2>(checked), atk + 1 + 3);
  EXPECT_EQ(std::get<3>(checked), enemy_atk);
}

// Restacked at rest beside a worn item, a status reaches the item's terms
// through the equipment amplification, onto it and off it again: after each
// application the attack is that of full rebuilds, with the checks and without.
TEST_F(StatusesAtRest, ARestackBesideWornItemsMovesThemThroughTheAmplification) {
  auto& blade = f.content.define<EquipmentDefinition>("W.blade");
  blade.category = ItemCategory::WEAPON;
  blade.stat_modifiers = {ValueModifier::flat("atk", 10)};
  GameEngine& engine = start_with_statuses();
  InstanceRef worn = f.own("W.blade");
  worn->equipped = true;
  engine.state.item_order.push_back(worn->uid);
  engine.rebuild();
  const double atk = engine.state.player().stats.value("atk");
  auto play = [&] {
    std::vector<double> seen;
    const auto connection = engine.fact_published.connect([&](const FactRef& fact) {
      if (fact->kind == GameFact::STATUS_APPLIED) seen.push_back(engine.state.player().stats.value("atk"));
    });
    EXPECT_EQ(f.command({RuleEffect::grow("atk", 1), applied("S.sharpened", {{"depth", 3}}),
                         applied("S.sharpened", {{"depth", 12}}), applied("S.sharpened", {{"depth", 25}}),
                         applied("S.sharpened", {{"depth", 15}}), applied("S.sharpened", {{"depth", 2}})}),
              Err::OK);
    engine.fact_published.disconnect(connection);
    EXPECT_EQ(engine.error_message, "");
    return std::make_tuple(fact_log(engine), encode_value(engine.capture_checkpoint()), seen);
  };
  const auto checked = played_both_ways(play);
  // Past 20 the blade's 10 attack amplified by half.
  EXPECT_EQ(std::get<2>(checked), (std::vector<double>{atk + 1, atk + 4, atk + 12, atk + 4, atk + 1}));
}

// What a restack at rest trusts: a write by hand of what the enemy's build
// reads, just before the last application, stands past it exactly when the
// enemy's build was passed over; checked, the engine stops there, before
// that build is made again. Only a
// status the builds read by its progress alone, stacked onto, is rebuilt so,
// or one appended that its holder's build alone sees.
TEST_F(StatusesAtRest, OnlyARestackOfProgressTheBuildsReadPassesOverTheOthers) {
  struct Case {
    const char* name;
    Id status;
    Dict first, second;
    bool again;  // the second application stacks onto the first
    bool taken;
  };
  const Case cases[] = {
      {"read progress stacked again out of its band", "S.banded", {{"depth", 3}}, {{"depth", 11}}, true, true},
      {"a status with a term appended", "S.bolster", {}, {}, false, true},
      {"a depleting status stacked again", "S.ward", {{"left", 2}}, {{"left", 2}}, true, false},
      {"read progress of a depleting status stacked again",
       "S.banded_ward",
       {{"depth", 3}, {"left", 2}},
       {{"depth", 11}, {"left", 2}},
       true,
       false},
  };
  GameEngine& engine = start_with_statuses();
  ActorState& enemy = f.add_enemy();
  const std::string theirs = f.own("T.counted", enemy.id)->uid;
  enemy.initialized = true;
  engine.rebuild();
  const Value before = engine.capture_checkpoint();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto play = [&] {
      double written_at = 0;
      bool written = false;
      const Id after = c.again ? GameFact::STATUS_APPLIED : GameFact::STAT_GAINED;
      const auto connection = engine.fact_published.connect([&](const FactRef& fact) {
        if (fact->kind != after || written) return;
        written = true;
        engine.state.find_instance(theirs)->edit_progress().set("stacks", 7);
        written_at = engine.state.actor("enemy").stats.value("atk");
      });
      EffectList effects{RuleEffect::grow("atk", 1), applied(c.status, c.first)};
      if (c.again) effects.push_back(applied(c.status, c.second));
      EXPECT_EQ(engine.begin(effects), Err::OK);
      f.run();
      engine.fact_published.disconnect(connection);
      return engine.state.actor("enemy").stats.value("atk") == written_at;
    };
    expect_shortcut_shown(before, play, c.taken,
                          std::string("The build of enemy holds otherwise than the ") +
                              (c.again ? "progress write" : "status appended") + " at rest it read or not says",
                          true);
  }
}

// What an append at rest trusts: a write by hand of what the player's build
// reads, just before a status is appended to the enemy, stands past it
// exactly when the player's build was passed over; checked, the engine stops
// there, before that build is made again. Only a status that moves its
// holder's build alone is rebuilt so, answered alone or not.
TEST_F(StatusesAtRest, OnlyAnAppendOfAStatusTheBuildsAloneSeePassesOverTheOthers) {
  struct Case {
    const char* name;
    Id status;
    bool taken;
  };
  const Case cases[] = {
      {"a status with a term", "S.bolster", true},
      {"a status of a category", "S.mark", true},
      {"a status the index hears", "S.bolster_heard", false},
  };
  DefinitionTable table;
  table.add<Bolstering>("Bolstering");
  define(table, "Bolstering", "S.bolster_heard").listened_facts = {GameFact::RESOURCE_LOST};
  GameEngine& engine = start_with_statuses();
  f.add_enemy().initialized = true;
  engine.rebuild();
  const Value before = engine.capture_checkpoint();
  auto on_enemy = [](Id id, const Dict& data = {}) {
    return RuleEffect::status(id, Id("enemy"), Id("at_rest"), data);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto play = [&] {
      double written_at = 0;
      bool written = false;
      const auto connection = engine.fact_published.connect([&](const FactRef& fact) {
        if (fact->kind != GameFact::STATUS_APPLIED || written) return;
        written = true;
        engine.state.find_instance(uid)->edit_progress().set("stacks", 7);
        written_at = engine.state.player().stats.value("atk");
      });
      const EffectList effects{RuleEffect::grow("atk", 1), on_enemy("S.banded", {{"depth", 3}}), on_enemy(c.status)};
      EXPECT_EQ(engine.begin(effects), Err::OK);
      f.run();
      engine.fact_published.disconnect(connection);
      return engine.state.player().stats.value("atk") == written_at;
    };
    expect_shortcut_shown(before, play, c.taken,
                          "The build of player holds otherwise than the status appended at rest it read or not says",
                          true);
  }
}

// Statuses of rows whose terms read their progress at most.
constexpr content::StatusRow APPENDED_ROWS[] = {
    {.id = "status.test.steady", .terms = {content::flat(content::stat::ATK, 5.0)}},
    {.id = "status.test.dosed",
     .params = {"amount"},
     .terms = {content::flat(content::stat::ATK, content::param("amount"))}},
    {.id = "status.test.marked",
     .categories = {content::category::DEBUFF},
     .terms = {content::flat(content::stat::ATK, 2.0)}},
    {.id = "status.test.spent",
     .consume = StatusDefinition::Consume::EXECUTION,
     .terms = {content::flat(content::stat::ATK, 1.0)}},
};

EffectRef applied_to_enemy(Id id) {
  return RuleEffect::status(id, Id("enemy"), Id("at_rest"), Dict{{"amount", 4}});
}

// The enemy's recipe before the command, then after each status it applied.
std::vector<const void*> enemy_recipes_through(EngineFixture& f, const EffectList& effects) {
  GameEngine& engine = f.engine();
  const StatSheet& sheet = engine.state.actor("enemy").stats;
  std::vector<const void*> recipes{StatAssembler::reanswered(sheet).recipe};
  const auto connection = engine.fact_published.connect([&](const FactRef& fact) {
    if (fact->kind == GameFact::STATUS_APPLIED) recipes.push_back(StatAssembler::reanswered(sheet).recipe);
  });
  EXPECT_EQ(f.command(effects), Err::OK);
  engine.fact_published.disconnect(connection);
  EXPECT_EQ(engine.error_message, "");
  return recipes;
}

// Appended at rest to the enemy, whose build answers every status it holds,
// a status of terms the builds see adds its answer and its list to the held
// build where that is what a whole assembly makes: the enemy's recipe stays
// the one held. The first status of a build and a category each assemble
// in full; a status spent by rules adds nothing, and the whole assembly
// keeps the recipe too. Either way the enemy's sheet, the facts and the
// checkpoint are those of full rebuilds, with the checks and without.
TEST_F(StatusesAtRest, AnAppendAtRestAddsItsAnswerWhereItAnswersAlone) {
  struct Case {
    const char* name;
    std::vector<Id> before;  // appended to the enemy first
    Id status;
    bool kept;
  };
  const Case cases[] = {
      {"a constant term", {"status.test.dosed"}, "status.test.steady", true},
      {"a term of its progress", {"status.test.steady"}, "status.test.dosed", true},
      {"after a status of a category", {"status.test.steady", "status.test.marked"}, "status.test.dosed", true},
      {"the first status of the build", {}, "status.test.steady", false},
      {"a status of a category", {"status.test.steady"}, "status.test.marked", false},
      {"a status spent by rules", {"status.test.steady"}, "status.test.spent", true},
  };
  for (const content::StatusRow& row : APPENDED_ROWS)
    f.content.add(DefinitionTable::make_row<content::RowStatus>(row, nullptr));
  GameEngine& engine = start_with_statuses();
  f.add_enemy().initialized = true;
  engine.rebuild();
  const Value start = engine.capture_checkpoint();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(engine.load_checkpoint(start), Err::OK);
    auto play = [&] {
      EffectList effects{RuleEffect::grow("atk", 1)};
      for (Id status : c.before) effects.push_back(applied_to_enemy(status));
      effects.push_back(applied_to_enemy(c.status));
      const std::vector<const void*> recipes = enemy_recipes_through(f, effects);
      const bool kept = recipes.back() == recipes[recipes.size() - 2];
      const StatSheet& sheet = engine.state.actor("enemy").stats;
      return std::make_tuple(kept, sheet.value("atk"), fact_log(engine),
                             encode_value(engine.capture_checkpoint()));
    };
    EXPECT_EQ(std::get<0>(played_both_ways(play)), c.kept);
  }
}

// The same beside an enemy whose own definition, answered from nothing,
// leads its build, a kind no kept walk starts at: each earlier source is
// matched in its place instead. A status of a category the build lacks
// assembles in full, so that the build lists the category.
TEST_F(StatusesAtRest, AnAppendBesideABuildNoWalkKeepsTakesItsCategory) {
  struct Presence : ContentDefinition {
    Presence() { kind = Kind::ENEMY; }
  };
  struct Case {
    const char* name;
    Id status;
    bool kept;
  };
  const Case cases[] = {
      {"a constant term", "status.test.dosed", true},
      {"a status of a category", "status.test.marked", false},
  };
  DefinitionTable table;
  table.add<Presence>("Presence");
  std::unique_ptr<ContentDefinition> presence = table.make("Presence");
  presence->id = Id("E.presence");
  presence->display_name = "presence";
  f.content.add(std::move(presence));
  for (const content::StatusRow& row : APPENDED_ROWS)
    f.content.add(DefinitionTable::make_row<content::RowStatus>(row, nullptr));
  GameEngine& engine = start_with_statuses();
  f.add_enemy().initialized = true;
  f.own("E.presence", "enemy");
  engine.rebuild();
  const Value start = engine.capture_checkpoint();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(engine.load_checkpoint(start), Err::OK);
    auto play = [&] {
      const std::vector<const void*> recipes = enemy_recipes_through(
          f, {RuleEffect::grow("atk", 1), applied_to_enemy("status.test.steady"), applied_to_enemy(c.status)});
      const auto build = engine.build("enemy");
      return std::make_tuple(recipes.size() == 3 && recipes[1] == recipes[2],
                             build && build->has_status(Id("debuff")), engine.state.actor("enemy").stats.value("atk"),
                             encode_value(engine.capture_checkpoint()));
    };
    const auto played = played_both_ways(play);
    EXPECT_EQ(std::get<0>(played), c.kept);
    EXPECT_EQ(std::get<1>(played), c.status == Id("status.test.marked"));
  }
}

// A growth at rest after another: the clamp and the wheel's check pass over
// what the growth did not reach and follow what it did, checked or not, as
// a fresh clamp and a fresh check would.
TEST_F(Growth, AGrowthAtRestMovesTheBoundsAndTheWheelCheckItReaches) {
  struct Case {
    const char* name;
    Id stat;
    double gain;
  };
  const Case cases[] = {
      {"attack grown: nothing bounded moves", Id("atk"), 3},
      {"hit points' bound raised over them", Id("hp_max"), 40},
      {"mana's bound raised over it", Id("mp_max"), 30},
      {"hit points' bound lowered under them", Id("hp_max"), -40},
      {"mana's bound lowered under it", Id("mp_max"), -30},
      {"the wheel's capacity grown", LoadoutPlanner::plan_stats().front(), 2},
  };
  propose({});
  GameEngine& engine = start();
  f.own("T.growth");
  ASSERT_NO_FATAL_FAILURE(grow_and_fill(50, 40));
  // A checkpoint's load makes the actors anew: the player is looked up after each.
  ActorState& player = engine.state.player();
  ASSERT_GT(player.hp, 40);
  ASSERT_GT(player.mp, 30);
  const Value before = engine.capture_checkpoint();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto play = [&] {
      EXPECT_EQ(f.command({RuleEffect::grow("atk", 1), RuleEffect::grow(c.stat, c.gain)}), Err::OK);
      EXPECT_EQ(engine.error_message, "");
      const ActorState& player = engine.state.player();
      const StatSheet& stats = player.stats;
      EXPECT_LE(player.hp, stats.value("hp_max"));
      EXPECT_LE(player.mp, stats.value("mp_max"));
      EXPECT_EQ(engine.loadout_check, LoadoutPlanner::current(engine).to_record());
      // Filled to the bounds read now, the resources stay where the kept bounds are those.
      ActorState& filled = engine.state.player();
      filled.hp = stats.value("hp_max");
      filled.mp = stats.value("mp_max");
      engine.rebuild();
      return std::make_tuple(player.hp, player.mp, encode_value(engine.capture_checkpoint()));
    };
    ASSERT_EQ(engine.load_checkpoint(before), Err::OK);
    const auto checked = play();
    ASSERT_EQ(engine.load_checkpoint(before), Err::OK);
    testing_support::UncheckedHoldings unchecked;
    EXPECT_EQ(play(), checked);
  }
}

// Permanent terms grown at rest, appended or merged, on a plain stat, on the
// bounds (over and under the resources), on the wheel's capacity and under a
// condition, and beside a build whose conversion reads what a term moves:
// the builds that stand through them leave the run, its facts and its
// checkpoint as full rebuilds do, with and without the check beside them.
// Under a condition the build decided on what a term moves, the build
// assembles again. Hit points and mana moved at rest before a term are
// clamped by the bounds it leaves, as a full rebuild clamps them.
struct GrownTerms : Growth {
  enum class Sheet { PLAIN, CONVERTED, CONDITIONED };
  void check(Sheet sheet, bool moved = false) {
    Query fire;
    fire.set(Id("damage_type"), Id("fire"));
    const Id wheel = LoadoutPlanner::plan_stats().front();
    auto term = [](const ValueModifier& term) { return RuleEffect::grow_modifier(term); };
    const EffectList terms{term(ValueModifier::flat("atk", 2)),
                           term(ValueModifier::flat("atk", 1)),
                           term(ValueModifier::flat("hp_max", 40)),
                           term(ValueModifier::flat("mp_max", -30)),
                           term(ValueModifier::flat("hp_max", -60)),
                           term(ValueModifier::flat(wheel, 2)),
                           term(ValueModifier::flat("atk", 3).when(fire)),
                           term(ValueModifier::flat("strength", 2))};
    // Resources moved at rest between terms that leave the bounds, raise one
    // over them and lower one under them.
    ResourceRequest mana_lost(10, Id("mp"));
    mana_lost.operation = ResourceRequest::Operation::LOSE;
    auto recover = [](double hp) { return RuleEffect::resource_change(ResourceRequest(hp, Id("hp"))); };
    const EffectList moves{term(ValueModifier::flat("hp_max", 40)),
                           recover(25),
                           term(ValueModifier::flat("atk", 2)),
                           RuleEffect::resource_change(mana_lost),
                           term(ValueModifier::flat("mp_max", 5)),
                           recover(30),
                           term(ValueModifier::flat("atk", 1).when(fire)),
                           term(ValueModifier::flat("hp_max", -60)),
                           term(ValueModifier::flat("strength", 2))};
    propose({});
    f.scripted("T.compound").on_conversions = [](const ModifierContext&) {
      return std::vector<AttributeConversion>{
          AttributeConversion(ValueModifier::flat("atk", 0), {"strength"},
                              [](const StatReader& reader) { return reader.value("strength"); })};
    };
    // Attack gains ten once strength passes what it is before the terms.
    static double strength_before = 0;
    f.scripted("T.strong").on_conversions = [](const ModifierContext&) {
      return std::vector<AttributeConversion>{
          AttributeConversion(ValueModifier::flat("atk", 0), {}, [](const StatReader&) {
            return 10.0;
          }).when_inputs({"strength"}, [](const StatReader& reader) {
            return reader.value("strength") > strength_before;
          })};
    };
    GameEngine& engine = start();
    f.own("T.growth");
    if (sheet == Sheet::CONVERTED) f.own("T.compound");
    if (sheet == Sheet::CONDITIONED) f.own("T.strong");
    strength_before = engine.state.player().stats.value("strength");
    ASSERT_NO_FATAL_FAILURE(grow_and_fill(50, 40));
    auto play = [&] {
      EXPECT_EQ(f.command(moved ? moves : terms), Err::OK);
      EXPECT_EQ(engine.error_message, "");
      const ActorState& player = engine.state.player();
      EXPECT_LE(player.hp, player.stats.value("hp_max"));
      EXPECT_LE(player.mp, player.stats.value("mp_max"));
      EXPECT_EQ(engine.loadout_check, LoadoutPlanner::current(engine).to_record());
      return std::make_tuple(fact_log(engine), player.hp, player.mp,
                             encode_value(player.stats.snapshot().to_record()),
                             player.stats.value("atk", fire), encode_value(engine.capture_checkpoint()));
    };
    const Value before = engine.capture_checkpoint();
    const auto checked = play();
    ASSERT_EQ(engine.load_checkpoint(before), Err::OK);
    testing_support::UncheckedHoldings unchecked;
    EXPECT_EQ(play(), checked);
  }
};

TEST_F(GrownTerms, TermsNoBuildReadsLeaveTheRunAsFullRebuildsDo) {
  check(Sheet::PLAIN);
}

TEST_F(GrownTerms, TermsBesideAConversionReadingOneLeaveTheRunAsFullRebuildsDo) {
  check(Sheet::CONVERTED);
}

TEST_F(GrownTerms, TermsUnderAConditionTheBuildDecidedAssembleItAgain) {
  check(Sheet::CONDITIONED);
}

TEST_F(GrownTerms, TermsAfterResourcesMovedAtRestClampThemAsFullRebuildsDo) {
  check(Sheet::PLAIN, true);
}

// A growth at rest clamps the resources as they are, not as the last clamp
// left them: written by hand over their bounds after a term's growth, they
// are clamped by the next growth, a term or a stat, that leaves the bounds or
// raises one, checked or not.
TEST_F(GrownTerms, ResourcesWrittenOverTheirBoundsAreClampedByTheNextGrowth) {
  struct Case {
    const char* name;
    bool mana;  // written over, else hit points
    EffectRef next;
  };
  const Case cases[] = {
      {"hit points, a term of attack", false, RuleEffect::grow_modifier(ValueModifier::flat("atk", 1))},
      {"mana, a term of attack", true, RuleEffect::grow_modifier(ValueModifier::flat("atk", 1))},
      {"hit points, a term raising their bound", false,
       RuleEffect::grow_modifier(ValueModifier::flat("hp_max", 10))},
      {"hit points, attack grown", false, RuleEffect::grow("atk", 1)},
  };
  propose({});
  GameEngine& engine = start();
  f.own("T.growth");
  ASSERT_NO_FATAL_FAILURE(grow_and_fill(50, 40));
  const Value before = engine.capture_checkpoint();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto play = [&] {
      bool written = false;
      const auto connection = engine.fact_published.connect([&](const FactRef& fact) {
        if (fact->kind != GameFact::STAT_GAINED || std::exchange(written, true)) return;
        ActorState& player = engine.state.player();
        (c.mana ? player.mp : player.hp) += 100;
      });
      EXPECT_EQ(engine.begin({RuleEffect::grow_modifier(ValueModifier::flat("atk", 2)), c.next}), Err::OK);
      f.run();
      engine.fact_published.disconnect(connection);
      EXPECT_EQ(engine.error_message, "");
      const ActorState& player = engine.state.player();
      EXPECT_EQ(player.hp, player.stats.value("hp_max"));
      EXPECT_EQ(player.mp, player.stats.value("mp_max"));
      return encode_value(engine.capture_checkpoint());
    };
    ASSERT_EQ(engine.load_checkpoint(before), Err::OK);
    const auto checked = play();
    ASSERT_EQ(engine.load_checkpoint(before), Err::OK);
    testing_support::UncheckedHoldings unchecked;
    EXPECT_EQ(play(), checked);
  }
}

// Growths at rest that raise a stat a bound rises with (its own, or strength
// through its conversion) keep the bound's last read as a floor of it: the
// growths after them (one that lowers it too), and the clamp of the rebuild
// after hit points recovered past that floor, follow the bounds read now,
// checked or not. Under a factor or a conversion that turns the raise into a
// fall, nothing is kept so.
struct RaisedBounds : Growth {
  // FLIPPED_LATER: plain for a first package, flipped for a second.
  enum class Sheet { PLAIN, FLIPPED, DRAINED, SAPPED, FLIPPED_LATER };
  struct Case {
    double last;       // the package's last growth of hp_max
    double recovered;  // hit points recovered after it
    double again = 0;  // the last growth of hp_max of a second package, after a rebuild that held
  };
  void check(Sheet sheet, const std::vector<Case>& cases) {
    propose({});
    // hp_max taken from a constant: its growths lower it.
    f.scripted("T.flip").on_modifiers = [](const ModifierContext&) {
      return std::vector<ValueModifier>{ValueModifier::multiply(Id("hp_max"), -1, Id("flip")),
                                        ValueModifier::final_add(Id("hp_max"), 2000)};
    };
    // Strength costs more hp_max than it yields.
    f.scripted("T.drain").on_conversions = [](const ModifierContext&) {
      return std::vector<AttributeConversion>{
          AttributeConversion(ValueModifier::flat("hp_max", 0), {"strength"},
                              [](const StatReader& reader) { return -20 * reader.value("strength"); })};
    };
    // Likewise through attack, which strength yields.
    f.scripted("T.sap").on_conversions = [](const ModifierContext&) {
      return std::vector<AttributeConversion>{
          AttributeConversion(ValueModifier::flat("hp_max", 0), {"atk"},
                              [](const StatReader& reader) { return -100 * reader.value("atk"); })};
    };
    GameEngine& engine = start();
    f.own("T.growth");
    if (sheet == Sheet::FLIPPED) f.own("T.flip");
    if (sheet == Sheet::DRAINED) f.own("T.drain");
    if (sheet == Sheet::SAPPED) f.own("T.sap");
    ASSERT_NO_FATAL_FAILURE(grow_and_fill(500, 40));
    ActorState& player = engine.state.player();
    const double hp_before = player.hp;
    ASSERT_GT(hp_before, 100);
    const Value before = engine.capture_checkpoint();
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.last << " then " << c.recovered);
      auto package = [&](double last) {
        EXPECT_EQ(f.command({RuleEffect::grow("atk", 1), RuleEffect::grow("hp_max", 40),
                             RuleEffect::grow("strength", 2), RuleEffect::grow("mp_max", 30),
                             RuleEffect::grow("armor", 1), RuleEffect::grow("hp_max", last)}),
                  Err::OK);
      };
      auto play = [&] {
        package(c.last);
        if (sheet == Sheet::FLIPPED_LATER) {
          f.own("T.flip");
          engine.rebuild();
          engine.state.player().hp = engine.state.player().stats.value("hp_max");
          engine.rebuild();
          package(c.last);
        }
        if (c.recovered > 0) {
          EXPECT_EQ(f.command({RuleEffect::grow("atk", 1),
                               RuleEffect::resource_change(ResourceRequest(c.recovered, Id("hp")))}),
                    Err::OK);
        }
        if (c.again != 0) {
          engine.rebuild();
          package(c.again);
        }
        EXPECT_EQ(engine.error_message, "");
        const ActorState& player = engine.state.player();
        // Only the plain sheet's hit points never fall below where they were.
        if (sheet == Sheet::PLAIN && c.again == 0)
          EXPECT_EQ(player.hp, std::min(hp_before + c.recovered, player.stats.value("hp_max")));
        else
          EXPECT_LE(player.hp, player.stats.value("hp_max"));
        EXPECT_LE(player.mp, player.stats.value("mp_max"));
        return std::make_tuple(player.hp, player.mp, fact_log(engine), encode_value(engine.capture_checkpoint()));
      };
      ASSERT_EQ(engine.load_checkpoint(before), Err::OK);
      const auto checked = play();
      ASSERT_EQ(engine.load_checkpoint(before), Err::OK);
      testing_support::UncheckedHoldings unchecked;
      EXPECT_EQ(play(), checked);
    }
  }
};

TEST_F(RaisedBounds, AreKeptAsFloorsAndReadAgainToClamp) {
  check(Sheet::PLAIN, {{10, 0}, {10, 30}, {-90, 0}, {10, 0, -300}});
}

TEST_F(RaisedBounds, AreReadAgainUnderAFactorThatTurnsTheRaiseIntoAFall) { check(Sheet::FLIPPED, {{10, 0}}); }

TEST_F(RaisedBounds, AreReadAgainUnderAConversionThatTurnsTheRaiseIntoAFall) { check(Sheet::DRAINED, {{10, 0}}); }

TEST_F(RaisedBounds, AreReadAgainUnderAConversionOfWhatTheGrowthReached) { check(Sheet::SAPPED, {{10, 0}}); }

TEST_F(RaisedBounds, AreAskedAgainAfterARebuildChangedTheSheet) { check(Sheet::FLIPPED_LATER, {{10, 0}}); }

TEST_F(Operations, ProgressItemGrowthEnhancementAndAccumulation) {
  GameEngine& engine = start();
  InstanceRef talent = f.own("T1");
  InstanceRef sword = f.own(fixtures::SWORD);
  engine.rebuild();
  const ValueModifier term = ValueModifier::flat("atk", 4);
  ASSERT_EQ(f.command({RuleEffect::progress(talent->uid, "count", 3),
                       RuleEffect::grow_item_stat(sword->uid, "strength", 5),
                       RuleEffect::grow_item_stat(sword->uid, "strength", 2),
                       RuleEffect::grow_item_stat(sword->uid, "absolute_damage_reduction", 0.5),
                       RuleEffect::grow_item_stat(sword->uid, "absolute_damage_reduction", 0.5),
                       RuleEffect::enhance_item(sword->uid, 0.25), RuleEffect::accumulate(talent->uid, term),
                       RuleEffect::accumulate(talent->uid, term)}),
            Err::OK);
  EXPECT_EQ(talent->progress, Value(Dict{{"count", 3}}));
  EXPECT_EQ(sword->item_growth.at("strength"), Value(7.0));
  // Stacked under the target's own rule: a remaining product.
  EXPECT_EQ(sword->item_growth.at("absolute_damage_reduction"), Value(0.75));
  EXPECT_DOUBLE_EQ(sword->enhancement, 0.25);
  ASSERT_EQ(talent->accumulated.size(), 1u);
  EXPECT_DOUBLE_EQ(talent->accumulated[0].amount, 8);
  EXPECT_EQ(fact_log(engine).back(),
            R"(item_stat_gained {"uid":"i00000002","stat":"equipment_amplification","amount":0.25})");

  f.command({RuleEffect::enhance_item(talent->uid, 1)});
  EXPECT_EQ(engine.error_message, "Not equipment: i00000001");
}

TEST_F(Operations, AOnceKeyRunsItsChildrenOnlyTheFirstTimeInItsHistory) {
  GameEngine& engine = start();
  ActorState& enemy = f.add_enemy();
  (void)enemy;
  f.start_battle(true);
  engine.rebuild();
  EffectRef first = RuleEffect::once("gift", {RuleEffect::grow("atk", 1)});
  first->causal = {{"kill", true}};
  EffectRef again = RuleEffect::once("gift", {RuleEffect::grow("armor", 1)});
  EffectRef rival = RuleEffect::once("gift", {RuleEffect::grow("armor", 2)});
  rival->actor_id = Id("enemy");
  ASSERT_EQ(f.command({first, again, rival}), Err::OK);
  EXPECT_EQ(Value(engine.state.history.claimed_rewards), Value(Dict{{"gift", true}}));
  ASSERT_TRUE(engine.state.battle.rival_history.has_value());
  EXPECT_EQ(Value(engine.state.battle.rival_history->claimed_rewards), Value(Dict{{"gift", true}}));
  EXPECT_EQ(Value(first->children[0]->causal), Value(Dict{{"kill", true}}));
  EXPECT_EQ(engine.state.player().stats.permanent.get("atk"), 1);
  EXPECT_EQ(engine.state.player().stats.permanent.get("armor"), 0);
  EXPECT_EQ(engine.state.actor("enemy").stats.permanent.get("armor"), 2);
}

TEST_F(Operations, DetachingAClaimedConsumableReleasesItsReward) {
  GameEngine& engine = start();
  InstanceRef tonic = f.own(fixtures::TONIC);
  tonic->location = Location::CLAIMED;
  tonic->quantity = 1;
  engine.state.item_order = {tonic->uid};
  auto reward = [](const char* uid, int64_t quantity, const char* claimed) {
    PendingReward made;
    made.uid = uid;
    made.item_id = fixtures::TONIC;
    made.quantity = quantity;
    made.claimed_uid = claimed;
    return made;
  };
  auto records = [](const std::vector<PendingReward>& rewards) {
    Array list;
    for (const PendingReward& held : rewards) list.push_back(held.to_record());
    return Value(list);
  };
  engine.state.rewards = {reward("r1", 1, "i00000001"), reward("r2", 3, "i00000001"), reward("r3", 2, "")};
  ContentExecutor::detach(engine, *tonic);
  EXPECT_EQ(records(engine.state.rewards), records({reward("r2", 2, ""), reward("r3", 2, "")}));
  EXPECT_TRUE(engine.state.instances.empty());
  EXPECT_TRUE(engine.state.item_order.empty());
}

TEST_F(Operations, AKindOfAnotherHandlerIsRefused) {
  start();
  EXPECT_EQ(check_message([&] { ContentExecutor::apply(f.engine(), RuleEffect::experience(5)); }),
            "Not a content operation");
}

}  // namespace
}  // namespace wf
