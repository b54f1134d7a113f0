/*
 * Runs attacks, settled damage and deferred damage through a running engine and checks what they
 * take, what they publish and which random numbers they draw. In the Attacks fixture offer(),
 * term() and shield() define content and note its owners, start() creates the battle and hands
 * that content out, and command() or hit() runs one effect whose facts the readers then return.
 * Debts adds deferral to it, while KeptReads is a separate, smaller setup for reports reused
 * between hits. Tests that loop over cases replace the fixture and clear the noted owners, so that
 * no case inherits content from the last.
 */
#include "battle/attack_resolver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "battle/action_execution.h"
#include "battle/battle_state.h"
#include "battle/critical_roll.h"
#include "battle/damage_debt.h"
#include "battle/pending_damage.h"
#include "fixtures/engine_fixture.h"
#include "model/contexts/action_context.h"
#include "model/values/numeric.h"
#include "platform/rng.h"
#include "platform/value_codec.h"
#include "support/checkpoint_check.h"

namespace wf {
namespace {

using fixtures::EngineFixture;
using Phase = RuleAdjustment::Phase;
using Unit = GameClock::Unit;
using Type = AttackRequest::DamageType;
using Strings = std::vector<std::string>;

// A player at 100 of 100 hit points and 40 of 40 mana, an enemy at 500 of 500
// with 50 mana, in battle. offer() gives an actor a talent that proposes in one
// phase; shield() gives it a shield status with a balance.
struct Attacks : ::testing::Test {
  using Make = std::function<RuleAdjustments()>;

  // The talent is defined at once, but its owner is only noted, since the actors do not exist
  // until start(). The callback runs afresh at each question of the phase, so one with a captured
  // counter can answer differently from hit to hit. The enemy is the default owner because it is
  // the usual target.
  void offer(Id id, Phase phase, Make make, Id owner = "enemy") {
    f.scripted(id, {}, {phase}).on_before = [make](Phase, const AdjustmentContext&) { return make(); };
    talents.emplace_back(id, owner);
  }
  // A talent of the owner that adds a flat term to one of its stats.
  void term(Id id, Id stat, double value, Id owner = "player") {
    // A flat term adds to what the sheet already has: 1.0 on a shield_damage of 1 makes 2.
    f.scripted(id).on_modifiers = [stat, value](const ModifierContext&) {
      return std::vector<ValueModifier>{ValueModifier::flat(stat, value)};
    };
    talents.emplace_back(id, owner);
  }
  void shield(Id id, double balance, bool barrier = false, Id owner = "enemy") {
    fixtures::ScriptedStatus& status = f.status(id);
    status.listened_phases = {Phase::DAMAGE};
    // The budget declared here, the proposal below and the progress that start() writes must all
    // use the key "balance"; with another key in one of them the shield would find no budget to
    // spend.
    status.budgets = {RuleAdjustment::shield("balance", barrier)};
    status.on_before = [barrier](Phase, const AdjustmentContext&) {
      return RuleAdjustments{RuleAdjustment::shield("balance", barrier)};
    };
    shields.push_back({id, owner, balance});
  }
  // The order matters: the actors stand before they own anything, the talents and shields are in
  // place before setup, and the rebuild comes last. A setup can therefore reach the progress of an
  // owned instance, and the base stats it writes still count for the first hit.
  GameEngine& start(const std::function<void(GameEngine&)>& setup = {}) {
    GameEngine& engine = f.start(11);
    EngineFixture::stand(engine.state.player(), 100, 40);
    EngineFixture::stand(f.add_enemy(), 500, 50);
    f.start_battle();
    for (const auto& [id, owner] : talents) f.own(id, owner);
    for (const Shield& s : shields) f.apply_status(s.id, s.owner)->edit_progress().set("balance", s.balance);
    if (setup) setup(engine);
    engine.rebuild();
    return engine;
  }
  ActorState& actor(Id id) { return f.engine().state.actor(id); }
  // One command of the effect, which must leave the engine sound and its checkpoint whole.
  void command(const EffectRef& effect) {
    // These assertions end this helper, not the test that called it, so after a failure here the
    // caller's own checks still run and may report follow-on errors.
    ASSERT_EQ(f.command({effect}), Err::OK);
    ASSERT_EQ(f.engine().error_message, "");
    EXPECT_TRUE(checkpoint_round_trips(f.engine()));
  }
  // The request is taken by value, so a test can send the same one again, changed or not, after an
  // earlier hit has consumed its copy.
  void hit(AttackRequest request, Id actor = "player", Id target = "enemy") {
    command(RuleEffect::damage(std::move(request), actor, target));
  }
  std::vector<FactRef> facts(Id kind) {
    std::vector<FactRef> found;
    // last_facts() covers the latest command, so the facts of an earlier hit have to be read
    // before the next one is sent.
    for (const FactRef& fact : f.engine().last_facts())
      if (fact->kind == kind) found.push_back(fact);
    return found;
  }
  Strings kinds() {
    Strings lines;
    for (const FactRef& fact : f.engine().last_facts())
      if (fact->kind != GameFact::BUILD_CHANGED && fact->kind != GameFact::REMOVED)
        lines.push_back(fact->kind.str());
    return lines;
  }
  Dict resolved() {
    auto found = facts(GameFact::DAMAGE_RESOLVED);
    // Fits a command with a single settlement; a hit with repeats publishes several of these facts
    // and is read through facts(). The empty answer avoids calling back() on an empty vector,
    // which is undefined.
    EXPECT_EQ(found.size(), 1u);
    return found.empty() ? Dict{} : found.back()->data;
  }
  static AttackRequest unevadable(double amount, Type type = Type::PHYSICAL) {
    AttackRequest request(amount, type);
    request.can_evade = false;
    // Switching off criticals as well leaves the attack without its two usual rolls, so the damage
    // is exact. A test about criticals has to turn can_crit on again.
    request.can_crit = false;
    return request;
  }

