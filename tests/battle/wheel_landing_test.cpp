#include "battle/wheel_landing.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/action_cooldowns.h"
#include "fixtures/engine_fixture.h"
#include "model/contexts/adjustment_context.h"
#include "model/contexts/modifier_context.h"
#include "model/definitions/action_definition.h"
#include "model/records/action_step.h"
#include "model/records/cost_plan.h"
#include "model/records/game_fact.h"
#include "model/records/rule_adjustment.h"
#include "model/records/rule_effect.h"
#include "model/records/value_modifier.h"
#include "platform/record.h"
#include "support/checkpoint_check.h"
#include "support/fact_log.h"
#include "support/rest_check.h"

namespace wf {
namespace {

using fixtures::EngineFixture;
using Phase = RuleAdjustment::Phase;
using Strings = std::vector<std::string>;

struct LandedAction : ActionDefinition {
  std::function<CostPlan(const ActionContext&)> on_costs;
  double damage = 10;
  bool can_evade = false;
  Id mark;            // a status its hit leaves on the enemy, if any
  ActionSteps after;  // steps after the hit (and before the mark)
  CostPlan costs(const ActionContext& context) const override {
    return on_costs ? on_costs(context) : CostPlan();
  }
  ActionSteps steps(const ActionContext&) const override {
    ActionSteps steps{ActionStep::attack([amount = damage, evades = can_evade](const ActionContext&) {
      AttackRequest request(amount, AttackRequest::DamageType::PHYSICAL);
      request.can_evade = evades;
      request.can_crit = false;
      return request;
    })};
    steps.insert(steps.end(), after.begin(), after.end());
    if (!mark.empty())
      steps.push_back(ActionStep::effects(
          [this](const ActionContext&) { return EffectList{RuleEffect::status(mark, Id("enemy"), id)}; }));
    return steps;
  }
};

// The player (100 hp, 40 mp) has "A" (a sure hit of 10, cooldown 2) alone on
// its wheel and owns "B" (a sure hit of 7) beside it, against an enemy of 500
// hp, in a battle waiting at READY. "T.result" notes the reasons asked in the
// SPIN_RESULT phase and answers with `spin_result`; "T.forbid" cancels
// executions while `forbid` is set.
struct LandingBattle {
  LandingBattle() {
    f.scripted("T.result", {}, {Phase::SPIN_RESULT}).on_before = [this](Phase, const AdjustmentContext& c) {
      asked.push_back(c.query().get("reason").as_string());
      return spin_result;
    };
    f.scripted("T.forbid", {}, {Phase::ACTION_PERMISSIONS}).on_before = [this](Phase,
                                                                               const AdjustmentContext&) {
      return forbid ? RuleAdjustments{RuleAdjustment::cancel_action()} : RuleAdjustments{};
    };
    a = &f.content.define<LandedAction>("A");
    a->cooldown_turns = 2;
    f.content.define<LandedAction>("B").damage = 7;
    for (Id id : {"S.short", "S.long"}) f.status(id);
  }
  GameEngine& start(bool duel = false) {
    GameEngine& engine = f.start(9);
    EngineFixture::stand(engine.state.player(), 100, 40);
    EngineFixture::stand(f.add_enemy(), 500, 50);
    f.start_battle(duel);
    for (Id id : {"A", "B", "T.result", "T.forbid"}) f.own(id, "player");
    engine.state.loadout.push_back("A");
    engine.rebuild();
    return engine;
  }
  void spin() {
    ASSERT_EQ(f.engine().spin(), Err::OK);
    f.run();
    ASSERT_EQ(f.engine().error_message, "");
    EXPECT_TRUE(checkpoint_round_trips(f.engine()));
  }
  std::vector<FactRef> facts(Id kind) { return facts_of_kind(f.engine(), kind); }
  Strings kinds(std::initializer_list<Id> wanted) { return fact_kinds(f.engine(), wanted); }
  ActorState& actor(Id id) { return f.engine().state.actor(id); }

