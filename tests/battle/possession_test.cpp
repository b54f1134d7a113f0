/*
 * Checks what happens when the player may take over a beaten enemy's body: the offer, its
 * acceptance or refusal, the imprint of an old action, and the return to soul form. Most tests
 * stage a won battle with win_against, which leaves an offer pending, then answer it by a "body"
 * command and, where the answer opens a choice, a "body_imprint" command. The results are read
 * back from the engine state, the "body_offer" view and the progress kept on the talent. Refusals
 * are checked by comparing encoded checkpoints from before and after, so a stray change in
 * captured state fails the test.
 */
#include <gtest/gtest.h>

#include "battle/possession_controller.h"
#include "fixtures/engine_fixture.h"
#include "fixtures/fixture_items.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/character_definition.h"
#include "model/definitions/enemy_definition.h"
#include "platform/value_codec.h"
#include "run/base_stat_defaults.h"
#include "run/reward_controller.h"
#include "session/game_command.h"
#include "support/checkpoint_check.h"

namespace wf {
namespace {

// Builds a soul character at level 3 with three enemies to meet: a level 12 wolf, a rat that
// leaves its level unset, and a golem that cannot be possessed. T.possess is defined but not
// owned, so a test that needs the talent's effects must own it and rebuild first.
struct PossessionRun : ::testing::Test {
  PossessionRun() {
    fixtures::add_item_fixtures(f.content);
    auto& soul = f.content.define<CharacterDefinition>("C.soul");
    soul.possesses_bodies = true;
    soul.character_talent = "T.possess";
    soul.starting_level = 2;
    f.content.define<CharacterDefinition>("C.plain");
    ContentDefinition& talent = f.content.define<ContentDefinition>("T.possess");
    talent.kind = ContentDefinition::Kind::TALENT;
    // Keeps the talent out of the slot count, so owning it takes none of the four talent slots a
    // rat body gives.
    talent.occupies_talent_slot = false;
    for (const char* id : {"T1", "T2", "T3", "T4", "T5"}) f.content.talent({.id = id});
    for (const char* id : {"A.bite", "A.howl", "A.claw"}) f.content.define<ActionDefinition>(id);
    auto& wolf = f.content.define<EnemyDefinition>("E.wolf");
    wolf.level = 12;
    // The wolf lists neither mp_max nor agility; the acceptance test relies on this gap to see
    // profile defaults filled in.
    wolf.base_stats = {{"hp_max", 200}, {"atk", 30}, {"armor", 5}, {"strength", 40}};
    wolf.actions = {"A.bite"};
    wolf.passive_actions = {"A.howl"};
    auto& rat = f.content.define<EnemyDefinition>("E.rat");
    // Strength 50 beats the wolf's 40, though the rat's level is lower: whether a body sets a
    // record is decided by level, not by its stats.
    rat.base_stats = {{"hp_max", 40}, {"mp_max", 8}, {"atk", 3}, {"armor", 1}, {"strength", 50}};
    rat.actions = {"A.claw"};
    f.content.define<EnemyDefinition>("E.golem").possessable = false;
    GameEngine& engine = f.start();
    engine.state.character_id = "C.soul";
    // Differs from the starting level of 2, so a test can tell the saved soul level from the
    // character's default when the body is released.
    engine.state.level = 3;
    ActorState& player = engine.state.player();
    player.definition_id = "C.soul";
    f.own("C.soul");
    fixtures::EngineFixture::stand(player, 100, 20);
    player.stats.base = BaseStatDefaults::stat_table({{"hp_max", 100}, {"mp_max", 20}, {"strength", 5}});
    engine.rebuild();
  }
  GameEngine& engine() { return f.engine(); }
  // Dereferences the lookup directly, so the id must belong to an enemy defined in the
  // constructor.
  const EnemyDefinition& enemy(Id id) { return *engine().registry.find_as<EnemyDefinition>(id); }
  // The state a won battle leaves: the enemy dead, the battle ended, the body offered.
  void win_against(Id body, int64_t level_offset = 0) {
    // The foe's death, level offset and battle outcome are all in place before the offer is made.
    // The offset shifts the level the scorn bonus is counted by: the wolf at -2 counts as level
    // 10.
    ActorState& foe = f.add_enemy(body);
    foe.alive = false;
    foe.hp = 0;
    foe.level_offset = level_offset;
    BattleState& battle = engine().state.battle;
    battle.phase = BattleState::Phase::ENDED;
    battle.outcome = BattleState::Outcome::VICTORY;
    PossessionController::offer(engine(), enemy(body));
    ASSERT_TRUE(checkpoint_round_trips(engine()));
  }
  // Runs one command through the table and checks the run survives a checkpoint.
  Err run_command(const char* op, Array args) {
    // A command may leave work queued, so the error code is kept while f.run() lets the engine
    // finish; the checkpoint is taken from the settled state. EXPECT is used because a gtest
    // ASSERT cannot return from a function that has a result.
    const Err code = GameCommand::execute(engine(), GameCommand::make(op, std::move(args)), *table).error;
    f.run();
    EXPECT_TRUE(checkpoint_round_trips(engine())) << op;
    return code;
  }
  // Equal bytes stand for equal captured state, which lets a refusal be checked without naming
  // each field.
  Bytes bytes() { return encode_value(engine().capture_checkpoint()); }
  // Reads the base table, before bonuses from other layers; tests that want the final figure call
  // stats.value instead.
  double base(Id stat) { return engine().state.player().stats.base.get(stat); }
  // The player must own the talent, since the lookup is dereferenced unchecked. A missing key
  // gives a null value, distinct from a stored 0; the static object keeps the returned reference
  // valid.
  const Value& talent_progress(Id key) {
    static const Value none;
    const Value* found = PossessionController::talent(engine())->progress.find(key);
    return found ? *found : none;
  }
  fixtures::EngineFixture f;
  std::shared_ptr<CommandTable> table = CommandTable::standard();
};

// The two counts grow at their own pace: from level 14 to 20 the talents go from 8 to 9 while the
// inventory stays at 5. Level 1 gives the 4 and 3 slots that the rat tests count on.
TEST(PossessionSlots, FollowTheBodyLevel) {
  struct Case {
    int64_t level, talents, inventory;
  };
  for (const Case& c : std::vector<Case>{
           {1, 4, 3}, {7, 6, 4}, {14, 8, 5}, {20, 9, 5}, {30, 12, 6}, {50, 18, 7}, {100, 32, 9}}) {
    EXPECT_EQ(PossessionController::talent_slots(c.level), c.talents) << c.level;
    EXPECT_EQ(PossessionController::inventory_slots(c.level), c.inventory) << c.level;
  }
}

// Compares the whole text, so a change of wording fails too. The figures 10, 0.6 and 1.2 are the
// ones the scorn and record tests below check by their effect.
TEST(PossessionTalentText, NamesTheControllersFigures) {
  EXPECT_EQ(PossessionController::talent_description(),
            (std::vector<std::string>{
                "1. 击杀后可夺舍。选「不屑」则让当前躯体三围各增加 10 × 敌人等级。",
                "2. 换上等级刷新纪录的躯体时，永久继承旧躯体当前三围 ×0.6，基础三围永久 ×1.2。"}));
}

TEST_F(PossessionRun, OnlyAPossessableBodyIsOfferedAndOnlyToABodyTaker) {
  // Two separate reasons block an offer: the golem's own flag, then a character that does not
  // possess bodies. The wolf used for the second is possessable, so the character alone explains
  // the result.
  PossessionController::offer(engine(), enemy("E.golem"));
  EXPECT_FALSE(PossessionController::has_pending(engine()));
  engine().state.character_id = "C.plain";
  PossessionController::offer(engine(), enemy("E.wolf"));
  EXPECT_FALSE(PossessionController::has_pending(engine()));
  EXPECT_EQ(engine().view()["body_offer"], Value(Dict{}));

  engine().state.character_id = "C.soul";
  win_against("E.wolf");
  EXPECT_TRUE(PossessionController::has_pending(engine()));
  EXPECT_TRUE(RewardController::has_pending(engine()));  // the reward gate stays closed
  const Value view = engine().view()["body_offer"];
  EXPECT_EQ(view["name"], Value("测试E.wolf"));
  EXPECT_EQ(view["level"], Value(12));
  EXPECT_EQ(view["action_names"], Value(Array{"测试A.bite", "测试A.howl"}));
  EXPECT_EQ(view["talent_slots"], Value(7.0));
  EXPECT_EQ(view["inventory_slots"], Value(5.0));
  EXPECT_EQ(view["available"], Value(true));
  EXPECT_EQ(view["advanced"], Value(false));
  EXPECT_EQ(view["imprints"], Value(Array{}));
  // The preview ran on a copy.
  EXPECT_EQ(engine().state.level, 3);
  EXPECT_TRUE(engine().state.player().body_id.empty());
}

TEST_F(PossessionRun, AcceptingInstallsTheBodyAndRefillsHitPointsAndMana) {
  win_against("E.wolf");
  // Lowered from 100 so that the refill is visible; at full health the later check would prove
  // less.
  engine().state.player().hp = 10;
  // Taken before the command, because acceptance clears the offer and its preview with it.
  const Value preview = engine().view()["body_offer"];
  ASSERT_EQ(run_command("body", {true}), Err::OK);
  const GameState& state = engine().state;
  const ActorState& player = state.player();
  // The offer showed the build that acceptance made.
  for (const char* stat : {"hp_max", "atk", "armor", "talent_slots", "inventory_slots"})
    EXPECT_EQ(preview[stat], Value(player.stats.value(stat))) << stat;
  EXPECT_FALSE(PossessionController::has_pending(engine()));
  EXPECT_EQ(player.body_id, Id("E.wolf"));
  EXPECT_EQ(state.level, 12);
  EXPECT_EQ(base("strength"), 40);
  EXPECT_EQ(base("hp_max"), 200);
  EXPECT_EQ(base("agility"), 0);  // the body has none: the profile default
  EXPECT_EQ(base("mp_max"), CalculationRules::standard().profile("mp_max").default_value);
  EXPECT_EQ(base("talent_slots"), 7);
  EXPECT_EQ(base("inventory_slots"), 5);
  EXPECT_EQ(player.hp, player.stats.value("hp_max"));
  EXPECT_EQ(player.mp, player.stats.value("mp_max"));
  // The soul's level goes into the character's own progress, since state.level now holds the
  // body's 12. Releasing the body restores it from there.
  EXPECT_EQ(state.find_owned("player", "C.soul")->progress["unbodied_level"], Value(3));
  ASSERT_NE(state.find_owned("player", "A.bite"), nullptr);
  // An action that comes with a body is not permanent; imprinting is what makes it so.
  EXPECT_FALSE(state.find_owned("player", "A.bite")->permanent_action);
}

TEST_F(PossessionRun, WithoutTheTalentABodyTooSmallForTheTalentsOrItemsIsRefused) {
  // The rat's body has 4 talent slots and 3 inventory slots.
  struct Case {
    int talents, swords;
    double unlimited_talents;
    bool fits;
  };
  // The first case fills the rat's slots exactly and fits, so the limits are inclusive. The second
  // and third exceed one limit each. The fourth shows unlimited_talents lifting the talent limit,
  // and the fifth exceeds both.
  const std::vector<Case> cases = {
      {4, 3, 0, true}, {5, 0, 0, false}, {0, 4, 0, false}, {5, 0, 1, true}, {5, 4, 0, false}};
  std::vector<InstanceRef> talents, swords;
  for (const char* id : {"T1", "T2", "T3", "T4", "T5"}) talents.push_back(f.own(id));
  for (int i = 0; i < 4; ++i) {
    swords.push_back(f.own(fixtures::SWORD));
    engine().state.item_order.push_back(swords.back()->uid);
  }
  win_against("E.rat");
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.talents << " talents, " << c.swords << " swords");
    // The same instances are reused for each case: those past the wanted count are moved to
    // CLAIMED, where they no longer take up room. With 4 talents wanted, T5 is set aside.
    for (size_t i = 0; i < talents.size(); ++i)
      talents[i]->location = static_cast<int>(i) < c.talents ? ContentInstance::Location::OWNED
                                                             : ContentInstance::Location::CLAIMED;
    for (size_t i = 0; i < swords.size(); ++i)
      swords[i]->location = static_cast<int>(i) < c.swords ? ContentInstance::Location::OWNED
                                                           : ContentInstance::Location::CLAIMED;
    engine().state.player().stats.base.set("unlimited_talents", c.unlimited_talents);
    engine().rebuild();
    EXPECT_EQ(engine().view()["body_offer"]["available"], Value(c.fits));
    if (c.fits) continue;
    const Bytes before = bytes();
    EXPECT_EQ(PossessionController::choose(engine(), true), Err::NO_ROOM);
    // A refusal must not leave a command open, or the next one would answer BUSY.
    EXPECT_FALSE(engine().is_busy());
    EXPECT_EQ(bytes(), before);
  }