  struct Shield {
    Id id;
    Id owner;
    double balance;
  };
  EngineFixture f;
  std::vector<std::pair<Id, Id>> talents;
  std::vector<Shield> shields;
};

TEST_F(Attacks, AHitTakesHitPointsAndPublishesItsFactsInOrder) {
  start();
  hit(unevadable(120));
  EXPECT_DOUBLE_EQ(actor("enemy").hp, 380);
  EXPECT_EQ(kinds(), (Strings{"attack_resolved", "damage_resolved", "damage_dealt"}));
  const Dict data = resolved();
  EXPECT_EQ(data.at("target_hp_after"), Value(380.0));
  EXPECT_EQ(data.at("target_hp_max"), Value(500.0));
  EXPECT_EQ(data.at("killed"), Value(false));
  EXPECT_EQ(data.at("is_attack"), Value(true));
  EXPECT_EQ(data.at("hp_loss"), Value(120.0));
  EXPECT_EQ(data.at("damage_type"), Value("physical"));

  hit(unevadable(600));
  EXPECT_FALSE(actor("enemy").alive);
  EXPECT_EQ(resolved().at("killed"), Value(true));
  // The blow of 600 meets the 380 hit points left by the first hit, and the effective loss stops
  // at those 380.
  EXPECT_DOUBLE_EQ(resolved().at("effective_hp_loss").as_real(), 380);
  // The kill ends the battle once the hit has settled.
  const Strings tail = kinds();
  // Needed before the comparison below, since stepping back three places in a shorter vector would
  // be undefined.
  ASSERT_GE(tail.size(), 3u);
  EXPECT_EQ(Strings(tail.end() - 3, tail.end()), (Strings{"died", "battle_ended", "outside_entered"}));
}

TEST_F(Attacks, TheEvasionRollIsDrawnEvenAtZeroAndNeverForAnUnevadableAttack) {
  GameEngine& engine = start();
  // A copy of the generator is advanced by the expected number of draws and compared by state.
  // That catches a roll too many or too few even where the outcome would be the same.
  Rng expected = engine.rng;
  hit(AttackRequest(10));  // evasion 0, criticals at chance 0: two draws
  expected.random_real();
  expected.random_real();
  EXPECT_EQ(engine.rng.state(), expected.state());
  EXPECT_EQ(resolved().at("evaded"), Value(false));

  Rng one = engine.rng;
  AttackRequest request(10);
  request.can_evade = false;
  hit(request);  // the critical roll only
  one.random_real();
  EXPECT_EQ(engine.rng.state(), one.state());
}

TEST_F(Attacks, GuaranteesDecideTheHitInTheirOrder) {
  // Read together, the cases give the order of precedence: ignored immunity first, then the
  // target's guarantee against itself, then its sure evasion, and after those the attacker's
  // guarantee and the request's own flag. A cancel turns an otherwise certain hit into a miss.
  struct Case {
    const char* name;
    RuleAdjustments target;
    RuleAdjustments attacker;
    bool ignore_immunity;
    bool hit;
  };
  const std::vector<Case> cases{
      {"the target's evasion beats an unevadable attack",
       {RuleAdjustment::guarantee_evade()},
       {},
       false,
       false},
      {"the target's evasion beats the attacker's guarantee",
       {RuleAdjustment::guarantee_evade()},
       {RuleAdjustment::guarantee(false)},
       false,
       false},
      {"the target's own guarantee beats its evasion",
       {RuleAdjustment::guarantee_evade(), RuleAdjustment::guarantee(false)},
       {},
       false,
       true},
      {"ignored immunity beats evasion", {RuleAdjustment::guarantee_evade()}, {}, true, true},
      {"a cancel stops a hit", {RuleAdjustment::cancel_attack()}, {}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    f = EngineFixture();
    talents.clear();
    // The callbacks hold a reference to the case, which is sound because the vector of cases
    // outlives the loop that runs them.
    offer("T.target", Phase::ATTACK, [&c] { return c.target; });
    offer(
        "T.attacker", Phase::ATTACK, [&c] { return c.attacker; }, "player");
    start();
    AttackRequest request = unevadable(50);
    request.ignore_immunity = c.ignore_immunity;
    hit(request);
    const Dict data = resolved();
    EXPECT_EQ(data.at("hit"), Value(c.hit));
    EXPECT_DOUBLE_EQ(actor("enemy").hp, c.hit ? 450 : 500);
    // A miss still settles with one damage_resolved and one attack_resolved fact, but it publishes
    // no damage_dealt, so reactions to dealt damage do not fire for it.
    EXPECT_EQ(facts(GameFact::DAMAGE_DEALT).size(), c.hit ? 1u : 0u);
    EXPECT_EQ(facts(GameFact::ATTACK_RESOLVED).size(), 1u);
  }
}

TEST_F(Attacks, EvasionCompoundsTheAttackersHandicapUnderTheCap) {
  start([](GameEngine& e) { e.state.actor("enemy").stats.base.set("evade_chance", 0.3); });
  const StatSheet& stats = actor("enemy").stats;
  const RuleAdjustments handicap{RuleAdjustment::extra_evade(0.25)};
  // The two chances combine as independent misses: 1 - (1 - 0.3) * (1 - 0.25) = 0.475. Adding them
  // would give 0.55. The cap of 0.4 set below then cuts the combined chance, not one of its parts.
  EXPECT_NEAR(AttackResolver::evade_chance(stats, Query(), {}, handicap), 0.475, 1e-12);
  actor("enemy").stats.base.set("evade_probability_cap", 0.4);
  // The cap is written to the base stats, and the rebuild carries it into the sheet that the next
  // question reads.
  f.engine().rebuild();
  EXPECT_NEAR(AttackResolver::evade_chance(actor("enemy").stats, Query(), {}, handicap), 0.4, 1e-12);
}

// Two duellists who evade everything would duel for ever with no escape: from
// the hundredth round of a duel with the rival neither evades, yet each attack
// still draws its roll, so the draws after it stay where they were.
TEST_F(Attacks, EvasionSavesNeitherDuellistFromTheHundredthRound) {
  struct Case {
    const char* name;
    bool duel;
    int64_t round;
    bool evaded;
  };
  const std::vector<Case> cases = {
      {"duel at round 99", true, 99, true},
      {"duel at round 100", true, 100, false},
      {"duel far past it", true, 400, false},
      {"other battle at round 400", false, 400, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    f = EngineFixture();
    GameEngine& engine = start([&c](GameEngine& e) {
      // A chance of 1.0 makes an evasion certain wherever it is allowed, so the outcome depends on
      // the duel flag and the round alone.
      e.state.actor("enemy").stats.base.set("evade_chance", 1.0);
      e.state.battle.encounter.rival_duel = c.duel;
      e.state.battle.round_number = c.round;
    });
    Rng expected = engine.rng;
    // One draw is expected in each case, including those where the evasion no longer counts;
    // criticals are off and add none.
    expected.random_real();
    AttackRequest request(30);
    request.can_crit = false;
    hit(request);
    EXPECT_EQ(resolved().at("evaded"), Value(c.evaded));
    EXPECT_DOUBLE_EQ(actor("enemy").hp, c.evaded ? 500 : 470);
    EXPECT_EQ(engine.rng.state(), expected.state());
  }
}

TEST_F(Attacks, CriticalsMultiplyByTheMultiplierAndTheAbsoluteBonus) {
  struct Case {
    double multiplier;
    double expected;
  };
  // 100 * 1.5 * (1 + 0.2) = 180. A multiplier of 0 brings the damage to 0, and the critical is
  // nevertheless resolved and published once.
  for (const Case& c : {Case{1.5, 180}, Case{0.0, 0}}) {
    SCOPED_TRACE(c.multiplier);
    f = EngineFixture();
    start([&c](GameEngine& e) {
      e.state.player().stats.base.set("crit_multiplier", c.multiplier);
      e.state.player().stats.base.set("absolute_damage_bonus", 0.2);
    });
    AttackRequest request = unevadable(100);
    request.can_crit = true;
    request.guaranteed_critical = true;
    hit(request);
    EXPECT_DOUBLE_EQ(resolved().at("after_defense").as_real(), c.expected);
    EXPECT_EQ(facts(GameFact::CRITICAL_RESOLVED).size(), 1u);
  }
}

// An infinite critical chance with a chain ratio would never fail a roll:
// the chain stops at the cap, every link rolled at a finite chance, and the hit
// publishes its resolution and its damage once, with one fact per critical.
TEST_F(Attacks, AChainThatCannotFailStopsAtTheCapAndTheHitPublishesOnce) {
  // One chance is infinite and two are finite but far above 1. The finite ones check that the cap
  // also holds where a test for infinity alone would let the chain run on.
  for (double chance : {Numeric::INF, Numeric::MAX_FINITE, 1e300}) {
    SCOPED_TRACE(chance);
    f = EngineFixture();
    talents.clear();
    offer(
        "T.chain", Phase::ATTACK, [] { return RuleAdjustments{RuleAdjustment::critical_chain(0.999999)}; },
        "player");
    start([chance](GameEngine& e) {
      e.state.player().stats.base.set("crit_chance", chance);
      e.state.player().stats.base.set("crit_multiplier", 2);
    });
    AttackRequest request = unevadable(100);
    // unevadable() cleared this flag, and without it no critical would be rolled.
    request.can_crit = true;
    hit(request);
    const std::vector<FactRef> criticals = facts(GameFact::CRITICAL_RESOLVED);
    ASSERT_EQ(static_cast<int64_t>(criticals.size()), CriticalRoll::MAX_LINKS);
    for (size_t i = 0; i < criticals.size(); ++i) {
      EXPECT_EQ(criticals[i]->data.at("critical_index"), Value(static_cast<int64_t>(i)));
      EXPECT_TRUE(std::isfinite(criticals[i]->data.at("critical_probability").as_real()));
    }
    EXPECT_EQ(facts(GameFact::ATTACK_RESOLVED).size(), 1u);
    EXPECT_EQ(facts(GameFact::DAMAGE_DEALT).size(), 1u);
    // With a multiplier of 2 and the full chain of links the damage must still come out finite, or
    // the facts and hit points made from it would carry an infinity.
    EXPECT_TRUE(std::isfinite(resolved().at("after_defense").as_real()));
    EXPECT_FALSE(actor("enemy").alive);
  }
}

// The roll spends the budget and rebuilds between the attacker's ATTACK and
// DAMAGE questions of one task: the DAMAGE question must see the stat the spent
// budget no longer gives, not the run as the ATTACK question saw it.
TEST_F(Attacks, QuestionsAfterASpentCriticalBudgetSeeTheRunAsWritten) {
  std::vector<double> armor_seen;
  fixtures::Scripted& charged = f.scripted("T.charged", {}, {Phase::ATTACK, Phase::DAMAGE});
  charged.on_before = [&armor_seen](Phase phase, const AdjustmentContext& context) {
    // Noting the armour at each question shows which state of the sheet it was asked with. The
    // talent takes part in two phases, so one hit adds two entries.
    armor_seen.push_back(context.stats->get("armor"));
    return phase == Phase::ATTACK ? RuleAdjustments{RuleAdjustment::budget_crit("charges")}
                                  : RuleAdjustments{};
  };
  charged.on_modifiers = [](const ModifierContext& context) {
    const Value* charges = context.progress().find("charges");
    // A missing or non-numeric charge counts as 0 here, so the terms can also be read before the
    // setup has written the progress.
    return std::vector<ValueModifier>{
        ValueModifier::flat("armor", charges && charges->is_number() ? 10 * charges->as_real() : 0.0)};
  };
  talents.emplace_back("T.charged", "player");
  GameEngine& engine = start(
      [](GameEngine& e) { e.state.find_owned("player", "T.charged")->edit_progress().set("charges", 1); });
  AttackRequest request = unevadable(100);
  request.can_crit = true;
  hit(request);
  EXPECT_EQ(facts(GameFact::CRITICAL_RESOLVED).size(), 1u);
  EXPECT_EQ(engine.state.find_owned("player", "T.charged")->progress.at("charges"), Value(0));
  // With one charge the ATTACK question sees 10 * 1 = 10 armour. The critical spends the charge,
  // and the DAMAGE question sees 10 * 0 = 0. A sheet kept from the first question would give 10
  // twice.
  EXPECT_EQ(armor_seen, (std::vector<double>{10, 0}));
}

TEST_F(Attacks, TheRequestsOwnTermsCountForItsDamage) {
  start();
  AttackRequest request = unevadable(100);
  request.modifiers = {ValueModifier::multiply("damage", 1.5, "own")};
  hit(request);
  // The term carried by the request multiplies 100 by 1.5, so 150 of the 500 hit points go,
  // without any talent being owned.
  EXPECT_DOUBLE_EQ(actor("enemy").hp, 350);
}

TEST_F(Attacks, AttackPaymentsRaiseTheBaseAndPiercingMarksTheQuery) {
  offer(
      "T.gilded", Phase::ATTACK,
      [] {
        return RuleAdjustments{RuleAdjustment::spend_for_damage("gold", 0.01, 5.0),
                               RuleAdjustment::pierce_defense(0.5, 0.2),
                               RuleAdjustment::pierce_defense(0.5, 0.6)};
      },
      "player");
  start([](GameEngine& e) { e.state.player().gold = 1000; });
  hit(unevadable(100));
  EXPECT_DOUBLE_EQ(actor("player").gold, 990);
  const Dict data = resolved();
  // One hundredth of 1000 gold is 10, and 10 * 5 adds 50 to the base of 100.
  EXPECT_DOUBLE_EQ(data.at("base").as_real(), 150);
  // Of the two piercings of 0.2 and 0.6 the query holds 0.6, not their sum of 0.8.
  EXPECT_EQ(data.at("reduction_ignored"), Value(0.6));
  EXPECT_FALSE(data.contains("ignores_immunity"));
  // The payment is published ahead of the attack it strengthens.
  EXPECT_EQ(kinds().front(), "cost_paid");
}

TEST_F(Attacks, TheFirstDirectAttackOfATurnIsMarkedAndAKillNotesItsCritical) {
  GameEngine& engine = start();
  engine.state.battle.first_enemy_direct = true;
  hit(unevadable(10), "enemy", "player");
  EXPECT_EQ(resolved().at("first_enemy_direct"), Value(true));
  // The first hit used up the flag in the battle state, so an identical second attack is no longer
  // marked.
  hit(unevadable(10), "enemy", "player");
  EXPECT_EQ(resolved().at("first_enemy_direct"), Value(false));

  AttackRequest blow = unevadable(1000);
  blow.can_crit = true;
  blow.guaranteed_critical = true;
  actor("player").stats.base.set("crit_multiplier", 2.0);
  // The multiplier was written to the base stats in the middle of a battle, and it takes a rebuild
  // to reach the sheet the blow is computed from.
  engine.rebuild();
  hit(blow);
  EXPECT_FALSE(actor("enemy").alive);
  EXPECT_TRUE(engine.state.battle.kill_critical);
}

TEST_F(Attacks, ARedirectedAttackCannotBeEvadedByItsNewTarget) {
  offer("T.decoy", Phase::ATTACK_TARGET,
        [] { return RuleAdjustments{RuleAdjustment::redirect_attack("player")}; });
  // The player would evade for certain as an ordinary target. Losing 30 hit points shows that the
  // redirected attack skips that chance.
  start([](GameEngine& e) { e.state.player().stats.base.set("evade_chance", 1.0); });
  hit(AttackRequest(30), "enemy", "enemy");
  EXPECT_DOUBLE_EQ(actor("player").hp, 70);
  EXPECT_DOUBLE_EQ(actor("enemy").hp, 500);
  EXPECT_EQ(resolved().at("target_id"), Value("player"));
}

TEST_F(Attacks, AConvertedAttackDrawsItsSourceTypesButMeetsItsNewType) {
  offer(
      "T.arcane", Phase::DAMAGE_TYPE,
      [] { return RuleAdjustments{RuleAdjustment::convert_damage("magical")}; }, "player");
  start();
  hit(unevadable(100));
  const Dict data = resolved();
  EXPECT_EQ(data.at("damage_type"), Value("magical"));
  // The original type stays on record as the source while the list met by the target holds the new
  // type alone, so attacker terms and defenses can be scoped by different types.
  EXPECT_EQ(data.at("source_damage_types"), Value(Array{"physical"}));
  EXPECT_EQ(data.at("damage_types"), Value(Array{"magical"}));
}

TEST_F(Attacks, StoredDamageIsReleasedPastTheCaps) {
  int calls = 0;
  offer("T.vault", Phase::DAMAGE, [&calls] {
    // The counter assumes one DAMAGE question per hit: the first hit is stored, and later ones
    // release.
    return RuleAdjustments{++calls == 1 ? RuleAdjustment::store_damage("stored")
                                        : RuleAdjustment::release_damage("stored")};
  });
  start([](GameEngine& e) { e.state.actor("enemy").stats.base.set("damage_cap_flat", 50); });
  hit(unevadable(80));  // capped to 50, then stored
  EXPECT_DOUBLE_EQ(actor("enemy").hp, 500);
  hit(unevadable(80));  // capped to 50, plus the 50 released
  // The released 50 is added after the flat cap has cut the new hit to 50, so 100 lands. Capping
  // the sum instead would have left 450.
  EXPECT_DOUBLE_EQ(actor("enemy").hp, 400);
}

// The attacker's attack and damage proposals are read together for repeats
// and shared types; its damage stores keep the hit from the target.
TEST_F(Attacks, TheAttackersProposalsRepeatAndShareTypes) {
  offer(
      "T.echo", Phase::ATTACK, [] { return RuleAdjustments{RuleAdjustment::repeat_damage(1)}; }, "player");
  offer(
      "T.spark", Phase::DAMAGE, [] { return RuleAdjustments{RuleAdjustment::share_damage_bonus("magical")}; },
      "player");
  start();
  hit(unevadable(100));
  EXPECT_DOUBLE_EQ(actor("enemy").hp, 300);  // the hit and its repeat
  const auto resolved_facts = facts(GameFact::DAMAGE_RESOLVED);
  ASSERT_EQ(resolved_facts.size(), 2u);
  // The shared type is added behind the attack's own, so the hit draws on bonuses of both types.
  // The first fact is the hit itself, the second its repeat.
  EXPECT_EQ(resolved_facts[0]->data.at("source_damage_types"), Value(Array{"physical", "magical"}));
}

TEST_F(Attacks, TheAttackersStoredDamageIsReleasedWithItsNextHit) {
  int calls = 0;
  offer(
      "T.coffer", Phase::DAMAGE,
      [&calls] {
        return RuleAdjustments{++calls == 1 ? RuleAdjustment::store_damage("stored")
                                            : RuleAdjustment::release_damage("stored")};
      },
      "player");
  start();
  hit(unevadable(80));
  EXPECT_DOUBLE_EQ(actor("enemy").hp, 500);
  hit(unevadable(80));
  // The attacker's store holds the full 80 of the first hit, and the second lands with it: 80 + 80
  // = 160, leaving 340.
  EXPECT_DOUBLE_EQ(actor("enemy").hp, 340);
}

TEST_F(Attacks, AShieldOnlyRequestDropsWhatTheShieldsLeave) {
  shield("S.guard", 30);
  offer("T.heal", Phase::DAMAGE, [] { return RuleAdjustments{RuleAdjustment::damage_to_recovery()}; });
  start();
  AttackRequest request = unevadable(100);
  request.shield_only = true;
  hit(request);
  // The shield stops 30 and the other 70 are dropped. They reach neither the hit points nor the
  // talent that would turn them into healing.
  EXPECT_DOUBLE_EQ(actor("enemy").hp, 500);
  EXPECT_EQ(resolved().at("protections").as_array().size(), 1u);
  EXPECT_TRUE(facts(GameFact::RESOURCE_RECOVERED).empty());  // no conversion into healing
}

TEST_F(Attacks, ImmunityRollsStopAtTheFirstSuccessAndIgnoredImmunityRollsNone) {
  offer("T.luck", Phase::DAMAGE, [] {
    return RuleAdjustments{RuleAdjustment::immunity(0.5), RuleAdjustment::immunity(0.5),
                           RuleAdjustment::paid_immunity("mp", 1)};
  });
  GameEngine& engine = start();
  Rng copy = engine.rng;
  AttackRequest request = unevadable(40);
  request.ignore_immunity = true;
  hit(request);
  // An unchanged generator shows that neither immunity of 0.5 was rolled, and the 50 mana below
  // that the paid one was not bought either.
  EXPECT_EQ(engine.rng.state(), copy.state());
  EXPECT_DOUBLE_EQ(actor("enemy").hp, 460);
  EXPECT_DOUBLE_EQ(actor("enemy").mp, 50);
}

// The protections of pending damage, each against one hit on the enemy.
TEST_F(Attacks, ProtectionsStopDamageInTheirOrder) {
  // setup declares content before start(), hp_loss is what gets through, and records lists in
  // order the protections that took something. A protection that changes nothing must leave no
  // record.
  struct Case {
    const char* name;
    double amount;
    std::function<void(Attacks&)> setup;
    double hp_loss;
    Strings records;  // kinds of the protection records
  };
  const std::vector<Case> cases{
      {"a ratio cap of 0.1 on 500 hit points caps 120 to 50", 120, [](Attacks&) {}, 50, {"damage_cap"}},
      {"a final reduction of 30, then a flat cap of 60",
       200,
       [](Attacks& t) {
         // 200 - 30 = 170, which the cap then cuts to 60. Capping first would let through 60 - 30
         // = 30, so the loss tells the two orders apart.
         t.offer("T.cap", Phase::DAMAGE, [] {
           return RuleAdjustments{RuleAdjustment::term(ValueModifier::flat("final_damage_reduction", 30)),
                                  RuleAdjustment::term(ValueModifier::flat("damage_cap_flat", 60))};
         });
       },
       60,
       {"final_reduction", "damage_cap"}},
      {"an incoming limit above the amount records nothing",
       40,
       [](Attacks& t) {
         // The limit of 45 lies above the 40 that arrive, so nothing is cut and nothing is
         // recorded.
         t.offer("T.limit", Phase::DAMAGE_LIMIT,
                 [] { return RuleAdjustments{RuleAdjustment::damage_limit(45)}; });
       },
       40,
       {}},
      {"an incoming limit",
       40,
       [](Attacks& t) {
         t.offer("T.limit", Phase::DAMAGE_LIMIT,
                 [] { return RuleAdjustments{RuleAdjustment::damage_limit(15)}; });
       },
       15,
       {"incoming_cap"}},
      {"a certain immunity",
       40,
       [](Attacks& t) {
         t.offer("T.immune", Phase::DAMAGE, [] { return RuleAdjustments{RuleAdjustment::immunity(1.0)}; });
       },
       0,
       {"immunity"}},
      {"paid immunity of 10 mana",
       40,
       [](Attacks& t) {
         t.offer("T.paid", Phase::DAMAGE,
                 [] { return RuleAdjustments{RuleAdjustment::paid_immunity("mp", 10)}; });
       },
       0,
       {"paid_immunity"}},
      {"paid immunity the target cannot afford",
       40,
       [](Attacks& t) {
         // The price of 80 exceeds the enemy's 50 mana, so the immunity is passed over as a whole
         // and does not protect for a part of its price.
         t.offer("T.paid", Phase::DAMAGE,
                 [] { return RuleAdjustments{RuleAdjustment::paid_immunity("mp", 80)}; });
       },
       40,
       {}},
      {"a barrier takes the whole hit before a shield",
       40,
       [](Attacks& t) {
         // The barrier stops all 40 with a balance of just 2. The shield could have covered the
         // hit too, but leaves no record because nothing reaches it.
         t.shield("S.wall", 2, true);
         t.shield("S.guard", 100);
       },
       0,
       {"hit_barrier"}},
      {"a shield of 30 against a shield damage of 2 stops 15",
       100,
       [](Attacks& t) {
         // At a shield damage of 2 each point stopped costs 2 of the balance, so 30 stops 15 and
         // 85 get through.
         t.shield("S.guard", 30);
         t.term("T.breaker", "shield_damage", 1.0);
       },
       85,
       {"shield"}},
      {"a mana guard above half the hit points",
       300,
       [](Attacks& t) {
         // Half of 500 is 250, so the guard takes the 50 above it. The enemy's 50 mana at 2 points
         // each could have stopped 100, which shows that the threshold sets the limit here.
         t.offer("T.guard", Phase::DAMAGE,
                 [] { return RuleAdjustments{RuleAdjustment::guard("mp", 2, 0.5)}; });
       },
       250,
       {"resource_guard"}},
      {"a guard budget of 10 at efficiency 3",
       100,
       [](Attacks& t) {
         // A budget of 10 at 3 points each stops 30 of the 100. The 50 mana would have reached for
         // more, so the budget is what binds.
         t.offer("T.guard", Phase::DAMAGE,
                 [] { return RuleAdjustments{RuleAdjustment::budget_guard("mp", 3, "budget")}; });
       },
       70,
       {"resource_guard"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    f = EngineFixture();
    talents.clear();
    shields.clear();
    // Runs on the fresh fixture and before start(), which hands out the talents and shields noted
    // here.
    c.setup(*this);
    // The text of the name chooses the extra state below, so renaming a case that starts with "a
    // ratio" or contains "budget" takes away the stat or progress it depends on.
    const bool ratio = std::string(c.name).rfind("a ratio", 0) == 0;
    const bool budget = std::string(c.name).find("budget") != std::string::npos;
    start([&](GameEngine& e) {
      if (ratio) e.state.actor("enemy").stats.base.set("damage_cap_ratio", 0.1);
      if (budget)
        for (const InstanceRef& instance : e.state.instances)
          if (instance->definition_id == Id("T.guard")) instance->edit_progress().set("budget", 10.0);
    });
    hit(unevadable(c.amount));
    const Dict data = resolved();
    EXPECT_DOUBLE_EQ(data.at("hp_loss").as_real(), c.hp_loss);
    Strings records;
    for (const Value& record : data.at("protections").as_array())
      records.push_back(record["kind"].as_string());
    EXPECT_EQ(records, c.records);
    EXPECT_EQ(facts(GameFact::DAMAGE_PREVENTED).size(), c.records.size());
    // The captured defense lists the cap ratio in every case, including those that never set it.
    EXPECT_TRUE(data.at("defense").as_dict().contains("damage_cap_ratio"));
  }
}

TEST_F(Attacks, AShieldSpendsItsBalanceAndBreaks) {
  shield("S.guard", 30);
  shield("S.more", 1000);
  term("T.breaker", "shield_damage", 1.0);  // 2 on the base 1
  start();
  EXPECT_EQ(Value(DamageProtection::shield_values(f.engine(), "enemy")),
            Value(Dict{{"amount", 1030.0}, {"hits", 0}}));
  // The older shield goes first: 30 at a cost of 2 stops 15 and breaks. The remaining 85 cost the
  // second 170, which leaves 830 of its 1000.
  hit(unevadable(100));
  const Array protections = resolved().at("protections").as_array();
  ASSERT_EQ(protections.size(), 2u);
  EXPECT_EQ(protections[0]["prevented"], Value(15.0));
  EXPECT_EQ(protections[0]["balance_after"], Value(0.0));
  EXPECT_EQ(protections[1]["prevented"], Value(85.0));
  EXPECT_EQ(protections[1]["balance_after"], Value(830.0));
  EXPECT_EQ(facts(GameFact::SHIELD_BROKEN).size(), 1u);
  EXPECT_DOUBLE_EQ(actor("enemy").hp, 500);
  EXPECT_EQ(f.engine().view()["actors"]["enemy"]["shield"], Value(Dict{{"amount", 830.0}, {"hits", 0}}));

  // Scaling acts on the balance that is left, so 830 becomes 415.
  command(RuleEffect::scale_shields("enemy", 0.5));
  EXPECT_EQ(f.engine().view()["actors"]["enemy"]["shield"]["amount"], Value(415.0));
  command(RuleEffect::clear_shields("enemy"));
  EXPECT_EQ(f.engine().view()["actors"]["enemy"]["shield"]["amount"], Value(0.0));
}

// A shield whose budget its content never set (or cleared) protects nothing
// and shows as none, instead of stopping the run or the view.
TEST_F(Attacks, AShieldWithoutItsBudgetProtectsNothing) {
  shield("S.guard", 30);
  start([](GameEngine& engine) {
    // setup runs after start() has filled the balance, so erasing the key here gives a shield that
    // is applied but has no budget.
    for (const auto& status : engine.state.actor("enemy").effects) status->edit_progress().erase("balance");
  });
  EXPECT_EQ(f.engine().view()["actors"]["enemy"]["shield"], Value(Dict{{"amount", 0.0}, {"hits", 0}}));
  hit(unevadable(100));
  EXPECT_EQ(f.engine().error_message, "");
  EXPECT_DOUBLE_EQ(actor("enemy").hp, 400);
}

TEST_F(Attacks, ShieldDamageOfZeroOrInfinity) {
  struct Case {
    double shield_damage;  // added to the base 1
    double balance;
    double hp_loss;
    double balance_after;
    size_t records;
  };
  // -1 brings the shield damage to 0, where stopping a point costs nothing and 30 covers the whole
  // 100. An infinite shield damage makes a finite balance worthless, so nothing is stopped or
  // recorded. The last case keeps the cost at 1 and gives an infinite balance, which absorbs the
  // hit.
  for (const Case& c : {Case{-1, 30, 0, 30, 1}, Case{Numeric::INF, 30, 100, 0, 0},
                        Case{0, Numeric::INF, 0, Numeric::INF, 1}}) {
    SCOPED_TRACE(c.shield_damage);
    f = EngineFixture();
    shields.clear();
    talents.clear();
    shield("S.guard", c.balance);
    term("T.breaker", "shield_damage", c.shield_damage);
    start();
    hit(unevadable(100));
    EXPECT_DOUBLE_EQ(resolved().at("hp_loss").as_real(), c.hp_loss);
    EXPECT_EQ(resolved().at("protections").as_array().size(), c.records);
  }
}

TEST_F(Attacks, TheLethalRecheckAsksTheLastResortOnlyForALethalHit) {
  int asked = 0;
  offer("T.last", Phase::LETHAL, [&asked] {
    ++asked;
    return RuleAdjustments{RuleAdjustment::immunity(1.0)};
  });
  start();
  hit(unevadable(100));
  EXPECT_EQ(asked, 0);
  EXPECT_DOUBLE_EQ(actor("enemy").hp, 400);
  // Exactly the 400 hit points left, so a hit that would bring them to 0 already counts as lethal.
  // The immunity then holds them at 400.
  hit(unevadable(400));
  EXPECT_EQ(asked, 1);
  EXPECT_DOUBLE_EQ(actor("enemy").hp, 400);
  EXPECT_TRUE(resolved().at("immune").as_bool());
}

TEST_F(Attacks, BlocksThatCannotBePaidArePassedOver) {
  // The whole of the target's hit points cannot be paid (a payment leaves at
  // least 1), so that block is skipped; the mana block is paid.
  offer("T.block", Phase::DAMAGE, [] {
    // The block on hit points would cost all 500 and is skipped. The second pays half of 50 mana,
    // and 25 * 2 = 50 is taken off the hit of 100.
    return RuleAdjustments{RuleAdjustment::spend_for_block("hp", 1.0, 1.0),
                           RuleAdjustment::spend_for_block("mp", 0.5, 2.0)};
  });
  start();
  hit(unevadable(100));
  EXPECT_DOUBLE_EQ(actor("enemy").mp, 25);
  EXPECT_DOUBLE_EQ(actor("enemy").hp, 450);
  EXPECT_DOUBLE_EQ(resolved().at("blocked_flat").as_real(), 50);
  // One fact for the block that was paid; the skipped one publishes nothing.
  EXPECT_EQ(facts(GameFact::DAMAGE_BLOCKED).size(), 1u);
}

TEST_F(Attacks, RepeatsDealTheDamageAfterDefenseAgainUntilTheTargetDies) {
  start();
  AttackRequest request = unevadable(100);
  request.repeat_count = 2;
  hit(request);
  EXPECT_DOUBLE_EQ(actor("enemy").hp, 200);
  const auto resolved_facts = facts(GameFact::DAMAGE_RESOLVED);
  ASSERT_EQ(resolved_facts.size(), 3u);
  // The original hit carries no repeat mark at all, while its repeats are marked and do not count
  // as attacks, so reactions to attacks fire once for the three settlements.
  EXPECT_FALSE(resolved_facts[0]->data.contains("settlement_repeat"));
  EXPECT_EQ(resolved_facts[2]->data.at("settlement_repeat"), Value(true));
  EXPECT_EQ(resolved_facts[2]->data.at("is_attack"), Value(false));
  EXPECT_EQ(facts(GameFact::ATTACK_RESOLVED).size(), 1u);

  request.amount = 150;
  // 200 hit points meet 150, then 150 again. The target is dead after the second settlement, so
  // the remaining repeat is dropped and two facts are left.
  hit(request);  // the first repeat kills
  EXPECT_FALSE(actor("enemy").alive);
  EXPECT_EQ(facts(GameFact::DAMAGE_RESOLVED).size(), 2u);
}

TEST_F(Attacks, SettledDamageTakesOnlyItsOwnPhase) {
  offer(
      "T.settle", Phase::SETTLED_DAMAGE,
      [] { return RuleAdjustments{RuleAdjustment::term(ValueModifier::flat("damage", 40))}; }, "player");
  start([](GameEngine& e) { e.state.player().stats.base.set("physical_lifesteal", 0.5); });
  // Below the maximum of 100, so a lifesteal of 0.5 would have room to show in the last check.
  actor("player").hp = 50;
  command(RuleEffect::settled_damage(80, Type::PHYSICAL, "burst", "player", "enemy"));
  // The term of the settled phase adds 40 to the 80, and 500 - 120 = 380.
  EXPECT_DOUBLE_EQ(actor("enemy").hp, 380);
  EXPECT_EQ(resolved().at("settled_damage"), Value(true));
  EXPECT_EQ(resolved().at("is_attack"), Value(false));
  EXPECT_TRUE(facts(GameFact::ATTACK_RESOLVED).empty());
  EXPECT_DOUBLE_EQ(actor("player").hp, 50);  // additional delivery: no lifesteal
}

TEST_F(Attacks, LifestealRecoversAShareOfTheWholeLoss) {
  struct Case {
    const char* name;
    Type type;
    bool redirect;
    double hp;
    double mp;
  };
  // A tenth of the full 300 is 30, although the enemy had 100 hit points left: 50 becomes 80,
  // where a share of the real loss would give 60. The redirected case moves the same 30 to mana,
  // from 10 to 40.
  for (const Case& c : {Case{"overkill counts whole", Type::PHYSICAL, false, 80, 10},
                        Case{"true damage steals none", Type::TRUE_DAMAGE, false, 50, 10},
                        Case{"redirected to mana", Type::MAGICAL, true, 50, 40}}) {
    SCOPED_TRACE(c.name);
    f = EngineFixture();
    talents.clear();
    if (c.redirect)
      offer(
          "T.mana", Phase::LIFESTEAL,
          [] { return RuleAdjustments{RuleAdjustment::redirect_lifesteal("mp")}; }, "player");
    start([](GameEngine& e) {
      e.state.player().stats.base.set("physical_lifesteal", 0.1);
      e.state.player().stats.base.set("magical_lifesteal", 0.1);
      e.state.actor("enemy").hp = 100;
    });
    actor("player").hp = 50;
    actor("player").mp = 10;
    hit(unevadable(300, c.type));
    EXPECT_DOUBLE_EQ(actor("player").hp, c.hp);
    EXPECT_DOUBLE_EQ(actor("player").mp, c.mp);
  }
}

// The lifesteal reads the hit's query once the facts are made of it: a term
// scoped by the damage type is met by the hit's list of types, and steals.
TEST_F(Attacks, LifestealTermsScopedByTheDamageTypeMeetTheHitsTypes) {
  struct Case {
    const char* name;
    Type type;
    double hp;
  };
  for (const Case& c : {Case{"of the type", Type::MAGICAL, 80}, Case{"of another type", Type::PHYSICAL, 50}}) {
    SCOPED_TRACE(c.name);
    f = EngineFixture();
    talents.clear();
    start([](GameEngine& e) { e.state.actor("enemy").hp = 100; });
    actor("player").hp = 50;
    AttackRequest request = unevadable(300, c.type);
    request.modifiers.push_back(ValueModifier::flat("magical_lifesteal", 0.1).when({{"damage_type", "magical"}}));
    // On a physical hit this term has the right stat but the wrong scope, so recovering nothing
    // proves that the scope is read. On a magical hit its scope is met, yet its stat does not
    // apply, and the recovery stays at 30 instead of 60.
    request.modifiers.push_back(ValueModifier::flat("physical_lifesteal", 0.1).when({{"damage_type", "magical"}}));
    hit(request);
    EXPECT_DOUBLE_EQ(actor("player").hp, c.hp);
  }
}

// Deferral into debts and their landing.
struct Debts : Attacks {
  void defer(double share, Unit unit, int64_t duration, Id owner = "enemy") {
    offer(
        Id(std::string("T.defer") + std::to_string(talents.size())), Phase::DAMAGE,
        [=] { return RuleAdjustments{RuleAdjustment::defer_damage(share, unit, duration)}; }, owner);
  }
  // Refers to the live state, so it has to be asked again or indexed with care after a command
  // that lands or cancels debts.
  Array& debts() { return f.engine().state.scheduled_damage; }
};

TEST_F(Debts, DeferralsCompoundAndLandAtTheirTick) {
  defer(0.5, Unit::ENEMY_ACTION, 2);
  defer(0.5, Unit::ENEMY_ACTION, 2);
  GameEngine& engine = start();
  // Five begun ticks put the clock at 5, and a duration of 2 makes the debts due at 7.
  for (int i = 0; i < 5; ++i) engine.state.clock.begin(Unit::ENEMY_ACTION);
  hit(unevadable(100));
  // The second deferral takes half of what the first left: 50, then 25, and the last 25 land now.
  EXPECT_DOUBLE_EQ(actor("enemy").hp, 475);
  ASSERT_EQ(debts().size(), 2u);
  EXPECT_EQ(debts()[0]["amount"], Value(50.0));
  EXPECT_EQ(debts()[1]["amount"], Value(25.0));
  EXPECT_EQ(debts()[0]["due"], Value(int64_t{7}));
  EXPECT_EQ(engine.view()["actors"]["enemy"]["pending_damage"], Value(75.0));
  EXPECT_EQ(engine.view()["actors"]["player"]["pending_damage"], Value(0.0));

  // The end of another unit's tick leaves the debts alone, since they wait for enemy actions.
  command(RuleEffect::clock_end(Unit::SPIN));
  command(RuleEffect::clock_end(Unit::CHAIN));
  engine.state.clock.begin(Unit::ENEMY_ACTION);
  // This ends tick 6, one before the debts are due.
  command(RuleEffect::clock_end(Unit::ENEMY_ACTION));
  EXPECT_EQ(debts().size(), 2u);
  engine.state.clock.begin(Unit::ENEMY_ACTION);
  command(RuleEffect::clock_end(Unit::ENEMY_ACTION));
  EXPECT_TRUE(debts().empty());
  // The 75 deferred land in two settlements, and 475 - 75 = 400: deferral delays the damage
  // without reducing it.
  EXPECT_DOUBLE_EQ(actor("enemy").hp, 400);
  const auto landed = facts(GameFact::DAMAGE_RESOLVED);
  ASSERT_EQ(landed.size(), 2u);
  EXPECT_EQ(landed[0]->data.at("after_defense"), Value(25.0));  // newest first
  EXPECT_EQ(landed[0]->data.at("delivery"), Value("deferred"));
  EXPECT_EQ(landed[0]->data.at("is_attack"), Value(false));
  EXPECT_EQ(landed[0]->data.at("damage_type"), Value("physical"));
  EXPECT_TRUE(facts(GameFact::ATTACK_RESOLVED).empty());
}

TEST_F(Debts, ADueDebtLandsBeforeTheTicksPeriodicEffects) {
  // The whole hit is deferred with a duration of 0, so it is due at the end of the current tick
  // and no hit points are lost before then.
  defer(1.0, Unit::ENEMY_ACTION, 0);
  fixtures::ScriptedStatus& burn = f.status("S.burn");
  burn.clock = Unit::ENEMY_ACTION;
  burn.on_ticked = [](const RuleContext&) {
    return EffectList{RuleEffect::settled_damage(1, Type::PHYSICAL, "burn", "player", "enemy")};
  };
  start();
  StatusRef status = f.apply_status("S.burn", "enemy");
  status->clock = Unit::ENEMY_ACTION;
  // Dates the status before the current tick, so that its effect and the debt fall on the same
  // clock end and their order can be compared.
  status->applied_tick = -1;
  hit(unevadable(100));
  EXPECT_DOUBLE_EQ(actor("enemy").hp, 500);
  command(RuleEffect::clock_end(Unit::ENEMY_ACTION));
  const auto landed = facts(GameFact::DAMAGE_RESOLVED);
  ASSERT_EQ(landed.size(), 2u);
  EXPECT_EQ(landed[0]->data.at("delivery"), Value("deferred"));
  EXPECT_EQ(landed[0]->data.at("hp_loss"), Value(100.0));
  EXPECT_EQ(landed[1]->data.at("effect_key"), Value("burn"));
}

TEST_F(Debts, ScalingCancellingAndDeadOwners) {
  GameEngine& engine = start();
  const auto add = [&](Id target, double amount) {
    const RuleAdjustment proposal = RuleAdjustment::defer_damage(1, Unit::SPIN, 1);
    // Debts are added directly, without an attack behind them, which gives the test exact amounts
    // for each target.
    DamageDebt::add(engine, amount, "enemy", target, Query{{"damage_type", "magical"}}, proposal, nullptr);
  };
  add("player", 100);
  add("player", 50);
  add("enemy", 10);
  // The factor applies to each debt of the player: 100 and 50 become 60 and 30. A factor of 0
  // below removes them and leaves the enemy's 10 untouched.
  command(RuleEffect::modify_damage_debt("player", 0.6));
  EXPECT_DOUBLE_EQ(DamageDebt::pending(engine.state, "player"), 90);
  EXPECT_EQ(debts()[1]["amount"], Value(30.0));
  command(RuleEffect::modify_damage_debt("player", 0));
  EXPECT_DOUBLE_EQ(DamageDebt::pending(engine.state, "player"), 0);
  EXPECT_DOUBLE_EQ(DamageDebt::pending(engine.state, "enemy"), 10);

  // The debt of a dead target is dropped at its due time without being settled, so no
  // damage_resolved fact appears.
  actor("enemy").alive = false;
  EXPECT_TRUE(DamageDebt::has_due(engine, Unit::BATTLE));
  command(RuleEffect::clock_end(Unit::BATTLE));  // every debt, whatever its unit
  EXPECT_TRUE(debts().empty());
  EXPECT_TRUE(facts(GameFact::DAMAGE_RESOLVED).empty());
}

TEST_F(Debts, ADebtMeetsOnlyTheIncomingLimitAndTheLethalRecheck) {
  shield("S.guard", 1000);
  offer("T.limit", Phase::DAMAGE_LIMIT, [] { return RuleAdjustments{RuleAdjustment::damage_limit(300)}; });
  GameEngine& engine = start();
  const RuleAdjustment proposal = RuleAdjustment::defer_damage(1, Unit::SPIN, 0);
  DamageDebt::add(engine, 450, "player", "enemy", Query{{"damage_type", "magical"}}, proposal, nullptr);
  command(RuleEffect::clock_end(Unit::SPIN));
  // The limit cuts 450 to 300, leaving 200 of 500. The shield of 1000 would have covered the whole
  // debt but is not asked, and its balance stays full.
  EXPECT_DOUBLE_EQ(actor("enemy").hp, 200);
  EXPECT_EQ(resolved().at("damage_type"), Value("magical"));
  EXPECT_EQ(engine.view()["actors"]["enemy"]["shield"]["amount"], Value(1000.0));
}

// Between any two tasks of an attack the run state reads back to the same bytes.
TEST_F(Debts, TheRunStateRoundTripsBetweenTheTasksOfAnAttack) {
  // Deferral, a mana guard, a paid block and a shield act on one hit, so the state is compared
  // while several kinds of protection are under way. The duration of 1 keeps a debt outstanding at
  // the end.
  defer(0.5, Unit::SPIN, 1);
  offer("T.paid", Phase::DAMAGE, [] {
    return RuleAdjustments{RuleAdjustment::guard("mp", 1.0), RuleAdjustment::spend_for_block("mp", 0.2, 1.0)};
  });
  shield("S.guard", 20);
  GameEngine& engine = start();
  ASSERT_EQ(engine.start_command(), Err::OK);
  EffectRef effect = RuleEffect::damage(unevadable(200), "player", "enemy");
  engine.push_task([&engine, effect] { engine.enqueue({effect}); });
  int steps = 0;
  while (engine.is_busy() && steps < 1000) {
    engine.pump(1);
    ++steps;
    GameState copy;
    ASSERT_EQ(GameState::from_record(engine.state.to_record(), copy), Err::OK);
    EXPECT_EQ(encode_value(copy.to_record()), encode_value(engine.state.to_record()))
        << "after task " << steps;
  }
  ASSERT_EQ(engine.error_message, "");
  // Makes sure the attack really was spread over several tasks; in a single one there would be no
  // state in between to compare.
  EXPECT_GT(steps, 4);
  EXPECT_FALSE(debts().empty());
  EXPECT_TRUE(checkpoint_round_trips(engine));
}

// Attack queries take the request's keys, the attack's, then the execution's
// other keys, each once; the normal attack flags come from the request, and a
// direct attack of an execution with normal attack effects has them too.
TEST_F(Attacks, AttackQueriesHoldEachKeyOnceInTheirOrder) {
  GameEngine& engine = start();
  // The execution is filled in by hand and never run, because the query is made from its fields
  // alone.
  auto execution = std::make_shared<ActionExecution>();
  execution->id = 3;
  execution->action_id = "A001";
  execution->actor_id = "player";
  execution->input = std::make_shared<ActionContext>();
  execution->input->category = "magic";
  execution->input->action_features = {"fire"};
  const Strings request_keys{"reflection",        "counter",   "shield_only",  "damage_type",
                             "normal_attack",     "delivery",  "is_attack",    "normal_attack_effects",
                             "actor_id",          "target_id", "attack_index", "effect_key",
                             "enemy_action_index"};
  const Strings execution_keys{
      "action_id",   "action_category", "execution_id",  "extra_execution",        "action_origin",
      "has_hp_cost", "action_features", "base_cooldown", "execution_damage_ratio", "extra_attacks"};
  struct Case {
    Id frame_target;  // empty: the frame's query has no target
    bool frame_effects, counts, own_effects;
    Id delivery;
    bool normal_attack, normal_attack_effects;
  };
  // The first two flags show where the normal attack effects come from: an execution that has them
  // passes them to a direct attack but not to a counter. A request that counts as a normal attack
  // sets both results, while one with its own effects sets the second alone.
  for (const Case& c : std::vector<Case>{{"enemy", false, false, false, "direct", false, false},
                                         {"", true, false, false, "direct", false, true},
                                         {"enemy", true, false, false, "counter", false, false},
                                         {"enemy", false, true, false, "direct", true, true},
                                         {"", false, false, true, "direct", false, true}}) {
    execution->target_id = c.frame_target;
    execution->normal_attack_effects = c.frame_effects;
    AttackRequest request(10);
    request.counts_as_normal_attack = c.counts;
    request.normal_attack_effects = c.own_effects;
    request.delivery = c.delivery;
    const Query query = AttackResolver::attack_query(engine, request, "player", "enemy", execution, 2);
    Strings keys = request_keys;
    keys.insert(keys.end(), execution_keys.begin(), execution_keys.end());
    Strings got;
    for (const auto& [key, value] : query) got.push_back(key.str());
    EXPECT_EQ(got, keys) << c.delivery.str();
    EXPECT_EQ(query.get("normal_attack"), Value(c.normal_attack));
    EXPECT_EQ(query.get("normal_attack_effects"), Value(c.normal_attack_effects));
    // The target passed with the attack holds even where the execution has none, so an empty
    // target of the frame does not reach the query.
    EXPECT_EQ(query.get("target_id"), Value(Id("enemy")));
    EXPECT_TRUE(identical(query.get("attack_index"), Value(2)));
    EXPECT_EQ(query.get("action_features"), Value(Array{"fire"}));
  }
}

// A player at 100 hit points and an enemy at 1000, in battle; talents with
// fixed terms are declared before start(). hit() answers what a player's
// attack took of the enemy's hit points.
struct KeptReads {
  void talent(Id id, std::vector<ValueModifier> terms) {
    f.scripted(id).on_modifiers = [terms](const ModifierContext&) { return terms; };
  }
  GameEngine& start() {
    GameEngine& engine = f.start(11);
    EngineFixture::stand(engine.state.player(), 100, 40);
    EngineFixture::stand(f.add_enemy(), 1000, 50);
    f.start_battle();
    return engine;
  }
  void own(Id id, Id owner) {
    f.own(id, owner);
    // Rebuilding here lets a test give a talent between two hits and have the very next one meet
    // it.
    f.engine().rebuild();
  }
  double hit(const AttackRequest& made) {
    const double before = f.engine().state.actor("enemy").hp;
    // The copy keeps the caller's request as it was, so the same one can be sent twice as an
    // identical attack.
    EXPECT_EQ(f.command({RuleEffect::damage(made.copy(), "player", "enemy")}), Err::OK);
    EXPECT_EQ(f.engine().error_message, "");
    return before - f.engine().state.actor("enemy").hp;
  }
  static AttackRequest plain(double amount = 100, Type type = Type::PHYSICAL) {
    AttackRequest made(amount, type);
    made.can_evade = false;
    made.can_crit = false;
    return made;
  }
  // Takes the request by value, so the shared plain request that the cases are built from gains no
  // term.
  static AttackRequest with_term(AttackRequest made, Id stat, double amount) {
    made.modifiers.push_back(ValueModifier::flat(stat, amount));
    return made;
  }
  EngineFixture f;
};

// The damage report of an attacker's last hit is kept for its next; whatever
// it is made of that changes between two hits must reach the second. Each
// case checks the second hit's loss, and the verified mode makes every kept
// report again and stops the run where they differ.
TEST(KeptDamageReports, AChangeBetweenTwoHitsReachesTheSecond) {
  struct Case {
    const char* name;
    AttackRequest first, second;
    bool more_terms;  // the player gains a damage term between the hits
    double first_loss, second_loss;
    bool kept;  // the second hit takes the first's report
  };
  const AttackRequest plain = KeptReads::plain();
  const std::vector<Case> cases{
      {"nothing", plain, plain, false, 100, 100, true},
      {"the damage type a term is scoped by", plain, KeptReads::plain(100, Type::MAGICAL), false, 100, 130,
       false},
      {"the base", plain, KeptReads::plain(120), false, 100, 120, false},
      {"the attack's own terms", KeptReads::with_term(plain, "damage", 5),
       KeptReads::with_term(plain, "damage", 7), false, 105, 107, false},
      {"the attacker's sheet", plain, plain, true, 100, 110, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeptReads run;
    // Scoped to magical damage, this term leaves the physical hits at 100 and raises the magical
    // one to 130. A report reused across the two types would show as a loss of 100.
    run.talent("T.magic", {ValueModifier::flat("damage", 30).when({{"damage_type", "magical"}})});
    run.talent("T.more", {ValueModifier::flat("damage", 10)});
    GameEngine& engine = run.start();
    run.own("T.magic", "player");
    // Twice: only a report made again in the same term state is kept.
    for (int i = 0; i < 2; ++i) EXPECT_DOUBLE_EQ(run.hit(c.first), c.first_loss);
    if (c.more_terms) run.own("T.more", "player");
    // Read after the two first hits, so the difference counts what the second attack alone took
    // from the kept reports.
    const uint64_t taken = engine.report_records.damage.taken();
    EXPECT_DOUBLE_EQ(run.hit(c.second), c.second_loss);
    EXPECT_EQ(engine.report_records.damage.taken() - taken, c.kept ? 1u : 0u);
  }
}

// The target's defense against the last attack is kept for the next; whatever
// it is captured of that changes between two attacks must reach the second,
// which then takes what it takes on a run that never saw the first.
TEST(KeptDefenses, AChangeBetweenTwoAttacksReachesTheSecond) {
  struct Case {
    const char* name;
    AttackRequest second;
    bool more_armor;  // the enemy gains armour between the attacks
    bool kept;        // the second attack takes the first's defense
  };
  const AttackRequest plain = KeptReads::plain();
  AttackRequest pierced = plain;
  // Each of these changes one input of the captured defense and leaves the amount at 100, so a
  // difference in loss can come from the defense alone.
  pierced.armor_penetration_ratio = 0.5;
  AttackRequest past_block = plain;
  past_block.ignore_fixed_block = true;
  const std::vector<Case> cases{
      {"nothing", plain, false, true},
      {"the amount, on the same defense", KeptReads::plain(120), false, true},
      {"the damage type a block is scoped by", KeptReads::plain(100, Type::MAGICAL), false, false},
      {"the armour penetration", pierced, false, false},
      {"the fixed block flag", past_block, false, false},
      {"the attack's own penetration", KeptReads::with_term(plain, "physical_penetration_flat", 4), false,
       false},
      {"the target's sheet", plain, true, false},
  };
  // The second attack's loss, after the first (made twice) or alone, and how many defenses it took kept.
  auto second = [&](const Case& c, bool after_first) {
    // A fresh run for each call, so the attack made alone shares no kept defense with the one that
    // follows others.
    KeptReads run;
    // The armour of 20 gives the penetration cases something to pierce, and the block of 6, scoped
    // to physical damage, separates the two damage types and the flag that ignores blocks.
    run.talent("T.ward", {ValueModifier::flat("armor", 20),
                          ValueModifier::flat("physical_block_flat", 6).when({{"damage_type", "physical"}})});
    run.talent("T.more", {ValueModifier::flat("armor", 30)});
    GameEngine& engine = run.start();
    run.own("T.ward", "enemy");
    // Twice: only a defense captured again in the same term states is kept.
    for (int i = 0; after_first && i < 2; ++i) run.hit(plain);
    if (c.more_armor) run.own("T.more", "enemy");
    const uint64_t taken = engine.report_records.defense.taken();
    const double loss = run.hit(c.second);
    return std::make_pair(loss, engine.report_records.defense.taken() - taken);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto [loss, taken] = second(c, true);
    // The expected loss comes from a run without the earlier attacks, so the test needs no defense
    // formula of its own and stays valid when that formula changes.
    EXPECT_DOUBLE_EQ(loss, second(c, false).first);
    // Checked besides the loss: an engine that kept nothing would still give the right losses, and
    // the two reusable cases would fail here.
    EXPECT_EQ(taken, c.kept ? 1u : 0u);
  }
}

}  // namespace
}  // namespace wf
