/*
 * Plays battles to their end through the engine and checks what the end leaves behind: outcome,
 * facts, rewards, milestones, returned loans and removed statuses. Most tests share one rig, which
 * registers its content on construction. A test then adjusts the wolf, the bite or the talent
 * lists, calls start() to build the state and open the battle, and may still edit that state
 * before the blow. spin() and command() carry the battle to its end, after which the tests read
 * the engine's last facts and its battle state. The last test needs no battle and checks how a
 * stored reward summary is read back.
 */
#include "battle/battle_end.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "battle/damage_debt.h"
#include "battle/reward_summary.h"
#include "fixtures/engine_fixture.h"
#include "fixtures/fixture_items.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/enemy_definition.h"
#include "model/definitions/event_definition.h"
#include "model/records/attack_request.h"
#include "run/event_instance.h"
#include "run/reward_controller.h"
#include "support/command_check.h"

namespace wf {
namespace {

using EndPhase = BattleState::Phase;
using Strings = std::vector<std::string>;

// One sure hit of `damage` on the action's target.
struct EndingBlow : ActionDefinition {
  // Read each time steps are built, so a test may still set it on the registered definition, as
  // the death action cases do with 1000.
  double damage = 0;
  ActionSteps steps(const ActionContext&) const override {
    // The request lambda runs after this method has returned, so it takes the number itself and
    // not the definition.
    const double amount = damage;
    return ActionSteps{ActionStep::attack([amount](const ActionContext&) {
      AttackRequest request(amount, AttackRequest::DamageType::PHYSICAL);
      // With evasion and criticals off the numbers come out exact: 60 fells the 50 hp wolf in one
      // spin, and a bite of 30 leaves the player 70 of 100.
      request.can_evade = false;
      request.can_crit = false;
      return request;
    })};
  }
};

// An enemy whose closing hook notes the outcome and may grant gold.
struct ClosingWolf : EnemyDefinition {
  double closing_gold = 0;
  std::function<void()> on_close;
  // Mutable because the hook is const. It gains one entry per call, so its length also shows how
  // often the hook ran.
  mutable std::vector<BattleOutcome> outcomes;
  EffectList battle_finished(const RuleContext&, BattleOutcome outcome) const override {
    outcomes.push_back(outcome);
    // Runs inside the hook, before the gold effect is even made, so the callback sees the state as
    // the hook finds it.
    if (on_close) on_close();
    return closing_gold > 0 ? EffectList{RuleEffect::gold(closing_gold)} : EffectList{};
  }
};

// A READY battle against E.wolf (50 hp, gold 100, a sword drop, a closing
// hook that logs) with the player's wheel holding only A.strike (60 damage),
// and the wolf's own A.bite (30 damage) for its death action.
struct BattleEndRig {
  // Definitions go in before start(); tests that need more statuses, talents or events add them to
  // `f.content` or `f` in that same gap.
  BattleEndRig() {
    fixtures::add_item_fixtures(f.content);
    f.content.define<EndingBlow>("A.strike").damage = 60;
    bite = &f.content.define<EndingBlow>("A.bite");
    bite->damage = 30;
    wolf = &f.content.define<ClosingWolf>("E.wolf");
    wolf->reward_gold = 100;
    wolf->reward_items = {{fixtures::SWORD, 1}};
    wolf->actions = {"A.bite"};
    wolf->defeat_milestone = "milestone.wolf";
  }
  // Call once per rig, after the talent lists are filled, since they are handed out here. Changes
  // made to the returned engine's stats or ownership afterwards are followed by a rebuild in the
  // tests.
  GameEngine& start() {
    GameEngine& engine = f.start(9);
    ActorState& player = engine.state.player();
    fixtures::EngineFixture::stand(player, 100, 40);
    player.stats.base.set("inventory_slots", 6);
    player.stats.base.set("equipment_slots", 6);
    fixtures::EngineFixture::stand(f.add_enemy("E.wolf"), 50, 10);
    for (Id id : talents) f.own(id);
    for (Id id : enemy_talents) f.own(id, "enemy");
    f.own("E.wolf", "enemy");
    f.own("A.bite", "enemy");
    f.start_battle();
    f.own("A.strike");
    // Assigned, not appended, so that whatever the start of the battle put on the wheel is gone
    // and every landing can only be the strike.
    engine.state.loadout = {"A.strike"};
    engine.rebuild();
    return engine;
  }
  GameEngine& engine() { return f.engine(); }
  // A failed ASSERT returns from this helper alone; the calling test carries on with its own
  // checks.
  void settled() {
    ASSERT_EQ(engine().error_message, "");
    EXPECT_FALSE(engine().is_busy());
    EXPECT_TRUE(checkpoint_round_trips(engine()));
  }
  void spin() {
    ASSERT_EQ(engine().spin(), Err::OK);
    f.run();
    settled();
  }
  void command(const EffectList& effects) { expect_settled_command(f, effects); }
  Strings kinds() {
    Strings out;
    for (const FactRef& fact : f.engine().last_facts()) out.push_back(fact->kind.str());
    return out;
  }
  // Returns a copy, which stays valid when later commands replace the facts. An empty Dict means
  // that no battle ended.
  Dict ended() {
    for (const FactRef& fact : f.engine().last_facts())
      if (fact->kind == GameFact::BATTLE_ENDED) return fact->data;
    return {};
  }
  int count(const char* kind) {
    // kinds() builds a new vector at each call, so one is kept here to give both iterators the
    // same source.
    Strings all = kinds();
    return static_cast<int>(std::count(all.begin(), all.end(), kind));
  }
  const BattleState& battle() { return engine().state.battle; }

