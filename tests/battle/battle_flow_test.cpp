#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "battle/battle_start.h"
#include "battle/battle_state.h"
#include "battle/enemy_turns.h"
#include "fixtures/engine_fixture.h"
#include "fixtures/fixture_rival.h"
#include "fixtures/fixture_sure_hit.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/enemy_definition.h"
#include "platform/value_codec.h"
#include "support/checkpoint_check.h"
#include "support/fact_log.h"

namespace wf {
namespace {

using BattleFlowAction = fixtures::SureHitAction;

// A player with a wheel of one strike against an ogre that claws and howls and
// rises again once; statuses: the strike burns the enemy for 2 an act, the
// howl chills the player for 1 at each end of its chain, twice.
struct BattleFlowRig {
  explicit BattleFlowRig(double chain_limit = 1) {
    auto& burn = f.status("flow.burn");
    burn.clock = GameClock::Unit::ENEMY_ACTION;
    burn.duration = 2;
    burn.on_ticked = [](const RuleContext&) { return EffectList{fixtures::hp_loss_effect("enemy", 2)}; };
    auto& chill = f.status("flow.chill");
    chill.clock = GameClock::Unit::CHAIN;
    chill.duration = 2;
    chill.on_ticked = [](const RuleContext&) { return EffectList{fixtures::hp_loss_effect("player", 1)}; };

    auto& strike = action("flow.strike", 15);
    strike.extra = [] { return EffectList{RuleEffect::status("flow.burn", "enemy", "strike")}; };
    action("flow.claw", 6);
    action("flow.howl", 0).extra = [] {
      return EffectList{RuleEffect::status("flow.chill", "player", "howl")};
    };
    action("flow.wait", 0);

    auto& ogre = f.content.define<EnemyDefinition>("flow.ogre");
    ogre.base_stats = {{"hp_max", 30}, {"mp_max", 5}};
    ogre.actions = {"flow.howl", "flow.claw"};
    ogre.next_phase_id = "flow.ogre.risen";
    auto& risen = f.content.define<EnemyDefinition>("flow.ogre.risen");
    risen.base_stats = {{"hp_max", 20}, {"mp_max", 8}};
    risen.actions = {"flow.claw"};
    if (chain_limit > 0) stat("player_chain_limit", chain_limit);
  }
  BattleFlowAction& action(Id id, double damage) {
    auto& made = f.content.define<BattleFlowAction>(id);
    made.damage = damage;
    actions[id.str()] = &made;
    return made;
  }
  EnemyDefinition& enemy(Id id, std::vector<Id> actions, StatMap stats = {{"hp_max", 1000}}) {
    auto& made = f.content.define<EnemyDefinition>(id);
    made.actions = std::move(actions);
    made.base_stats = std::move(stats);
    return made;
  }
  // A player stat given by a talent.
  void stat(Id id, double value) {
    const Id talent("T.flow." + id.str());
    f.scripted(talent).on_modifiers = [id, value](const ModifierContext&) {
      return std::vector<ValueModifier>{ValueModifier::flat(id, value)};
    };
    talents.push_back(talent);
  }
  GameEngine& start(std::vector<Id> loadout = {"flow.strike"}, int64_t seed = 3) {
    GameEngine& engine = f.start(seed);
    for (Id id : talents) f.own(id);
    for (Id id : loadout) {
      f.own(id);
      engine.state.loadout.push_back(id);
    }
    fixtures::EngineFixture::stand(engine.state.player(), 100, 20);
    engine.state.player().stats.base = {{"hp_max", 100}, {"mp_max", 20}, {"roulette_capacity", 10}};
    engine.rebuild();
    return engine;
  }
  // Pumps frame by frame under the task budget; the checkpoint after the
  // command round-trips.
  void settle() {
    GameEngine& engine = f.engine();
    for (int frame = 0; frame < 100000 && engine.is_busy(); ++frame) engine.pump(128);
    ASSERT_FALSE(engine.is_busy());
    ASSERT_EQ(engine.error_message, "");
    EXPECT_TRUE(checkpoint_round_trips(engine));
  }
  // A duel against a rival whose adoption gives it copies of its actions;
  // queued and started, waiting for "confirm".
  GameEngine& start_duel(std::vector<Id> rival_actions, int64_t seed) {
    enemy("flow.rival", rival_actions, {{"hp_max", 500}});
    GameEngine& engine = start({"flow.strike"}, seed);
    fixtures::seat_rival(engine, rival_actions, {{"hp_max", 500}});
    EncounterRules duel;
    duel.rival_duel = true;
    BattleStart::queue_start(engine, "flow.rival", true, false, duel);
    command({});
    return engine;
  }
  void battle(Id enemy) {
    ASSERT_EQ(f.engine().start_battle(enemy), Err::OK);
    settle();
  }
  void spin() {
    ASSERT_EQ(f.engine().spin(), Err::OK);
    settle();
  }
  void command(const EffectList& effects) {
    ASSERT_EQ(f.engine().begin(effects), Err::OK);
    settle();
  }
  size_t count(Id kind, const char* actor = nullptr) {
    size_t n = 0;
    for (const FactRef& fact : f.engine().last_facts()) {
      const Value* id = fact->data.find("actor_id");
      n += fact->kind == kind && (actor == nullptr || (id && id->is_string() && id->as_string() == actor));
    }
    return n;
  }
  std::vector<std::string> kinds() { return fact_log(f.engine(), false); }
  const ActorState& ogre() { return f.engine().state.actor("enemy"); }

