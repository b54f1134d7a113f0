// The arrogant soul's six stories told in the fixture regions, walked by a
// walker who possesses bodies as the soul does.
#include <gtest/gtest.h>

#include "content/arrogant_soul/soul_fixture.h"
#include "content/stories/story_rig.h"
#include "model/definitions/story_event_definition.h"

namespace wf {
namespace {

using fixtures::STORY_BEYOND;
using fixtures::STORY_ROAD;
using soul_test::SOUL_STRIKE;
using soul_test::TALENT;
using Phase = JourneyState::Phase;

struct SoulRig : fixtures::StoryRig {
  SoulRig() {
    walker().possesses_bodies = true;
    walker().unbodied_action = Id(SOUL_STRIKE);
    walker().character_talent = Id(TALENT);
    walker().starting_actions.clear();
    walker().starting_loadout = {Id(SOUL_STRIKE)};
  }
  const StoryEventDefinition& definition(const char* id) {
    return *engine().registry.find_as<StoryEventDefinition>(Id(id));
  }
  const EncounterRules& rules() { return engine().state.battle.encounter; }
};

// The prologue: a sure first spin and full evasion against the goblin, whose
// body must be taken; the opening draw offers the talent three times, which
// records the goblin's level; the prologue region is done.
TEST(SoulPrologue, TakesTheGoblinsBodyThenDrawsTheTalent) {
  SoulRig rig;
  rig.road().flow = RegionDefinition::Flow::STORY;
  rig.road().stage = 0;
  rig.use_locations("content/game/stories/regions/prologue/locations.md");
  rig.walker().opening_event = Id("story.arrogant_soul.prologue");
  rig.walker().opening_talents = {Id(TALENT), Id(TALENT), Id(TALENT)};
  rig.start();
  ASSERT_EQ(rig.story(), Id("story.arrogant_soul.prologue"));
  EXPECT_EQ(rig.page(), Id("opening_1"));
  rig.read_to("opening_2");
  EXPECT_TRUE(
      rig.definition("story.arrogant_soul.prologue").find_node(Id("opening_2"))->use_illustration_in_battle);
  ASSERT_EQ(rig.choose("fight"), Err::OK);
  EXPECT_EQ(rig.foe(), Id("enemy.grave_goblin"));
  const EncounterRules& rules = rig.rules();
  EXPECT_FALSE(rules.allow_escape);
  EXPECT_FALSE(rules.allow_forced_player_escape);
  EXPECT_TRUE(rules.requires_body_acceptance);
  EXPECT_EQ(rules.opening_guaranteed_spins, 1);
  EXPECT_DOUBLE_EQ(rules.unbodied_evasion, 1.0);
  EXPECT_FALSE(rules.grant_rewards);
  EXPECT_FALSE(rules.stage_boss);

  rig.end_fight(BattleOutcome::VICTORY);
  GameState& state = rig.engine().state;
  ASSERT_EQ(state.battle.pending_body, Id("enemy.grave_goblin"));
  EXPECT_EQ(rig.command("body", {false}), Err::UNAVAILABLE);
  ASSERT_EQ(rig.command("body", {true}), Err::OK);
  EXPECT_EQ(state.player().body_id, Id("enemy.grave_goblin"));
  EXPECT_EQ(state.level, 2);

  rig.read_to("opening_3");
  const EventNode* last = rig.definition("story.arrogant_soul.prologue").find_node(Id("opening_3"));
  ASSERT_EQ(last->choices.size(), 1u);
  EXPECT_EQ(last->choices[0]->text, "选择初始天赋");
  EXPECT_EQ(last->choices[0]->slot, 4);
  EXPECT_EQ(last->choices[0]->icon_path, "assets/ui/icons/star.png");
  ASSERT_EQ(rig.choose("choose_talent"), Err::OK);
  ASSERT_EQ(state.draw.candidates.size(), 3u);
  for (const auto& candidate : state.draw.candidates) EXPECT_EQ(candidate, Id(TALENT));
  ASSERT_EQ(rig.command("select", {0, ""}), Err::OK);
  const InstanceRef talent = state.find_owned(fixtures::PLAYER, Id(TALENT));
  ASSERT_NE(talent, nullptr);
  EXPECT_EQ(talent->progress[Id("body_record")], Value(2));
  EXPECT_EQ(rig.story(), Id());
  EXPECT_EQ(state.journey.region_id, Id(STORY_BEYOND));
}

struct SoulTrial {
  const char* id;
  const char* fight;
  const char* death_form;
  const char* won;
};

// Each trial: its gate, a stage-boss fight against one of Death's forms that
// grants nothing and cannot be left, and the region finished after the win.
TEST(SoulTrials, EachTrialIsWonAgainstAFormOfDeathAndFinishesTheRegion) {
  for (const SoulTrial& trial :
       {SoulTrial{"story.arrogant_soul.trial1", "trial1_1", "enemy.death_lantern", "trial1_win"},
        SoulTrial{"story.arrogant_soul.trial2", "trial2_1", "enemy.death_hourglass", "trial2_win"},
        SoulTrial{"story.arrogant_soul.trial3", "trial3_1", "enemy.death_shears", "trial3_win"}}) {
    SCOPED_TRACE(trial.id);
    SoulRig rig;
    rig.road().opening_story = Id(trial.id);
    rig.start();
    ASSERT_EQ(rig.story(), Id(trial.id));
    EXPECT_EQ(rig.definition(trial.id).completion, EventCompletion::REGION);
    rig.read_to(trial.fight);
    ASSERT_EQ(rig.choose("fight"), Err::OK);
    EXPECT_EQ(rig.foe(), Id(trial.death_form));
    EXPECT_TRUE(rig.engine().state.battle.is_stage_boss);
    EXPECT_FALSE(rig.rules().allow_forced_player_escape);
    EXPECT_FALSE(rig.rules().grant_rewards);
    rig.end_fight(BattleOutcome::VICTORY);
    EXPECT_TRUE(rig.engine().state.battle.pending_body.empty()) << "Death's forms cannot be possessed";
    EXPECT_EQ(rig.page(), Id(trial.won));
    ASSERT_EQ(rig.choose("continue"), Err::OK);
    EXPECT_EQ(rig.story(), Id());
    EXPECT_EQ(rig.engine().state.journey.region_id, Id(STORY_BEYOND));
  }
}

// The soul's chalice walks the spade pages whatever the courtyard; the abyss
// lord's rewards are shown and the region waits for them on the page loot.
TEST(SoulChalice, WalksTheSpadePagesAndEndsTheRegionOnceTheRewardsAreTaken) {
  for (bool courtyard : {false, true}) {
    SCOPED_TRACE(courtyard);
    SoulRig rig;
    rig.road().boss_id = Id("enemy.abyss_lord");
    rig.road().boss_story = Id("story.arrogant_soul.silver_chalice");
    rig.start();
    if (courtyard) rig.complete_courtyard();
    ASSERT_EQ(rig.advance(3), Err::OK);
    ASSERT_EQ(rig.story(), Id("story.arrogant_soul.silver_chalice"));
    const StoryEventDefinition& chalice = rig.definition("story.arrogant_soul.silver_chalice");
    EXPECT_EQ(chalice.display_name, "星界王座");
    EXPECT_TRUE(chalice.show_battle_rewards);
    EXPECT_EQ(rig.page(), Id("s4_boss_spade_p1"));
    ASSERT_EQ(rig.choose("continue"), Err::OK);
    EXPECT_EQ(rig.page(), Id("s4_boss_spade_p2_intro"));
    ASSERT_EQ(rig.choose("continue"), Err::OK);
    ASSERT_EQ(rig.page(), Id("s4_boss_spade_p2"));
    ASSERT_EQ(rig.choose("fight"), Err::OK);
    EXPECT_EQ(rig.foe(), Id("enemy.abyss_lord"));
    EXPECT_FALSE(rig.rules().allow_forced_player_escape);
    EXPECT_TRUE(rig.rules().grant_rewards);
    rig.end_fight(BattleOutcome::VICTORY);
    GameState& state = rig.engine().state;
    // The lord's last form is the one that falls, and its body is offered.
    EXPECT_EQ(state.battle.pending_body, Id("enemy.mist_entity"));
    ASSERT_EQ(rig.command("body", {false}), Err::OK);
    EXPECT_EQ(rig.page(), Id("loot"));
    EXPECT_EQ(state.journey.region_id, Id(STORY_ROAD));
    rig.claim_rewards();
    EXPECT_EQ(rig.story(), Id());
    EXPECT_EQ(state.journey.region_id, Id(STORY_BEYOND));
  }
}

// The finale: beating Death leads through the victory pages to the end of
// the run; the soul's own death ends it as a defeat.
TEST(SoulFinale, BeatingDeathCompletesTheRunAndLosingEndsIt) {
  for (bool win : {true, false}) {
    SCOPED_TRACE(win);
    SoulRig rig;
    rig.road().opening_story = Id("story.arrogant_soul.finale");
    rig.start();
    ASSERT_EQ(rig.page(), Id("final_1"));
    rig.read_to("final_2");
    ASSERT_EQ(rig.choose("fight"), Err::OK);
    EXPECT_EQ(rig.foe(), Id("enemy.death"));
    EXPECT_TRUE(rig.engine().state.battle.is_stage_boss);
    EXPECT_FALSE(rig.rules().allow_forced_player_escape);
    const GameState& state = rig.engine().state;
    if (!win) {
      rig.end_fight(BattleOutcome::DEFEAT);
      EXPECT_EQ(state.journey.phase, Phase::DEFEATED);
      continue;
    }
    rig.end_fight(BattleOutcome::VICTORY);
    EXPECT_TRUE(state.battle.pending_body.empty()) << "Death cannot be possessed";
    EXPECT_EQ(rig.page(), Id("final_win_1"));
    rig.read_to("final_win_3");
    EXPECT_EQ(rig.choose("continue"), Err::INVALID_PARAMETER);
    ASSERT_EQ(rig.choose("finish"), Err::OK);
    EXPECT_EQ(state.journey.phase, Phase::COMPLETE);
    EXPECT_TRUE(state.player().alive);
  }
}

// The death realm reads the finale for its pictures and its defeat text.
TEST(SoulFinale, HoldsThePagesTheDeathRealmReads) {
  SoulRig rig;
  rig.start();
  const StoryEventDefinition& finale = rig.definition("story.arrogant_soul.finale");
  for (const char* page : {"final_1", "final_win_3", "final_lose_1"}) {
    const EventNode* node = finale.find_node(Id(page));
    ASSERT_NE(node, nullptr) << page;
    EXPECT_FALSE(node->illustration.empty()) << page;
  }
  EXPECT_FALSE(finale.find_node(Id("final_lose_1"))->text.empty());
}

}  // namespace
}  // namespace wf
