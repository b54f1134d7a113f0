/*
 * Checks how luck turns a base chance into a decided result, and how the fortune roll moves the
 * values of fluctuating sources. Tests set the answers of a scripted source, then either ask
 * LuckRules directly or send a luck check as a command and read the result written into it. To fix
 * an outcome, a test puts the generator into a state whose next draws fall in chosen ranges;
 * copying the generator before a call and comparing it afterwards tells how many draws the call
 * used.
 */
#include "engine/luck_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/chance.h"
#include "fixtures/progression_fixture.h"
#include "run/item_use.h"
#include "support/check_message.h"
#include "support/round_trip.h"

namespace wf {
namespace {

using fixtures::draws_between;
using fixtures::EngineFixture;
using fixtures::Fluctuating;
using fixtures::labelled;
using fixtures::state_with_reals;
using Phase = RuleAdjustment::Phase;
using Kind = RuleEffect::Kind;

// Ranges for single draws on either side of the 45 % that base 35 and luck 10 give: a draw up to
// 0.4 succeeds, one from 0.5 fails.
const std::pair<double, double> LOW{0.0, 0.4}, HIGH{0.5, 1.0};

// A run whose player has luck 10 and owns a source that answers the two luck
// phases with the proposals a test sets, and a listener of luck checks.
struct LuckChecks : ::testing::Test {
  LuckChecks() {
    // The hooks read the fixture's members when they are called, so a test can change the
    // proposals between checks without defining the source again. With hooks_roll set the hook
    // also draws, which lets a test see that a preview leaves the engine's generator alone.
    fixtures::Scripted& source = f.scripted("T.luck", {}, {Phase::LUCK_CHECK, Phase::LUCK_OUTCOME});
    source.on_before = [this](AdjustmentPhase phase, const AdjustmentContext& context) {
      if (hooks_roll) context.roll(0.5);
      if (phase == Phase::LUCK_OUTCOME) outcome_queries.push_back(context.query());
      return phase == Phase::LUCK_CHECK ? check_proposals : outcome_proposals;
    };
    f.scripted("T.listener", {GameFact::LUCK_CHECKED}).on_react = [this](const GameFact& fact,
                                                                         const RuleContext&) {
      f.log.push_back("luck_checked:" + fact.data.at("key").as_string());
      return EffectList();
    };
    // Two entries share the key three_attributes and one value is kept for both: a great success
    // stores 10, the top of the first entry, not 6. mana is scaled by -1, yet its stored value is
    // the plain roll; a great success still stores 20.
    Fluctuating& lucky = f.content.define<Fluctuating>("T.lucky");
    lucky.entries = {LuckFluctuation("three_attributes", 0, 10, 1, ValueModifier::flat("strength", 0)),
                     LuckFluctuation("three_attributes", 5, 6, 1, ValueModifier::flat("agility", 0)),
                     LuckFluctuation("mana", -20, 20, 5, ValueModifier::flat("mp_cost", 0)).scaled(-1)};
    f.content.define<Fluctuating>("T.sleeper").entries = {
        LuckFluctuation("k", 0, 100, 1, ValueModifier::flat("atk", 0))};
    f.log_kind(Kind::ACQUIRE);
  }
  // Replaces the whole base stat map, so a stat not passed is absent, luck included. rebuild comes
  // last, so that the build takes in both stats and sources. T.luck is owned first and T.listener
  // second, which gives them the uids i00000001 and i00000002 that tests name.
  GameEngine& start(StatMap stats = {{"luck", 10}}) {
    GameEngine& engine = f.start();
    engine.state.player().stats.base = std::move(stats);
    f.own("T.luck");
    f.own("T.listener");
    engine.rebuild();
    return engine;
  }
  // The check carries a shared slot into the command, so the slot must be set first; the rules
  // write the result there and a copy is returned.
  LuckResult checked(EffectRef check) {
    check->luck_result = std::make_shared<LuckResult>();
    f.command({check});
    return *check->luck_result;
  }