  fixtures::EngineFixture f;
  std::vector<Id> talents;
  std::map<std::string, BattleFlowAction*> actions;  // editable until the engine starts
};

std::vector<std::string> flow_without(std::vector<std::string> kinds,
                                      const std::vector<std::string>& dropped) {
  kinds.erase(std::remove_if(kinds.begin(), kinds.end(),
                             [&](const std::string& k) {
                               return std::find(dropped.begin(), dropped.end(), k) != dropped.end();
                             }),
              kinds.end());
  return kinds;
}

TEST(BattleFlow, ABattleByCommandsPlaysRoundsTicksStatusesAndChangesTheEnemysForm) {
  BattleFlowRig rig;
  GameEngine& engine = rig.start();
  const BattleState& battle = engine.state.battle;
  rig.battle("flow.ogre");
  EXPECT_EQ(battle.phase, BattleState::Phase::READY);
  EXPECT_EQ(battle.round_number, 1);
  EXPECT_EQ(rig.ogre().hp, 30);
  EXPECT_EQ(rig.ogre().mp, 5);
  EXPECT_EQ(battle.enemy_intent, Id("flow.howl"));
  EXPECT_EQ(engine.state.pending_battle, Id());
  EXPECT_EQ(engine.state.clock.current(GameClock::Unit::BATTLE), 1);
  EXPECT_EQ(engine.state.clock.current(GameClock::Unit::CHAIN), 1);
  const auto opening = flow_without(rig.kinds(), {"acquired"});
  EXPECT_EQ(opening, (std::vector<std::string>{"battle_started", "player_chain_started"}));

  // Round 1: the strike lands and burns, the chain ends at its limit, the ogre howls.
  rig.spin();
  const std::vector<std::string> round = {"action_used",         "player_chain_ended", "enemy_action_started",
                                          "status_applied",      "enemy_action_ended", "battle_round_ended",
                                          "player_chain_started"};
  size_t at = 0;
  for (const std::string& kind : rig.kinds())
    if (at < round.size() && kind == round[at]) ++at;
  EXPECT_EQ(at, round.size()) << "the round's facts in order";
  EXPECT_EQ(rig.ogre().hp, 30 - 15 - 2);  // the burn ticks at the end of the ogre's act
  EXPECT_EQ(engine.state.player().hp, 100);
  EXPECT_EQ(battle.round_number, 2);
  EXPECT_EQ(battle.chain_spins, 0);
  EXPECT_EQ(battle.enemy_actions, 1);
  EXPECT_EQ(battle.enemy_intent, Id("flow.claw"));
  EXPECT_EQ(battle.phase, BattleState::Phase::READY);

  // Round 2: the second strike kills the ogre, which rises at the next settle
  // and gives the chain back to the player as it was.
  rig.spin();
  EXPECT_EQ(rig.count(GameFact::ENEMY_PHASE_CHANGED), 1u);
  EXPECT_EQ(rig.ogre().definition_id, Id("flow.ogre.risen"));
  EXPECT_EQ(rig.ogre().hp, 20);
  EXPECT_EQ(rig.ogre().mp, 8);
  EXPECT_EQ(battle.enemy_cooldowns.size(), 0u);
  EXPECT_EQ(battle.round_number, 2);
  EXPECT_EQ(battle.chain_spins, 1);
  EXPECT_EQ(battle.enemy_intent, Id("flow.claw"));
  EXPECT_EQ(battle.phase, BattleState::Phase::READY);
  EXPECT_TRUE(rig.ogre().effects.empty());  // the old form's burn went with it
  EXPECT_EQ(engine.state.player().hp, 100);

  // The chain is full: the spin lands nothing and ends it; the chill ticks, the risen form claws.
  rig.spin();
  EXPECT_EQ(rig.count(GameFact::ACTION_USED, "player"), 0u);
  EXPECT_EQ(engine.state.player().hp, 100 - 1 - 6);
  EXPECT_EQ(battle.round_number, 3);
  ASSERT_EQ(engine.state.player().effects.size(), 1u);

  // Round 3: the chill's last tick, then it expires.
  rig.spin();
  EXPECT_EQ(engine.state.player().hp, 93 - 1 - 6);
  EXPECT_TRUE(engine.state.player().effects.empty());
  EXPECT_EQ(rig.ogre().hp, 20 - 15 - 2);

  // Round 4: the last strike ends the battle in the middle of the chain.
  rig.spin();
  EXPECT_EQ(battle.phase, BattleState::Phase::ENDED);
  EXPECT_EQ(battle.outcome, BattleState::Outcome::VICTORY);
  EXPECT_EQ(rig.count(GameFact::ENEMY_ACTION_STARTED), 0u);
  EXPECT_EQ(engine.spin(), Err::UNAVAILABLE);
}

TEST(BattleFlow, TheChainGoesOnByRollOrGuaranteeAndEndsAtItsLimitOrOnRequest) {
  struct Case {
    const char* name;
    double chance;      // of the continuation roll
    double limit;       // player_chain_limit, 0 for none
    int64_t guarantee;  // guaranteed spins before the first spin
    bool end_request;   // the strike asks to end the chain
    int64_t spins;      // spins made
    int64_t round;      // round_number after them
    int64_t chain;      // chain_spins after them
  };
  const Case cases[] = {
      {"failed_roll", 0, 0, 0, false, 1, 2, 0},
      {"roll_goes_on", 1, 0, 0, false, 3, 1, 3},
      {"guarantees_then_a_failed_roll", 0, 0, 2, false, 2, 1, 2},
      {"guarantees_spent_then_ends", 0, 0, 2, false, 3, 2, 0},
      {"limit_drops_guarantees", 1, 3, 5, false, 3, 2, 0},
      {"end_request_beats_guarantee", 1, 0, 3, true, 1, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BattleFlowRig rig(c.limit);
    if (c.end_request)
      rig.actions.at("flow.strike")->extra = [] { return EffectList{RuleEffect::end_player_chain()}; };
    rig.enemy("flow.post", {"flow.wait"});
    GameEngine& engine = rig.start();
    engine.combat_rules.continuation_chance = c.chance;
    rig.battle("flow.post");
    engine.state.battle.guaranteed_spins = c.guarantee;
    for (int64_t i = 0; i < c.spins; ++i) rig.spin();
    const BattleState& battle = engine.state.battle;
    EXPECT_EQ(battle.round_number, c.round);
    EXPECT_EQ(battle.chain_spins, c.chain);
    EXPECT_EQ(battle.phase, BattleState::Phase::READY);
    EXPECT_FALSE(battle.player_spinning);
    if (c.round > 1) {
      EXPECT_EQ(battle.guaranteed_spins, 0);  // leftovers are lost with the chain
    }
  }
}

TEST(BattleFlow, GuaranteesComeFromTheEncounterTheChainStatAndTheRoundBefore) {
  BattleFlowRig rig(1);
  rig.stat("player_chain_spins", 1.9);
  rig.action("flow.plan", 0).extra = [] { return EffectList{RuleEffect::next_chain_spins(2)}; };
  rig.enemy("flow.post", {"flow.wait"});
  GameEngine& engine = rig.start({"flow.plan"});
  EncounterRules encounter;
  encounter.opening_guaranteed_spins = 1;
  BattleStart::queue_start(engine, "flow.post", true, false, encounter);
  EXPECT_FALSE(engine.state.events.entry_selected);
  rig.command({});
  const BattleState& battle = engine.state.battle;
  EXPECT_EQ(battle.phase, BattleState::Phase::READY);
  EXPECT_EQ(battle.guaranteed_spins, 2);  // 1 + floor(1.9)
  rig.spin();                             // the limit of 1 ends the chain; its guarantees are lost
  EXPECT_EQ(battle.round_number, 2);
  EXPECT_EQ(battle.guaranteed_spins, 2 + 1);
  EXPECT_EQ(battle.next_chain_spins, 0);
}

TEST(BattleFlow, TheEnemyActsAsOftenAsItsClampedCountPlusTheExtraActs) {
  struct Case {
    double count;
    size_t acts;
  };
  for (const Case& c : {Case{0.5, 1}, Case{2.9, 2}, Case{500, 128}}) {
    SCOPED_TRACE(c.count);
    BattleFlowRig rig;
    rig.enemy("flow.post", {"flow.wait"}, {{"hp_max", 50}, {"turn_action_count", c.count}});
    rig.start();
    rig.battle("flow.post");
    rig.spin();
    EXPECT_EQ(rig.count(GameFact::ENEMY_ACTION_STARTED, "enemy"), c.acts);
    EXPECT_EQ(rig.f.engine().state.battle.enemy_actions, static_cast<int64_t>(c.acts));
  }

  // An extra act granted in the player's chain waits in the record for the
  // enemy's turn; one granted in the enemy's last act is taken before the round ends.
  BattleFlowRig rig(0);
  rig.action("flow.rally", 0).extra = [] { return EffectList{RuleEffect::extra_enemy_action()}; };
  rig.action("flow.rouse", 0).extra = [] { return EffectList{RuleEffect::extra_enemy_action()}; };
  rig.enemy("flow.post", {"flow.rouse", "flow.wait"});
  GameEngine& engine = rig.start({"flow.rally"});
  rig.battle("flow.post");
  engine.combat_rules.continuation_chance = 1;
  rig.spin();
  EXPECT_EQ(engine.state.battle.extra_enemy_actions, 1);
  EXPECT_EQ(engine.capture_checkpoint().as_dict().at("run").as_dict().at("battle").as_dict().at(
                "extra_enemy_actions"),
            Value(1));
  engine.combat_rules.continuation_chance = 0;
  rig.spin();
  std::vector<std::string> acted;
  for (const FactRef& fact : engine.last_facts())
    if (fact->kind == GameFact::ENEMY_ACTION_STARTED) acted.push_back(fact->data.at("action_id").as_string());
  // One act of its own and the two rallies' extras; each rouse adds one more,
  // the last one's taken before the round ends.
  EXPECT_EQ(acted, (std::vector<std::string>{"flow.rouse", "flow.wait", "flow.rouse", "flow.wait",
                                             "flow.rouse", "flow.wait"}));
  EXPECT_EQ(engine.state.battle.extra_enemy_actions, 0);
  EXPECT_EQ(engine.state.battle.round_number, 2);
}

TEST(BattleFlow, TheEnemyAnnouncesItsActionsInTurnSkippingOneOnCooldown) {
  BattleFlowRig rig;
  for (const char* id : {"flow.a", "flow.b", "flow.c"}) rig.action(id, 0);
  rig.actions.at("flow.b")->cooldown_turns = 3;
  rig.enemy("flow.post", {"flow.a", "flow.b", "flow.c"});
  GameEngine& engine = rig.start();
  rig.battle("flow.post");
  std::string announced = engine.state.battle.enemy_intent.str();
  for (int i = 0; i < 6; ++i) {
    rig.spin();
    announced += " " + engine.state.battle.enemy_intent.str();
  }
  // B cools down for three acts after the second: the fifth act takes the first ready action.
  EXPECT_EQ(announced, "flow.a flow.b flow.c flow.a flow.a flow.c flow.a");
  EXPECT_EQ(engine.state.battle.enemy_actions, 6);
}

TEST(BattleFlow, BattleAndConfirmAreRefusedBeforeAnythingChanges) {
  BattleFlowRig rig;
  rig.enemy("flow.post", {"flow.wait"});
  GameEngine& engine = rig.start();
  GameState& state = engine.state;
  const Bytes before = encode_value(engine.capture_checkpoint());
  EXPECT_EQ(engine.start_battle("flow.strike"), Err::INVALID_PARAMETER);  // not an enemy
  EXPECT_EQ(BattleStart::confirm(engine), Err::UNAVAILABLE);              // nothing pending
  state.courtyard.previewing = true;
  EXPECT_EQ(engine.start_battle("flow.post"), Err::UNAVAILABLE);
  state.courtyard.previewing = false;
  state.player().alive = false;
  EXPECT_EQ(engine.start_battle("flow.post"), Err::UNAVAILABLE);
  state.player().alive = true;
  state.draw.candidates = {Id("T.x")};
  EXPECT_EQ(engine.start_battle("flow.post"), Err::UNAVAILABLE);
  state.draw.candidates.clear();
  EXPECT_EQ(encode_value(engine.capture_checkpoint()), before);
  EXPECT_FALSE(engine.is_busy());

  // An unconfirmed battle waits for "confirm"; once confirmed it waits for the
  // wheel to be put right, and a second confirm is refused.
  BattleStart::queue_start(engine, "flow.post");
  EXPECT_EQ(engine.start_battle("flow.post"), Err::UNAVAILABLE);  // one is pending
  state.player().stats.base = {{"hp_max", 100}, {"mp_max", 20}};  // no room for the strike
  engine.rebuild();
  ASSERT_EQ(BattleStart::confirm(engine), Err::OK);
  rig.settle();
  EXPECT_TRUE(state.pending_battle_confirmed);
  EXPECT_FALSE(state.battle.is_active());
  EXPECT_EQ(BattleStart::confirm(engine), Err::UNAVAILABLE);
  state.player().stats.base = {{"hp_max", 100}, {"mp_max", 20}, {"roulette_capacity", 1}};
  engine.rebuild();
  rig.command({});
  EXPECT_EQ(state.battle.phase, BattleState::Phase::READY);
  EXPECT_EQ(state.pending_battle, Id());
  EXPECT_EQ(engine.start_battle("flow.post"), Err::UNAVAILABLE);  // one is active
}

TEST(BattleFlow, AnEnemyThatCopiesThePlayerStartsFromThePlayersLiveValues) {
  BattleFlowRig rig;
  auto& mirror = rig.enemy("flow.mirror", {"flow.wait"}, {{"hp_max", 5}, {"mp_max", 3}});
  mirror.snapshot_from = "player";
  mirror.snapshot_factors = {{"hp_max", 2}};
  rig.stat("hp_max", 20);  // a talent's term counts: the live sheet is read
  GameEngine& engine = rig.start();
  rig.battle("flow.mirror");
  EXPECT_EQ(rig.ogre().hp, 2 * 120);
  EXPECT_EQ(rig.ogre().mp, 3);
  EXPECT_EQ(rig.ogre().baked_attributes, std::vector<Id>{"hp_max"});
  EXPECT_EQ(engine.state.player().hp, 100);
}

// The whole fixture battle as commands; the checkpoint after any of them,
// loaded into a new engine, plays on to the same end.
TEST(BattleFlow, ABattleResumedFromAnyCheckpointEndsWithTheSameBytes) {
  auto play = [](GameEngine& engine, size_t from, size_t& commands) {
    if (from == 0) {
      EXPECT_EQ(engine.start_battle("flow.ogre"), Err::OK);
      while (engine.is_busy()) engine.pump(128);
    }
    commands = std::max<size_t>(from, 1);
    while (engine.state.battle.is_active() && commands < 40) {
      EXPECT_EQ(engine.spin(), Err::OK);
      while (engine.is_busy()) engine.pump(128);
      ++commands;
    }
    EXPECT_EQ(engine.error_message, "");
    return encode_value(engine.capture_checkpoint());
  };
  BattleFlowRig rig(0);
  GameEngine& engine = rig.start();
  size_t total = 0;
  std::vector<Bytes> checkpoints;
  engine.settled.connect([&] { checkpoints.push_back(encode_value(engine.capture_checkpoint())); });
  const Bytes end = play(engine, 0, total);
  EXPECT_EQ(engine.state.battle.phase, BattleState::Phase::ENDED);
  ASSERT_EQ(checkpoints.size(), total);
  for (size_t i = 0; i < checkpoints.size(); ++i) {
    SCOPED_TRACE(i);
    Value record;
    ASSERT_EQ(decode_value(checkpoints[i], record), Err::OK);
    GameEngine resumed(engine.registry, 1, engine.shared_rules());
    ASSERT_EQ(resumed.load_checkpoint(record), Err::OK);
    size_t commands = 0;
    EXPECT_EQ(play(resumed, i + 1, commands), end);
  }
}

// A battle neither side can end would go on for ever: at its round limit the
// rival's own run executes the enemy, any other run the player.
TEST(BattleFlow, ABattleStillUndecidedAtItsRoundLimitEndsAtThatRoundsEnd) {
  struct Case {
    const char* name;
    bool rival_run;
    int64_t limit;
    BattleState::Outcome outcome;
  };
  const std::vector<Case> cases = {
      {"the rival's own run", true, EnemyTurns::RIVAL_ROUND_LIMIT, BattleState::Outcome::VICTORY},
      {"a player's run", false, EnemyTurns::ROUND_LIMIT, BattleState::Outcome::DEFEAT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BattleFlowRig rig;
    rig.enemy("flow.post", {"flow.wait"});
    GameEngine& engine = rig.start();
    engine.state.rival_simulation = c.rival_run;
    rig.battle("flow.post");
    engine.state.battle.round_number = c.limit - 1;
    rig.spin();
    EXPECT_TRUE(rig.ogre().alive);
    EXPECT_TRUE(engine.state.player().alive);
    EXPECT_EQ(engine.state.battle.round_number, c.limit);
    rig.spin();
    bool told = false;
    for (const FactRef& fact : engine.last_facts()) told = told || fact->kind == GameFact::NOTICE;
    EXPECT_EQ(told, !c.rival_run);  // a player is told why the fight was lost
    EXPECT_EQ(rig.ogre().alive, !c.rival_run);
    EXPECT_EQ(engine.state.player().alive, c.rival_run);
    EXPECT_EQ(engine.state.battle.phase, BattleState::Phase::ENDED);
    EXPECT_EQ(engine.state.battle.outcome, c.outcome);
    EXPECT_EQ(engine.state.battle.round_number, c.limit);  // no next round began
  }
}

TEST(BattleFlow, AnEnemyWithAChargeUnderWayAnnouncesThatActionUnlessItIsCooling) {
  BattleFlowRig rig;
  rig.actions.at("flow.claw")->cooldown_turns = 2;
  rig.enemy("flow.post", {"flow.wait", "flow.strike", "flow.claw"});
  GameEngine& engine = rig.start();
  rig.battle("flow.post");
  // A charge record on the claw stands for a wind-up under way.
  engine.state.find_owned("enemy", "flow.claw")->edit_progress().set("windup", Dict{{"ticks", 1}});
  std::string acted;
  for (int i = 0; i < 4; ++i) {
    rig.spin();
    for (const FactRef& fact : engine.last_facts())
      if (fact->kind == GameFact::ENEMY_ACTION_STARTED) acted += fact->data.at("action_id").as_string() + " ";
  }
  // The rotation alone would give wait, strike, claw, wait; the charge takes
  // over whenever the claw is ready, the first ready action while it cools.
  EXPECT_EQ(acted, "flow.claw flow.wait flow.wait flow.claw ");
}

// A duel waits for "confirm", draws the initiative, and the rival spins a
// wheel of its own actions at every act.
TEST(BattleFlow, ADuelOpensOnConfirmAndTheRivalSpinsItsOwnWheel) {
  bool rival_first_seen = false;
  bool player_first_seen = false;
  for (int64_t seed = 1; seed <= 12 && !(rival_first_seen && player_first_seen); ++seed) {
    SCOPED_TRACE(seed);
    BattleFlowRig rig;
    rig.actions.at("flow.claw")->cooldown_turns = 5;
    GameEngine& engine = rig.start_duel({"flow.claw"}, seed);
    BattleState& battle = engine.state.battle;
    ASSERT_EQ(battle.phase, BattleState::Phase::READY);
    EXPECT_TRUE(battle.rival_awaiting_start);
    EXPECT_EQ(rig.count(GameFact::BATTLE_STARTED), 0u);
    EXPECT_EQ(engine.spin(), Err::UNAVAILABLE);

    ASSERT_EQ(BattleStart::confirm(engine), Err::OK);
    rig.settle();
    EXPECT_FALSE(battle.rival_awaiting_start);
    EXPECT_EQ(rig.count(GameFact::BATTLE_STARTED), 1u);
    EXPECT_EQ(rig.count(GameFact::WHEEL_SELECTED, "initiative"), 1u);
    EXPECT_EQ(battle.phase, BattleState::Phase::READY);
    EXPECT_EQ(battle.round_number, 1);
    EXPECT_EQ(rig.count(GameFact::BATTLE_ROUND_ENDED), 0u);  // the rival's opening turn ends no round
    EXPECT_EQ(rig.count(GameFact::PLAYER_CHAIN_STARTED, "player"), 1u);
    EXPECT_FALSE(battle.rival_enemy_first);
    const bool rival_first = rig.count(GameFact::PLAYER_CHAIN_STARTED, "enemy") == 1;
    (rival_first ? rival_first_seen : player_first_seen) = true;
    EXPECT_EQ(rig.count(GameFact::WHEEL_SELECTED, "enemy"), rival_first ? 1u : 0u);
    EXPECT_EQ(battle.enemy_actions, rival_first ? 1 : 0);

    // The claw cools down for five acts: the rival's next landing on it idles.
    rig.spin();
    EXPECT_EQ(rig.count(GameFact::IDLED, "enemy"), rival_first ? 1u : 0u);
    EXPECT_EQ(engine.state.player().hp, 94);  // one claw in either order
    EXPECT_EQ(rig.count(GameFact::SPIN_ENDED, "enemy"), 1u);
    EXPECT_EQ(rig.count(GameFact::PLAYER_CHAIN_ENDED, "enemy"), 1u);
    EXPECT_EQ(rig.count(GameFact::BATTLE_ROUND_ENDED), 1u);
    EXPECT_EQ(battle.enemy_intent, Id());  // a rival announces nothing
    for (const FactRef& fact : engine.last_facts()) {
      if (fact->kind == GameFact::IDLED) {
        EXPECT_EQ(fact->data.at("reason"), Value("cooldown"));
      }
    }
  }
  EXPECT_TRUE(rival_first_seen);
  EXPECT_TRUE(player_first_seen);
}

// Spins the rival is granted become acts: at once, or in its next turn.
TEST(BattleFlow, TheRivalsGrantedSpinsBecomeActsOfItsTurn) {
  BattleFlowRig rig;
  auto& hasten = rig.action("flow.hasten", 0);
  hasten.cooldown_turns = 5;  // later landings on it idle
  hasten.extra = [] { return EffectList{RuleEffect::guarantee_spins(1), RuleEffect::next_chain_spins(2)}; };
  GameEngine& engine = rig.start_duel({"flow.hasten"}, 2);
  ASSERT_EQ(BattleStart::confirm(engine), Err::OK);
  rig.settle();
  if (engine.state.battle.enemy_actions == 0) rig.spin();  // the player went first
  // The hasten gives one more act at once and saves two for the next turn.
  EXPECT_EQ(engine.state.battle.enemy_actions, 2);
  EXPECT_EQ(engine.state.battle.rival_next_chain_spins, 2);
  EXPECT_TRUE(checkpoint_round_trips(engine));
  rig.spin();
  EXPECT_EQ(engine.state.battle.enemy_actions, 2 + 3);
  EXPECT_EQ(rig.count(GameFact::IDLED, "enemy"), 3u);
  EXPECT_EQ(engine.state.battle.rival_next_chain_spins, 0);
}

}  // namespace
}  // namespace wf
