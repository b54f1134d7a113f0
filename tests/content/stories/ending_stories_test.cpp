// The silver chalice's three routes, the spade corridor, the hunter in the
// mist and the white rabbit's prologue, told in fixture regions.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "content/stories/story_rig.h"
#include "model/definitions/story_event_definition.h"
#include "run/draw_state.h"

namespace wf {
namespace {

using fixtures::STORY_BEYOND;
using fixtures::STORY_ROAD;
using Phase = JourneyState::Phase;

// The spade route's target region. The rig defines STORY_ROAD and STORY_BEYOND but not this one,
// so the test that travels here relies on the definition loaded with the game's content.
constexpr const char* CORRIDOR = "region.spade_corridor";

// Everything this rig changes belongs in its constructor, because the walker and the regions are
// meant to be edited before start(). A test picks the route with two flags: spade is fixed at
// construction, the courtyard is settled in reach_boss().
struct Chalice : fixtures::StoryRig {
  // spade: the road leads the walker on to the spade corridor.
  explicit Chalice(bool spade) {
    // Replaces the bridge centurion that StoryRig gives the road as its boss, so the foe checked
    // later is the one the chalice story fights.
    road().boss_id = Id("enemy.abyss_lord");
    road().boss_story = Id("story.silver_chalice");
    if (!spade) return;
    // The map is keyed by the region being left. Without this entry the road follows its own
    // next_region, which is STORY_BEYOND.
    walker().next_region_overrides = {{Id(STORY_ROAD), Id(CORRIDOR)}};
  }
  // At the boss step, the courtyard cleared or not.
  void reach_boss(bool courtyard) {
    start();
    // This has to stand between start() and advance(): it writes to the run's courtyard state,
    // which it expects start() to have set up, and the story picks its route when it opens at the
    // boss step.
    if (courtyard) complete_courtyard();
    // The fixture road has three default steps, so three advances bring the walker to the boss
    // step, where boss_story opens.
    ASSERT_EQ(advance(3), Err::OK);
    ASSERT_EQ(story(), Id("story.silver_chalice"));
    ASSERT_EQ(engine().state.journey.phase, Phase::BOSS);
  }
};

TEST(SilverChalice, PicksItsRouteOnTheFirstOpening) {
  // All four combinations of the two flags. The last two rows share a page because the spade
  // override outranks a cleared courtyard; the courtyard matters only when spade is false.
  struct Case {
    bool spade;
    bool courtyard;
    const char* first;
  };
  for (const Case& c : {Case{false, false, "s4_boss_normal_p1"}, Case{false, true, "s4_boss_true_p1"},
                        Case{true, false, "s4_boss_spade_p1"}, Case{true, true, "s4_boss_spade_p1"}}) {
    Chalice rig(c.spade);
    rig.reach_boss(c.courtyard);
    // The flags tell the rows apart in a failure message; gtest prints bools as words, so the
    // third row reads "truefalse".
    EXPECT_EQ(rig.page(), Id(c.first)) << c.spade << c.courtyard;
  }
}

// The normal route's fight grants nothing; winning leads to the end of the run.
TEST(SilverChalice, TheNormalRouteEndsTheRunAfterTheAbyssLord) {
  Chalice rig(false);
  rig.reach_boss(false);
  rig.read_to("s4_boss_normal_p2");
  ASSERT_EQ(rig.choose("fight"), Err::OK);
  // A reference, not a copy, so the checks after the fight and after the last choice read the
  // state as it is by then.
  const GameState& state = rig.engine().state;
  EXPECT_EQ(rig.foe(), Id("enemy.abyss_lord"));
  EXPECT_FALSE(state.battle.encounter.grant_rewards);
  rig.end_fight(BattleOutcome::VICTORY);
  EXPECT_EQ(rig.page(), Id("end_normal_p1"));
  rig.read_to("end_normal_p2");
  // The last page does not offer "continue". The refused choice must leave the story where it is,
  // since "finish" is chosen from the same page next.
  EXPECT_EQ(rig.choose("continue"), Err::INVALID_PARAMETER);
  ASSERT_EQ(rig.choose("finish"), Err::OK);
  EXPECT_EQ(state.journey.phase, Phase::COMPLETE);
  EXPECT_TRUE(state.player().alive);
}

// The counterpart of the white night's witch, where a defeat subdues: here the run ends in
// DEFEATED and no ending page is read.
TEST(SilverChalice, LosingToTheAbyssLordKills) {
  Chalice rig(false);
  rig.reach_boss(false);
  rig.read_to("s4_boss_normal_p2");
  ASSERT_EQ(rig.choose("fight"), Err::OK);
  rig.end_fight(BattleOutcome::DEFEAT);
  EXPECT_EQ(rig.engine().state.journey.phase, Phase::DEFEATED);
}

// The true route has no fight: the challenge ends the region, home ends the run.
TEST(SilverChalice, TheTrueRouteChallengesOrGoesHome) {
  // Each choice closes the story, so each gets a rig and a run of its own.
  for (const char* choice : {"challenge", "home"}) {
    Chalice rig(false);
    rig.reach_boss(true);
    rig.read_to("s4_boss_true_p3");
    const auto* chalice = rig.engine().registry.find_as<StoryEventDefinition>(Id("story.silver_chalice"));
    const EventNode* p3 = chalice->find_node(Id("s4_boss_true_p3"));
    ASSERT_EQ(p3->choices.size(), 2u);
    // Slots are set positions and not indexes: the two choices stand at 0 and 1 in the list but in
    // slots 3 and 4. The size is asserted first so that indexing stays in range.
    EXPECT_EQ(p3->choices[0]->slot, 3);
    EXPECT_EQ(p3->choices[0]->text, "返回故乡");
    EXPECT_EQ(p3->choices[1]->slot, 4);
    EXPECT_EQ(p3->choices[1]->text, "挑战白夜魔女");
    ASSERT_EQ(rig.choose(choice), Err::OK);
    const GameState& state = rig.engine().state;
    // Wrapped in std::string to compare the characters; == on two const char* would compare
    // addresses.
    if (std::string(choice) == "challenge") {
      // An empty Id means that no story is open. With no spade override the region after the road
      // is STORY_BEYOND, entered in its travel phase.
      EXPECT_EQ(rig.story(), Id());
      EXPECT_EQ(state.journey.region_id, Id(STORY_BEYOND));
      EXPECT_EQ(state.journey.phase, Phase::TRAVEL);
    } else {
      EXPECT_EQ(rig.page(), Id("end_home_p1"));
      ASSERT_EQ(rig.choose("finish"), Err::OK);
      EXPECT_EQ(state.journey.phase, Phase::COMPLETE);
    }
    // Holds for both choices: neither leaves a battle waiting to start.
    EXPECT_TRUE(state.pending_battle.empty());
  }
}

// The spade route shows the normal pages' copies and ends the region on its
// won fight: the corridor's own story opens.
TEST(SilverChalice, TheSpadeRouteEndsTheRegionOnItsFight) {
  Chalice rig(true);
  rig.reach_boss(true);
  const auto* chalice = rig.engine().registry.find_as<StoryEventDefinition>(Id("story.silver_chalice"));
  // The loop reads the story and compares it at once: each pass expects the open page to be the
  // copy, then checks its text and title against the normal page. The pairs must stay in reading
  // order, because "continue" leads from one to the next. std::pair turns the literals into const
  // char*, giving all three elements one type despite their different lengths.
  for (const auto& [copy, model] : {std::pair{"s4_boss_spade_p1", "s4_boss_normal_p1"},
                                    std::pair{"s4_boss_spade_p2_intro", "s4_boss_normal_p2_intro"},
                                    std::pair{"s4_boss_spade_p2", "s4_boss_normal_p2"}}) {
    EXPECT_EQ(rig.page(), Id(copy));
    EXPECT_EQ(chalice->find_node(Id(copy))->text, chalice->find_node(Id(model))->text);
    EXPECT_EQ(chalice->find_node(Id(copy))->title, chalice->find_node(Id(model))->title);
    // The last copy offers the fight, so the loop stops there with the story still on that page.
    if (std::string(copy) != "s4_boss_spade_p2") {
      ASSERT_EQ(rig.choose("continue"), Err::OK);
    }
  }
  ASSERT_EQ(rig.choose("fight"), Err::OK);
  EXPECT_FALSE(rig.engine().state.battle.encounter.grant_rewards);
  rig.end_fight(BattleOutcome::VICTORY);
  EXPECT_EQ(rig.engine().state.journey.region_id, Id(CORRIDOR));
  EXPECT_EQ(rig.story(), Id("story.alice_end"));
}

// A departure of either side starts the knight's page again; winning ends the run.
TEST(SpadeCorridor, TheKnightIsFoughtUntilHeFalls) {
  fixtures::StoryRig rig;
  // The corridor's story is hung on the fixture road, so it can be told without playing the
  // chalice first.
  rig.road().opening_story = Id("story.alice_end");
  rig.start();
  ASSERT_EQ(rig.story(), Id("story.alice_end"));
  ASSERT_EQ(rig.choose("continue"), Err::OK);
  ASSERT_EQ(rig.choose("continue"), Err::OK);
  ASSERT_EQ(rig.page(), Id("spade_p3"));
  const GameState& state = rig.engine().state;
  // allow_escape is false in this fight, yet end_fight() can still bring about both departures,
  // because it applies an effect and does not send the "escape" command. Each pass must land on
  // spade_p3 again, or the next "fight" would be refused.
  for (BattleOutcome departure : {BattleOutcome::ESCAPED, BattleOutcome::ENEMY_ESCAPED}) {
    ASSERT_EQ(rig.choose("fight"), Err::OK);
    EXPECT_TRUE(state.battle.is_stage_boss);
    EXPECT_FALSE(state.battle.encounter.allow_escape);
    EXPECT_FALSE(state.battle.encounter.grant_rewards);
    rig.end_fight(departure);
    EXPECT_EQ(rig.page(), Id("spade_p3"));
  }
  ASSERT_EQ(rig.choose("fight"), Err::OK);
  rig.end_fight(BattleOutcome::VICTORY);
  EXPECT_EQ(rig.page(), Id("spade_win_p1"));
  ASSERT_EQ(rig.choose("continue"), Err::OK);
  ASSERT_EQ(rig.choose("finish"), Err::OK);
  EXPECT_EQ(state.journey.phase, Phase::COMPLETE);
  EXPECT_TRUE(state.player().alive);
}

// The hunter only hunts beasts; either way the ash mountains' opening follows.
TEST(Hunter, HuntsOnlyTheBeastAndHandsOverToTheOpening) {
  // The flag selects the walker's definition in StoryRig, and the story's entry page follows from
  // it: rabbit_p1 for the beast, alice_p1 otherwise. Both pages offer "meet_hunter".
  for (bool beast : {true, false}) {
    fixtures::StoryRig rig(beast);
    rig.road().opening_story = Id("event.hunter");
    rig.start();
    ASSERT_EQ(rig.story(), Id("event.hunter"));
    EXPECT_EQ(rig.page(), Id(beast ? "rabbit_p1" : "alice_p1"));
    ASSERT_EQ(rig.choose("meet_hunter"), Err::OK);
    if (beast) {
      ASSERT_EQ(rig.choose("continue"), Err::OK);
      ASSERT_EQ(rig.page(), Id("rabbit_p2"));
      ASSERT_EQ(rig.choose("fight"), Err::OK);
      // Refers into the live battle state, so the rules are checked while the fight is still
      // running.
      const EncounterRules& rules = rig.engine().state.battle.encounter;
      EXPECT_FALSE(rules.stage_boss);
      EXPECT_FALSE(rules.allow_escape);
      EXPECT_FALSE(rules.allow_forced_player_escape);
      EXPECT_TRUE(rules.grant_rewards);
      rig.end_fight(BattleOutcome::VICTORY);
      EXPECT_EQ(rig.page(), Id("rabbit_win_p1"));
      // claim_rewards() first asserts that rewards are pending, which also shows that the win
      // really granted some.
      rig.claim_rewards();
    } else {
      EXPECT_EQ(rig.page(), Id("alice_p2"));
    }
    ASSERT_EQ(rig.choose("continue"), Err::OK);
    EXPECT_EQ(rig.story(), Id("story.stage3.opening")) << beast;
    EXPECT_EQ(rig.page(), Id("s3_open_ribs"));
  }
}

// Completing the prologue on any page finishes the starting region.
TEST(WhiteRabbitPrologue, CompletingItEndsTheStartingRegion) {
  fixtures::StoryRig rig;
  // These settings replace the rig's ordinary stage 1 road and must be made before start().
  rig.road().flow = RegionDefinition::Flow::STORY;
  rig.road().stage = 0;
  rig.use_locations("content/game/stories/regions/prologue/locations.md");
  // The prologue hangs on the walker's opening_event, whereas the other tests here use a story
  // field of the region.
  rig.walker().opening_event = Id("story.white_rabbit.prologue");
  rig.start();
  ASSERT_EQ(rig.story(), Id("story.white_rabbit.prologue"));
  EXPECT_EQ(rig.page(), Id("wr_prologue_door"));
  const auto* prologue = rig.engine().registry.find_as<StoryEventDefinition>(rig.story());
  // This completion is why the run stands in STORY_BEYOND at the end, although the road's boss
  // step was never reached.
  EXPECT_EQ(prologue->completion, EventCompletion::REGION);
  ASSERT_EQ(rig.choose("continue"), Err::OK);
  ASSERT_EQ(rig.choose("continue"), Err::OK);
  ASSERT_EQ(rig.page(), Id("wr_prologue_scent"));
  ASSERT_EQ(rig.choose("choose_talent"), Err::OK);
  // The opening draw offers the search entries and must be taken.
  const DrawState& draw = rig.engine().state.draw;
  // command() puts away a draw after each command, but this one must still be open here: it is
  // required and has to be answered by "select" before the prologue can complete.
  ASSERT_TRUE(draw.opening && draw.required);
  ASSERT_EQ(rig.command("select", {int64_t{0}, std::string()}), Err::OK);
  EXPECT_TRUE(rig.engine().state.draw.candidates.empty());
  EXPECT_EQ(rig.story(), Id());
  EXPECT_EQ(rig.engine().state.journey.region_id, Id(STORY_BEYOND));
}

}  // namespace
}  // namespace wf