  EngineFixture f;
  RuleAdjustments check_proposals, outcome_proposals;
  std::vector<Query> outcome_queries;
  bool hooks_roll = false;
};

// Certain and impossible chances, and those outside 0 to 1, still use one draw, so the draws that
// follow do not shift with the size of a chance.
TEST(ChanceRoll, DrawsExactlyOnceWhateverTheChance) {
  struct Case {
    double chance;
    bool succeeds;
  };
  for (Case c : {Case{0.0, false}, Case{1.0, true}, Case{2.0, true}, Case{-1.0, false}}) {
    SCOPED_TRACE(c.chance);
    Rng rng(7);
    const Rng before = rng;
    EXPECT_EQ(Chance::roll(rng, c.chance), c.succeeds);
    EXPECT_EQ(draws_between(before, rng), 1);
  }
}

TEST(LuckRecord, RoundTripsAndGivesTheFactDataInOrder) {
  LuckResult result;
  result.success = true;
  result.luck = 12.5;
  result.luck_guaranteed = true;
  result.probability = 83.3625;
  result.single_probability = 45;
  result.choices = 3;
  result.required_successes = 2;
  result.outcome_multiplier = 2;
  EXPECT_TRUE(round_trips(result));
  EXPECT_EQ(keys_of(result.to_fact_data("player", "gamble")),
            (std::vector<std::string>{"actor_id", "key", "probability", "single_probability", "choices",
                                      "required_successes", "success", "luck", "outcome_multiplier"}));
  LuckResult untouched;
  Dict partial = result.to_record().as_dict();
  partial.erase("choices");
  EXPECT_EQ(LuckResult::from_record(partial, untouched), Err::INVALID_DATA);
  EXPECT_EQ(untouched.choices, 1);
}

TEST_F(LuckChecks, ChancesFollowTriesRoundsGuaranteesAndFloors) {
  struct Case {
    const char* name;
    double base, floor;
    RuleAdjustments proposals;
    double single, overall;
    int64_t choices, required;
    bool guaranteed;
  };
  // Luck 10 is added to the base and the sum held between 0 and 100: 35 gives 45, -30 gives 0, 140
  // gives 100. A round fails only if each try fails, so three tries give 1 - 0.55 cubed, or
  // 83.3625 %. Rounds multiply: 0.833625 squared is 69.49 %, and three rounds of one try give 0.45
  // cubed, 9.1125 %. A floor applies to the overall chance: base -8 gives 2 %, two tries would
  // make 3.96 %, so the overall is raised to 5 % and the single chance worked back to about 2.53
  // %.
  const Case cases[] = {
      {"plain", 35, 0, {}, 45, 45, 1, 1, false},
      {"two more tries", 35, 0, {RuleAdjustment::extra_luck_choices(2)}, 45, 83.3625, 3, 1, false},
      {"and two rounds",
       35,
       0,
       {RuleAdjustment::extra_luck_choices(2), RuleAdjustment::require_luck_successes(2)},
       45,
       69.4930640625,
       3,
       2,
       false},
      {"the largest requirement wins",
       35,
       0,
       {RuleAdjustment::require_luck_successes(3), RuleAdjustment::require_luck_successes(2)},
       45,
       9.1125,
       1,
       3,
       false},
      {"below nothing", -30, 0, {}, 0, 0, 1, 1, false},
      {"above certain", 140, 0, {}, 100, 100, 1, 1, false},
      {"guaranteed", -30, 0, {RuleAdjustment::guarantee_luck_success()}, 100, 100, 1, 1, true},
      {"floor with one try", -8, 5, {}, 5, 5, 1, 1, false},
      {"floor with two tries",
       -8,
       5,
       {RuleAdjustment::extra_luck_choices(1)},
       (1 - std::sqrt(0.95)) * 100,
       5,
       2,
       1,
       false},
      {"fewer than one try is one try", 35, 0, {RuleAdjustment::extra_luck_choices(-3)}, 45, 45, 1, 1, false},
  };
  GameEngine& engine = start();
  hooks_roll = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    check_proposals = c.proposals;
    const Rng before = engine.rng;
    LuckResult result = LuckRules::preview(c.base, "gamble", engine, "player", Id(), c.floor);
    // The hook rolls during the query, yet the engine's generator is where it was: a preview may
    // be shown any number of times without changing what happens next.
    EXPECT_EQ(draws_between(before, engine.rng), 0);
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.luck, 10);
    EXPECT_NEAR(result.single_probability, c.single, 1e-9);
    EXPECT_NEAR(result.probability, c.overall, 1e-9);
    EXPECT_EQ(result.choices, c.choices);
    EXPECT_EQ(result.required_successes, c.required);
    EXPECT_EQ(result.luck_guaranteed, c.guaranteed);
  }
}

