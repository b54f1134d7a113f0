/*
 * Checks how spins are drawn, inverted, rejected and landed, first on bare values and then on a
 * running battle. The draw helpers are called with ids, weights and a seeded generator, so their
 * results are compared directly. The battle tests share one fixture: stats are registered first,
 * then the battle is started, then effects or spins are sent through the engine and its state is
 * read back. Several tests copy the generator just before a spin and replay the same draws on the
 * copy, which is how they know where the wheel must land.
 */
#include "battle/wheel_system.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "battle/wheel_draw.h"
#include "fixtures/engine_fixture.h"
#include "model/definitions/action_definition.h"
#include "model/records/attack_request.h"
#include "support/checkpoint_check.h"

namespace wf {
namespace {

// One call on the root has to reach every depth: the transfer and the execute hang below the
// damage, which itself hangs below the resource change. "player" and "enemy" trade places, while
// an id outside that pair, here "rival", stays as it was.
TEST(WheelSystem, InvertingSwapsTheRecipientsOfATreeAndLeavesOtherIds) {
  ResourceRequest drain;
  drain.target_id = "enemy";
  drain.operation = ResourceRequest::Operation::DRAIN;
  EffectRef resource = RuleEffect::resource_change(drain);
  EffectRef status = RuleEffect::status("S", "player", "k");
  EffectRef damage = RuleEffect::damage(AttackRequest(10), "player", "enemy");
  EffectRef elsewhere = RuleEffect::damage(AttackRequest(10), "player", "rival");
  EffectRef transfer = RuleEffect::transfer_attributes("enemy", "player", 0.5);
  EffectRef execute = RuleEffect::execute("A", "player", "enemy");
  damage->children = {transfer, execute};
  resource->children = {status, damage, elsewhere};
  WheelSystem::invert_effect(resource, "player", "enemy");

  EXPECT_EQ(resource->resource_request->target_id, Id("player"));
  // The test names no drain recipient itself, yet the inverted request has one: what is now
  // drained from the player goes to the enemy.
  EXPECT_EQ(resource->resource_request->drain_recipient_id, Id("enemy"));
  EXPECT_EQ(drain.target_id, Id("enemy"));  // the request was copied, not changed in place
  EXPECT_EQ(status->actor_id, Id("enemy"));
  EXPECT_EQ(damage->target_actor_id, Id("player"));
  EXPECT_EQ(elsewhere->target_actor_id, Id("rival"));
  EXPECT_EQ(transfer->actor_id, Id("enemy"));  // the receiver
  EXPECT_EQ(transfer->target_actor_id, Id("player"));
  // An execute is not retargeted. It carries a flag in its parameters instead, so the inversion is
  // left to the execution it starts.
  EXPECT_EQ(execute->target_actor_id, Id("enemy"));
  EXPECT_EQ(execute->parameters.at("invert_recipients"), Value(true));
}

// The landings of a fixed seed are part of every replay and checkpoint: pinned.
TEST(WheelDraw, LandingsOfAFixedSeedArePinned) {
  // With a sum of 4, A owns 0 to 1, B 1 to 3 and C 3 to 4, while Z has an empty stretch at 3. The
  // order of the ids matters as much as the weights: reordering them would move the stretches and
  // change the pinned string.
  const std::vector<Id> ids = {"A", "B", "Z", "C"};
  const std::vector<double> weights = {1.0, 2.0, 0.0, 1.0};
  Rng rng(42);
  std::string landed;
  // The generator is shared by the 16 picks, so a pick that spent more or fewer numbers than
  // before would shift all the letters after it.
  for (int i = 0; i < 16; ++i) landed += WheelDraw::pick(ids, weights, rng).str();
  EXPECT_EQ(landed, "CBBBCBCCBCBBACCA");  // never "Z", whose weight is 0
}

TEST(WheelDraw, PointsFractionsAndEmptyWheels) {
  Rng rng(7);
  // The copy yields the same next number as the original, which lets the test compute the expected
  // point without disturbing the generator under test.
  Rng copy = rng;
  const uint32_t u = copy.next_u32();
  const Dict draw = WheelDraw::draw_segment({"A", "B"}, {1.0, 3.0}, rng);
  // The added half keeps the point strictly between 0 and 1: the smallest u gives 0.5 / 2^32 and
  // the largest stays just below 1.
  const double point = (u + 0.5) / 4294967296.0;
  EXPECT_EQ(draw.at("point"), Value(point));
  const double scan = point * 4.0;
  EXPECT_EQ(draw.at("id"), Value(scan < 1.0 ? "A" : "B"));
  // The fraction is the position within the landed segment, not on the whole wheel. A point of 0.5
  // scans to 2.0, which lies in B's stretch from 1 to 4, a third of the way along it.
  EXPECT_DOUBLE_EQ(draw.at("fraction").as_real(), scan < 1.0 ? scan : (scan - 1.0) / 3.0);
  // Nothing to land on still spends a draw.
  const Dict none = WheelDraw::draw_segment({"A"}, {0.0}, rng);
  EXPECT_EQ(none.at("id"), Value(""));
  // Without a segment to measure against, the fraction falls back to the raw point.
  EXPECT_EQ(none.at("fraction"), none.at("point"));
  // By now the original has drawn twice and the copy once. Had the empty wheel skipped its draw,
  // both would be at the same place and return the same number.
  EXPECT_NE(rng.next_u32(), copy.next_u32());
}

TEST(WheelDraw, InfiniteSumsBecomeRatiosToTheLargest) {
  const double inf = std::numeric_limits<double>::infinity();
  const double big = std::numeric_limits<double>::max();
  struct Case {
    std::vector<double> in, out;
  };
  // A finite sum leaves the weights untouched. With an infinite weight present, each infinite one
  // becomes 1 and a finite one 0. Two maximal doubles are finite by themselves but overflow when
  // added, so they too are divided by the largest and become 1 and 1.
  for (const Case& c : {Case{{1, 2, 3}, {1, 2, 3}}, Case{{inf, 5, inf}, {1, 0, 1}}, Case{{big, big}, {1, 1}}})
    EXPECT_EQ(WheelDraw::finite_weights(c.in), c.out);
}

TEST(WheelDraw, OverlaysWrapPastOne) {
  // Starting at 0.9 with a coverage of 0.2, the overlay spans 0.9 to 1 and goes on from 0 to 0.1.
  // So 0.05 is inside, 0.15 is past the end, and the enemy's 0.95 is not covered because the
  // overlay belongs to the player.
  const std::vector<Dict> overlays = {Dict{{"actor_id", "player"}, {"start", 0.9}, {"coverage", 0.2}}};
  struct Case {
    Id actor;
    double point;
    bool covered;
  };
  for (const Case& c : {Case{"player", 0.95, true}, Case{"player", 0.05, true}, Case{"player", 0.15, false},
                        Case{"player", 0.5, false}, Case{"enemy", 0.95, false}})
    EXPECT_EQ(WheelDraw::covered(overlays, c.actor, c.point), c.covered) << c.actor.str() << " " << c.point;
}

// A player with the loadout A, B of weights 1 and 3 in a READY battle.
// An action of the wheel tests: one sure hit of 10 on its target.
struct WheelHitAction : ActionDefinition {
  // With evasion and critical hits off, each landing costs its target exactly 10 hit points, so
  // the tests can read the number of executed landings and who was hit from the hit points alone.
  ActionSteps steps(const ActionContext&) const override {
    return ActionSteps{ActionStep::attack([](const ActionContext&) {
      AttackRequest request(10, AttackRequest::DamageType::PHYSICAL);
      request.can_evade = false;
      request.can_crit = false;
      return request;
    })};
  }
};

// Call stat() before start(): it defines a talent and notes its id, and start() is what gives the
// noted talents to the player. A stat added later would never be owned.
struct Wheel {
  // The player's stats of the chain, given by a talent.
  void stat(Id id, double value) {
    // The id is built from the stat's name, giving each stat a talent of its own. The lambda
    // captures by value because it runs during later builds, after stat() has returned.
    f.scripted(Id("T.wheel." + id.str())).on_modifiers = [id, value](const ModifierContext&) {
      return std::vector<ValueModifier>{ValueModifier::flat(id, value)};
    };
    talents.push_back(Id("T.wheel." + id.str()));
  }
  GameEngine& start() {
    // The actions are defined before the engine starts, and the 1 to 3 weighting here is what the
    // expected draws in the tests below repeat by hand.
    for (auto [id, weight] : {std::pair<const char*, double>{"A", 1.0}, {"B", 3.0}})
      f.content.define<WheelHitAction>(id).weight = weight;
    GameEngine& engine = f.start(5);
    for (Id id : talents) f.own(id);
    fixtures::EngineFixture::stand(engine.state.player(), 100, 40);
    fixtures::EngineFixture::stand(f.add_enemy(), 100, 40);
    f.start_battle();
    for (Id id : {"A", "B"}) {
      f.own(id);
      engine.state.loadout.push_back(id);
    }
    // The talents, actions and loadout were put in place directly, so the build has to be renewed
    // before a test relies on them.
    engine.rebuild();
    return engine;
  }
  // A failed ASSERT in a helper returns from the helper alone, and the calling test carries on
  // with its own checks.
  void command(const EffectList& effects) {
    ASSERT_EQ(f.command(effects), Err::OK);
    ASSERT_EQ(f.engine().error_message, "");
    EXPECT_TRUE(checkpoint_round_trips(f.engine()));
  }
  void spin() {
    ASSERT_EQ(f.engine().spin(), Err::OK);
    // The spin call has to be followed by a run, which carries the landing through before the
    // state is compared.
    f.run();
    ASSERT_EQ(f.engine().error_message, "");
    EXPECT_TRUE(checkpoint_round_trips(f.engine()));
  }
  size_t count(Id kind) {
    size_t n = 0;
    for (const FactRef& fact : f.engine().last_facts()) n += fact->kind == kind;
    return n;
  }
  fixtures::EngineFixture f;
  std::vector<Id> talents;
};

TEST(WheelSystem, BatchesOverlaysAndMarksShapeTheSpin) {
  Wheel w;
  GameEngine& engine = w.start();
  // The overlay's start of 1.25 wraps to 0.25. The two marks show that a later one replaces the
  // mark of the actions it names, B here, and leaves A's alone.
  w.command({RuleEffect::wheel_batch(3, true, 2), RuleEffect::wheel_overlay("player", 1.25, 0.5),
             RuleEffect::mark_actions("player", {"A", "B"}, "痕"),
             RuleEffect::mark_actions("player", {"B"}, "新")});
  const BattleState& battle = engine.state.battle;
  EXPECT_EQ(battle.wheel_batch.draws, 3);
  ASSERT_EQ(battle.wheel_overlays.size(), 1u);
  EXPECT_EQ(battle.wheel_overlays[0].at("start"), Value(0.25));
  EXPECT_EQ(battle.action_marks.at("player"), Value(Dict{{"A", "痕"}, {"B", "新"}}));

  // Copied after the setup command and before the selection, so that both generators start from
  // the same state.
  Rng expected = engine.rng;
  // Selecting is called directly, without the spin command, so the test looks at the draws
  // themselves and not at landings.
  const std::vector<Dict> draws = WheelSystem::select(engine);
  ASSERT_EQ(draws.size(), 3u);
  bool duplicate = false;
  for (size_t i = 0; i < draws.size(); ++i) {
    const Dict plain = WheelDraw::draw_segment({"A", "B"}, {1.0, 3.0}, expected);
    EXPECT_EQ(draws[i].at("id"), plain.at("id"));
    const double point = draws[i].at("point").as_real();
    // The covered stretch includes its start and excludes its end: 0.25 plus a coverage of 0.5
    // ends at 0.75.
    EXPECT_EQ(draws[i].at("inverted"), Value(point >= 0.25 && point < 0.75));
    for (size_t j = 0; j < i; ++j) duplicate |= draws[j].at("id") == draws[i].at("id");
  }
  // Three draws over two actions always repeat one: the whole spin is rejected.
  EXPECT_TRUE(duplicate);
  // Rejection marks every draw of the spin, including the one that came first and any that has no
  // twin.
  for (const Dict& draw : draws) EXPECT_EQ(draw.at("rejected"), Value(true));
  // Each goes out with the wheel it was drawn on; the kept draws leave that out.
  ASSERT_EQ(battle.last_draws.size(), draws.size());
  for (size_t i = 0; i < draws.size(); ++i) {
    EXPECT_EQ(draws[i].at("ids"), Value(Array{"A", "B"}));
    EXPECT_EQ(draws[i].at("weights"), Value(Array{1.0, 3.0}));
    Dict kept;
    for (const auto& [key, value] : draws[i])
      if (key != Id("ids") && key != Id("weights")) kept.set(key, value);
    EXPECT_EQ(Value(battle.last_draws[i]), Value(kept));
  }
}

TEST(WheelSystem, EmptyBatchesAndOverlaysArePassedOverAndAnOverlayBeyondTheWheelCoversIt) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Zero draws, zero coverage and a start that is not a number each leave nothing usable. Such an
  // effect is noted as passed over, raises no engine error and leaves the batch and overlays at
  // their defaults.
  for (EffectRef bad : {RuleEffect::wheel_batch(0, false, 0), RuleEffect::wheel_overlay("player", 0, 0),
                        RuleEffect::wheel_overlay("player", nan, 0.5)}) {
    Wheel w;
    w.start();
    w.f.command({bad});
    EXPECT_EQ(w.f.engine().error_message, "");
    EXPECT_EQ(w.f.passed_over.size(), 1u) << RuleEffect::kind_name(bad->kind);
    EXPECT_EQ(w.f.engine().state.battle.wheel_batch, BattleState::WheelBatch{});
    EXPECT_TRUE(w.f.engine().state.battle.wheel_overlays.empty());
  }
  // A parameter stores NaN as +infinity: such a coverage covers the wheel too.
  Wheel w;
  w.start();
  w.f.command(
      {RuleEffect::wheel_overlay("player", 0.25, 1.5), RuleEffect::wheel_overlay("player", 0.25, nan)});
  ASSERT_EQ(w.f.engine().state.battle.wheel_overlays.size(), 2u);
  // Both coverages, 1.5 and the stored infinity, are capped at one full turn.
  for (const Dict& overlay : w.f.engine().state.battle.wheel_overlays)
    EXPECT_EQ(overlay.at("coverage"), Value(1.0));
}

TEST(WheelSystem, ExtraSpinsLandTheirDrawsInTurnAndKeepTheChainsPhase) {
  struct Case {
    const char* name;
    int64_t draws;
    bool reject;
    double chain_limit;  // 0 for none
    double block;        // block_player_turn
    bool end_requested;  // set before the spin
    bool full_overlay;   // every landing inverted
  };
  const Case cases[] = {
      {"one", 1, false, 0, 0, false, false},
      {"batch", 3, false, 0, 0, false, false},
      {"rejected", 3, true, 0, 0, false, false},
      {"cut_by_limit", 2, false, 1, 0, false, false},
      {"blocked", 1, false, 0, 1, false, false},
      {"ends_chain", 2, false, 0, 0, true, false},
      {"inverted", 2, false, 0, 0, false, true},
      // Fractions count as they are, as in the chain decision.
      {"cut_by_a_fractional_limit", 3, false, 1.5, 0, false, false},
      {"blocked_by_a_fraction", 1, false, 0, 0.5, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Wheel w;
    if (c.chain_limit > 0) w.stat("player_chain_limit", c.chain_limit);
    if (c.block > 0) w.stat("block_player_turn", c.block);
    GameEngine& engine = w.start();
    BattleState& battle = engine.state.battle;
    // The last argument, 2, is the cooldown a rejected spin gives to the drawn actions; the
    // cooldown check at the end of the loop relies on it.
    EffectList setup{RuleEffect::wheel_batch(c.draws, c.reject, 2)};
    if (c.full_overlay) setup.push_back(RuleEffect::wheel_overlay("player", 0, 1));
    w.command(setup);
    battle.end_chain_requested = c.end_requested;
    // The copy must be taken between the two commands, since the next one makes the draws that it
    // has to predict.
    Rng expected = engine.rng;
    w.command({RuleEffect::extra_wheel_spin()});

    // Any block above zero stops the spin before it draws, so 0.5 works just like 1 and there is
    // nothing further to compare.
    if (c.block > 0) {
      EXPECT_TRUE(battle.last_draws.empty());
      EXPECT_EQ(w.count(GameFact::ACTION_USED), 0u);
      continue;
    }
    // Every draw is made before the first lands, the limit cutting only the landings.
    ASSERT_EQ(battle.last_draws.size(), static_cast<size_t>(c.draws));
    CountMap occurrences;
    for (const Dict& draw : battle.last_draws) {
      EXPECT_EQ(draw.at("id"), WheelDraw::draw_segment({"A", "B"}, {1.0, 3.0}, expected).at("id"));
      occurrences.set(Id(draw.at("id").as_string()), occurrences.get(Id(draw.at("id").as_string())) + 1);
    }
    // A landing goes ahead while the count is still below the limit. With a limit of 1.5, the
    // first brings the count to 1, the second is still allowed and brings it to 2, and the third
    // of the batch is cut, hence the rounding up.
    const size_t landed =
        c.chain_limit > 0 ? static_cast<size_t>(std::ceil(c.chain_limit)) : static_cast<size_t>(c.draws);
    // Rejected draws execute nothing but still count as landings in the chain, so the two numbers
    // are kept apart.
    const size_t executed = c.reject ? 0 : landed;
    EXPECT_EQ(w.count(GameFact::ACTION_USED), executed);
    EXPECT_EQ(engine.state.actor("enemy").hp,
              100 - (c.full_overlay ? 0.0 : 10.0 * static_cast<double>(executed)));
    // Under a full overlay the player's own hits turn on the player: two landings leave the player
    // at 80 and the enemy at 100.
    EXPECT_EQ(engine.state.player().hp, 100 - (c.full_overlay ? 10.0 * static_cast<double>(executed) : 0.0));
    // A rejected spin cools down each drawn id once per draw.
    for (Id id : {"A", "B"}) {
      if (c.reject) {
        // For draws of A, B, B the revisions are 1 and 2, yet both cooldowns read 2: a repeat
        // starts the cooldown again and does not add to it.
        EXPECT_EQ(battle.cooldown_revisions.get(id), occurrences.get(id)) << id.str();
      }
      EXPECT_EQ(battle.cooldowns.get(id), c.reject && occurrences.get(id) > 0 ? 2 : 0) << id.str();
    }
    EXPECT_EQ(battle.phase, BattleState::Phase::READY);
    EXPECT_FALSE(battle.player_spinning);
    EXPECT_FALSE(battle.end_chain_requested);
    // Asking for the chain's end while it waited closes it; otherwise it stays open.
    EXPECT_EQ(battle.chain_spins, c.end_requested ? 0 : static_cast<int64_t>(landed));
  }
}

TEST(WheelSystem, TheSpinCommandLandsAndDecidesTheChain) {
  struct Case {
    const char* name;
    double chain_limit;
    double block;
    int64_t chain_after_first;  // chain_spins after the first spin
  };
  // After one landing the open chain keeps its count of 1. A limit of 1 is reached by that same
  // landing, which closes the chain and resets the count to 0. A blocked spin lands nothing, so
  // its count is 0 from the start.
  for (const Case& c : {Case{"open", 0, 0, 1}, Case{"limit_reached", 1, 0, 0}, Case{"blocked", 0, 1, 0}}) {
    SCOPED_TRACE(c.name);
    Wheel w;
    if (c.chain_limit > 0) w.stat("player_chain_limit", c.chain_limit);
    if (c.block > 0) w.stat("block_player_turn", c.block);
    GameEngine& engine = w.start();
    const BattleState& battle = engine.state.battle;
    engine.state.battle.guaranteed_spins = 1;  // the open chain does not hang on the continuation roll
    w.spin();
    EXPECT_EQ(w.count(GameFact::ACTION_USED), c.block > 0 ? 0u : 1u);
    EXPECT_EQ(battle.chain_spins, c.chain_after_first);
    EXPECT_EQ(battle.phase, BattleState::Phase::READY);
    EXPECT_FALSE(battle.player_spinning);
    if (c.block == 0) {
      EXPECT_EQ(Value(battle.last_landing.str()), battle.last_draws.at(0).at("id"));
    }
  }
  // Only a battle waiting at READY spins.
  Wheel w;
  GameEngine& engine = w.start();
  // The phase is set by hand to stand for a battle in the middle of resolving; the command then
  // answers with an error code.
  engine.state.battle.phase = BattleState::Phase::RESOLVING;
  EXPECT_EQ(engine.spin(), Err::UNAVAILABLE);
}

TEST(WheelSystem, AnExtraSpinOnAFullChainDrawsNothing) {
  Wheel w;
  w.stat("player_chain_limit", 2);
  GameEngine& engine = w.start();
  // The count already equals the limit, so the extra spin is dropped before it draws. The chain is
  // not closed by this: its count stays at 2.
  engine.state.battle.chain_spins = 2;
  w.command({RuleEffect::extra_wheel_spin()});
  EXPECT_TRUE(engine.state.battle.last_draws.empty());
  EXPECT_EQ(engine.state.battle.chain_spins, 2);
}

TEST(WheelSystem, AnExtraSpinAfterTheKillDrawsNothingAndTheBattleEnds) {
  Wheel w;
  GameEngine& engine = w.start();
  const uint64_t spins = engine.state.clock.current(GameClock::Unit::SPIN);
  // The enemy is killed by hand, with no damage dealt, so the extra spin is the first thing the
  // engine handles after the death. It neither draws nor advances the spin clock, and the battle
  // is over once the command has run.
  engine.state.actor("enemy").alive = false;
  engine.state.actor("enemy").hp = 0;
  w.command({RuleEffect::extra_wheel_spin()});
  EXPECT_TRUE(engine.state.battle.last_draws.empty());
  EXPECT_EQ(engine.state.battle.chain_spins, 0);
  EXPECT_EQ(engine.state.clock.current(GameClock::Unit::SPIN), spins);
  EXPECT_EQ(engine.state.battle.phase, BattleState::Phase::ENDED);
}

}  // namespace
}  // namespace wf
