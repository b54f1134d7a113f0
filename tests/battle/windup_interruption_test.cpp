/*
 * Puts a charging action under enemy blows and checks when the charge breaks, what breaking costs
 * and what it triggers. ChargeUnderFire sets up the battle and starts the charge in start(), which
 * has to run before take(); each take() then sends one blow and adds up the interruptions seen.
 * The tests compare that tally with the stored charge state, the cooldown of "W" and the enemy's
 * hp. One test needs no battle and feeds progress_text hand-made counts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "battle/action_windup.h"
#include "fixtures/engine_fixture.h"
#include "model/definitions/action_definition.h"
#include "support/checkpoint_check.h"
#include "support/fact_log.h"

namespace wf {
namespace {

using fixtures::EngineFixture;
using Phase = RuleAdjustment::Phase;

enum class Blow { DIRECT, EVADED, CANCELLED, ADDITIONAL };

struct ChargedBlow {
  Blow kind;
  // The default stays small so that the hit-count cases lose far less than half of the 100 hp: two
  // blows that land take only 20.
  double amount = 10;
};

struct ChargedStrike : ActionDefinition {
  ActionSteps steps(const ActionContext&) const override {
    return ActionSteps{ActionStep::attack([](const ActionContext&) { return AttackRequest(60); })};
  }
};

// The player (100 hp) has "W" alone on its wheel: a wind-up of 3 spins that
// breaks at half its hp_max or, with `hits`, after that many direct hits;
// broken, it deals 5 to the enemy. One spin starts the charge; then the enemy
// strikes the player with each blow, one command each.
struct ChargeUnderFire {
  GameEngine& start(int64_t hits) {
    auto& strike = f.content.define<ChargedStrike>("W");
    strike.cooldown_turns = 4;
    auto windup = std::make_shared<ActionWindup>(GameClock::Unit::SPIN, 3, 0.5, [](const RuleContext&) {
      return EffectList{
          RuleEffect::settled_damage(5, AttackRequest::DamageType::TRUE_DAMAGE, "broken", "player", "enemy")};
    });
    // With hits at 0 the wind-up keeps the loss threshold of 0.5 passed above, which is 50 of the
    // player's 100 hp.
    if (hits > 0) windup->requiring_hits(hits);
    strike.set_windup(windup);
    // The guard captures this and reads next at the moment of each attack, so the object must stay
    // in place once start() has run.
    f.scripted("T.guard", {}, {Phase::ATTACK}).on_before = [this](Phase, const AdjustmentContext&) {
      if (next == Blow::EVADED) return RuleAdjustments{RuleAdjustment::guarantee_evade()};
      if (next == Blow::CANCELLED) return RuleAdjustments{RuleAdjustment::cancel_attack()};
      return RuleAdjustments{};
    };
    GameEngine& engine = f.start(13);
    EngineFixture::stand(engine.state.player(), 100, 40);
    EngineFixture::stand(f.add_enemy(), 500, 50);
    f.start_battle();
    f.own("W", "player");
    f.own("T.guard", "player");
    engine.state.loadout.push_back("W");
    // Ownership and loadout are edited directly above, so the rebuild comes after them and before
    // the spin that lands "W".
    engine.rebuild();
    EXPECT_EQ(engine.spin(), Err::OK);
    f.run();
    EXPECT_EQ(facts_of_kind(engine, GameFact::ACTION_WINDUP_STARTED).size(), 1u);
    return engine;
  }
  void take(const ChargedBlow& blow) {
    // Set before the command runs, because the guard consults it while the attack resolves.
    next = blow.kind;
    AttackRequest request(blow.amount, AttackRequest::DamageType::TRUE_DAMAGE);
    // Without crits, and with evasion possible only for the EVADED blow, chance cannot change the
    // hp lost.
    request.can_crit = false;
    request.can_evade = blow.kind == Blow::EVADED;
    if (blow.kind == Blow::ADDITIONAL) request.delivery = "additional";
    ASSERT_EQ(f.command({RuleEffect::damage(request, "enemy", "player")}), Err::OK);
    ASSERT_EQ(f.engine().error_message, "");
    EXPECT_TRUE(checkpoint_round_trips(f.engine()));
    // Summed after every command because the fact log does not keep earlier commands' facts; a
    // break on the first blow would otherwise be missed after the second.
    interrupted += facts_of_kind(f.engine(), GameFact::ACTION_WINDUP_INTERRUPTED).size();
  }
  EngineFixture f;
  Blow next = Blow::DIRECT;
  size_t interrupted = 0;
};

TEST(WindupInterruptions, LossesOrDirectHitsBreakTheChargeOnce) {
  struct Case {
    const char* name;
    int64_t hits;  // 0: broken by hit point loss
    std::vector<ChargedBlow> blows;
    bool broken;
    std::string counter;  // while still charging
    double enemy_hp;
  };
  using B = Blow;
  // With hits at 0 the counter is the percentage of the threshold lost: 30 + 19.5 = 49.5 of 50
  // gives "99/100", and 30 of 50 gives "60/100". An enemy at 495 has taken the 5 damage of the
  // break effect.
  const Case cases[] = {
      {"two losses reach the threshold", 0, {{B::DIRECT, 30}, {B::DIRECT, 20}}, true, "", 495},
      {"just below the threshold", 0, {{B::DIRECT, 30}, {B::DIRECT, 19.5}}, false, "99/100", 500},
      {"within rounding of the threshold", 0, {{B::DIRECT, 49.9999999}}, true, "", 495},
      {"one loss", 0, {{B::DIRECT, 30}}, false, "60/100", 500},
      // The blow that kills the owner breaks the charge without its extra effects.
      {"killing blow", 0, {{B::DIRECT, 150}}, true, "", 500},
      {"evaded, cancelled and indirect hits do not count",
       2,
       {{B::EVADED}, {B::CANCELLED}, {B::ADDITIONAL}, {B::DIRECT}},
       false,
       "1/2",
       500},
      {"the second direct hit", 2, {{B::EVADED}, {B::DIRECT}, {B::ADDITIONAL}, {B::DIRECT}}, true, "", 495},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChargeUnderFire w;
    GameEngine& engine = w.start(c.hits);
    for (const ChargedBlow& blow : c.blows) w.take(blow);
    EXPECT_EQ(w.interrupted, c.broken ? 1u : 0u);
    const Dict charge = ActionWindup::state_for(engine.state, "player", "W");
    EXPECT_EQ(charge.empty(), c.broken);
    EXPECT_EQ(ActionWindup::progress_text(charge), c.counter);
    // A broken charge puts the action on its cooldown.
    EXPECT_EQ(engine.state.battle.cooldowns.get("W"), c.broken ? 4 : 0);
    EXPECT_DOUBLE_EQ(engine.state.actor("enemy").hp, c.enemy_hp);
  }
}

// Counts read back as reals are clamped before they become integers.
TEST(WindupInterruptions, AChargesCountsOutOfRangeAreClamped) {
  EXPECT_EQ(ActionWindup::progress_text(Dict{{"required_hits", 1e300}, {"hits", 3.0}}), "3/9223372036854775807");
  // NaN has no integer value, and the expected text shows it ending at the upper limit, not at
  // zero.
  EXPECT_EQ(ActionWindup::progress_text(Dict{{"required_hits", 4.0}, {"hits", std::nan("")}}),
            "9223372036854775807/4");
}

TEST(WindupInterruptions, TheEndOfABattleDropsTheChargeWithoutBreakingIt) {
  ChargeUnderFire w;
  GameEngine& engine = w.start(0);
  w.take({Blow::DIRECT, 30});
  ASSERT_EQ(w.f.command({RuleEffect::publish(std::make_shared<GameFact>(GameFact::BATTLE_ENDED))}), Err::OK);
  ASSERT_EQ(engine.error_message, "");
  EXPECT_TRUE(ActionWindup::state_for(engine.state, "player", "W").empty());
  EXPECT_TRUE(facts_of_kind(engine, GameFact::ACTION_WINDUP_INTERRUPTED).empty());
  // A broken charge would leave 4 here; zero shows that ending the battle skips the cooldown as
  // well as the interruption fact.
  EXPECT_EQ(engine.state.battle.cooldowns.get("W"), 0);
}

TEST(WindupInterruptions, ABrokenChargeStartsAfreshOnTheNextLanding) {
  ChargeUnderFire w;
  GameEngine& engine = w.start(0);
  w.take({Blow::DIRECT, 50});
  ASSERT_EQ(w.interrupted, 1u);
  // The break left a cooldown of 4 on "W", cleared here so that the next spin can start a new
  // charge.
  engine.state.battle.cooldowns.set("W", 0);
  ASSERT_EQ(engine.spin(), Err::OK);
  w.f.run();
  EXPECT_EQ(facts_of_kind(engine, GameFact::ACTION_WINDUP_STARTED).size(), 1u);
  // The 50 hp lost during the first charge must not carry over, or the new one would begin at its
  // breaking point.
  EXPECT_EQ(ActionWindup::state_for(engine.state, "player", "W").at("lost_hp"), Value(0.0));
}

}  // namespace
}  // namespace wf
