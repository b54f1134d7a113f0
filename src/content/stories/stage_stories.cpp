/*
 * Describes the opening, milestone and boss stories of four regions as constant rows and hands
 * them to the definition table. Plain stories give only an id and a manuscript path, while stories
 * with a fight also say which page starts it and where the winner goes. A macro builds the paths
 * and boss_story builds the rows that share one boss shape.
 */
#include "content/kit/story_rows.h"
#include "content/stories/stories.h"

namespace wf::content::stories_stages {
namespace {

using C = StoryCompletion;

// Joins adjacent string literals, so both arguments must be literals and not variables.
// "thornwild" and "boss" give content/game/stories/regions/thornwild/boss.md.
#define WF_STAGE_MANUSCRIPT(region, page) "content/game/stories/regions/" region "/" page ".md"

// A boss story: the boss's rewards are granted and shown, and the story
// completes with the region once they are claimed.
constexpr StoryRow boss_story(Name id, std::string_view manuscript, Name page, EnemyId boss) {
  // The region completes on the loot page and not on the fight, which keeps the rewards on screen
  // before the region closes. For the second stage the path is s2_boss_p2, the fight with the wolf
  // chieftain, loot, then the end of the region. The manuscript is only a view, so the text passed
  // in must outlive the row, as a literal does.
  return {.id = id,
          .manuscript = manuscript,
          .show_battle_rewards = true,
          .fights = {{.page = page, .enemy = boss, .next = "loot"}},
          .finals = {{.page = "loot", .completion = C::REGION}}};
}

// step10 is written out instead of using boss_story because its fight page also offers a way past
// the boss. Winning leads to early_loot, which completes the region; the flee choice leads to
// s1_10_p3, which has no completion in its row, so the same centurion can still be met in
// story.stage1.boss.
const StoryRow ROWS[] = {
    // story.stage1.opening
    {.id = "story.stage1.opening", .manuscript = WF_STAGE_MANUSCRIPT("old_kingroad", "opening")},
    // story.stage1.step10: the region's boss met early; beating it ends the
    // region here, fleeing leaves it for the boss story.
    {.id = "story.stage1.step10",
     .manuscript = WF_STAGE_MANUSCRIPT("old_kingroad", "step10"),
     .show_battle_rewards = true,
     .fights = {{.page = "s1_10_encounter",
                 .enemy = "enemy.bridge_centurion",
                 .next = "early_loot",
                 .stage_boss = true,
                 .requires_victory = false,
                 .besides = {{.id = "flee", .label = "逃入暗河", .next = "s1_10_p3", .slot = 5}}}},
     .finals = {{.page = "early_loot", .completion = C::REGION}}},
    // story.stage1.step20
    {.id = "story.stage1.step20", .manuscript = WF_STAGE_MANUSCRIPT("old_kingroad", "step20")},
    // story.stage1.step30
    {.id = "story.stage1.step30", .manuscript = WF_STAGE_MANUSCRIPT("old_kingroad", "step30")},
    // story.stage1.boss
    boss_story("story.stage1.boss", WF_STAGE_MANUSCRIPT("old_kingroad", "boss"), "s1_boss_p2",
               "enemy.bridge_centurion"),
    // story.stage2.opening
    {.id = "story.stage2.opening", .manuscript = WF_STAGE_MANUSCRIPT("thornwild", "opening")},
    // story.stage2.step10
    {.id = "story.stage2.step10", .manuscript = WF_STAGE_MANUSCRIPT("thornwild", "step10")},
    // story.stage2.step20
    {.id = "story.stage2.step20", .manuscript = WF_STAGE_MANUSCRIPT("thornwild", "step20")},
    // story.stage2.step30
    {.id = "story.stage2.step30", .manuscript = WF_STAGE_MANUSCRIPT("thornwild", "step30")},
    // story.stage2.boss
    boss_story("story.stage2.boss", WF_STAGE_MANUSCRIPT("thornwild", "boss"), "s2_boss_p2", "enemy.wolf_chieftain"),
    // story.stage3.opening
    {.id = "story.stage3.opening", .manuscript = WF_STAGE_MANUSCRIPT("ash_mountains", "opening")},
    // story.stage3.step10
    {.id = "story.stage3.step10", .manuscript = WF_STAGE_MANUSCRIPT("ash_mountains", "step10")},
    // story.stage3.step20
    {.id = "story.stage3.step20", .manuscript = WF_STAGE_MANUSCRIPT("ash_mountains", "step20")},
    // story.stage3.step30
    {.id = "story.stage3.step30", .manuscript = WF_STAGE_MANUSCRIPT("ash_mountains", "step30")},
    // story.stage3.step40
    {.id = "story.stage3.step40", .manuscript = WF_STAGE_MANUSCRIPT("ash_mountains", "step40")},
    // story.stage3.boss
    boss_story("story.stage3.boss", WF_STAGE_MANUSCRIPT("ash_mountains", "boss"), "s3_boss_p2", "enemy.elder_wyvern"),
    // story.stage4.opening
    {.id = "story.stage4.opening", .manuscript = WF_STAGE_MANUSCRIPT("rift_border", "opening")},
    // story.stage4.step10
    {.id = "story.stage4.step10", .manuscript = WF_STAGE_MANUSCRIPT("rift_border", "step10")},
    // story.stage4.step20
    {.id = "story.stage4.step20", .manuscript = WF_STAGE_MANUSCRIPT("rift_border", "step20")},
    // story.stage4.step30
    {.id = "story.stage4.step30", .manuscript = WF_STAGE_MANUSCRIPT("rift_border", "step30")},
};

#undef WF_STAGE_MANUSCRIPT

}  // namespace

void add(DefinitionTable& table) {
  add_rows<ROWS>(table);
}

}  // namespace wf::content::stories_stages