  EngineFixture f;
  LandedAction* a;
  RuleAdjustments spin_result;
  bool forbid = false;
  Strings asked;
};

TEST(WheelLandings, ALandingExecutesOrIdlesWithTheFirstReasonThatApplies) {
  struct Case {
    const char* name;
    std::function<void(LandingBattle&)> before;  // before the content is final
    std::function<void(GameEngine&)> setup;      // on the running battle
    std::string reason;                          // empty: executed
    bool asked;                                  // SPIN_RESULT was asked
    double enemy_hp;
    int64_t cooldown_after;
    Strings unpaid = {};
  };
  auto cool = [](GameEngine& e) { ActionCooldowns::start_cooldown(e, "A", 2); };
  const Case cases[] = {
      // Executed: the cooldown it starts does not tick at the end of its landing.
      {"executed", {}, {}, "", false, 490, 2},
      // Running when the landing began: it ticks.
      {"cooldown", {}, cool, "cooldown", true, 500, 1},
      {"auxiliary",
       [](LandingBattle& b) { b.a->category = ActionDefinition::Category::AUXILIARY; },
       {},
       "auxiliary",
       true,
       500,
       0},
      {"prevented", [](LandingBattle& b) { b.forbid = true; }, {}, "prevented", true, 500, 0},
      {"unpaid",
       [](LandingBattle& b) {
         b.a->on_costs = [](const ActionContext&) { return CostPlan().add("mp", 100); };
       },
       {},
       "insufficient_resources",
       true,
       500,
       0,
       {"mp"}},
      {"empty wheel", [](LandingBattle& b) { b.a->weight = 0; }, {}, "empty_wheel", false, 500, 0},
      {"departing",
       {},
       [](GameEngine& e) { e.state.battle.departing_actor = "enemy"; },
       "combat_finished",
       false,
       500,
       0},
      {"subdued",
       {},
       [](GameEngine& e) { e.state.battle.subdued_actor = "enemy"; },
       "combat_finished",
       false,
       500,
       0},
      {"substitute", [](LandingBattle& b) { b.spin_result = {RuleAdjustment::substitute_action("B")}; }, cool,
       "", true, 493, 1},
      // A cancellation suppresses every substitute of the landing.
      {"cancelled substitute",
       [](LandingBattle& b) {
         b.spin_result = {RuleAdjustment::substitute_action("B"), RuleAdjustment::cancel_action()};
       },
       cool, "cooldown", true, 500, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LandingBattle b;
    if (c.before) c.before(b);
    GameEngine& engine = b.start();
    if (c.setup) c.setup(engine);
    const int64_t spins = engine.state.clock.current(GameClock::Unit::SPIN);
    b.spin();
    const BattleState& battle = engine.state.battle;
    const auto idled = b.facts(GameFact::IDLED);
    ASSERT_EQ(idled.size(), c.reason.empty() ? 0u : 1u);
    if (!c.reason.empty()) {
      EXPECT_EQ(idled[0]->data.at("reason"), Value(c.reason));
      EXPECT_EQ(idled[0]->data.at("landing"), Value(c.name == std::string("empty wheel") ? "" : "A"));
      EXPECT_EQ(idled[0]->data.at("unpaid_resources"), Value(Array(c.unpaid.begin(), c.unpaid.end())));
    }
    EXPECT_EQ(b.asked, c.asked ? Strings{c.reason.empty() ? "cooldown" : c.reason} : Strings{});
    EXPECT_DOUBLE_EQ(b.actor("enemy").hp, c.enemy_hp);
    EXPECT_EQ(battle.cooldowns.get("A"), c.cooldown_after);
    EXPECT_EQ(battle.last_spin_idle, !c.reason.empty());
    EXPECT_EQ(engine.state.clock.current(GameClock::Unit::SPIN), spins + 1);
    EXPECT_EQ(b.facts(GameFact::WHEEL_SELECTED).size(), 1u);
    const auto ended = b.facts(GameFact::SPIN_ENDED);
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0]->data.at("spin"), Value(spins + 1));
  }
}

TEST(WheelLandings, EachLandingOfABatchCountsRegeneratesTicksAndIdlesOnDuplicates) {
  for (bool reject : {false, true}) {
    SCOPED_TRACE(reject ? "rejected" : "accepted");
    LandingBattle b;
    b.a->cooldown_turns = 0;
    GameEngine& engine = b.start();
    ActorState& player = b.actor("player");
    player.stats.base.set("hp_regeneration", 5);
    player.stats.base.set("mp_regeneration", 3);
    engine.rebuild();
    player.hp = 50;
    player.mp = 10;
    // Counted in landings: the first expires with the second landing, the other lasts.
    for (auto [id, expires] : {std::pair<const char*, int64_t>{"S.short", 2}, {"S.long", 3}}) {
      StatusRef status = b.f.apply_status(id);
      status->clock = GameClock::Unit::SPIN;
      status->expires_at = expires;
    }
    ASSERT_EQ(b.f.command({RuleEffect::wheel_batch(2, reject, 0)}), Err::OK);
    engine.state.battle.guaranteed_spins = 1;  // the chain stays open past the continuation roll
    b.spin();
    EXPECT_EQ(engine.state.battle.chain_spins, 2);
    EXPECT_EQ(engine.state.clock.current(GameClock::Unit::SPIN), 2);
    EXPECT_DOUBLE_EQ(player.hp, 60);
    EXPECT_DOUBLE_EQ(player.mp, 16);
    EXPECT_EQ(b.facts(GameFact::SPIN_ENDED).size(), 2u);
    const auto idled = b.facts(GameFact::IDLED);
    ASSERT_EQ(idled.size(), reject ? 2u : 0u);
    for (const FactRef& fact : idled) EXPECT_EQ(fact->data.at("reason"), Value("duplicate"));
    EXPECT_TRUE(b.asked.empty());
    EXPECT_DOUBLE_EQ(b.actor("enemy").hp, reject ? 500 : 480);
    ASSERT_EQ(player.effects.size(), 1u);
    EXPECT_EQ(player.effects[0]->definition_id, Id("S.long"));
  }
}

TEST(WheelLandings, ADuelLandingIsAlsoAnActOfTheRivalsOpponent) {
  for (bool duel : {false, true}) {
    SCOPED_TRACE(duel ? "duel" : "plain");
    LandingBattle b;
    GameEngine& engine = b.start(duel);
    b.spin();
    const Strings expected =
        duel ? Strings{"wheel_selected",  "enemy_action_started", "action_used",       "attack_resolved",
                       "action_finished", "spin_ended",           "enemy_action_ended"}
             : Strings{"wheel_selected", "action_used", "attack_resolved", "action_finished", "spin_ended"};
    EXPECT_EQ(b.kinds({GameFact::WHEEL_SELECTED, GameFact::ENEMY_ACTION_STARTED, GameFact::ACTION_USED,
                       GameFact::ATTACK_RESOLVED, GameFact::ACTION_FINISHED, GameFact::SPIN_ENDED,
                       GameFact::ENEMY_ACTION_ENDED}),
              expected);
    const auto selected = b.facts(GameFact::WHEEL_SELECTED);
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected[0]->data.at("actor_id"), Value("player"));
    EXPECT_EQ(selected[0]->data.at("id"), Value("A"));
    // The wheel it was drawn on goes out with it, for the window; the kept draws stay as saved.
    EXPECT_EQ(selected[0]->data.at("ids"), Value(id_array(engine.state.loadout)));
    EXPECT_EQ(selected[0]->data.at("weights").as_array().size(), engine.state.loadout.size());
    ASSERT_EQ(engine.state.battle.last_draws.size(), 1u);
    EXPECT_FALSE(engine.state.battle.last_draws[0].contains("ids"));
    EXPECT_FALSE(engine.state.battle.last_draws[0].contains("weights"));
    // The landing's direct attack is the first of the player's turn in a duel.
    EXPECT_EQ(b.facts(GameFact::ATTACK_RESOLVED)[0]->data.at("first_enemy_direct"), Value(duel));
    if (duel) {
      const auto ended_facts = b.facts(GameFact::ENEMY_ACTION_ENDED);
      ASSERT_FALSE(ended_facts.empty());
      const Dict& ended = ended_facts[0]->data;
      EXPECT_EQ(ended.at("player_alive"), Value(true));
      EXPECT_EQ(ended.at("action_id"), Value("A"));
      EXPECT_EQ(b.facts(GameFact::ENEMY_ACTION_STARTED)[0]->data.at("index"), Value(1));
    }
    EXPECT_EQ(engine.state.battle.phase, BattleState::Phase::READY);
  }
}