TEST_F(LuckChecks, ACheckDrawsEveryTryOfEveryRound) {
  struct Case {
    const char* name;
    double base;
    int64_t extra_choices, required;
    std::vector<std::pair<double, double>> draws;
    bool success;
  };
  // Against a single chance of 45 %: LOW draws succeed, HIGH ones fail.
  const Case cases[] = {
      {"a later try saves the round", 35, 1, 1, {HIGH, LOW}, true},
      {"the second round is drawn after the first failed", 35, 0, 2, {HIGH, LOW}, false},
      {"every round must succeed", 35, 0, 2, {LOW, HIGH}, false},
      {"two rounds of two tries", 35, 1, 2, {LOW, HIGH, HIGH, LOW}, true},
      {"no chance still draws", -30, 0, 1, {LOW}, false},
      {"certainty still draws", 140, 0, 1, {HIGH}, true},
  };
  GameEngine& engine = start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    check_proposals.clear();
    if (c.extra_choices) check_proposals.push_back(RuleAdjustment::extra_luck_choices(c.extra_choices));
    if (c.required > 1) check_proposals.push_back(RuleAdjustment::require_luck_successes(c.required));
    engine.rng.set_state(state_with_reals(c.draws));
    const Rng before = engine.rng;
    LuckResult result = checked(RuleEffect::luck_check(c.base, "gamble", {}));
    // No draw is saved by an early result. In the case with two rounds of two tries the first LOW
    // already wins round one, and its second try is still drawn.
    EXPECT_EQ(draws_between(before, engine.rng), static_cast<int64_t>(c.draws.size()));
    EXPECT_EQ(result.success, c.success);
  }
}

TEST_F(LuckChecks, AGuaranteedCheckDrawsNothingButStillAsksForTheLargestOutcomeFactor) {
  GameEngine& engine = start();
  check_proposals = {RuleAdjustment::guarantee_luck_success()};
  // The larger factor wins: 2 and 3 give 3, neither 5 nor 6.
  outcome_proposals = {RuleAdjustment::outcome_factor(2), RuleAdjustment::outcome_factor(3)};
  const Rng before = engine.rng;
  LuckResult result = checked(RuleEffect::luck_check(-30, "sure", {}));
  EXPECT_EQ(draws_between(before, engine.rng), 0);
  EXPECT_TRUE(result.success);
  EXPECT_EQ(result.single_probability, 100);
  EXPECT_EQ(result.outcome_multiplier, 3);
  ASSERT_EQ(outcome_queries.size(), 1u);
  Query expected;
  expected.set("actor_id", "player")
      .set("key", "sure")
      .set("purpose", "")
      .set("success", true)
      .set("single_probability", 100.0);
  EXPECT_EQ(outcome_queries[0], expected);
}

