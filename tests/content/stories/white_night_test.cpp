// The white night on the shipped catalog: six gifts, the traders of the
// fortune, and the witch, whose defeat still ends the run completed.
#include <gtest/gtest.h>

#include "content/stories/stories.h"
#include "content/stories/story_rig.h"
#include "fixtures/fixture_texts.h"
#include "model/definitions/content_texts.h"
#include "model/definitions/definition_table.h"
#include "model/definitions/story_event_definition.h"

namespace wf {
namespace {

using Phase = JourneyState::Phase;

const Id STORY("story.white_night");
// In slot order: the index of a name is the slot its choice must have on the miracles page.
constexpr const char* GIFTS[] = {"undying", "blood", "chains", "awakening", "fortune", "eternal"};

// Builds the story from a table that holds just its own family, so the definition can be checked
// without an engine or a run. The caller owns the result.
std::unique_ptr<ContentDefinition> white_night() {
  DefinitionTable table;
  content::stories_white_night::add(table);
  return table.make(STORY.str(), &fixtures::shipped_texts());
}

// Kept apart from the gtest fixture below so that a test can create several of these itself, as
// the one for both endings does.
struct WhiteNightRig : fixtures::StoryRig {
  WhiteNightRig() {
    road().opening_story = STORY;
  }
  // Opened on entry with the bell owned; the player worn down on the way in.
  void open() {
    start();
    // Has to follow start(), which sets up the courtyard state. The story is already open by then,
    // so the bell is in place before the first page is left.
    complete_courtyard();
    ASSERT_EQ(story(), STORY);
    // Wearing the player down just before reading on makes the refill visible; at full health
    // expect_refilled() would pass even if nothing had been restored.
    wear_down();
    read_to("miracles");
  }
  void wear_down() {
    engine().state.player().hp = 10;
    engine().state.player().mp = 1;
  }
  void expect_refilled() {
    const ActorState& player = engine().state.player();
    // The maxima come from the walker's base stats in StoryRig.
    EXPECT_EQ(player.hp, 1000);
    EXPECT_EQ(player.mp, 100);
  }
  // After a gift, at the witch's page.
  void reach_witch() {
    open();
    ASSERT_EQ(choose("undying"), Err::OK);
    // Worn down a second time, because the refill at the gifts would otherwise hide whether the
    // witch's page restores the player too.
    wear_down();
    read_to("s4_boss_true_encounter");
    expect_refilled();
    ASSERT_EQ(choose("fight"), Err::OK);
  }
};

struct WhiteNight : ::testing::Test, WhiteNightRig {};

TEST(WhiteNightRow, BuildsCleanlyWithSixGiftsAndThreeCounters) {
  const auto story = white_night();
  EXPECT_EQ(story->validate(), std::vector<std::string>{});
  EXPECT_EQ(story->display_name, "黑木门");
  const auto& definition = static_cast<const StoryEventDefinition&>(*story);
  const EventNode* miracles = definition.find_node(Id("miracles"));
  ASSERT_EQ(miracles->choices.size(), 6u);
  for (size_t slot = 0; slot < 6; ++slot) {
    EXPECT_EQ(miracles->choices[slot]->id, Id(GIFTS[slot]));
    EXPECT_EQ(miracles->choices[slot]->slot, static_cast<int64_t>(slot));
  }
  EXPECT_EQ(miracles->choices[3]->description, "提升66级。");
  EXPECT_EQ(miracles->choices[4]->description, "获得3000000金币。三位商人会不断补货，你可以自由买卖。");
  // Four of the six gifts name a status, and each must be among the ids the story reports as
  // referenced. The other two give levels and gold.
  const std::vector<Id> references = story->referenced_ids();
  for (const char* status : {"status.miracle_undying", "status.miracle_blood", "status.miracle_chains",
                             "status.miracle_eternal"})
    EXPECT_NE(std::find(references.begin(), references.end(), Id(status)), references.end());
  const EventNode* medicine = definition.find_node(Id("medicine"));
  ASSERT_NE(medicine, nullptr);
  EXPECT_EQ(medicine->merchant_id, Id("merchant.apothecary"));
  EXPECT_TRUE(medicine->merchant_auto_restock && medicine->merchant_unrestricted);
  EXPECT_EQ(medicine->merchant_items, (std::vector<Id>{Id("P004"), Id("P009"), Id("P013")}));
}

TEST_F(WhiteNight, EnteringTheGiftsRefillsAndEveryGiftButTheFortuneSkipsTheTraders) {
  open();
  expect_refilled();
  ASSERT_EQ(choose("awakening"), Err::OK);
  EXPECT_EQ(page(), Id("s4_boss_true_p4"));
  // The gift raises the level by 66, so a walker at level 1 ends at 67.
  EXPECT_EQ(engine().state.level, 67);
}

// The fortune is not scaled by the gold income and opens the counters.
TEST_F(WhiteNight, TheFortuneOpensTheTraders) {
  // Set before open(), as the walker is edited before the run starts. Any scaling by this stat
  // would move the difference below away from exactly 3000000.
  walker().base_stats.set(Id("gold_income"), 0.5);
  open();
  // Measured as a difference, so the gold the walker starts with does not matter.
  const double before = engine().state.gold();
  ASSERT_EQ(choose("fortune"), Err::OK);
  EXPECT_EQ(engine().state.gold() - before, 3000000.0);
  ASSERT_EQ(page(), Id("traders"));
  ASSERT_EQ(choose("scrolls"), Err::OK);
  EXPECT_EQ(page(), Id("scrolls"));
  // "back" returns from the counter to the traders page, which is where "finish_trading" is
  // offered.
  ASSERT_EQ(choose("back"), Err::OK);
  ASSERT_EQ(choose("finish_trading"), Err::OK);
  EXPECT_EQ(page(), Id("s4_boss_true_p4"));
}

TEST_F(WhiteNight, AStatusGiftGoesOnThePlayer) {
  open();
  ASSERT_EQ(choose("eternal"), Err::OK);
  bool held = false;
  // Searches all effects on the player, since others may be present and their order is not part of
  // the check.
  for (const StatusRef& status : engine().state.player().effects)
    held = held || status->definition_id == Id("status.miracle_eternal");
  EXPECT_TRUE(held);
}

// The witch's fight cannot be escaped, and a departure offers it again.
TEST_F(WhiteNight, TheWitchIsABossWhoseDefeatSubdues) {
  reach_witch();
  const EncounterRules& rules = engine().state.battle.encounter;
  EXPECT_TRUE(rules.stage_boss);
  EXPECT_FALSE(rules.allow_escape);
  EXPECT_FALSE(rules.grant_rewards);
  EXPECT_EQ(rules.player_defeat, EncounterRules::Defeat::SUBDUE);
  // Worn down during the fight, so the check after the departure proves that returning to the
  // encounter page refills the player again.
  wear_down();
  end_fight(BattleOutcome::ESCAPED);
  EXPECT_EQ(page(), Id("s4_boss_true_encounter"));
  expect_refilled();
}

TEST_F(WhiteNight, BothEndingsGiveUpTheBellAndCompleteTheRun) {
  for (BattleOutcome outcome : {BattleOutcome::VICTORY, BattleOutcome::DEFEAT}) {
    // A new rig for each outcome, because the first pass completes its run. The rig inherited from
    // the fixture is not started here.
    WhiteNightRig rig;
    rig.reach_witch();
    rig.end_fight(outcome);
    const bool won = outcome == BattleOutcome::VICTORY;
    const GameState& state = rig.engine().state;
    EXPECT_EQ(rig.page(), Id(won ? "end_true_p1" : "end_true_lose_p1"));
    rig.read_to(won ? "end_true_p3" : "end_true_lose_p2");
    // The bell goes at different points: after a win it is gone by end_true_p3, after a loss it is
    // still owned at end_true_lose_p2 and gone by end_true_lose_p4. That is why the pages are read
    // in two stages.
    EXPECT_EQ(state.courtyard.bell_owned, !won);
    rig.read_to(won ? "end_true_p4" : "end_true_lose_p4");
    EXPECT_FALSE(state.courtyard.bell_owned);
    ASSERT_EQ(rig.choose("finish"), Err::OK);
    EXPECT_EQ(state.journey.phase, Phase::COMPLETE);
    // Checked after the defeat as well: being subdued by the witch must not kill the player.
    EXPECT_TRUE(state.player().alive);
  }
}

}  // namespace
}  // namespace wf
