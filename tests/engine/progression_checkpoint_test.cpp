/*
 * Plays a run where luck checks, extra tries and level-ups set each other off, saves it, and loads
 * the bytes into a second engine. The two must encode to the same bytes right after loading and
 * again after both have played on.
 */
#include <gtest/gtest.h>

#include "engine/luck_rules.h"
#include "fixtures/progression_fixture.h"
#include "platform/value_codec.h"

namespace wf {
namespace {

using fixtures::EngineFixture;
using fixtures::Fluctuating;
using Phase = RuleAdjustment::Phase;
using Kind = RuleEffect::Kind;

// A run in which acquisitions roll luck values, a gambler adds a try to every
// luck check and doubles its outcome, and every level-up sets off a check.
struct ProgressionCheckpoints : ::testing::Test {
  ProgressionCheckpoints() {
    fixtures::fake_growth_and_draws(f);
    // The engine is rebuilt before the luck values are rolled, so that it knows the new instance,
    // and again afterwards to take in what was rolled.
    f.rules->dispatch.set(Kind::ACQUIRE, [this](GameEngine& engine, const EffectRef& effect) {
      InstanceRef instance = f.own(effect->definition_id, effect->actor_id);
      engine.rebuild();
      LuckRules::prepare_luck_values(engine, *instance);
      engine.rebuild();
    });
    f.content.define<Fluctuating>("T.lucky").entries = {
        LuckFluctuation("edge", 0.99, 9.99, 0.01, ValueModifier::flat("crit_chance", 0)),
        LuckFluctuation("mana", -20, 20, 5, ValueModifier::flat("mp_cost", 0)).scaled(-1)};
    fixtures::Scripted& gambler = f.scripted("T.gambler", {}, {Phase::LUCK_CHECK, Phase::LUCK_OUTCOME});
    // One function answers both phases; whatever is not the check phase is taken as the outcome
    // phase, so a third declared phase would get the factor too.
    gambler.on_before = [](Phase phase, const AdjustmentContext&) {
      return RuleAdjustments{phase == Phase::LUCK_CHECK ? RuleAdjustment::extra_luck_choices(1)
                                                        : RuleAdjustment::outcome_factor(2)};
    };
    f.scripted("T.herald", {GameFact::LEVELED}).on_react = [](const GameFact&, const RuleContext&) {
      // Neither branch gives experience, so a level-up cannot feed the next one through its own
      // check.
      return EffectList{RuleEffect::luck_check(40, "level_gamble", {RuleEffect::grow("atk", 5)},
                                               {RuleEffect::grow("armor", 1)})};
    };
  }
  static void run(GameEngine& engine) {
    while (engine.is_busy()) engine.pump();
  }
  // Two commands: experience and a bet, then a journey step's fortune roll.
  static void play(GameEngine& engine) {
    ASSERT_EQ(engine.begin({RuleEffect::experience(300),
                            RuleEffect::luck_check(50, "bet", {RuleEffect::experience(200)},
                                                   {RuleEffect::grow("hp_max", 10)})}),
              Err::OK);
    // The first command must have run out before the second is started.
    run(engine);
    ASSERT_EQ(engine.start_command(), Err::OK);
    // The fortune roll is a plain call, not an effect, so it is queued as a task within a command
    // opened by hand.
    engine.push_task([&engine] { LuckRules::advance(engine, nullptr); });
    run(engine);
  }
  EngineFixture f;
};

TEST_F(ProgressionCheckpoints, LuckChecksAndLevelUpsRoundTripWithIdenticalBytes) {
  GameEngine& engine = f.start(99);
  engine.state.player().stats.base = {{"luck", 5}, {"strength_growth", 1}};
  engine.rebuild();
  f.command(
      {RuleEffect::acquire("T.lucky"), RuleEffect::acquire("T.gambler"), RuleEffect::acquire("T.herald")});
  play(engine);
  ASSERT_EQ(engine.error_message, "");
  // Makes sure the run really levelled up and rolled luck values; otherwise the comparison below
  // would prove little.
  EXPECT_GE(engine.state.level, 3);
  EXPECT_TRUE(engine.state.luck_values.contains("T.lucky"));

  const Bytes bytes = encode_value(engine.capture_checkpoint());
  Value decoded;
  ASSERT_EQ(decode_value(bytes, decoded), Err::OK);
  // Built with 1 where the first run was started with 99, so equal draws later on must come from
  // the loaded checkpoint.
  GameEngine copy(engine.registry, 1, f.rules);
  ASSERT_EQ(copy.load_checkpoint(decoded), Err::OK);
  // Compared before either run moves on, so a loss in loading shows apart from a later drift.
  EXPECT_EQ(encode_value(copy.capture_checkpoint()), bytes);
  EXPECT_FALSE(copy.load_changed_run());

  // Both runs go on alike: the same draws, the same levels, the same bytes.
  play(engine);
  play(copy);
  EXPECT_EQ(copy.error_message, "");
  EXPECT_EQ(encode_value(copy.capture_checkpoint()), encode_value(engine.capture_checkpoint()));
}

}  // namespace
}  // namespace wf