  fixtures::EngineFixture f;
  // Both point at definitions held by `f.content` and own nothing.
  ClosingWolf* wolf = nullptr;
  EndingBlow* bite = nullptr;
  std::vector<Id> talents, enemy_talents;
};

TEST(BattleEnd, AVictoryPacksTheRewardsWhichTheClaimDeliversAndTheSummaryFollows) {
  BattleEndRig rig;
  GameEngine& engine = rig.start();
  rig.spin();
  EXPECT_EQ(rig.battle().phase, EndPhase::ENDED);
  EXPECT_EQ(rig.battle().outcome, BattleOutcome::VICTORY);
  const Dict data = rig.ended();
  EXPECT_EQ(data.at("enemy_id"), Value("E.wolf"));
  EXPECT_EQ(data.at("winner"), Value("player"));
  EXPECT_EQ(data.at("kill"), Value(true));
  // The fact carries the outcome as a plain integer, hence the cast.
  EXPECT_EQ(data.at("outcome"), Value(static_cast<int64_t>(BattleOutcome::VICTORY)));
  EXPECT_FALSE(data.at("defeated_attributes").as_dict().empty());
  EXPECT_EQ(rig.count("outside_entered"), 1);
  EXPECT_EQ(engine.state.history.milestones, std::vector<Id>{"milestone.wolf"});

  // The grants wait; the summary projects them.
  ASSERT_EQ(rig.battle().pending_rewards.size(), 3u);
  EXPECT_EQ(engine.state.gold(), 0);
  // Copied, because the claim rewrites the battle's summary and the promised amounts are compared
  // with the received ones below.
  Dict projected = rig.battle().reward_summary;
  EXPECT_EQ(projected.at("pending"), Value(true));
  EXPECT_EQ(projected.at("gold"), Value(100.0));
  EXPECT_GT(projected.at("experience").as_real(), 0);
  EXPECT_EQ(projected.at("received"), Value(Array{Dict{{"id", fixtures::SWORD}, {"quantity", 1}}}));
  EXPECT_EQ(engine.spin(), Err::UNAVAILABLE);

  // The claim only starts the work; the gold is in hand once run() has pumped the engine until it
  // is idle.
  ASSERT_EQ(RewardController::claim_battle(engine), Err::OK);
  rig.f.run();
  rig.settled();
  EXPECT_TRUE(rig.battle().pending_rewards.empty());
  EXPECT_EQ(engine.state.gold(), 100);
  const Dict received = rig.battle().reward_summary;
  EXPECT_EQ(received.at("pending"), Value(false));
  EXPECT_EQ(received.at("gold"), Value(100.0));
  EXPECT_EQ(received.at("experience"), projected.at("experience"));
  EXPECT_EQ(received.at("received"), projected.at("received"));
}

// Each case gets its own rig, because a battle can end only once.
TEST(BattleEnd, WhoDiedDecidesTheOutcomeAndBothDeadIsADefeat) {
  struct Case {
    const char* name;
    EffectList blows;
    BattleOutcome outcome;
    Id winner;
  };
  // The blows of a case go in as one command. Both deaths must be in place before the outcome is
  // decided, or "both die" would come out as a victory at the first of them.
  const std::vector<Case> cases = {
      {"the enemy dies", {RuleEffect::execute_life("enemy")}, BattleOutcome::VICTORY, "player"},
      {"the player dies",
       {RuleEffect::damage(AttackRequest(1000), "enemy", "player")},
       BattleOutcome::DEFEAT,
       "enemy"},
      {"both die",
       {RuleEffect::execute_life("enemy"), RuleEffect::execute_life("player")},
       BattleOutcome::DEFEAT,
       "enemy"},
      {"the enemy leaves", {RuleEffect::enemy_departure()}, BattleOutcome::ENEMY_ESCAPED, Id()},
      {"the player leaves", {RuleEffect::actor_departure("player")}, BattleOutcome::ESCAPED, Id()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BattleEndRig rig;
    GameEngine& engine = rig.start();
    rig.command(c.blows);
    EXPECT_EQ(rig.battle().phase, EndPhase::ENDED);
    EXPECT_EQ(rig.battle().outcome, c.outcome);
    // When somebody leaves there is no winner, and the fact then holds an empty id instead of
    // lacking the key.
    EXPECT_EQ(rig.ended().at("winner"), Value(c.winner));
    EXPECT_EQ(rig.count("battle_ended"), 1);
    // The way back outside is taken after a victory and after either departure, but not by a dead
    // player.
    EXPECT_EQ(rig.count("outside_entered"), engine.state.player().alive ? 1 : 0);
    // Only a victory is rewarded.
    EXPECT_EQ(rig.battle().pending_rewards.empty(), c.outcome != BattleOutcome::VICTORY);
    EXPECT_EQ(rig.ended().at("kill"), Value(c.outcome == BattleOutcome::VICTORY));
  }
}

// A subdued player lies at 0 hit points or below until the battle is over and
// then wakes at the nearest living value: one hit point, or the live floor
// when that is higher, never above the maximum.
TEST(BattleEnd, ASubduedPlayerWakesAtTheNearestLivingHitPoints) {
  struct Case {
    double live_floor, hp_max, woken;
  };
  // Floor 0 gives 1, floor 5 gives 5, and with a maximum of 0.5 the one hit point is cut down to
  // 0.5.
  for (const Case& c : {Case{0, 100, 1}, Case{5, 100, 5}, Case{0, 0.5, 0.5}}) {
    // The sums 100, 105 and 0.5 differ, which is enough to tell the cases apart in a failure
    // message.
    SCOPED_TRACE(c.live_floor + c.hp_max);
    BattleEndRig rig;
    GameEngine& engine = rig.start();
    ActorState& player = engine.state.player();
    player.stats.base.set("live_hp_floor", c.live_floor);
    player.stats.base.set("hp_max", c.hp_max);
    // Set on the running battle, since the encounter's rules are consulted when the player falls.
    // The outcome is still a defeat, yet the player stays alive.
    engine.state.battle.encounter.player_defeat = EncounterRules::Defeat::SUBDUE;
    engine.rebuild();
    rig.command({RuleEffect::damage(AttackRequest(1000), "enemy", "player")});
    EXPECT_EQ(rig.battle().phase, EndPhase::ENDED);
    EXPECT_EQ(rig.battle().outcome, BattleOutcome::DEFEAT);
    EXPECT_EQ(rig.battle().subdued_actor, Id("player"));
    EXPECT_TRUE(player.alive);
    EXPECT_EQ(player.hp, c.woken);
    ASSERT_EQ(rig.f.passed_over.size(), 1u);
    EXPECT_NE(rig.f.passed_over[0].find("A subdued player at"), std::string::npos);
  }
}

TEST(BattleEnd, ADeadEnemyPerformsItsAnnouncedActionOnlyWhenItIsTheOneThatDied) {
  struct Case {
    const char* name;
    bool player_source;  // the death-action source sits with the player, else with the enemy
    double bite;
    EffectList blows;  // none: the player's spin strikes
    // Two are the strike and the answering bite, one is the killing damage alone, and none means
    // that execute_life resolves no attack.
    int attacks;
    double player_hp, enemy_hp;
    BattleOutcome outcome;
  };
  const std::vector<Case> cases = {
      {"the dead enemy bites back", true, 30, {}, 2, 70, 0, BattleOutcome::VICTORY},
      {"a lethal last bite is a defeat", true, 1000, {}, 2, 0, 0, BattleOutcome::DEFEAT},
      // The winner is the enemy: its action would target itself.
      {"a living enemy does not strike itself",
       false,
       30,
       {RuleEffect::damage(AttackRequest(1000), "enemy", "player")},
       1,
       0,
       50,
       BattleOutcome::DEFEAT},
      {"nobody acts when both died",
       false,
       30,
       {RuleEffect::execute_life("enemy"), RuleEffect::execute_life("player")},
       0,
       0,
       50,
       BattleOutcome::DEFEAT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BattleEndRig rig;
    rig.f.scripted("T.grudge", {}, {AdjustmentPhase::BATTLE_END}).on_before = [](AdjustmentPhase,
                                                                                 const AdjustmentContext&) {
      return RuleAdjustments{RuleAdjustment::death_action("enemy")};
    };
    (c.player_source ? rig.talents : rig.enemy_talents).push_back("T.grudge");
    rig.bite->damage = c.bite;
    GameEngine& engine = rig.start();
    // Set by hand so that the announced action is the bite whatever the enemy would have chosen.
    engine.state.battle.enemy_intent = "A.bite";
    if (c.blows.empty())
      rig.spin();
    else
      rig.command(c.blows);
    EXPECT_EQ(rig.count("attack_resolved"), c.attacks);
    // Hit points can fall below zero: a bite of 1000 takes far more than the player's 100, and the
    // table writes that as 0.
    EXPECT_DOUBLE_EQ(std::max(engine.state.player().hp, 0.0), c.player_hp);
    // The expected enemy hit points count only for a survivor, which is the wolf that does not
    // strike itself.
    if (engine.state.actor("enemy").alive) {
      EXPECT_DOUBLE_EQ(engine.state.actor("enemy").hp, c.enemy_hp);
    }
    // Set in all four cases, so it tells that the question was settled and not that somebody
    // acted.
    EXPECT_TRUE(rig.battle().death_action_resolved);
    EXPECT_EQ(rig.battle().phase, EndPhase::ENDED);
    EXPECT_EQ(rig.battle().outcome, c.outcome);
  }
}

TEST(BattleEnd, WithoutVictoryRewardsTheMilestoneAndTheClosingHookStillCome) {
  BattleEndRig rig;
  rig.wolf->closing_gold = 7;
  rig.f.content.define<EventDefinition>("event.end.ambush").nodes[Id("start")] = EventNode::make("伏击。");
  GameEngine& engine = rig.start();
  // Switches off the 100 gold, the experience and the sword. The final 7 gold can therefore come
  // only from the closing hook.
  engine.state.battle.encounter.grant_rewards = false;
  // Fought from an entry event on the road: the won battle is the step's journey experience.
  auto ambush = std::make_shared<EventInstance>();
  // The battle finds its event through the active uid, so the instance must be in the list under
  // that same uid.
  ambush->uid = "i00000077";
  ambush->definition_id = Id("event.end.ambush");
  ambush->node = Id("start");
  ambush->combat = true;
  engine.state.events.instances.push_back(ambush);
  engine.state.events.active_uid = ambush->uid;
  engine.state.journey.phase = JourneyState::Phase::TRAVEL;
  rig.command({RuleEffect::execute_life("enemy")});
  EXPECT_EQ(rig.count("journey_experienced"), 1);
  EXPECT_EQ(engine.state.journey.experienced, std::vector<Id>{"battle"});
  EXPECT_EQ(rig.battle().outcome, BattleOutcome::VICTORY);
  EXPECT_TRUE(rig.battle().pending_rewards.empty());
  EXPECT_TRUE(rig.battle().reward_summary.empty());
  EXPECT_EQ(engine.state.history.milestones, std::vector<Id>{"milestone.wolf"});
  EXPECT_EQ(rig.wolf->outcomes, std::vector<BattleOutcome>{BattleOutcome::VICTORY});
  EXPECT_EQ(engine.state.gold(), 7);
}

TEST(BattleEnd, AForcedDepartureSharesTheRewardsOrIsRefusedByTheEncounter) {
  BattleEndRig rig;
  GameEngine& engine = rig.start();
  // Being a stage boss does not stop this departure. Half of the wolf's 100 gold is paid straight
  // out, with nothing left to claim.
  engine.state.battle.is_stage_boss = true;
  rig.command({RuleEffect::actor_departure("player", true, 0.5)});
  EXPECT_EQ(rig.battle().outcome, BattleOutcome::ESCAPED);
  EXPECT_TRUE(rig.battle().pending_rewards.empty());
  EXPECT_EQ(engine.state.gold(), 50);  // at once, with the reason "escape"
  EXPECT_EQ(rig.count("experience_gained"), 1);

  BattleEndRig refused;
  GameEngine& other = refused.start();
  other.state.battle.encounter.allow_forced_player_escape = false;
  refused.command({RuleEffect::actor_departure("player", false, 1.0)});
  // A refused departure leaves no trace: the battle is still waiting for the player's next spin.
  EXPECT_EQ(refused.battle().phase, EndPhase::READY);
  EXPECT_TRUE(refused.battle().departing_actor.empty());
}

TEST(BattleEnd, DebtsSettleBeforeTheOutcomeAndLentItemsComeBack) {
  BattleEndRig rig;
  InstanceRef sword;
  Id owner_at_close;  // the closing hook already sees the item back with the player
  // `sword` is captured by reference because it is assigned only after start(); the hook reads it
  // when the battle closes.
  rig.wolf->on_close = [&] { owner_at_close = sword->owner_id; };
  GameEngine& engine = rig.start();
  sword = rig.f.own(fixtures::SWORD);
  rig.command({RuleEffect::borrow_equipment(sword->uid, "enemy")});
  EXPECT_EQ(sword->owner_id, Id("enemy"));
  EXPECT_TRUE(sword->equipped);
  // Owed to the player as the enemy dies: committed first, so it is a defeat.
  DamageDebt::add(engine, 1000, "enemy", "player", Query{{"actor_id", "enemy"}},
                  RuleAdjustment::defer_death(GameClock::Unit::CHAIN, 3), nullptr);
  // The debt is deferred by three chains and would not be due yet. The end of the battle calls it
  // in early, and 1000 against 100 hit points kills the player too.
  rig.command({RuleEffect::execute_life("enemy")});
  EXPECT_TRUE(engine.state.scheduled_damage.empty());
  EXPECT_FALSE(engine.state.player().alive);
  EXPECT_EQ(rig.battle().outcome, BattleOutcome::DEFEAT);
  EXPECT_EQ(sword->owner_id, Id("player"));
  EXPECT_EQ(owner_at_close, Id("player"));
  // The enemy had the sword equipped; it returns to the player's keeping but is not put on.
  EXPECT_FALSE(sword->equipped);
  EXPECT_TRUE(rig.battle().item_loans.empty());
}

TEST(BattleEnd, StatusesBoundToTheBattleEndWithItAndADuelsCopiedItemsLeave) {
  BattleEndRig rig;
  rig.f.status("S.rage");
  rig.f.status("S.scar").ends_with_battle = false;
  GameEngine& engine = rig.start();
  for (Id id : {"S.rage", "S.scar"}) {
    StatusRef status = rig.f.apply_status(id);
    // Both statuses get the same clock and deadline, so `ends_with_battle` is the one thing that
    // sets them apart.
    status->clock = GameClock::Unit::ADVANCE;
    status->expires_at = 10;
  }
  // Turns the ordinary wolf battle into a duel just for its end, with the enemy's potion standing
  // in for a copied item.
  engine.state.battle.encounter.rival_duel = true;
  engine.state.battle.rival_history = RunHistory();
  InstanceRef copied = rig.f.own(fixtures::POTION, "enemy");
  engine.rebuild();
  rig.command({RuleEffect::execute_life("enemy")});
  std::vector<Id> left;
  for (const StatusRef& status : engine.state.player().effects) left.push_back(status->definition_id);
  EXPECT_EQ(left, std::vector<Id>{"S.scar"});
  // The copy is gone from the whole state, not merely taken from the enemy, while the enemy's own
  // E.wolf entry below remains.
  EXPECT_EQ(engine.state.find_instance(copied->uid), nullptr);
  EXPECT_NE(engine.state.find_owned("enemy", "E.wolf"), nullptr);
}

TEST(RewardSummary, AStoredSummaryIsNormalisedOnReading) {
  Dict out;
  const Dict stored{
      {"enemy_id", "E.wolf"},
      {"pending", false},
      {"gold", 5},
      {"experience", 2.5},
      {"received", Array{Dict{{"id", "x"}, {"quantity", 1}}, Dict{{"id", "x"}, {"quantity", 2}}}},
      {"growth", Array{Dict{{"stat", "atk"}, {"amount", 1}}}}};
  // Whole numbers come back as reals, 5 as 5.0, and the two entries for "x" merge into one of
  // quantity 1 + 2 = 3.
  ASSERT_EQ(RewardSummary::from_record(Value(stored), out), Err::OK);
  EXPECT_EQ(out.at("gold"), Value(5.0));
  EXPECT_EQ(out.at("received"), Value(Array{Dict{{"id", "x"}, {"quantity", 3}}}));
  EXPECT_EQ(out.at("growth"), Value(Array{Dict{{"stat", "atk"}, {"amount", 1.0}}}));
  // An empty record is valid and means no summary; it also clears what the earlier reading left in
  // `out`.
  ASSERT_EQ(RewardSummary::from_record(Value(Dict{}), out), Err::OK);
  EXPECT_TRUE(out.empty());
  Dict broken = stored;
  // The entry lacks its quantity, and that one gap rejects the whole record instead of being
  // filled with a default.
  broken.set("received", Array{Dict{{"id", "x"}}});
  EXPECT_EQ(RewardSummary::from_record(Value(broken), out), Err::INVALID_DATA);
  EXPECT_EQ(RewardSummary::from_record(Value("summary"), out), Err::INVALID_DATA);
}

}  // namespace
}  // namespace wf
