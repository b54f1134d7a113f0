/*
 * Turns StoryRow values into stories built on a small fixture manuscript and inspects the
 * resulting nodes, with no engine or run involved. One test rewires an intact manuscript in every
 * way the row allows it here and expects validate() to return nothing; the other breaks the row or
 * the path and expects the errors to be reported there. Both go through made(), so building a
 * faulty row must still yield a story that can be asked for its errors.
 */
#include "content/kit/story_rows.h"

#include <gtest/gtest.h>

#include "fixtures/fixture_events.h"
#include "fixtures/fixture_texts.h"

namespace wf::content {
namespace {

using C = StoryCompletion;

// Kept in a static so the path is worked out once and the returned reference stays valid.
const std::string& forest_manuscript() {
  static const std::string path = fixture_manuscript("fixture_story.md");
  return path;
}

// Takes ownership out of the pointer fixture_row() returns and hands it on under the concrete
// type. The static_cast holds because the row is built as a RowStory.
std::unique_ptr<RowStory> made(const StoryRow& row) {
  return std::unique_ptr<RowStory>(static_cast<RowStory*>(fixtures::fixture_row<RowStory>(row).release()));
}

// Every kind of rewiring on the fixture forest: a copied page, replaced
// choices, a nonlethal fight with its departures and a choice beside it, and
// a final page.
TEST(StoryRows, RewiresTheNamedPagesOfTheManuscript) {
  // Designated initializers must follow the order in which the members are declared, so a new
  // field goes in at its declared place.
  const StoryRow row = {
      .id = "story.kit.forest",
      .manuscript = forest_manuscript(),
      .completion = C::REGION,
      .show_battle_rewards = true,
      .entry = "crossroads",
      .copies = {{.page = "camp_again", .from = "camp"}},
      .pages = {{.page = "crossroads",
                 .choices = {{.id = "back", .label = "回头", .next = "opening", .slot = 2, .icon = "return"}},
                 .completion = C::RUN}},
      .fights = {{.page = "ambush",
                  .enemy = "enemy.kit.bandit",
                  .next = "won",
                  .defeat = "camp",
                  .stage_boss = true,
                  .allow_escape = false,
                  .escape = "ambush",
                  .enemy_escape = "camp",
                  .requires_victory = false,
                  .besides = {{.id = "hide", .label = "躲开", .next = "camp", .slot = 5}}}},
      .finals = {{.page = "won", .completion = C::REGION}}};
  const auto story = made(row);
  EXPECT_EQ(story->validate(), std::vector<std::string>{});
  EXPECT_EQ(story->display_name, "林间旧事");
  EXPECT_EQ(story->entry_node, Id("crossroads"));
  EXPECT_EQ(story->completion, C::REGION);

  const EventNode& camp = *story->find_node(Id("camp"));
  const EventNode& copy = *story->find_node(Id("camp_again"));
  EXPECT_EQ(copy.text, camp.text);
  EXPECT_EQ(copy.title, camp.title);
  EXPECT_EQ(copy.sounds, camp.sounds);
  EXPECT_FALSE(camp.ambience_cue.empty());
  // A copy takes text, title and sounds but neither ambience nor choices. The check on camp above
  // makes sure there was an ambience to leave behind.
  EXPECT_TRUE(copy.ambience_cue.empty());
  EXPECT_TRUE(copy.choices.empty());

  const EventNode& crossroads = *story->find_node(Id("crossroads"));
  // The row's list replaces the manuscript's choices and does not add to them, so exactly one is
  // left. Its short icon name "return" becomes a full asset path.
  ASSERT_EQ(crossroads.choices.size(), 1u);
  EXPECT_EQ(crossroads.choices[0]->slot, 2);
  EXPECT_EQ(crossroads.choices[0]->icon_path, "assets/ui/icons/return.png");
  EXPECT_EQ(crossroads.completion, C::RUN);

  const EventNode& ambush = *story->find_node(Id("ambush"));
  EXPECT_EQ(ambush.enemy_id, Id("enemy.kit.bandit"));
  EXPECT_FALSE(ambush.requires_victory);
  // The fight comes first and the choices from besides follow it, which the indexes below rely on.
  ASSERT_EQ(ambush.choices.size(), 2u);
  const EventChoice& fight = *ambush.choices[0];
  EXPECT_EQ(fight.text, "迎战");
  // The row names a page for defeat, and the encounter then subdues the player. The rewards flag
  // comes from show_battle_rewards on the whole story, not from the fight.
  EXPECT_EQ(fight.encounter.player_defeat, EncounterRules::Defeat::SUBDUE);
  EXPECT_TRUE(fight.encounter.grant_rewards);
  EXPECT_TRUE(fight.encounter.stage_boss);
  EXPECT_FALSE(fight.encounter.allow_escape);
  EXPECT_EQ(fight.escape_node, Id("ambush"));
  EXPECT_EQ(fight.enemy_escape_node, Id("camp"));
  EXPECT_EQ(ambush.choices[1]->id, Id("hide"));
  EXPECT_EQ(ambush.choices[1]->slot, 5);

  const EventNode& won = *story->find_node(Id("won"));
  EXPECT_TRUE(won.auto_complete);
  EXPECT_EQ(won.title, "林间旧事");
  EXPECT_EQ(won.completion, C::REGION);
}

// A page a row names that the manuscript lacks stops the catalog load with
// the story and the page, and an unreadable manuscript with the reader's message.
TEST(StoryRows, NamesEveryPageTheManuscriptLacks) {
  // Three different places name a missing page: the entry, the source of a copy and the page of a
  // fight. Each must get its own message, so the first one found must not end the search.
  const StoryRow broken = {.id = "story.kit.broken",
                           .manuscript = forest_manuscript(),
                           .entry = "lost",
                           .copies = {{.page = "copied", .from = "nobody"}},
                           .fights = {{.page = "nowhere", .enemy = "enemy.kit.bandit", .next = "camp"}}};
  const std::vector<std::string> errors = made(broken)->validate();
  for (const char* page : {"lost", "nobody", "nowhere"}) {
    const std::string message = "Missing event node: story.kit.broken / " + std::string(page);
    EXPECT_NE(std::find(errors.begin(), errors.end(), message), errors.end()) << message;
  }

  const StoryRow unread = {.id = "story.kit.broken", .manuscript = "tests/fixtures/manuscripts/none.md",
                           .fights = {{.page = "nowhere", .enemy = "enemy.kit.bandit"}}};
  const std::vector<std::string> unread_errors = made(unread)->validate();
  // Exactly one error, although the row also names the page "nowhere": when the manuscript cannot
  // be read, missing pages are not reported on top.
  ASSERT_EQ(unread_errors.size(), 1u);
  EXPECT_NE(unread_errors[0].find("Cannot open event manuscript"), std::string::npos) << unread_errors[0];
}

}  // namespace
}  // namespace wf::content