  // The last case left 5 talents and 4 swords against 4 and 3 slots, so it is the requirement that
  // makes the body available here, not a better fit.
  engine().state.battle.encounter.requires_body_acceptance = true;
  EXPECT_EQ(engine().view()["body_offer"]["available"], Value(true));
  EXPECT_EQ(PossessionController::choose(engine(), false),
            Err::UNAVAILABLE);  // a required body cannot be refused
  ASSERT_EQ(run_command("body", {true}), Err::OK);
  EXPECT_EQ(engine().state.player().body_id, Id("E.rat"));
}

TEST_F(PossessionRun, RefusalsChangeNothingAndAnswerTheirCodes) {
  EXPECT_EQ(PossessionController::choose(engine(), true), Err::UNAVAILABLE);  // no offer
  f.own("T.possess");
  engine().rebuild();
  ASSERT_EQ(run_command("body", {true}), Err::UNAVAILABLE);
  win_against("E.rat");
  ASSERT_EQ(run_command("body", {true}), Err::OK);  // from soul form: nothing to imprint
  win_against("E.wolf");
  const Bytes offered = bytes();
  EXPECT_EQ(PossessionController::choose_imprint(engine(), "A.claw"), Err::UNAVAILABLE);  // choice not open
  // The flag is put back before the bytes are compared, so a difference could come only from the
  // refused calls.
  engine().state.player().alive = false;
  EXPECT_EQ(PossessionController::choose(engine(), true), Err::UNAVAILABLE);
  engine().state.player().alive = true;
  EXPECT_EQ(bytes(), offered);

  // An open command makes both choices answer BUSY, though the offer is valid; f.run() closes it
  // and the offer is still there to accept.
  ASSERT_EQ(engine().start_command(), Err::OK);
  EXPECT_EQ(PossessionController::choose(engine(), true), Err::BUSY);
  EXPECT_EQ(PossessionController::choose_imprint(engine(), "A.claw"), Err::BUSY);
  f.run();

  // OK here means the choice was opened, not that the body was taken: with the talent and a rat
  // action to keep, the player stays in the rat until the imprint is chosen.
  ASSERT_EQ(run_command("body", {true}), Err::OK);
  EXPECT_TRUE(engine().state.battle.choosing_imprint);
  const Bytes choosing = bytes();
  EXPECT_EQ(PossessionController::choose(engine(), true), Err::UNAVAILABLE);
  EXPECT_EQ(PossessionController::choose(engine(), false), Err::UNAVAILABLE);
  EXPECT_EQ(PossessionController::choose_imprint(engine(), "A.bite"),
            Err::UNAVAILABLE);  // not the current body's
  EXPECT_EQ(PossessionController::choose_imprint(engine(), "A.nothing"), Err::UNAVAILABLE);
  EXPECT_EQ(bytes(), choosing);

  // Should the old action become permanent while the choice is open, accepting takes the body.
  const InstanceRef claw = engine().state.find_owned("player", "A.claw");
  // A.claw was the one action left to imprint. Once it is permanent nothing remains to choose, so
  // a second acceptance goes straight to the wolf instead of answering UNAVAILABLE as it did
  // above.
  claw->permanent_action = true;
  engine().state.note_revalued(claw);  // as the rules' writer notes it
  EXPECT_EQ(PossessionController::choose(engine(), false), Err::UNAVAILABLE);
  ASSERT_EQ(run_command("body", {true}), Err::OK);
  EXPECT_EQ(engine().state.player().body_id, Id("E.wolf"));
  EXPECT_FALSE(engine().state.battle.choosing_imprint);
}