TEST_F(LuckChecks, TheCheckIsAnnouncedBeforeItsBranchWhichCarriesTheOutcome) {
  GameEngine& engine = start();
  outcome_proposals = {RuleAdjustment::outcome_factor(2)};
  auto use = std::make_shared<ItemUse>();
  for (bool win : {true, false}) {
    SCOPED_TRACE(win);
    f.log.clear();
    // The effects are made anew for each pass because the check writes its outcome onto them. deep
    // hangs below won, which shows that the marks reach nested effects and not just the first
    // level.
    EffectRef deep = labelled("deep");
    EffectRef won = labelled("won", {deep});
    EffectRef lost = labelled("lost");
    // 140 and -30 become 100 % and 0 % with luck 10, so the branch taken does not depend on the
    // draw.
    EffectRef check = RuleEffect::luck_check(win ? 140 : -30, "gamble", {won}, {lost});
    check->item_use = use;
    LuckResult result = checked(check);
    EXPECT_EQ(result.success, win);
    EXPECT_EQ(result.outcome_multiplier, 2);
    if (win) {
      EXPECT_EQ(f.log, (std::vector<std::string>{"luck_checked:gamble", "ACQUIRE:won", "ACQUIRE:deep"}));
      for (const EffectRef& effect : {won, deep}) {
        EXPECT_EQ(effect->outcome_multiplier, 2);
        EXPECT_TRUE(effect->outcome_success);
        EXPECT_EQ(effect->item_use, use);
      }
      EXPECT_EQ(lost->outcome_multiplier, 1);
      EXPECT_EQ(lost->item_use, nullptr);
    } else {
      EXPECT_EQ(f.log, (std::vector<std::string>{"luck_checked:gamble", "ACQUIRE:lost"}));
      EXPECT_EQ(lost->outcome_multiplier, 2);
      EXPECT_FALSE(lost->outcome_success);
      EXPECT_EQ(lost->item_use, use);
      EXPECT_EQ(won->outcome_multiplier, 1);
      EXPECT_EQ(won->item_use, nullptr);
    }
    // The requester's copy leaves out the luck itself.
    LuckResult announced = result;
    announced.luck = 10;
    const FactRef& fact = engine.facts().front();
    EXPECT_EQ(fact->kind, GameFact::LUCK_CHECKED);
    EXPECT_EQ(Value(fact->data), Value(announced.to_fact_data("player", "gamble")));
  }
}

TEST_F(LuckChecks, CallerDetailsComeFirstAndKeepTheirValues) {
  GameEngine& engine = start();
  LuckResult result;
  result.luck = 3;
  fixtures::run_as_command(f, [&] {
    // Details are laid down first and the result fills in only the keys they lack. luck is in
    // both, so the caller's 99 stands in its third place and the result's 3 is dropped.
    LuckRules::publish_luck_check(engine, "player", "escape", result, nullptr,
                                  Dict{{"purpose", "escape"}, {"choice", "逃跑"}, {"luck", 99}});
  });
  const Dict& data = engine.facts().front()->data;
  EXPECT_EQ(keys_of(data), (std::vector<std::string>{"purpose", "choice", "luck", "actor_id", "key",
                                                     "probability", "single_probability", "choices",
                                                     "required_successes", "success", "outcome_multiplier"}));
  EXPECT_EQ(data.at("luck"), Value(99));
}

TEST_F(LuckChecks, AHookThatChecksItsLuckRaisesTheFactBehindTheNextPublication) {
  fixtures::Scripted& hook = f.scripted("T.hook", {}, {Phase::EXPERIENCE});
  bool lucky = false;
  hook.on_before = [&](AdjustmentPhase, const AdjustmentContext& context) {
    lucky = context.luck_check(140, "hook");
    return RuleAdjustments();
  };
  GameEngine& engine = start();
  InstanceRef source = f.own("T.hook");
  engine.rebuild();
  f.command({RuleEffect::experience(10)});
  EXPECT_TRUE(lucky);
  ASSERT_GE(engine.facts().size(), 2u);
  // The check happens while the experience is still being adjusted, so its fact comes ahead of
  // EXPERIENCE_GAINED. Its ancestry names the instance whose hook asked.
  EXPECT_EQ(engine.facts()[0]->kind, GameFact::LUCK_CHECKED);
  EXPECT_EQ(engine.facts()[0]->ancestry, std::vector<std::string>{source->uid});
  EXPECT_EQ(engine.facts()[1]->kind, GameFact::EXPERIENCE_GAINED);
}