// A landing whose last write of the run was a rebuild (a status applied)
// leaves the run at rest through the action's finish, the start of its held
// cooldown after its repeats, and the spin's end; a paid start, whose
// payment rebuilt, leaves it at rest for the facts of its use, and a free
// repeat's start, which wrote nothing a rebuild reads, keeps the rest the
// landing's finish left. A progress write no build reads, answering such a
// fact, rebuilds nothing. A write by hand at the fact shows it: unchecked,
// the hit points stay unclamped past the write; checked, the engine stops.
// A landing that idles, or a free start after the spin's own writes, rests
// nothing: the write rebuilds, clamping them.
TEST(WheelLandings, ALandingKeepsTheRestItsRebuildsLeft) {
  struct Case {
    const char* name;
    Id answered;  // the fact the write answers
    bool repeated;
    bool paid;
    bool forbid;
    bool rests;
  };
  const Case cases[] = {
      {"marked hit", GameFact::SPIN_ENDED, false, false, false, true},
      {"marked hit repeated", GameFact::SPIN_ENDED, true, false, false, true},
      {"idled", GameFact::SPIN_ENDED, false, false, true, false},
      {"paid start", GameFact::ACTION_USED, false, true, false, true},
      {"free start", GameFact::ACTION_USED, false, false, false, false},
      {"free repeat's start", GameFact::ACTION_USED, true, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto play = [&](std::string& error) {
      LandingBattle b;
      b.a->mark = Id("S.short");
      if (c.paid) b.a->on_costs = [](const ActionContext&) { return CostPlan().add("mp", 10); };
      b.forbid = c.forbid;
      b.f.scripted("T.again", {}, {Phase::EXECUTION}).on_before = [](Phase, const AdjustmentContext&) {
        return RuleAdjustments{RuleAdjustment::repeat_execution()};
      };
      b.f.scripted("T.count", {c.answered}).on_react = [](const GameFact&, const RuleContext& context) {
        return EffectList{RuleEffect::progress(context.source_uid, "spins", 1),
                          RuleEffect::publish(std::make_shared<GameFact>(GameFact::NOTICE))};
      };
      GameEngine& engine = b.start();
      b.f.own("T.count");
      if (c.repeated) b.f.own("T.again");
      engine.rebuild();
      ActorState& player = b.actor("player");
      const double hp_max = player.stats.value("hp_max");
      double hp_after_write = 0;
      const auto connection = engine.fact_published.connect([&](const FactRef& fact) {
        if (fact->kind == c.answered) player.hp = hp_max + 100;
        if (fact->kind == GameFact::NOTICE) hp_after_write = player.hp;
      });
      EXPECT_EQ(engine.spin(), Err::OK);
      b.f.run();
      engine.fact_published.disconnect(connection);
      error = engine.error_message;
      if (error.empty()) {
        EXPECT_DOUBLE_EQ(b.actor("enemy").hp, c.forbid ? 500 : c.repeated ? 480 : 490);
      }
      return hp_after_write == hp_max + 100;
    };
    testing_support::expect_rest_shown(play, c.rests);
  }
}

// The steps after a hit that dealt its loss within its task, whose rebuild
// was the hit's last write, keep the run at rest: a chance, a luck check and
// an effects step only read the run, roll and push tasks. A progress write no
// build reads, queued by the last step, then rebuilds nothing; a write by hand
// at the hit's fact shows it (see expect_rest_shown). A hit that missed wrote
// nothing and keeps the rest a paid start left. A hit that deals nothing
// rests nothing, nor one the enemy stores after a paid start: the store
// writes progress the enemy's build reads, without a rebuild.
TEST(WheelLandings, TheStepsAfterAHitKeepTheRestItsLossLeft) {
  enum class Between { NOTHING, CHANCE, LUCK };
  struct Case {
    const char* name;
    double damage;
    Between between;
    bool paid;    // the start pays, and its rebuild leaves the run at rest
    bool missed;  // the enemy evades every hit
    bool stored;  // the enemy stores the hit in progress its build reads
    bool rests;
  };
  const Case cases[] = {
      {"a hit, then the write", 10, Between::NOTHING, false, false, false, true},
      {"a hit, a chance, then the write", 10, Between::CHANCE, false, false, false, true},
      {"a hit, a luck check, then the write", 10, Between::LUCK, false, false, false, true},
      {"a missed hit, after a paid start", 10, Between::NOTHING, true, true, false, true},
      {"a missed hit, after a free start", 10, Between::NOTHING, false, true, false, false},
      {"a hit that deals nothing", 0, Between::NOTHING, false, false, false, false},
      {"a hit the enemy stores, after a paid start", 10, Between::NOTHING, true, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto play = [&](std::string& error) {
      LandingBattle b;
      b.a->damage = c.damage;
      b.a->can_evade = c.missed;
      if (c.paid) b.a->on_costs = [](const ActionContext&) { return CostPlan().add("mp", 10); };
      std::string counted;  // the uid of the instance the write counts on
      const ActionSteps write{ActionStep::effects([&counted](const ActionContext&) {
        return EffectList{RuleEffect::progress(counted, "steps", 1)};
      })};
      if (c.between == Between::NOTHING) b.a->after = write;
      if (c.between == Between::CHANCE)
        b.a->after = {ActionStep::chance("roll", [](const ActionContext&) { return 1.0; }, write, write,
                                         {"won", "lost"})};
      if (c.between == Between::LUCK)
        b.a->after = {ActionStep::luck_check(
            "luck", [](const ActionContext&) { return 100.0; }, write, write)};
      if (c.stored) {
        auto& vault = b.f.scripted("T.vault", {}, {Phase::DAMAGE});
        vault.on_before = [](Phase, const AdjustmentContext&) {
          return RuleAdjustments{RuleAdjustment::store_damage("stored")};
        };
        vault.on_modifiers = [](const ModifierContext& context) {
          const Value* stored = context.progress_at("stored");
          return std::vector<ValueModifier>{ValueModifier::flat("atk", stored ? 1 : 0)};
        };
      }
      b.f.scripted("T.count");
      GameEngine& engine = b.start();
      counted = b.f.own("T.count")->uid;
      if (c.stored) b.f.own("T.vault", "enemy");
      if (c.missed) b.actor("enemy").stats.base.set("evade_chance", 1.0);
      engine.rebuild();
      ActorState& player = b.actor("player");
      const double hp_max = player.stats.value("hp_max");
      bool written = false;
      const auto connection = engine.fact_published.connect([&](const FactRef& fact) {
        if (fact->kind != GameFact::ATTACK_RESOLVED || written) return;
        written = true;
        player.hp = hp_max + 100;
      });
      EXPECT_EQ(engine.spin(), Err::OK);
      b.f.run();
      engine.fact_published.disconnect(connection);
      error = engine.error_message;
      if (error.empty()) {
        EXPECT_EQ(engine.state.find_instance(counted)->progress.at("steps"), Value(1));
        EXPECT_DOUBLE_EQ(b.actor("enemy").hp, c.missed || c.stored ? 500 : 500 - c.damage);
      }
      return written && player.hp == hp_max + 100;
    };
    testing_support::expect_rest_shown(play, c.rests);
  }
}

}  // namespace
}  // namespace wf