TEST_F(PossessionRun, ImprintKeepsTheOldActionAndARecordBodyCarriesPrimariesOver) {
  f.own("T.possess");
  engine().rebuild();
  win_against("E.rat");
  ASSERT_EQ(run_command("body", {true}), Err::OK);
  // The first body beats the record but carries nothing: there was no body before.
  EXPECT_EQ(talent_progress("body_record"), Value(1));
  EXPECT_DOUBLE_EQ(talent_progress("arrogance").as_real(), 1.2);
  EXPECT_EQ(engine().state.player().stats.permanent.get("strength"), 0);
  // Read while the rat is still worn, because the carried growth is a share of the old body's
  // current strength, not of its base value.
  const double rat_strength = engine().state.player().stats.value("strength");

  win_against("E.wolf");
  // Puts the old action in the loadout so that the imprint has something to remove; a permanent
  // action must not stay listed there.
  engine().state.loadout = {"A.claw"};
  ASSERT_EQ(run_command("body", {true}), Err::OK);
  const Value view = engine().view()["body_offer"];
  EXPECT_EQ(view["choosing_imprint"], Value(true));
  EXPECT_EQ(view["advanced"], Value(true));
  EXPECT_EQ(view["imprints"], Value(Array{Dict{{"id", "A.claw"}, {"name", "测试A.claw"}}}));

  ASSERT_EQ(run_command("body_imprint", {"A.claw"}), Err::OK);
  const GameState& state = engine().state;
  EXPECT_EQ(state.player().body_id, Id("E.wolf"));
  EXPECT_FALSE(PossessionController::has_pending(engine()));
  EXPECT_FALSE(state.battle.choosing_imprint);
  ASSERT_NE(state.find_owned("player", "A.claw"), nullptr);
  EXPECT_TRUE(state.find_owned("player", "A.claw")->permanent_action);
  EXPECT_EQ(std::count(state.loadout.begin(), state.loadout.end(), Id("A.claw")), 0);
  // Level 12 beats the rat's record of 1, so arrogance is multiplied a second time, 1.2 x 1.2 =
  // 1.44, and 0.6 of the rat's strength becomes permanent.
  EXPECT_EQ(talent_progress("body_record"), Value(12));
  EXPECT_DOUBLE_EQ(talent_progress("arrogance").as_real(), 1.2 * 1.2);
  EXPECT_DOUBLE_EQ(state.player().stats.permanent.get("strength"), rat_strength * 0.6);
  EXPECT_EQ(talent_progress("affinity"), Value(0));

  // A body below the record changes neither record, arrogance nor growth.
  const double grown = state.player().stats.permanent.get("strength");
  win_against("E.rat");
  // Going back to the rat opens a choice again, now over the wolf's A.bite, so a body below the
  // record still allows an imprint.
  ASSERT_EQ(run_command("body", {true}), Err::OK);
  ASSERT_EQ(run_command("body_imprint", {"A.bite"}), Err::OK);
  EXPECT_EQ(state.level, 1);
  EXPECT_EQ(base("talent_slots"), 4);
  EXPECT_EQ(talent_progress("body_record"), Value(12));
  EXPECT_DOUBLE_EQ(talent_progress("arrogance").as_real(), 1.2 * 1.2);
  EXPECT_EQ(state.player().stats.permanent.get("strength"), grown);
}