TEST_F(LuckChecks, FortuneMovesOnePointPerPointOfLuck) {
  struct Case {
    double luck;
    std::pair<double, double> draw;
    Id outcome;
  };
  // The cases fit a great success on draws below (1 + luck) % and a great failure on the top (1 -
  // luck) %. Luck 0 leaves 1 % at each end; luck 1 closes the failure end, so a draw of 0.99 or
  // more is ordinary; luck 100 makes even that a great success. Negative luck mirrors this.
  const Case cases[] = {
      {0, {0.0, 0.01}, LuckRules::GREAT_SUCCESS},    {0, {0.99, 1.0}, LuckRules::GREAT_FAILURE},
      {0, {0.3, 0.7}, LuckRules::ORDINARY},          {100, {0.99, 1.0}, LuckRules::GREAT_SUCCESS},
      {1, {0.99, 1.0}, LuckRules::ORDINARY},         {-1, {0.0, 0.01}, LuckRules::ORDINARY},
      {-100, {0.0, 0.01}, LuckRules::GREAT_FAILURE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.luck);
    SCOPED_TRACE(c.draw.first);
    GameEngine& engine = start({{"luck", c.luck}});
    engine.rng.set_state(state_with_reals({c.draw}));
    const Rng before = engine.rng;
    fixtures::run_as_command(f, [&] { LuckRules::advance(engine, nullptr); });
    EXPECT_EQ(draws_between(before, engine.rng), 1);
    EXPECT_EQ(engine.state.luck_outcome, c.outcome);
    const GameFact& fact = *engine.facts().front();
    EXPECT_EQ(fact.kind, GameFact::FORTUNE_ROLLED);
    EXPECT_EQ(Value(fact.data),
              Value(Dict{{"actor_id", "player"}, {"outcome", c.outcome}, {"luck", c.luck}}));
    EXPECT_TRUE(fact.restricted);
    // The fact goes to the two instances start() owns. Their numbering begins again with each new
    // start, so the same uids fit every case.
    EXPECT_EQ(fact.audience, (std::vector<std::string>{"i00000001", "i00000002"}));
  }
}

