/*
 * Takes hit points from actors, or gives them back, and checks who dies, who waits, who is revived
 * and which facts come out. start() builds a new engine with scripted talents, own() hands them
 * out, and lose() or command() runs one command whose facts kinds() lists in order. Two parts of
 * the rules are replaced: settled damage is recorded instead of dealt, and the step that finishes
 * a battle is taken out. Each start() drops the engine before it, so references from an earlier
 * start() must not be used again.
 */
#include "battle/life_rules.h"

#include <gtest/gtest.h>

#include "fixtures/engine_fixture.h"
#include "fixtures/progression_fixture.h"
#include "model/definitions/character_definition.h"
#include "model/definitions/enemy_definition.h"
#include "support/checkpoint_check.h"

namespace wf {
namespace {

using fixtures::EngineFixture;
using Phase = RuleAdjustment::Phase;
using Unit = GameClock::Unit;

// A player at 20 of 100 hit points and an enemy at 50 of 900; the talents
// offer deferrals and revivals for the player. reset() begins again.
struct Life : ::testing::Test {
  GameEngine& start(const std::function<void(GameEngine&)>& setup = {}) {
    fixture = std::make_unique<EngineFixture>();
    EngineFixture& f = *fixture;
    f.scripted("T.undying", {}, {Phase::MORTALITY}).on_before = [](Phase, const AdjustmentContext&) {
      return RuleAdjustments{RuleAdjustment::defer_death(Unit::CHAIN, 1)};
    };
    // The first argument tells whether the revival consumes the talent. The share of 0.5 brings
    // the player back at 50 of 100 hit points.
    f.scripted("T.phoenix", {}, {Phase::DEATH}).on_before = [](Phase, const AdjustmentContext&) {
      return RuleAdjustments{RuleAdjustment::resurrect(true, 0.5, 0.5, false)};
    };
    f.scripted("T.angel", {}, {Phase::DEATH}).on_before = [](Phase, const AdjustmentContext&) {
      return RuleAdjustments{RuleAdjustment::resurrect(false, 1.0, 1.0, false)};
    };
    f.scripted("T.husk", {}, {Phase::DEATH}).on_before = [](Phase, const AdjustmentContext&) {
      RuleAdjustment revival = RuleAdjustment::resurrect(false, 1.0, 0.0, false);
      revival.edit_details().discard_body = true;
      return RuleAdjustments{revival};
    };
    f.content.define<CharacterDefinition>("C.soul");  // a player in a body is a character
    EnemyDefinition& boss = f.content.define<EnemyDefinition>("E.boss");
    boss.rank = EnemyDefinition::Rank::BOSS;
    // Keeps the effect instead of dealing it, so that a test can read the strike itself.
    f.rules->dispatch.set(RuleEffect::Kind::SETTLED_DAMAGE,
                          [this](GameEngine&, const EffectRef& effect) { settled.push_back(effect); });
    // Deaths are looked at here before a battle's end decides anything.
    f.rules->settle_chain.set(SettleChain::Step::FINISH_BATTLE, nullptr);
    GameEngine& engine = f.start(3);
    ActorState& player = engine.state.player();
    player.stats.base = {{"hp_max", 100}, {"mp_max", 40}};
    player.hp = 20;
    player.initialized = true;
    ActorState& enemy = f.add_enemy();
    enemy.stats.base = {{"hp_max", 900}};
    enemy.hp = 50;
    enemy.initialized = true;
    // Runs before the rebuild, so that what it writes to the stats is already counted when the
    // test begins.
    if (setup) setup(engine);
    engine.rebuild();
    return engine;
  }
  EngineFixture& f() { return *fixture; }
  ActorState& player() { return f().engine().state.player(); }
  InstanceRef own(Id id, Id owner = "player") {
    InstanceRef made = f().own(id, owner);
    f().engine().rebuild();
    return made;
  }
  // One command that takes the hit points through the life rules and publishes.
  void lose(double amount, bool damage, Id target = "player") {
    fixtures::run_as_command(f(), [this, amount, damage, target] {
      GameEngine& engine = f().engine();
      // The loss hands its facts back without publishing them, so they are published here, within
      // the same command, for kinds() to find. The query names the enemy as the actor.
      LifeChange change = LifeRules::lose_hp(engine, target, amount, Query{{"actor_id", "enemy"}}, damage);
      engine.publish_all(change.facts);
    });
    ASSERT_EQ(f().engine().error_message, "");
  }
  void command(const EffectRef& effect) {
    ASSERT_EQ(f().command({effect}), Err::OK);
    ASSERT_EQ(f().engine().error_message, "");
  }
  std::vector<std::string> kinds() {
    std::vector<std::string> lines;
    for (const FactRef& fact : f().engine().last_facts())
      if (fact->kind != GameFact::BUILD_CHANGED) lines.push_back(fact->kind.str());
    return lines;
  }
  std::unique_ptr<EngineFixture> fixture;
  EffectList settled;
};

using Strings = std::vector<std::string>;

TEST_F(Life, LossesKillOrLeaveTheLiveFloor) {
  struct Case {
    const char* name;
    double floor;
    double hp;
    double amount;
    bool damage;
    double hp_after;
    bool alive;
    Strings facts;
  };
  // With 10 hit points and a floor of 1, a loss of 9.6 leaves 0.4, which is raised to 1; a loss of
  // 10 leaves exactly 0, and there the floor no longer helps. A resource loss of 30 from 20 stops
  // at 0, where damage goes on to -10.
  for (const Case& c : {Case{"a resource loss stops at 0", 0, 20, 30, false, 0, false, {"died"}},
                        Case{"damage goes below 0", 0, 20, 30, true, -10, false, {"died"}},
                        Case{"the floor holds a living actor", 1, 10, 9.6, true, 1, true, {}},
                        Case{"at exactly 0 the floor does not", 1, 10, 10, true, 0, false, {"died"}}}) {
    SCOPED_TRACE(c.name);
    start([&](GameEngine& e) {
      e.state.player().stats.base.set("live_hp_floor", c.floor);
      e.state.player().hp = c.hp;
    });
    lose(c.amount, c.damage);
    EXPECT_DOUBLE_EQ(player().hp, c.hp_after);
    EXPECT_EQ(player().alive, c.alive);
    EXPECT_EQ(kinds(), c.facts);
    EXPECT_TRUE(checkpoint_round_trips(f().engine()));
  }
}

// A maximum driven to 0 or below holds a living actor at 0 hit points only
// until the next loss of any size: it must not stand there for the rest of
// the battle.
TEST_F(Life, AnActorWithoutRoomForLifeDiesAtItsNextLoss) {
  for (double hp_max : {0.0, -50.0, -3.4e45})
    for (bool damage : {true, false}) {
      SCOPED_TRACE(testing::Message() << hp_max << (damage ? " damage" : " resource loss"));
      start([hp_max](GameEngine& e) { e.state.player().stats.base.set("hp_max", hp_max); });
      // The rebuild has already brought the 20 hit points down to 0, yet that alone does not kill;
      // the loss of 1 below does.
      EXPECT_EQ(player().hp, 0);
      EXPECT_TRUE(player().alive);
      lose(1, damage);
      EXPECT_FALSE(player().alive);
      EXPECT_EQ(kinds(), Strings{"died"});
    }
}

TEST_F(Life, ADeferredDeathHoldsUntilItsTickAndAHealingEndsIt) {
  GameEngine& engine = start();
  own("T.undying");
  // 20 - 30 leaves -10 with the player still alive. The grace of one chain is stored as the chain
  // number at which it ends, here 1.
  lose(30, true);
  EXPECT_EQ(kinds(), Strings{"death_deferred"});
  EXPECT_TRUE(player().alive);
  EXPECT_EQ(Value(player().death_grace),
            Value(Dict{{"unit", static_cast<int64_t>(Unit::CHAIN)}, {"until", 1}}));
  EXPECT_TRUE(checkpoint_round_trips(f().engine()));

  // Each lose() is a command of its own, but the chain clock has not moved, so no second deferral
  // is published. The sum is -10 - 5 - 500 = -515.
  lose(5, true);     // the same chain
  lose(500, false);  // a resource loss never kills while death waits, and takes all it asks
  EXPECT_TRUE(player().alive);
  EXPECT_EQ(kinds(), Strings{});
  EXPECT_EQ(player().hp, -515);

  // 530 from -515 gives 15. Back above 0, the player loses the grace, and a later death has to be
  // deferred anew.
  command(RuleEffect::resource_change(ResourceRequest(530, "hp")));
  EXPECT_EQ(player().hp, 15);
  EXPECT_TRUE(player().death_grace.empty());

  player().hp = 1;
  lose(30, true);
  // Moves the chain clock to the end of the second grace, after which even a loss of 1 kills.
  // T.undying is still owned but does not put the death off again.
  engine.state.clock.begin(Unit::CHAIN);
  lose(1, true);
  EXPECT_FALSE(player().alive);
  EXPECT_EQ(kinds(), Strings{"died"});
}

TEST_F(Life, AnExecutionAsksNoDeferralButARevivalStillSaves) {
  for (bool revival : {false, true}) {
    SCOPED_TRACE(revival);
    start();
    own("T.undying");
    if (revival) own("T.angel");
    lose(30, true);
    ASSERT_TRUE(player().alive);
    // The player stands at -10 under a grace. The execution takes 1 more, so the fact reports a
    // loss of 1 and the hit points end at -11. T.angel answers the death itself and brings back
    // the full 100.
    command(RuleEffect::execute_life("player"));
    const Strings expected =
        revival ? Strings{"resource_lost", "died", "revived"} : Strings{"resource_lost", "died"};
    EXPECT_EQ(kinds(), expected);
    const FactRef lost = f().engine().last_facts().front();
    EXPECT_EQ(lost->data.at("reason").as_string(), "execution");
    EXPECT_EQ(lost->data.at("actual").as_real(), 1);
    EXPECT_EQ(player().alive, revival);
    EXPECT_EQ(player().hp, revival ? 100 : -11);
    EXPECT_TRUE(checkpoint_round_trips(f().engine()));
  }
}

TEST_F(Life, TheRevivalWithTheHighestClaimIsChosen) {
  struct Case {
    const char* name;
    std::vector<Id> sources;
    Id chosen;
    Strings facts;
    double hp;
  };
  // In the first case T.phoenix is owned before T.angel and still loses, because it would be
  // consumed. The order of owning decides between the two in the second case, which both keep
  // their source.
  for (const Case& c : {Case{"keeping the source beats consuming it",
                             {"T.phoenix", "T.angel"},
                             "T.angel",
                             {"died", "revived"},
                             100},
                        Case{"the earlier of two that keep their source",
                             {"T.angel", "T.husk"},
                             "T.angel",
                             {"died", "revived"},
                             100},
                        Case{"a consumed source is removed",
                             {"T.phoenix"},
                             "T.phoenix",
                             {"died", "removed", "revived"},
                             50}}) {
    SCOPED_TRACE(c.name);
    GameEngine& engine = start();
    for (Id id : c.sources) own(id);
    lose(30, true);
    EXPECT_EQ(kinds(), c.facts);
    EXPECT_EQ(player().hp, c.hp);
    EXPECT_TRUE(player().alive);
    for (const FactRef& fact : engine.last_facts())
      if (fact->kind == GameFact::REVIVED) {
        EXPECT_EQ(fact->data.at("source_id").as_string(), c.chosen.str());
      }
    // T.phoenix must still be owned exactly when the player had it and another source was chosen:
    // a source that was not used is not spent.
    EXPECT_EQ(engine.state.find_owned("player", "T.phoenix") != nullptr,
              std::find(c.sources.begin(), c.sources.end(), Id("T.phoenix")) != c.sources.end() &&
                  c.chosen != Id("T.phoenix"));
    EXPECT_TRUE(checkpoint_round_trips(f().engine()));
  }
}

// Deaths in one battle: the revival limit, subduing, the rival's own run and
// duels each decide whether the player or the rival comes back.
TEST_F(Life, BattlesLimitRevivalsSubdueAndLetTheRivalsTravellerDepart) {
  struct Case {
    const char* name;
    std::function<void(GameEngine&)> setup;
    Id target;
    int deaths;
    Strings last_facts;
    bool alive;
    Id departing = {}, subdued = {};
  };
  using Defeat = EncounterRules::Defeat;
  // T.angel would bring the target back after a death; each row shows how the battle's rules
  // change that. With a limit of 1 the first death is revived and the second is not. In the
  // rival's simulation four deaths are revived and the fifth makes the player depart, still alive.
  const std::vector<Case> cases = {
      {"a limit of 1 makes the second death final",
       [](GameEngine& e) { e.state.player().stats.base.set("revival_limit", 1); },
       "player",
       2,
       {"died"},
       false},
      {"a subduing encounter subdues instead",
       [](GameEngine& e) {
         e.state.player().stats.base.set("revival_limit", 1);
         e.state.battle.encounter.player_defeat = Defeat::SUBDUE;
       },
       "player",
       2,
       {"subdued"},
       true,
       Id(),
       "player"},
      {"the rival's traveller departs on its fifth death",
       [](GameEngine& e) { e.state.rival_simulation = true; },
       "player",
       5,
       {},
       true,
       "player"},
      {"in a boss battle it always revives",
       [](GameEngine& e) {
         e.state.rival_simulation = true;
         // The rank comes from the definition, so pointing the enemy to E.boss makes this a boss
         // battle, and a sixth death is still revived where the fifth would have ended in a
         // departure.
         e.state.actor("enemy").definition_id = "E.boss";
       },
       "player",
       6,
       {"died", "revived"},
       true},
      {"the rival in a duel is never revived",
       [](GameEngine& e) { e.state.battle.encounter.rival_duel = true; },
       "enemy",
       1,
       {"died"},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameEngine& engine = start();
    own("T.angel", c.target);
    f().start_battle();
    c.setup(engine);
    engine.rebuild();
    // 10000 is above either maximum, 100 and 900, so each pass is one death, provided the death
    // before it was revived.
    for (int i = 0; i < c.deaths; ++i) lose(10000, true, c.target);
    EXPECT_EQ(kinds(), c.last_facts);
    EXPECT_EQ(engine.state.actor(c.target).alive, c.alive);
    EXPECT_EQ(engine.state.battle.departing_actor, c.departing);
    EXPECT_EQ(engine.state.battle.subdued_actor, c.subdued);
    // A departing player leaves with full hit points, not with those the deadly loss left.
    if (!c.departing.empty()) {
      EXPECT_EQ(player().hp, 100);
    }
    // Nothing more is lost by a subdued or departing actor.
    const double hp = engine.state.actor(c.target).hp;
    lose(10, true, c.target);
    if (!c.subdued.empty() || !c.departing.empty()) {
      EXPECT_EQ(engine.state.actor(c.target).hp, hp);
      EXPECT_EQ(kinds(), Strings{});
    }
    EXPECT_TRUE(checkpoint_round_trips(f().engine()));
  }
}

TEST_F(Life, ARevivalOutOfItsBodyStrikesTheEnemyWithTheBodysHitPoints) {
  GameEngine& engine = start([](GameEngine& e) {
    e.state.player().definition_id = "C.soul";
    e.state.player().stats.base.set("hp_max", 900);
  });
  own("T.husk");
  f().start_battle();
  lose(1000, true);
  ASSERT_EQ(settled.size(), 1u);
  // The amount is the body's maximum of 900, neither the 20 hit points it had nor the 1000 lost.
  EXPECT_EQ(settled[0]->attack_request->amount, 900);
  EXPECT_EQ(settled[0]->attack_request->damage_type, AttackRequest::DamageType::TRUE_DAMAGE);
  EXPECT_TRUE(settled[0]->attack_request->reflection);
  EXPECT_EQ(settled[0]->target_actor_id, Id("enemy"));
  EXPECT_EQ(settled[0]->source_uid, engine.state.find_owned("player", "T.husk")->uid);
}

TEST_F(Life, RestoringLifeRaisesToAtLeastTheAmountAndNeverLowers) {
  struct Case {
    double hp;
    double amount;
    double hp_after;
    Strings facts;
  };
  // The amount is a level to reach, not a sum to add. From -5 to 1 recovers 6; 50 is already past
  // 1 and publishes nothing; 500 stops at the maximum of 100, so 50 are recovered.
  for (const Case& c : {Case{-5, 1, 1, {"resource_recovered"}}, Case{50, 1, 50, {}},
                        Case{50, 500, 100, {"resource_recovered"}}}) {
    SCOPED_TRACE(c.hp);
    start();
    player().hp = c.hp;
    EffectRef restore = RuleEffect::restore_hp(c.amount);
    command(restore);
    EXPECT_EQ(player().hp, c.hp_after);
    EXPECT_EQ(kinds(), c.facts);
    if (!c.facts.empty()) {
      EXPECT_EQ(f().engine().last_facts().front()->data.at("actual").as_real(), c.hp_after - c.hp);
    }
  }
}

}  // namespace
}  // namespace wf
