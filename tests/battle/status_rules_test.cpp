/*
 * Runs status effects through a whole engine and checks what is left: the holders' status lists,
 * the facts of the last command, the numbers drawn and the log of executed effects. A test first
 * defines its content, then calls start() for a player and an enemy, builds an effect with cast()
 * or RuleEffect and sends it through apply(), which runs a full command. State that a test edits
 * directly, such as stats, instances or the loadout, takes effect after engine.rebuild(). The
 * later tests also call StatusRules without a command, to follow charges, copies of incoming
 * statuses and retention step by step.
 */
#include "battle/status_rules.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "battle/action_execution.h"
#include "battle/battle_state.h"
#include "battle/status_sync_key.h"
#include "engine/context_snapshot.h"
#include "fixtures/engine_fixture.h"
#include "fixtures/progression_fixture.h"
#include "model/contexts/action_context.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/character_definition.h"
#include "model/definitions/definition_table.h"
#include "model/records/game_fact.h"
#include "model/values/numeric.h"
#include "platform/printf_format.h"
#include "support/check_message.h"
#include "support/holdings_check.h"
#include "support/round_trip.h"

namespace wf {
namespace {

using fixtures::EngineFixture;
using fixtures::ScriptedStatus;
using Phase = RuleAdjustment::Phase;
using Stacking = StatusDefinition::Stacking;
using Unit = GameClock::Unit;

// A player and an enemy over the content of the fixture; reset() begins
// again with empty content, for tables whose rows need content of their own.
struct Statuses : ::testing::Test {
  // Tests rely on these numbers: the player's atk of 10 turns up in caster snapshots, and the
  // enemy's hp of 50 in the tick log. The enemy gets no atk here, so a snapshot of its stats reads
  // 0. The rebuild comes last, after the base stats and the enemy are in place.
  GameEngine& start() {
    GameEngine& engine = f().start();
    ActorState& player = engine.state.player();
    player.stats.base = {{"hp_max", 100}, {"atk", 10}};
    player.hp = 100;
    player.initialized = true;
    f().add_enemy().hp = 50;
    engine.rebuild();
    return engine;
  }
  // The old engine and its content are destroyed here, so references from f() or start() end with
  // them. Table tests therefore call this first in each row and define the row's content
  // afterwards.
  void reset() { fixture = std::make_unique<EngineFixture>(); }
  EngineFixture& f() { return *fixture; }
  // The status on the target as cast by the caster from a source and key.
  static EffectRef cast(Id id, Id target = "enemy", Id caster = "player", const std::string& source = "i_src",
                        Id key = "k", const Dict& data = {}, int64_t charges = 1) {
    // Caster and source are set on the finished effect because the factory call does not take
    // them. Two calls with the defaults share source and key, so a stacking status lands on the
    // same instance; a test that wants separate instances must vary the source or the key, or
    // define the status as INDEPENDENT.
    EffectRef effect = RuleEffect::status(id, target, key, data, charges);
    effect->caster_id = caster;
    effect->source_uid = source;
    return effect;
  }
  // Runs the effect as a source's own effect: a command would stamp it as the player's.
  void apply(const EffectRef& effect) {
    // The task holds its own reference to the effect, which keeps it alive until run() gets to it.
    // A run that ends with an error fails the test here, so tests that expect an error start their
    // command themselves. The ASSERT lines leave this function alone; the calling test goes on.
    GameEngine& engine = f().engine();
    ASSERT_EQ(engine.start_command(), Err::OK);
    engine.push_task([&engine, effect] { engine.enqueue({effect}); });
    f().run();
    ASSERT_EQ(engine.error_message, "");
  }
  // This is the live list and not a copy. Statuses stand in the order they arrived, so an index
  // used by a test shifts as soon as an earlier status is dropped.
  const std::vector<StatusRef>& on(Id actor) { return f().engine().state.actor(actor).effects; }
  // Covers the last command alone: after several apply() calls, the facts of the earlier ones are
  // no longer found here.
  std::vector<FactRef> facts(Id kind) {
    std::vector<FactRef> found;
    for (const FactRef& fact : f().engine().last_facts())
      if (fact->kind == kind) found.push_back(fact);
    return found;
  }
  // How many numbers the run's generator gave during act.
  int64_t draws(const std::function<void()>& act) { return fixtures::draws_during(f().engine(), act); }
  // GoogleTest makes a new fixture object for each test, so tests share no engine; reset() does
  // the same between the rows of one test.
  std::unique_ptr<EngineFixture> fixture = std::make_unique<EngineFixture>();
};

// The sync key takes the statuses it saw as standing while their list's
// number holds; a status whose identity moved behind the list's back breaks
// that, and the verified mode, walking the statuses beside it, says so.
TEST_F(Statuses, TheSyncKeyWalksBesideTheListNumberInTheVerifiedMode) {
  // Without this mode holds() would not walk the statuses, and the mismatch made below would go
  // unreported.
  ASSERT_TRUE(GameState::verify_holdings);
  f().status("S.mark").stacking = Stacking::INDEPENDENT;
  GameEngine& engine = start();
  apply(cast("S.mark", "player", "player", "i_a", "a"));
  apply(cast("S.mark", "player", "player", "i_b", "b"));
  StatusSyncKey key;
  key.take(engine.state, engine.registry);
  EXPECT_TRUE(key.holds(engine.state));
  // Renewing the serial on the status itself leaves the list's number as it was. The number alone
  // would still say that the key holds, so the message can come only from the walk over the
  // statuses.
  on("player").front()->serial.renew();
  const std::string said = check_message([&] { key.holds(engine.state); });
  EXPECT_NE(said.find("changed under an unchanged list number"), std::string::npos) << said;
}

// The expiry is the tick of application plus the duration, scaled and corrected for a turn already
// running. Which clock counts depends on the caster too: in a rival duel a status cast by the
// enemy swaps SPIN and ENEMY_ACTION.
TEST_F(Statuses, ExpiryFollowsTheClockTheBattleAndTheTurnInProgress) {
  struct Case {
    const char* name;
    Unit clock;
    int64_t duration;
    double factor;  // a DURATION_FACTOR of the target, 1 for none
    bool battle;
    bool enemy_acting;
    bool counts_current_tick;
    // The status goes to the other actor, who also owns the talent that gives the duration factor.
    Id caster;
    bool rival_duel;
    int64_t expires_after;  // ticks after the current one
    // The clock the applied status ends up on, which differs from the definition's clock in the
    // two rival rows.
    Unit instance_clock;
  };
  // Worked rows: 2 × 0.6 = 1.2 ticks is rounded up to 2, while a factor of 0 leaves 0 and the
  // status expires with the current tick. One battle applied during a battle counts that battle,
  // so 0 further ticks remain; outside one it waits for the next. Two enemy actions become 1 more
  // when the enemy is acting and the status counts the current tick, and stay 2 between turns.
  const std::vector<Case> cases = {
      {"scaled to 1.2 ticks", Unit::SPIN, 2, 0.6, false, false, false, "player", false, 2, Unit::SPIN},
      {"a factor of 0", Unit::SPIN, 2, 0.0, false, false, false, "player", false, 0, Unit::SPIN},
      {"battle clock in battle", Unit::BATTLE, 1, 1, true, false, false, "player", false, 0, Unit::BATTLE},
      {"battle clock outside", Unit::BATTLE, 1, 1, false, false, false, "player", false, 1, Unit::BATTLE},
      {"enemy action counting the turn", Unit::ENEMY_ACTION, 2, 1, true, true, true, "player", false, 1,
       Unit::ENEMY_ACTION},
      {"enemy action between turns", Unit::ENEMY_ACTION, 2, 1, true, false, true, "player", false, 2,
       Unit::ENEMY_ACTION},
      {"spins of the rival", Unit::SPIN, 2, 1, true, false, false, "enemy", true, 2, Unit::ENEMY_ACTION},
      {"enemy actions of the rival", Unit::ENEMY_ACTION, 3, 1, true, false, false, "enemy", true, 3,
       Unit::SPIN},
      {"the enemy outside a duel", Unit::SPIN, 2, 1, true, false, false, "enemy", false, 2, Unit::SPIN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset();
    ScriptedStatus& status = f().status("S.timed");
    status.clock = c.clock;
    status.duration = c.duration;
    status.counts_current_tick = c.counts_current_tick;
    Query seen;
    auto& ward = f().scripted("T.ward", {}, {Phase::STATUS_DURATION});
    ward.on_before = [&](Phase, const AdjustmentContext& context) {
      seen = context.query();
      // A factor of 1 returns no adjustment at all, so those rows take the path of a target
      // without duration modifiers.
      return c.factor == 1 ? RuleAdjustments{} : RuleAdjustments{RuleAdjustment::duration_factor(c.factor)};
    };
    GameEngine& engine = start();
    const Id target = c.caster == Id("player") ? Id("enemy") : Id("player");
    f().own("T.ward", target);
    if (c.battle) f().start_battle(c.rival_duel);
    engine.state.battle.enemy_acting = c.enemy_acting;
    // Two ticks are begun on the clock the instance will use, so the status is applied at tick 2.
    // With the scaled row the expiry is then 2 + 2 = 4, and an expiry counted from zero or on
    // another clock would show.
    engine.state.clock.begin(c.instance_clock);
    engine.state.clock.begin(c.instance_clock);
    engine.rebuild();
    apply(cast("S.timed", target, c.caster));
    ASSERT_EQ(on(target).size(), 1u);
    const EffectInstance& applied = *on(target)[0];
    EXPECT_EQ(applied.clock, c.instance_clock);
    EXPECT_EQ(applied.applied_tick, 2);
    EXPECT_EQ(applied.expires_at, 2 + c.expires_after);
    // The hook is asked with the clock of the definition, even in the rival rows where the
    // instance lands on the other one.
    EXPECT_EQ(seen.get("clock_unit"), Value(static_cast<int64_t>(c.clock)));
  }
}

// What counts as the same status depends on its scope: source and key by default, the definition
// alone for DEFINITION. What a repeat does depends on the stacking rule: it refreshes, adds
// charges, or makes a new instance.
TEST_F(Statuses, ReapplicationsStackByScopeAndRule) {
  ScriptedStatus& refresh = f().status("S.refresh");
  refresh.duration = 3;
  ScriptedStatus& shared = f().status("S.shared");
  shared.stack_scope = StatusDefinition::StackScope::DEFINITION;
  ScriptedStatus& charges = f().status("S.charges");
  charges.stacking = Stacking::CHARGES;
  f().status("S.independent").stacking = Stacking::INDEPENDENT;
  GameEngine& engine = start();

  // The first application carries two charges and an extra key, so that the repeat shows whether
  // values are merged or replaced.
  apply(cast("S.refresh", "enemy", "player", "i_a", "k", {{"power", 1}, {"old", true}}, 2));
  const StatusRef first = on("enemy")[0];
  const std::string uid = first->uid;
  // Moves the clock to 1 between the two applications; the applied_tick of 1 below then proves
  // that the repeat restarted the time.
  engine.state.clock.begin(Unit::BATTLE);
  // Another caster with the same source and key still hits the same instance. The uid stays, while
  // caster, progress, charges and tick come from the repeat: the key "old" is gone, and the
  // charges are 1, neither the former 2 nor the sum 3.
  apply(cast("S.refresh", "enemy", "enemy", "i_a", "k", {{"power", 5}}, 1));
  ASSERT_EQ(on("enemy").size(), 1u);
  EXPECT_EQ(on("enemy")[0]->uid, uid);
  EXPECT_EQ(on("enemy")[0]->caster_id, Id("enemy"));
  EXPECT_TRUE(identical(Value(on("enemy")[0]->progress), Value(Dict{{"power", 5}})));
  EXPECT_EQ(on("enemy")[0]->charges, 1);
  EXPECT_EQ(on("enemy")[0]->applied_tick, 1);
  apply(cast("S.refresh", "enemy", "player", "i_b", "k"));
  EXPECT_EQ(on("enemy").size(), 2u);  // another source: its own instance

  // Source, key and caster can all differ here, and the DEFINITION scope still leaves one status.
  apply(cast("S.shared", "player", "player", "i_a"));
  apply(cast("S.shared", "player", "enemy", "i_b", "other"));
  EXPECT_EQ(on("player").size(), 1u);

  // Charges add up but stop at the limit: MAX_COUNT - 1 plus 5 gives MAX_COUNT. The status is at
  // index 1 because S.shared arrived before it.
  apply(cast("S.charges", "player", "player", "i_a", "k", {}, ProgressAccumulation::MAX_COUNT - 1));
  apply(cast("S.charges", "player", "player", "i_a", "k", {}, 5));
  EXPECT_EQ(on("player")[1]->charges, ProgressAccumulation::MAX_COUNT);
  // A restack announces itself as applied too; the single fact belongs to the second command.
  EXPECT_EQ(facts(GameFact::STATUS_APPLIED).size(), 1u);

  // Independent ones never stack, not even from one source and key.
  apply(cast("S.independent", "player", "player", "i_a"));
  apply(cast("S.independent", "player", "player", "i_a"));
  // The four are S.shared, S.charges and the two independent ones, which hold places 2 and 3.
  EXPECT_EQ(on("player").size(), 4u);
  EXPECT_NE(on("player")[2]->uid, on("player")[3]->uid);
}

// A status keeps a record of its caster's stats, and a restack must bring that record up to date
// without making a second instance.
TEST_F(Statuses, ARestackHoldsTheCastersStatsOfTheLatestApplication) {
  f().status("S.refresh");
  GameEngine& engine = start();
  // Compares the whole record with a fresh snapshot of the player and then names atk as well, so
  // that two equally stale records could not pass.
  auto expect_caster_record = [&](double atk) {
    const Value held(on("enemy")[0]->caster_values);
    EXPECT_TRUE(identical(held, engine.state.player().stats.snapshot().to_record())) << held.debug_text();
    EXPECT_EQ(held.as_dict().at("atk"), Value(atk));
  };
  apply(cast("S.refresh"));
  expect_caster_record(10);
  apply(cast("S.refresh"));  // the caster unchanged
  expect_caster_record(10);
  // The base value reaches the snapshot through the rebuild, so the rebuild has to come before the
  // third cast. The record then moves from 10 to 12.
  engine.state.player().stats.base.set("atk", 12);
  engine.rebuild();
  apply(cast("S.refresh"));
  ASSERT_EQ(on("enemy").size(), 1u);
  expect_caster_record(12);
}

// Each layer is scaled once as it comes: 40 × 1.5, then 25 × 1.5 added, not
// the sum scaled again.
TEST_F(Statuses, ShieldBudgetsGrowWithTheGenerationFactor) {
  // With a factor of 1.5 the first layer gives 60 and the second adds 37.5, which makes 97.5;
  // scaling the sum again would give (60 + 25) × 1.5 = 127.5.
  for (const auto& [factor, first, second] : {std::tuple{1.0, 40.0, 65.0}, std::tuple{1.5, 60.0, 97.5}}) {
    SCOPED_TRACE(factor);
    reset();
    ScriptedStatus& shield = f().status("S.shield");
    // ACCUMULATE adds the values under the accumulated keys to those already held, where a plain
    // restack would replace the progress.
    shield.stacking = Stacking::ACCUMULATE;
    shield.accumulated_keys = {"shield"};
    shield.depletion_key = "shield";
    shield.budgets = {RuleAdjustment::shield("shield")};
    ScriptedStatus& barrier = f().status("S.barrier");
    barrier.depletion_key = "hits";
    // The second argument makes this budget a whole count: 3 hits × 1.5 = 4.5 is cut to 4, while
    // the shield above keeps its fraction.
    barrier.budgets = {RuleAdjustment::shield("hits", true)};
    GameEngine& engine = start();
    // The player is both caster and holder in this test, so one stat covers both sides. It must be
    // rebuilt before the first cast, because a layer is scaled when it arrives.
    engine.state.player().stats.base.set("shield_generation_factor", factor);
    engine.rebuild();
    apply(cast("S.shield", "player", "player", "i_a", "k", {{"shield", 40.0}}));
    EXPECT_EQ(on("player")[0]->progress.at("shield"), Value(first));
    apply(cast("S.shield", "player", "player", "i_a", "k", {{"shield", 25.0}}));
    EXPECT_EQ(on("player")[0]->progress.at("shield"), Value(second));
    apply(cast("S.barrier", "player", "player", "i_a", "k", {{"hits", 3.0}}));
    EXPECT_EQ(on("player")[1]->progress.at("hits"), Value(factor == 1.0 ? 3.0 : 4.0));
    on("player")[0]->edit_progress().set("shield", 0.0);  // used up: gone at the next rebuild
    engine.rebuild();
    ASSERT_EQ(on("player").size(), 1u);
    EXPECT_EQ(on("player")[0]->definition_id, Id("S.barrier"));
  }
}

// Absorption is settled before anything else is asked. The counter covers the target's duration
// phase and the caster's apply phase, and has to stay at 0.
TEST_F(Statuses, AnAbsorbedStatusOnlyAnnouncesItself) {
  f().status("S.hex").categories = {"debuff"};
  int asked = 0;
  f().scripted("T.ward", {}, {Phase::STATUS_RECEIVE, Phase::STATUS_DURATION}).on_before =
      [&](Phase phase, const AdjustmentContext&) {
        if (phase == Phase::STATUS_DURATION) ++asked;
        // Two absorbing adjustments still give one absorbed fact.
        return RuleAdjustments{RuleAdjustment::absorb_status(), RuleAdjustment::absorb_status()};
      };
  f().scripted("T.caster", {}, {Phase::STATUS_APPLY}).on_before = [&](Phase, const AdjustmentContext&) {
    ++asked;
    return RuleAdjustments{};
  };
  GameEngine& engine = start();
  f().own("T.ward", "enemy");
  f().own("T.caster");
  engine.rebuild();
  apply(cast("S.hex"));
  EXPECT_TRUE(on("enemy").empty());
  EXPECT_EQ(asked, 0);
  const std::vector<FactRef> absorbed = facts(GameFact::STATUS_ABSORBED);
  ASSERT_EQ(absorbed.size(), 1u);
  const Dict& data = absorbed[0]->data;
  EXPECT_EQ(data.at("actor_id"), Value("player"));
  EXPECT_EQ(data.at("target_id"), Value("enemy"));
  EXPECT_EQ(data.at("status_categories"), Value(Array{"debuff"}));
  EXPECT_TRUE(facts(GameFact::STATUS_APPLIED).empty());
}

// Random numbers are spent only where there is a choice. Picking 2 out of 5 debuffs draws twice;
// removing all of them draws nothing, so the sequence of later draws is not moved.
TEST_F(Statuses, CleansingDrawsOnePerPickedStatusAndNoneForAll) {
  f().status("S.hex").categories = {"debuff"};
  f().status("S.curse").categories = {"curse"};
  GameEngine& engine = start();
  // Different sources keep the five casts apart; from one source they would restack into a single
  // status.
  for (int i = 0; i < 5; ++i) apply(cast("S.hex", "enemy", "player", "i_" + std::to_string(i)));
  apply(cast("S.curse"));
  EXPECT_EQ(draws([&] { apply(RuleEffect::cleanse("enemy", "debuff", 2)); }), 2);
  // Three hexes and the curse are left. The curse is no debuff, so it also survives the removal of
  // all debuffs that follows.
  EXPECT_EQ(on("enemy").size(), 4u);
  EXPECT_EQ(draws([&] { apply(RuleEffect::cleanse("enemy", "debuff", -1)); }), 0);
  ASSERT_EQ(on("enemy").size(), 1u);
  // No status here has the category "none"; the curse goes because of the category given in the
  // last argument.
  apply(RuleEffect::cleanse("enemy", "none", -1, "curse"));
  EXPECT_TRUE(on("enemy").empty());
  (void)engine;
}

// A transfer moves the status itself to the new holder. A copy is a separate status with its own
// uid, which remembers the holders it came from and cannot go back to them.
TEST_F(Statuses, TransfersMoveAndCopiesNeverReturn) {
  ScriptedStatus& hex = f().status("S.hex");
  hex.categories = {"debuff"};
  hex.snapshot_caster = false;
  // The status lives only as long as its source is active. The end of this test uses that to tell
  // the original from the copy.
  hex.binding = StatusDefinition::Binding::WHILE_SOURCE_ACTIVE;
  f().scripted("T.source");
  GameEngine& engine = start();
  InstanceRef source = f().own("T.source");
  engine.rebuild();
  apply(cast("S.hex", "player", "enemy", source->uid));
  apply(RuleEffect::transfer_statuses("player", "enemy", "debuff"));
  ASSERT_EQ(on("enemy").size(), 1u);
  EXPECT_TRUE(on("player").empty());
  EXPECT_EQ(on("enemy")[0]->owner_id, Id("enemy"));
  EXPECT_EQ(on("enemy")[0]->caster_id, Id("enemy"));

  const std::string original = on("enemy")[0]->uid;
  apply(RuleEffect::copy_status(original, "player"));
  ASSERT_EQ(on("player").size(), 1u);
  const StatusRef copy = on("player")[0];
  EXPECT_NE(copy->uid, original);
  // The copy records the holder it was taken from. It also snapshots its caster although the
  // definition turns snapshots off, so its values no longer follow the caster's stats.
  EXPECT_EQ(copy->copy_lineage, std::vector<Id>{Id("enemy")});
  EXPECT_TRUE(copy->snapshot_caster);
  EXPECT_EQ(copy->caster_values.at("atk"), Value(0.0));  // the enemy's atk, snapshot now
  EXPECT_TRUE(facts(GameFact::STATUS_APPLIED)[0]->data.at("copied").as_bool());
  // The enemy is in the copy's lineage, so nothing arrives and the enemy still holds just the
  // original.
  apply(RuleEffect::copy_status(copy->uid, "enemy"));  // back where it came from
  EXPECT_EQ(on("enemy").size(), 1u);
  apply(RuleEffect::copy_status(original, "enemy"));  // onto its own holder
  EXPECT_EQ(on("enemy").size(), 1u);

  // The binding source goes: the original goes with it at the rebuild, the copy stays.
  engine.state.instances.clear();
  // With the instances cleared the binding source is gone, and this rebuild drops the original.
  // The copy has the same definition but is not tied to the source.
  engine.rebuild();
  EXPECT_TRUE(on("enemy").empty());
  EXPECT_EQ(on("player").size(), 1u);
  apply(RuleEffect::remove_status(copy->uid));
  EXPECT_TRUE(on("player").empty());
}

// A sync that dropped nothing is not judged again while the run reads as it
// left it; every change that could drop a status must show in that reading,
// inside a command as well as outside one.
TEST_F(Statuses, EveryChangeThatCouldDropAStatusIsSeenByTheNextSync) {
  // Each row makes one change inside a command and says which of two statuses survives: the shield
  // on the player, which lives by its budget, or the hex on the enemy, which lives by its source.
  struct Case {
    const char* change;
    std::function<void(GameEngine&, const std::string& shield, const std::string& source)> make;
    bool shield_stays, bound_stays;
  };
  const Case cases[] = {
      {"another key of the budget's status written",
       [](GameEngine& e, const std::string& shield, const std::string&) {
         // The progress changes, but the budget of 5 under "shield" is untouched, so judging the
         // status again must not drop it.
         e.enqueue({RuleEffect::progress(shield, "other", int64_t{1})});
       },
       true, true},
      {"the budget written to nothing",
       [](GameEngine& e, const std::string& shield, const std::string&) {
         // A budget of 0 under the depletion key ends the shield, while the hex has no budget and
         // stays.
         e.enqueue({RuleEffect::progress(shield, "shield", 0.0)});
       },
       false, true},
      {"the binding action removed",
       [](GameEngine& e, const std::string&, const std::string& source) {
         e.enqueue({RuleEffect::remove(source)});
       },
       true, false},
      {"the binding action taken off the wheel",
       [](GameEngine& e, const std::string&, const std::string&) {
         // The player still owns the action here. Its absence from the loadout is enough to make
         // it inactive and end the hex.
         e.state.loadout.clear();
         e.rebuild();
       },
       true, false},
      {"the battle over",
       [](GameEngine& e, const std::string&, const std::string&) {
         // Neither the instances nor the loadout change, only the battle state, and the hex still
         // goes. A reading that left out the battle would miss this row.
         e.state.battle = BattleState();
         e.rebuild();
       },
       true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    reset();
    f().status("S.shield").depletion_key = "shield";
    f().status("S.hex").binding = StatusDefinition::Binding::WHILE_SOURCE_ACTIVE;
    f().content.define<ActionDefinition>("A.aux").category = ActionDefinition::Category::AUXILIARY;
    GameEngine& engine = start();
    f().start_battle();
    const InstanceRef source = f().own("A.aux");
    engine.state.loadout = {Id("A.aux")};
    // The action counts as active once it is owned, in the loadout and in a battle; the rebuild
    // makes that known before the hex is bound to it, or the hex would be dropped at once.
    engine.rebuild();
    apply(cast("S.shield", "player", "player", "i_a", "k", {{"shield", 5.0}}));
    apply(cast("S.hex", "enemy", "player", source->uid));
    ASSERT_EQ(on("player").size(), 1u);
    ASSERT_EQ(on("enemy").size(), 1u);
    // The uid is copied as a string because the status itself may be gone after the change.
    const std::string shield = on("player")[0]->uid;
    engine.rebuild();
    // This has to hold before the change. If the next sync were due to judge anyway, the rows
    // would pass without showing that the change was noticed.
    EXPECT_TRUE(engine.status_sync.holds(engine.state));  // the next sync would not judge again
    ASSERT_EQ(engine.start_command(), Err::OK);
    engine.push_task([&] { c.make(engine, shield, source->uid); });
    f().run();
    ASSERT_EQ(engine.error_message, "");
    EXPECT_EQ(on("player").size(), c.shield_stays ? 1u : 0u);
    EXPECT_EQ(on("enemy").size(), c.bound_stays ? 1u : 0u);
  }
}

// A status that arrives after a sync that dropped nothing is judged alone
// unless it may end another's binding: each row brings one status to a
// player who holds a bound status and a budget, and says who stays.
TEST_F(Statuses, AStatusThatArrivesIsJudgedWithEveryStatusItCanDrop) {
  // The arrival carries the key "new" and the two statuses already there carry "held", so the
  // arrival does not restack onto one of them, even with the same definition and source.
  struct Case {
    const char* arrival;
    const char* status;
    const char* source;  // "aux" for the slotted action
    Dict progress;
    bool arrival_stays, bound_stays;
    const char* passed_over;
  };
  // An arrival is dropped when its source names no instance, when its budget is 0, or when the
  // budget key is missing; the last case is also reported. S.seal stays, but it suspends the
  // action that S.bound depends on, so the earlier status falls instead.
  const Case cases[] = {
      {"bound to an active source", "S.bound", "aux", {}, true, true, ""},
      {"bound to a source that is gone", "S.bound", "i_gone", {}, false, true, ""},
      {"with its budget spent", "S.budget", "aux", {{"shield", 0.0}}, false, true, ""},
      {"with a budget left", "S.budget", "aux", {{"shield", 2.0}}, true, true, ""},
      {"without its budget",
       "S.budget",
       "aux",
       {},
       false,
       true,
       "Passed over (A.aux): A status applied without its shield: S.budget"},
      {"suspending the source of the bound one", "S.seal", "aux", {}, true, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arrival);
    reset();
    // Made as the catalog makes them, so that they are known to suspend nothing.
    DefinitionTable table;
    table.add<StatusDefinition>("Plain");
    // The content takes ownership of the definition. The returned reference stays valid, because
    // moving the pointer does not move the object, and the callers use it to finish the
    // definition.
    auto plain = [&](Id id) -> StatusDefinition& {
      std::unique_ptr<ContentDefinition> made = table.make("Plain");
      made->id = id;
      made->display_name = id.str();
      auto& status = static_cast<StatusDefinition&>(*made);
      f().content.add(std::move(made));
      return status;
    };
    plain("S.bound").binding = StatusDefinition::Binding::WHILE_SOURCE_ACTIVE;
    plain("S.budget").depletion_key = "shield";
    ScriptedStatus& seal = f().status("S.seal");
    f().content.define<ActionDefinition>("A.aux").category = ActionDefinition::Category::AUXILIARY;
    GameEngine& engine = start();
    f().start_battle();
    const InstanceRef aux = f().own("A.aux");
    // The uid exists only once the action is owned, so the suspension is filled in after start(),
    // while no S.seal has been applied yet.
    seal.suspends = {aux->uid};
    engine.state.loadout = {Id("A.aux")};
    engine.rebuild();
    apply(cast("S.bound", "player", "enemy", aux->uid, "held"));
    apply(cast("S.budget", "player", "player", "i_a", "held", {{"shield", 5.0}}));
    ASSERT_EQ(on("player").size(), 2u);
    const std::string bound = on("player")[0]->uid;
    // The last sync dropped nothing and its reading stands, which is the state in which an arrival
    // may be judged alone.
    ASSERT_TRUE(engine.status_sync.holds(engine.state));
    // Clears messages from the setup, so that the comparison below sees those of the arrival
    // alone.
    f().passed_over.clear();

    const std::string source = std::string(c.source) == "aux" ? aux->uid : c.source;
    apply(cast(c.status, "player", "enemy", source, "new", c.progress));
    ASSERT_EQ(engine.error_message, "");
    const std::vector<StatusRef>& held = on("player");
    auto holds = [&](auto match) { return std::any_of(held.begin(), held.end(), match); };
    EXPECT_EQ(holds([&](const StatusRef& s) { return s->effect_key == Id("new"); }), c.arrival_stays);
    EXPECT_EQ(holds([&](const StatusRef& s) { return s->uid == bound; }), c.bound_stays);
    // The held budget of 5 must survive in all rows, including those where another S.budget
    // arrives spent or without its key.
    EXPECT_TRUE(holds([](const StatusRef& s) {
      return s->definition_id == Id("S.budget") && s->effect_key == Id("held");
    }));
    const std::vector<std::string> expected = std::string(c.passed_over).empty()
                                                  ? std::vector<std::string>{}
                                                  : std::vector<std::string>{c.passed_over};
    EXPECT_EQ(f().passed_over, expected);  // told once
  }
}

// Some parts of a build are not open to suppression: normal attacks, the character's starting
// actions and auxiliary actions. If nothing else is there, no status is applied.
TEST_F(Statuses, SuppressionPicksTheBestTalentAndAnOrdinaryAction) {
  ScriptedStatus& seal = f().status("S.seal");
  seal.duration = 2;
  f().content.talent({.id = "T.rare", .quality = ContentDefinition::Quality::SR});
  f().content.talent({.id = "T.legend", .quality = ContentDefinition::Quality::UR});
  f().content.talent({.id = "T.legend2", .quality = ContentDefinition::Quality::UR});
  f().content.define<ActionDefinition>("A.strike").normal_attack = true;
  f().content.define<ActionDefinition>("A.start");
  f().content.define<ActionDefinition>("A.help").category = ActionDefinition::Category::AUXILIARY;
  f().content.define<ActionDefinition>("A.blast");
  f().content.define<CharacterDefinition>("C.hero").starting_actions = {"A.start"};
  GameEngine& engine = start();
  // This is what makes A.start a starting action; without the character it would be an ordinary
  // one and could be picked.
  engine.state.player().definition_id = "C.hero";
  for (Id action : {Id("A.strike"), Id("A.start"), Id("A.help")}) f().own(action);
  engine.state.loadout = {"A.strike", "A.start", "A.help"};
  engine.rebuild();
  EffectRef suppress = RuleEffect::suppress_build("player", "S.seal", true, true);
  suppress->caster_id = "enemy";
  apply(suppress);
  EXPECT_TRUE(on("player").empty());  // nothing to suppress

  f().own("T.rare");
  // Two talents share the top quality, and the one acquired first is picked. T.rare was acquired
  // even earlier but loses on quality.
  const InstanceRef legend = f().own("T.legend");
  f().own("T.legend2");
  f().own("A.blast");
  engine.state.loadout.push_back("A.blast");
  engine.rebuild();
  // The same effect runs again and only the build has changed, so the different outcome comes from
  // the new talents and A.blast.
  apply(suppress);
  ASSERT_EQ(on("player").size(), 1u);
  EXPECT_EQ(on("player")[0]->effect_key, Id("build_suppression"));
  EXPECT_TRUE(identical(Value(on("player")[0]->progress),
                        Value(Dict{{"talent_uid", legend->uid}, {"action_id", "A.blast"}})));
  EXPECT_EQ(on("player")[0]->caster_id, Id("enemy"));
}

// A status of no duration is a mistake of its definition and stops the run;
// a status the catalog lacks, or one cast by an actor who is not in the run,
// is what content can reach and is passed over.
TEST_F(Statuses, ADefinitionMistakeStopsTheRunAndAnUnusableApplicationIsPassedOver) {
  // The row's effect does not belong to a fixture, so it can be built before reset(). The two
  // texts are alternatives: a row either stops the run or leaves one message and lets it finish.
  struct Case {
    EffectRef effect;
    std::string failure;
    std::string passed_over;
  };
  const std::vector<Case> cases = {
      {cast("S.none"), "Status duration must be positive: S.none", ""},
      {cast("S.missing"), "", "Passed over (S.missing): APPLY_STATUS of an unknown status: S.missing"},
      {cast("S.ok", "enemy", "ghost"), "",
       "Passed over (S.ok): APPLY_STATUS for ghost, who is not in the run"},
  };
  for (const Case& c : cases) {
    reset();
    // The zero duration is found when the status is applied, so defining it does no harm to the
    // rows that cast something else.
    f().status("S.none").duration = 0;
    f().status("S.ok");
    start();
    GameEngine& engine = f().engine();
    engine.start_command();
    // The command is started by hand because apply() would fail the test on the error that the
    // first row expects. The capture keeps its own reference to the effect.
    engine.push_task([&engine, effect = c.effect] { engine.enqueue({effect}); });
    f().run();
    EXPECT_EQ(engine.error_message, c.failure);
    EXPECT_EQ(f().passed_over,
              c.passed_over.empty() ? std::vector<std::string>{} : std::vector{c.passed_over});
    EXPECT_TRUE(on("enemy").empty());
  }
}

// Consumption, ticks and expiry.

using Consume = StatusDefinition::Consume;

// An execution built by hand, without running an action; "A.cast" names no content defined in
// these tests. The target is left unset, for a test to fill in when it matters.
std::shared_ptr<ActionExecution> execution_of(Id actor) {
  auto execution = std::make_shared<ActionExecution>();
  execution->action_id = "A.cast";
  execution->actor_id = actor;
  execution->input = std::make_shared<ActionContext>();
  execution->input->category = "magic";
  return execution;
}

// The query a status is asked with takes the execution's keys after its own, each once.
TEST_F(Statuses, AStatusOfAnExecutionIsAskedWithEachKeyOnce) {
  // The status is absorbed on purpose: the absorbed fact carries the query as its data, so the
  // keys can be read from there.
  f().status("S.hex");
  f().scripted("T.ward", {}, {Phase::STATUS_RECEIVE}).on_before = [](Phase, const AdjustmentContext&) {
    return RuleAdjustments{RuleAdjustment::absorb_status()};
  };
  GameEngine& engine = start();
  f().own("T.ward", "enemy");
  engine.rebuild();
  // The execution has a target of its own, once the same as the status's and once empty. In both
  // cases target_id must appear once and keep the value of the status.
  for (Id frame_target : {Id("enemy"), Id()}) {
    EffectRef effect = cast("S.hex");
    effect->execution = execution_of("player");
    effect->execution->target_id = frame_target;
    apply(effect);
    const std::vector<FactRef> absorbed = facts(GameFact::STATUS_ABSORBED);
    ASSERT_EQ(absorbed.size(), 1u);
    // The first six keys come from the status, the rest from the execution. The comparison covers
    // the order too, so a key added to either part has to be added here in its place.
    EXPECT_EQ(keys_of(absorbed[0]->data),
              (std::vector<std::string>{"actor_id", "target_id", "status_id", "clock_unit", "consume",
                                        "status_categories", "action_id", "action_category", "execution_id",
                                        "extra_execution", "action_origin", "normal_attack_effects",
                                        "has_hp_cost", "action_features", "normal_attack", "base_cooldown",
                                        "execution_damage_ratio", "extra_attacks"}));
    EXPECT_EQ(absorbed[0]->data.at("target_id"), Value("enemy"));
  }
}

// reserve() notes which statuses an execution may use, and consume() takes the charges later, at
// the point each consumption rule names. A status that was not reserved is not spent.
TEST_F(Statuses, ReservedStatusesLoseOneChargePerExecutionOrMatchingAttack) {
  ScriptedStatus& focus = f().status("S.focus");
  focus.consume = Consume::EXECUTION;
  ScriptedStatus& spark = f().status("S.spark");
  spark.consume = Consume::FIRST_HIT;
  spark.scope = {{"damage_type", "magical"}};
  f().status("S.standing");
  GameEngine& engine = start();
  apply(cast("S.focus", "player", "player", "i_a", "k", {}, 2));
  apply(cast("S.spark", "player"));
  apply(cast("S.standing", "player"));

  auto first = execution_of("player");
  StatusRules::reserve(engine, *first);
  // S.focus and S.spark are reserved; S.standing has no consumption rule. The execution has no
  // damage type yet, so the scope of S.spark is left for the attack to decide.
  ASSERT_EQ(first->prepared.size(), 2u);  // the attack-only scope key is not looked at
  StatusRules::consume(engine, *first, Consume::EXECUTION);
  StatusRules::consume(engine, *first, Consume::EXECUTION);  // once per execution
  // The focus began with 2 charges, and the repeated call took nothing more.
  EXPECT_EQ(on("player")[0]->charges, 1);
  const Query physical{{"damage_type", "physical"}}, magical{{"damage_type", "magical"}};
  // The physical attack does not match the scope, so the spark keeps its charge and stays
  // reserved. The magical attack below takes its single charge and the status is gone.
  StatusRules::consume(engine, *first, Consume::FIRST_HIT, &physical);
  EXPECT_EQ(on("player").size(), 3u);
  StatusRules::consume(engine, *first, Consume::FIRST_HIT, &magical);
  EXPECT_EQ(on("player").size(), 2u);

  // A reservation takes no charge by itself. The second execution can therefore still reserve the
  // focus and spend its last charge, which leaves S.standing alone.
  auto unconfirmed = execution_of("player");
  StatusRules::reserve(engine, *unconfirmed);  // stopped before it was confirmed: no charge
  auto second = execution_of("player");
  StatusRules::reserve(engine, *second);
  StatusRules::consume(engine, *second, Consume::EXECUTION);
  ASSERT_EQ(on("player").size(), 1u);
  EXPECT_EQ(on("player")[0]->definition_id, Id("S.standing"));
}

// The guard is spent by damage that lands, the dodge by an attempt even if it misses. The dodge's
// 3 charges go 3, 2, 1, 0 over the three attacks; the guard's single charge outlasts the miss and
// goes with the second.
TEST_F(Statuses, IncomingCopiesAreSpentByHitsOrByAttempts) {
  f().status("S.guard").consume = Consume::NEXT_DIRECT_DAMAGE;
  f().status("S.dodge").consume = Consume::NEXT_DIRECT_ATTEMPT;
  GameEngine& engine = start();
  apply(cast("S.guard", "enemy"));
  apply(cast("S.dodge", "enemy", "player", "i_src", "k", {}, 3));
  for (int attack = 1; attack <= 3; ++attack) {
    // The copies are taken before the attack and handed back to be spent, so the third attack,
    // with the guard gone, gets one copy.
    const auto copies = StatusRules::incoming(engine, "enemy", {{"damage_type", "physical"}});
    ASSERT_EQ(copies.size(), attack == 3 ? 1u : 2u);
    EXPECT_NE(copies[0].get(), on("enemy")[0].get());  // detached
    // The last argument says whether the attack landed: false for the first, true for the other
    // two.
    StatusRules::spend_incoming(engine, "enemy", copies, attack != 1);
    if (attack == 1) {
      EXPECT_EQ(on("enemy").size(), 2u);  // the guard survives a miss
    }
  }
  EXPECT_TRUE(on("enemy").empty());
}

struct Ticks : Statuses {
  // A periodic status on the clock whose tick logs "tick:<id>".
  ScriptedStatus& periodic(Id id, Unit clock, int64_t duration) {
    // The category "poison" lets exhaust_periodic and tick_statuses find these statuses. The
    // labelled effect reaches the log as "ACQUIRE:tick:<id>" once the test logs that kind.
    ScriptedStatus& status = f().status(id);
    status.clock = clock;
    status.duration = duration;
    status.categories = {"poison"};
    status.on_ticked = [id](const RuleContext&) {
      return EffectList{fixtures::labelled("tick:" + id.str())};
    };
    return status;
  }
  // Ending a tick is an effect and runs as a command, with the periodic hooks and the expiry.
  // begin() just advances the clock, so a test calls begin() and then tick() for one full turn.
  void tick(Unit unit) { apply(RuleEffect::clock_end(unit)); }
  void begin(Unit unit) { f().engine().state.clock.begin(unit); }
};

// S.burn is applied at action 1 with a duration of 2, so it expires at 3. The end of action 1 runs
// nothing, the ends of 2 and 3 run it once each, and it is removed after the second run. Expiring
// before running would lose that last one.
TEST_F(Ticks, PeriodicEffectsRunBeforeExpiry) {
  periodic("S.burn", Unit::ENEMY_ACTION, 2);
  periodic("S.bleed", Unit::BATTLE, 1);
  f().log_kind(RuleEffect::Kind::ACQUIRE);
  GameEngine& engine = start();
  f().start_battle();
  begin(Unit::ENEMY_ACTION);
  apply(cast("S.burn"));
  apply(cast("S.bleed"));
  tick(Unit::ENEMY_ACTION);  // applied during this action: no periodic run yet
  EXPECT_EQ(f().log, std::vector<std::string>{});
  begin(Unit::ENEMY_ACTION);
  tick(Unit::ENEMY_ACTION);
  begin(Unit::ENEMY_ACTION);
  tick(Unit::ENEMY_ACTION);
  EXPECT_EQ(f().log, (std::vector<std::string>{"ACQUIRE:tick:S.burn", "ACQUIRE:tick:S.burn"}));
  ASSERT_EQ(on("enemy").size(), 1u);  // burn expired after its last run
  tick(Unit::BATTLE);                 // a battle-clock status runs at the end of the battle it was applied in
  EXPECT_EQ(f().log.back(), "ACQUIRE:tick:S.bleed");
  EXPECT_TRUE(on("enemy").empty());
  // No status is on this clock; the tick must pass without an error.
  tick(Unit::RUN);
  EXPECT_EQ(engine.error_message, "");
}

// A tick that says it reads only its status ticks without a snapshot, as it
// ticks with one, drawing the same; checked, one that reads the stats or the
// gold besides fails the run.
TEST_F(Ticks, ATickThatReadsOnlyItsStatusTakesNoSnapshot) {
  using Hook = std::function<EffectList(const RuleContext&)>;
  // The first hook reads what a tick may use under that promise: ids, source, progress, hp, mp and
  // a random number. The other two reach for the stats and the gold.
  const std::vector<std::pair<std::string, Hook>> hooks = {
      {"its status",
       [](const RuleContext& c) {
         const Value* amount = c.progress_at(Id("amount"));
         return EffectList{fixtures::labelled(printf_format(
             "tick %s %s %s %g %g %g %g", c.actor_id.str().c_str(), c.caster_id.str().c_str(),
             c.source_uid.substr(0, 1).c_str(), amount ? amount->as_real() : -1.0, c.hp, c.mp, c.random_real(0, 1)))};
       }},
      {"the stats",
       [](const RuleContext& c) { return EffectList{fixtures::labelled(printf_format("tick %zu", c.stats->size()))}; }},
      {"the gold", [](const RuleContext& c) { return EffectList{fixtures::labelled(printf_format("tick %g", c.gold))}; }},
  };
  for (const auto& [name, hook] : hooks) {
    SCOPED_TRACE(name);
    reset();
    ScriptedStatus& status = periodic("S.burn", Unit::SPIN, 3);
    // This flag is the promise the engine acts on: it allows the tick to run without a snapshot,
    // and it is what the checked run tests the hook against.
    status.tick_reads_status = true;
    status.on_ticked = hook;
    f().log_kind(RuleEffect::Kind::ACQUIRE);
    GameEngine& engine = start();
    engine.state.actor("enemy").mp = 4;
    f().start_battle();
    apply(cast("S.burn", "enemy", "player", "i_src", "k", Dict{{"amount", 7}}));
    engine.state.actor("enemy").gold = 5;
    begin(Unit::SPIN);
    // The generator is copied before the first tick so that the second tick can start from the
    // same point.
    const Rng generator = engine.rng;
    ASSERT_EQ(engine.start_command(), Err::OK);
    engine.push_task([&engine] { engine.enqueue({RuleEffect::clock_end(Unit::SPIN)}); });
    f().run();
    if (name != "its status") {
      // While the check is on, a hook that breaks the promise stops the run with a message naming
      // its status, and the row ends there.
      EXPECT_NE(engine.error_message.find("S.burn: its tick reads more than its status"), std::string::npos)
          << engine.error_message;
      continue;
    }
    ASSERT_EQ(f().log.size(), 1u);
    // The text is compared as a prefix up to "0.", because the digits of the random number are not
    // fixed here. The values before it are the amount 7, hp 50 and mp 4.
    EXPECT_EQ(f().log[0].rfind("ACQUIRE:tick enemy player i 7 50 4 0.", 0), 0u) << f().log[0];
    const Rng drawn = engine.rng;
    EXPECT_NE(drawn, generator);
    // Turns the check off until the end of this row, so that the tick below takes the path without
    // a snapshot.
    testing_support::UncheckedHoldings trusted;
    begin(Unit::SPIN);
    // With the generator put back, an equal log line and an equal generator afterwards prove that
    // both paths read the same values and drew the same numbers.
    engine.rng = generator;
    const uint64_t snapshots = ContextSnapshot::computed();
    tick(Unit::SPIN);
    EXPECT_EQ(ContextSnapshot::computed(), snapshots);
    ASSERT_EQ(f().log.size(), 2u);
    EXPECT_EQ(f().log[1], f().log[0]);
    EXPECT_EQ(engine.rng, drawn);
  }
}

// Exhausting runs the hook once for each tick left and then removes the status: three runs for
// S.burn, none for S.old, which goes all the same.
TEST_F(Ticks, ExhaustingRunsEveryRemainingTickAtOnce) {
  periodic("S.burn", Unit::SPIN, 3);
  periodic("S.old", Unit::SPIN, 1);
  f().log_kind(RuleEffect::Kind::ACQUIRE);
  GameEngine& engine = start();
  apply(cast("S.burn"));
  apply(cast("S.old", "enemy", "enemy"));
  // Moves the expiry to the current tick, so that no tick remains although the status is still on
  // the list.
  on("enemy")[1]->expires_at = 0;  // no tick left
  EXPECT_EQ(StatusRules::remaining_ticks(engine, *on("enemy")[0]), 3);
  apply(RuleEffect::exhaust_periodic("player", "enemy", "poison", false));
  EXPECT_EQ(f().log, std::vector<std::string>(3, "ACQUIRE:tick:S.burn"));
  EXPECT_TRUE(on("enemy").empty());
}

// A retained status is set aside with its remaining ticks and is not counted down by the end of
// the battle. On resuming, it gets the same number of ticks on the new battle's clock.
TEST_F(Ticks, RetainedStatusesSleepThroughTheBattleEndAndResume) {
  periodic("S.ward", Unit::BATTLE, 3);
  f().scripted("T.keep", {}, {Phase::STATUS_RETENTION}).on_before = [](Phase, const AdjustmentContext&) {
    return RuleAdjustments{RuleAdjustment::retain_status()};
  };
  f().log_kind(RuleEffect::Kind::ACQUIRE);
  GameEngine& engine = start();
  f().own("T.keep", "enemy");
  engine.rebuild();
  f().start_battle();
  apply(cast("S.ward"));
  // Has to come before the battle's end is ticked; otherwise the status would run its hook and use
  // up one of its 3 battles.
  StatusRules::retain_statuses(engine);
  const StatusRef ward = on("enemy")[0];
  EXPECT_EQ(ward->suspended_remaining, 3);
  tick(Unit::BATTLE);
  EXPECT_TRUE(f().log.empty());
  ASSERT_EQ(on("enemy").size(), 1u);
  EXPECT_EQ(StatusRules::remaining_ticks(engine, *ward), 3);

  // Ticking on request runs the hook even while the status is suspended, and takes nothing from
  // the ticks it has left.
  apply(RuleEffect::tick_statuses("enemy", "poison"));  // suspended ones too
  EXPECT_EQ(f().log, std::vector<std::string>{"ACQUIRE:tick:S.ward"});
  EXPECT_EQ(ward->suspended_remaining, 3);

  // The new battle is begun first, because the remaining 3 are counted from the clock as it stands
  // on resuming. A value of -1 marks a status that is not suspended.
  begin(Unit::BATTLE);
  StatusRules::resume_retained(engine);
  EXPECT_EQ(ward->suspended_remaining, -1);
  EXPECT_EQ(StatusRules::remaining_ticks(engine, *ward), 3);
}

}  // namespace
}  // namespace wf