TEST_F(LuckChecks, FortuneRerollsTheFluctuationsOfActiveSources) {
  struct Case {
    const char* name;
    std::pair<double, double> fortune;
    StatMap stats;
    int64_t draws;
    Value values;  // null: an ordinary roll, checked for its steps
  };
  // Great outcomes use only the fortune draw and take an end of each range. Inverting turns mana
  // from -20 to 20 and amplifying by 0.5 makes it 30, while 0 stays 0. An ordinary outcome rolls
  // once per key, not per entry: 1 + 2 = 3 draws for three entries. luck_roll_choices 2.5 counts
  // as two more rolls, so 1 + 2 * 3 = 7.
  const Case cases[] = {
      {"great success", {0.0, 0.005}, {}, 1, Dict{{"three_attributes", 10.0}, {"mana", 20.0}}},
      {"great failure", {0.995, 1.0}, {}, 1, Dict{{"three_attributes", 0.0}, {"mana", -20.0}}},
      {"great failure inverted and amplified",
       {0.995, 1.0},
       {{"luck_invert_failure", 1}, {"luck_positive_amplification", 0.5}},
       1,
       Dict{{"three_attributes", 0.0}, {"mana", 30.0}}},
      {"ordinary: one roll per key", {0.3, 0.7}, {}, 3, Value()},
      {"ordinary with two more rolls per key", {0.3, 0.7}, {{"luck_roll_choices", 2.5}}, 7, Value()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameEngine& engine = start(c.stats);
    f.own("T.lucky");
    f.own("T.sleeper")->location = ContentInstance::Location::DORMANT;
    engine.state.luck_values.set("T.sleeper", Dict{{"k", 7.0}});
    engine.rebuild();
    // Only the fortune draw is steered. The rolls after it are whatever the generator gives, so
    // ordinary values are checked for range and step alone.
    engine.rng.set_state(state_with_reals({c.fortune}));
    const Rng before = engine.rng;
    fixtures::run_as_command(f, [&] { LuckRules::advance(engine, nullptr); });
    EXPECT_EQ(draws_between(before, engine.rng), c.draws);
    const Dict& values = engine.state.luck_values.at("T.lucky").as_dict();
    if (!c.values.is_null()) {
      EXPECT_EQ(Value(values), c.values);
    } else {
      EXPECT_EQ(keys_of(values), (std::vector<std::string>{"three_attributes", "mana"}));
      const double shared = values.at("three_attributes").as_real();
      const double mana = values.at("mana").as_real();
      EXPECT_TRUE(shared >= 0 && shared <= 10 && shared == std::floor(shared)) << shared;
      EXPECT_TRUE(mana >= -20 && mana <= 20 && std::fmod(mana, 5) == 0) << mana;
    }
    EXPECT_EQ(engine.state.luck_values.at("T.sleeper"), Value(Dict{{"k", 7.0}}));
  }
}

TEST_F(LuckChecks, FluctuationsTakeEveryStepAndNeverBeatAGreatSuccess) {
  GameEngine& engine = start();
  auto seen = [&](const LuckFluctuation& entry, int rolls) {
    std::set<double> values;
    for (int i = 0; i < rolls; ++i) {
      const Rng before = engine.rng;
      values.insert(LuckRules::roll_fluctuation(engine, entry));
      EXPECT_EQ(draws_between(before, engine.rng), 1);
    }
    return values;
  };
  const LuckFluctuation fine("fine", 0.99, 9.99, 0.01, ValueModifier::flat("atk", 0));
  std::set<double> values = seen(fine, 20000);
  // From 0.99 to 9.99 in steps of 0.01 there are 900 steps and so 901 values. 20000 rolls are
  // about 22 for each on average, enough to expect that none is missed.
  EXPECT_EQ(values.size(), 901u);
  EXPECT_EQ(*values.begin(), 0.99);
  EXPECT_LE(*values.rbegin(), 9.99);
  // 1 / 0.4 rounds to three steps, whose top would be 1.2.
  const LuckFluctuation coarse("coarse", 0, 1, 0.4, ValueModifier::flat("atk", 0));
  EXPECT_EQ(seen(coarse, 200), (std::set<double>{0.0, 0.4, 0.8, 1.0}));
  // 1e300 divided by 1e-300 overflows a double to infinity, so there is no step count to draw from
  // and the roll is refused with the key named.
  const LuckFluctuation endless("endless", 0, 1e300, 1e-300, ValueModifier::flat("atk", 0));
  EXPECT_EQ(check_message([&] { LuckRules::roll_fluctuation(engine, endless); }),
            "Luck fluctuation with too many steps: endless");
}

TEST_F(LuckChecks, AFirstAcquisitionRollsOrdinaryValuesOnce) {
  GameEngine& engine = start();
  InstanceRef lucky = f.own("T.lucky");
  Rng before = engine.rng;
  LuckRules::prepare_luck_values(engine, *lucky);
  EXPECT_EQ(draws_between(before, engine.rng), 2);
  const Value first = engine.state.luck_values.at("T.lucky");
  before = engine.rng;
  // Values are kept per definition, so a second T.lucky finds them and draws nothing. i00000001 is
  // T.luck, which has no fluctuations and so gets neither a draw nor an entry.
  LuckRules::prepare_luck_values(engine, *f.own("T.lucky"));
  LuckRules::prepare_luck_values(engine, *engine.state.find_instance("i00000001"));
  EXPECT_EQ(draws_between(before, engine.rng), 0);
  EXPECT_EQ(engine.state.luck_values.at("T.lucky"), first);
  EXPECT_FALSE(engine.state.luck_values.contains("T.luck"));
}

}  // namespace
}  // namespace wf