TEST_F(PossessionRun, RefusingWithTheTalentEarnsScornByTheEnemysLevel) {
  win_against("E.wolf");
  // Earns nothing: the later total of 120 comes from the second refusal alone, and would be 240 if
  // this one had counted.
  ASSERT_EQ(run_command("body", {false}), Err::OK);  // without the talent: only the offer goes
  EXPECT_FALSE(PossessionController::has_pending(engine()));

  f.own("T.possess");
  engine().rebuild();
  win_against("E.wolf");
  ASSERT_EQ(run_command("body", {false}), Err::OK);
  EXPECT_EQ(talent_progress("scorn_bonus"), Value(120));
  // The bonus adds up by effective level: 10 x 12 = 120, then 10 x (12 - 2) = 100, which makes
  // 220.
  win_against("E.wolf", -2);
  ASSERT_EQ(run_command("body", {false}), Err::OK);
  EXPECT_EQ(talent_progress("scorn_bonus"), Value(220));
  EXPECT_TRUE(engine().state.player().body_id.empty());
  // Taking a body starts the bonus over.
  win_against("E.rat");
  ASSERT_EQ(run_command("body", {true}), Err::OK);
  // The key is gone rather than set to 0, which talent_progress reports as null.
  EXPECT_TRUE(talent_progress("scorn_bonus").is_null());
}

