#include "content/kit/story_rows.h"
#include "content/stories/stories.h"
#include "model/contexts/world_context.h"

namespace wf::content::stories_endings {
namespace {

using C = StoryCompletion;

const Id SPADE_CORRIDOR("region.spade_corridor");

constexpr StoryChoice FINISH = {.id = "finish", .label = "结束旅途"};

// The route is fixed on the first opening: the spade corridor's road before
// the courtyard's, the abyss lord's fight otherwise.
Id chalice_route(const StoryRow&, const WorldContext& context) {
  if (context.next_region == SPADE_CORRIDOR) return Id("s4_boss_spade_p1");
  if (context.courtyard_completed) return Id("s4_boss_true_p1");
  return Id("s4_boss_normal_p1");
}

const StoryRow ROWS[] = {
    // story.silver_chalice: three routes. The spade route shows copies of the
    // normal route's pages and ends the region on its won fight; the true
    // route has no fight and either ends the run or leads to the white night.
    {.id = "story.silver_chalice",
     .manuscript = "content/game/stories/endings/silver_chalice/story.md",
     .entry = "s4_boss_normal_p1",
     .copies = {{.page = "s4_boss_spade_p1", .from = "s4_boss_normal_p1"},
                {.page = "s4_boss_spade_p2", .from = "s4_boss_normal_p2"},
                {.page = "s4_boss_spade_p2_intro", .from = "s4_boss_normal_p2_intro"}},
     .pages = {{.page = "s4_boss_spade_p1",
                .choices = {{.id = "continue", .label = "继续", .next = "s4_boss_spade_p2_intro"}}},
               {.page = "s4_boss_spade_p2_intro",
                .choices = {{.id = "continue", .label = "继续", .next = "s4_boss_spade_p2"}}},
               {.page = "s4_boss_true_p3",
                .choices = {{.id = "home", .label = "返回故乡", .next = "end_home_p1", .slot = 3, .icon = "return"},
                            {.id = "challenge", .label = "挑战白夜魔女", .icon = "boss"}},
                .completion = C::REGION},
               {.page = "end_normal_p2", .choices = {FINISH}, .completion = C::RUN},
               {.page = "end_home_p1", .choices = {FINISH}, .completion = C::RUN}},
     .fights = {{.page = "s4_boss_normal_p2", .enemy = "enemy.abyss_lord", .next = "end_normal_p1"},
                {.page = "s4_boss_spade_p2", .enemy = "enemy.abyss_lord", .completion = C::REGION}},
     .entry_for = chalice_route},
    // story.alice_end: a departure of either side starts the knight's page again.
    {.id = "story.alice_end",
     .manuscript = "content/game/stories/endings/alice_end/story.md",
     .pages = {{.page = "spade_win_p2", .choices = {FINISH}, .completion = C::RUN}},
     .fights = {{.page = "spade_p3",
                 .enemy = "enemy.spade_knight",
                 .next = "spade_win_p1",
                 .stage_boss = true,
                 .allow_escape = false,
                 .escape = "spade_p3",
                 .enemy_escape = "spade_p3"}}},
};

}  // namespace

const StoryRow& silver_chalice() {
  return ROWS[0];
}

void add(DefinitionTable& table) {
  add_rows<ROWS>(table);
}

}  // namespace wf::content::stories_endings
