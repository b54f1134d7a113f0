// The arrogant soul's journey: its prologue, a trial after each of the first
// three regions, its walk of the silver chalice and the finale against Death.
#include <vector>

#include "content/arrogant_soul/arrogant_soul.h"
#include "content/kit/story_rows.h"
#include "content/stories/stories.h"

namespace wf::content::arrogant_soul_stories {

namespace {

using C = StoryCompletion;

#define WF_SOUL_MANUSCRIPT(page) "content/game/stories/characters/arrogant_soul/" page ".md"

constexpr StoryChoice FINISH = {.id = "finish", .label = "结束旅途"};

// A trial: one of Death's incarnations as a stage boss that must be beaten.
constexpr StoryRow trial(Name id, std::string_view manuscript, Name page, EnemyId incarnation, Name won) {
  return {.id = id,
          .manuscript = manuscript,
          .completion = C::REGION,
          .fights = {{.page = page,
                      .enemy = incarnation,
                      .next = won,
                      .stage_boss = true,
                      .allow_forced_player_escape = false}}};
}

const StoryRow ROWS[] = {
    // story.arrogant_soul.prologue: the goblin's body must be taken; the
    // opening draw on the last page completes the story.
    {.id = "story.arrogant_soul.prologue",
     .manuscript = WF_SOUL_MANUSCRIPT("prologue"),
     .completion = C::REGION,
     .pages = {{.page = "opening_3",
                .choices = {{.id = "choose_talent",
                             .label = "选择初始天赋",
                             .icon = "star",
                             .opening_draw = true}}}},
     .fights = {{.page = "opening_2",
                 .enemy = "enemy.grave_goblin",
                 .next = "opening_3_intro",
                 .allow_escape = false,
                 .allow_forced_player_escape = false,
                 .requires_body = true,
                 .opening_spins = 1,
                 .unbodied_evasion = 1.0,
                 .battle_picture = true}}},
    // story.arrogant_soul.trial1
    trial("story.arrogant_soul.trial1", WF_SOUL_MANUSCRIPT("trial1"), "trial1_1", "enemy.death_lantern",
          "trial1_win"),
    // story.arrogant_soul.trial2
    trial("story.arrogant_soul.trial2", WF_SOUL_MANUSCRIPT("trial2"), "trial2_1", "enemy.death_hourglass",
          "trial2_win"),
    // story.arrogant_soul.trial3
    trial("story.arrogant_soul.trial3", WF_SOUL_MANUSCRIPT("trial3"), "trial3_1", "enemy.death_shears",
          "trial3_win"),
    // story.arrogant_soul.finale: winning leads to the end of the run.
    {.id = "story.arrogant_soul.finale",
     .manuscript = WF_SOUL_MANUSCRIPT("finale"),
     .pages = {{.page = "final_win_3", .choices = {FINISH}, .completion = C::RUN}},
     .fights = {{.page = "final_2",
                 .enemy = "enemy.death",
                 .next = "final_win_1",
                 .stage_boss = true,
                 .allow_forced_player_escape = false}}},
};

#undef WF_SOUL_MANUSCRIPT

constexpr Name SPADE_FIGHT = "s4_boss_spade_p2";
constexpr Name LOOT = "loot";

// story.arrogant_soul.silver_chalice: the chalice always on its spade road,
// whose won fight waits on its page loot until the rewards are claimed.
StoryRow soul_chalice() {
  StoryRow row = stories_endings::silver_chalice();
  row.id = "story.arrogant_soul.silver_chalice";
  row.show_battle_rewards = true;
  row.entry = "s4_boss_spade_p1";
  row.entry_for = nullptr;
  List<StoryFight, 2> fights;
  for (StoryFight fight : row.fights) {
    if (fight.page.text == SPADE_FIGHT.text) {
      fight.next = LOOT;
      fight.completion = C::NONE;
      fight.allow_forced_player_escape = false;
    }
    fights.push_back(fight);
  }
  row.fights = fights;
  row.finals.push_back({.page = LOOT, .completion = C::REGION});
  return row;
}

}  // namespace

void add(DefinitionTable& table) {
  add_rows<ROWS>(table);
  const StoryRow chalice[] = {soul_chalice()};
  add_rows(table, chalice);
}

}  // namespace wf::content::arrogant_soul_stories