TEST_F(PossessionRun, AnEncounterThatPossessesOnVictoryTakesTheBodyWhenTheEndSettles) {
  win_against("E.wolf");
  engine().state.battle.encounter.possess_on_victory = true;
  // An empty command is enough: settling it takes the pending body, with no "body" answer from the
  // player.
  ASSERT_EQ(f.command({}), Err::OK);
  EXPECT_EQ(engine().state.player().body_id, Id("E.wolf"));
  EXPECT_FALSE(PossessionController::has_pending(engine()));
  EXPECT_TRUE(checkpoint_round_trips(engine()));
}

TEST_F(PossessionRun, ReleasingTheBodyReturnsTheSoulForm) {
  const InstanceRef talent = f.own("T.possess");
  engine().rebuild();
  win_against("E.wolf");
  ASSERT_EQ(run_command("body", {true}), Err::OK);
  // release_body is called directly rather than through the command table, so the test opens the
  // command itself and lets f.run() finish it.
  ASSERT_EQ(engine().start_command(), Err::OK);
  PossessionController::release_body(engine(), engine().state.player(), talent->uid);
  f.run();
  EXPECT_EQ(engine().state.level, 3);  // the soul level saved with the first body
  EXPECT_TRUE(engine().state.player().body_id.empty());
  EXPECT_EQ(base("talent_slots"), BaseStatDefaults::TALENT_SLOTS);
  EXPECT_EQ(base("inventory_slots"), BaseStatDefaults::INVENTORY_SLOTS);
  // The record outlives the body, so after a release a new body must still beat level 12 to count
  // as a record.
  EXPECT_EQ(talent_progress("body_record"), Value(12));
  EXPECT_TRUE(checkpoint_round_trips(engine()));
}

}  // namespace
}  // namespace wf
