/*
 * Runs effects through the engine's dispatch table and checks what they leave in the run's state,
 * in the log or in the engine's signals. Most tests build on the Dispatch fixture, whose logging
 * of ACQUIRE and EXPERIENCE turns those effects into text lines, so a test can tell which effects
 * got through and in what order. Content and replaced handlers are set up first, then start()
 * opens the run, and f.command() plays a list of effects to its end. Effects aimed at the enemy
 * are used to show where the rival's side is treated differently from the player's.
 */
#include <gtest/gtest.h>

#include "fixtures/engine_fixture.h"
#include "model/definitions/enemy_definition.h"
#include "model/definitions/equipment_definition.h"
#include "model/definitions/journey_cycle.h"
#include "model/definitions/status_definition.h"
#include "platform/printf_format.h"

namespace wf {
namespace {

using fixtures::EngineFixture;
using fixtures::labelled;
using Kind = RuleEffect::Kind;

struct Dispatch : ::testing::Test {
  Dispatch() {
    f.content.define<EquipmentDefinition>("item.sword");
    f.content.define<StatusDefinition>("status.mark");
    f.scripted("T1");
    for (Kind kind : {Kind::ACQUIRE, Kind::EXPERIENCE}) f.log_kind(kind);
  }
  // The empty command uses up the build announcements of a run's first command, so they do not mix
  // with what a test observes.
  GameEngine& start() {
    GameEngine& engine = f.start();
    f.command({});
    return engine;
  }
  // Changes the effect it is given and returns the same one, so it can wrap a factory call inside
  // a command list.
  static EffectRef for_actor(EffectRef effect, Id actor) {
    effect->actor_id = actor;
    return effect;
  }
  EngineFixture f;
};

// In a rival battle the enemy's experience and its equipment are dropped, while a status or a
// talent acquired by the enemy still goes through. The two experience effects get different
// definition ids so that the log shows which one survived.
TEST_F(Dispatch, TheRivalsSideDropsWhatWouldChangeItsOwnRun) {
  start();
  f.add_enemy();
  f.start_battle(true);
  EffectRef experience = for_actor(RuleEffect::experience(5), "enemy");
  experience->definition_id = "rival";
  EffectRef own_experience = RuleEffect::experience(5);
  own_experience->definition_id = "player";
  f.command({experience, own_experience, for_actor(RuleEffect::acquire("item.sword"), "enemy"),
             for_actor(RuleEffect::acquire("status.mark"), "enemy"),
             for_actor(RuleEffect::acquire("T1"), "enemy")});
  EXPECT_EQ(f.log, (std::vector<std::string>{"EXPERIENCE:player", "ACQUIRE:status.mark", "ACQUIRE:T1"}));
}

TEST_F(Dispatch, TheRivalsExtraSpinsBecomeEnemyActions) {
  GameEngine& engine = start();
  f.add_enemy();
  f.start_battle(true);
  f.command({for_actor(RuleEffect::extra_wheel_spin(), "enemy"),
             for_actor(RuleEffect::guarantee_spins(3), "enemy"), RuleEffect::extra_wheel_spin(),
             RuleEffect::guarantee_spins(2), for_actor(RuleEffect::next_chain_spins(2), "enemy"),
             RuleEffect::next_chain_spins(1), RuleEffect::extra_enemy_action(),
             RuleEffect::end_player_chain()});
  // One from the rival's extra spin, three from its guaranteed spins and one from the plain extra
  // enemy action make 5. The rival's next-chain spins are not turned into actions but kept in a
  // counter of their own.
  EXPECT_EQ(engine.state.battle.extra_enemy_actions, 5);
  // Only the player's own extra spin draws.
  EXPECT_EQ(engine.state.battle.last_draws.size(), 1u);
  EXPECT_EQ(engine.state.battle.guaranteed_spins, 2);
  EXPECT_EQ(engine.state.battle.rival_next_chain_spins, 2);
  EXPECT_EQ(engine.state.battle.next_chain_spins, 1);
  EXPECT_TRUE(engine.state.battle.end_chain_requested);
}

// Spins granted outside a battle, or none or fewer, come to nothing: the run
// goes on, one line names what was passed over.
TEST(DispatchPassOver, SpinsOutsideABattleOrBelowOneAreNotGranted) {
  struct Case {
    bool battle;
    bool rival;
    int64_t count;
  };
  for (const bool next_chain : {false, true})
    for (const Case& c :
         {Case{false, false, 1}, Case{true, false, 0}, Case{true, false, -2}, Case{true, true, -1}}) {
      SCOPED_TRACE(testing::Message() << next_chain << " " << c.battle << " " << c.count);
      fixtures::EngineFixture f;
      GameEngine& engine = f.start();
      if (c.battle) {
        f.add_enemy();
        f.start_battle(c.rival);
      }
      // Both spin kinds go through the same four cases, each in a fresh run, so the single
      // passed-over line can come from no other case.
      EffectRef spins =
          next_chain ? RuleEffect::next_chain_spins(c.count) : RuleEffect::guarantee_spins(c.count);
      if (c.rival) spins->actor_id = "enemy";
      ASSERT_EQ(f.command({spins}), Err::OK);
      EXPECT_EQ(engine.error_message, "");
      const BattleState& battle = engine.state.battle;
      // One sum covers the player's and the rival's counters, so a grant that landed on the wrong
      // side would show as well.
      EXPECT_EQ(battle.guaranteed_spins + battle.next_chain_spins + battle.rival_next_chain_spins +
                    battle.extra_enemy_actions,
                0);
      ASSERT_EQ(f.passed_over.size(), 1u);
      EXPECT_EQ(f.passed_over[0],
                wf::printf_format("Passed over: %s of %d outside an active battle or below 1",
                                  RuleEffect::kind_name(spins->kind), c.count));
    }
}

TEST_F(Dispatch, AChanceDrawsOnceAndReleasesItsChildrenOnlyOnSuccess) {
  GameEngine& engine = start();
  for (double probability : {1.0, 0.0}) {
    SCOPED_TRACE(probability);
    f.log.clear();
    // A copy of the generator moved on by one draw is what the engine's must equal afterwards.
    // This holds for probabilities 1.0 and 0.0 too: a certain outcome still costs its draw, so the
    // random sequence does not depend on the probability.
    Rng expected = engine.rng;
    expected.next_u32();
    EffectRef chance = RuleEffect::chance(probability, {labelled("child")});
    f.command({chance});
    EXPECT_EQ(engine.rng, expected);
    EXPECT_EQ(f.log.size(), probability > 0 ? 1u : 0u);
  }
  EffectRef child = labelled("child");
  EffectRef chance = RuleEffect::chance(1.0, {child});
  chance->source_uid = "i00000005";
  // Stamping gives the chance the chain i00000002, i00000005. Releasing the child stamps it with
  // the chance's own source on top of that chain, which is why i00000005 appears twice below.
  GameEngine::assign_origin({chance}, "i00000005", "player", {"i00000002"});
  // The command has to be open before anything is queued, because starting one discards work that
  // was pushed earlier.
  engine.start_command();
  engine.enqueue({chance});
  f.run();
  EXPECT_EQ(child->source_uid, "i00000005");
  EXPECT_EQ(child->ancestry, (std::vector<std::string>{"i00000002", "i00000005", "i00000005"}));
}

TEST_F(Dispatch, ACooldownMinimumRaisesAndNeverLowers) {
  GameEngine& engine = start();
  engine.state.battle.phase = BattleState::Phase::READY;
  engine.state.battle.cooldowns = {{"A1", 2}, {"A2", 5}};
  // A1 rises from 2 to 3. A2 stays at 5, since the minimum of 3 is lower, and the change of -4
  // then takes it to 1. A3 has no entry and starts at 3.
  f.command({RuleEffect::cooldown_at_least("A1", 3, "player"),
             RuleEffect::cooldown_at_least("A2", 3, "player"),
             RuleEffect::cooldown_at_least("A3", 3, "player"), RuleEffect::change_cooldown("A2", -4)});
  // A missing entry is started, counting a revision; a change keeps the revision.
  const BattleState& battle = engine.state.battle;
  EXPECT_EQ(battle.cooldowns, (CountMap{{"A1", 3}, {"A2", 1}, {"A3", 3}}));
  EXPECT_EQ(battle.cooldown_revisions, (CountMap{{"A3", 1}}));
}

TEST_F(Dispatch, LoweringTheEnemysLevelStopsAtZero) {
  f.content.define<EnemyDefinition>("enemy.imp").level = 1;
  GameEngine& engine = start();
  f.add_enemy("enemy.imp");
  // Rebuilding before the signal is connected keeps the enemy's arrival out of the list of rebuilt
  // actors.
  engine.rebuild();
  std::vector<Id> rebuilt;
  engine.actor_build_changed.connect([&](Id actor, int64_t, Id) { rebuilt.push_back(actor); });
  f.command({RuleEffect::lower_enemy_level("enemy"), RuleEffect::lower_enemy_level("enemy"),
             RuleEffect::lower_enemy_level("player")});
  // The imp starts at level 1, so the first effect takes it to 0 and the second changes nothing,
  // not even the offset. Aimed at the player the effect does nothing either, hence a single
  // announcement.
  EXPECT_EQ(engine.state.actor("enemy").level_offset, -1);
  EXPECT_EQ(engine.build("enemy")->level, 0);
  EXPECT_EQ(rebuilt, std::vector<Id>{Id("enemy")});
}

TEST_F(Dispatch, NumericalScalingScalesTheSheetAndAnnouncesADropToListeners) {
  f.scripted("watcher", {GameFact::ATTRIBUTES_REDUCED});
  GameEngine& engine = start();
  ActorState& player = engine.state.player();
  player.stats.base = {{"strength", 10}, {"hp_max", 100}};
  player.hp = 80;
  f.command({RuleEffect::scale_numerical_attributes(0.5, true)});
  EXPECT_EQ(player.stats.numerical_scale, 0.5);
  EXPECT_EQ(player.hp, 40);
  // Counts the announced drops among the facts of the last command.
  auto reduced = [&] {
    int count = 0;
    for (const FactRef& fact : engine.last_facts()) count += fact->kind == GameFact::ATTRIBUTES_REDUCED;
    return count;
  };
  EXPECT_EQ(reduced(), 0);  // nobody listens
  f.own("watcher");
  // The watcher was scripted from the start but is owned only now; the rebuild brings it into the
  // build as a listener.
  engine.rebuild();
  f.command({RuleEffect::scale_numerical_attributes(0.5, false, {{"strength", 1.0}})});
  EXPECT_EQ(player.stats.numerical_scale, 0.25);
  // The two halvings multiply to 0.25, which leaves 2.5 of the 10 strength; the 1.0 passed for
  // strength brings it to 3.5.
  EXPECT_EQ(player.stats.value("strength"), 3.5);
  EXPECT_EQ(reduced(), 1);
  EffectRef zero = RuleEffect::scale_numerical_attributes(0.5);
  zero->amount = 0;
  f.command({zero});
  EXPECT_EQ(player.stats.numerical_scale, 0.0);
}

TEST_F(Dispatch, AnEffectIsAttributedToItsSourceItsDefinitionOrItsTarget) {
  std::vector<Id> sources;
  // Stands in for the real handler to record the source seen while the effect runs. Growing a stat
  // gives the rebuild a change to announce, so the signal can be compared with that source.
  f.rules->dispatch.set(Kind::SET_PROGRESS, [&](GameEngine& engine, const EffectRef&) {
    sources.push_back(engine.source_id());
    engine.state.player().stats.grow("strength", 1);
    engine.rebuild();
  });
  GameEngine& engine = start();
  InstanceRef talent = f.own("T1");
  engine.rebuild();
  std::vector<Id> reported;
  engine.actor_build_changed.connect([&](Id, int64_t, Id source) { reported.push_back(source); });
  EffectRef by_target = RuleEffect::progress(talent->uid, "k", 1);
  EffectRef by_definition = RuleEffect::progress("", "k", 1);
  by_definition->definition_id = "status.mark";
  EffectRef by_source = RuleEffect::progress("", "k", 1);
  f.command({by_target, by_definition, by_source});
  // With nothing to attribute the task's own source stays: empty for a command's effect.
  EXPECT_EQ(sources, (std::vector<Id>{"T1", "status.mark", Id()}));
  EXPECT_EQ(reported, sources);
}

// A travel talent whose cycle hook answers with a labelled effect, so the log shows the key, the
// count and the uid of the instance that was asked.
struct Walker : ContentDefinition {
  Walker() {
    kind = Kind::TALENT;
    tags = {"travel"};
    journey_cycles = {JourneyCycle("walk", 2)};
  }
  EffectList on_journey_cycle(Id key, int64_t count, const RuleContext& context) const override {
    return {labelled(wf::printf_format("%s x%d by %s", key.str(), count, context.source_uid))};
  }
};

TEST_F(Dispatch, JourneyCyclesWalkTheActorsTravelTalents) {
  f.content.define<Walker>("T.walker");
  GameEngine& engine = start();
  InstanceRef walker = f.own("T.walker");
  // The enemy's copy must stay silent, since the effect names no actor and runs for the player;
  // the uid in the log line tells the two copies apart.
  f.own("T.walker", "enemy");
  engine.rebuild();
  f.command({RuleEffect::advance_journey_cycles(1.0, true)});
  EXPECT_EQ(f.log, std::vector<std::string>{"ACQUIRE:walk x1 by " + walker->uid});
}

}  // namespace
}  // namespace wf
