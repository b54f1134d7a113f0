#include "content/kit/story_rows.h"
#include "content/stories/stories.h"
#include "model/contexts/world_context.h"

namespace wf::content::stories_white_rabbit {
namespace {

using C = StoryCompletion;

constexpr StoryChoice DONE = {.id = "continue", .label = "继续"};

// The hunter only hunts beasts: in human form he tips his hat and there is no fight.
Id hunter_route(const StoryRow&, const WorldContext& context) {
  return Id(context.beast ? "rabbit_p1" : "alice_p1");
}

const StoryRow ROWS[] = {
    // story.white_rabbit.prologue: completing it on any page ends the prologue region.
    {.id = "story.white_rabbit.prologue",
     .manuscript = "content/game/stories/characters/white_rabbit/prologue.md",
     .completion = C::REGION},
    // event.hunter: hands over to the ash mountains' own opening story.
    {.id = "event.hunter",
     .manuscript = "content/game/stories/characters/white_rabbit/hunter.md",
     .follow_up = "story.stage3.opening",
     .pages = {{.page = "rabbit_p1",
                .choices = {{.id = "meet_hunter", .label = "遇见猎人", .next = "rabbit_p2_intro", .icon = "boss"}}},
               {.page = "alice_p1",
                .choices = {{.id = "meet_hunter", .label = "遇见猎人", .next = "alice_p2", .icon = "boss"}}},
               {.page = "alice_p2", .choices = {DONE}},
               {.page = "rabbit_win_p1", .choices = {DONE}}},
     .fights = {{.page = "rabbit_p2",
                 .enemy = "enemy.wasteland_hunter",
                 .next = "rabbit_win_p1",
                 .allow_escape = false,
                 .allow_forced_player_escape = false,
                 .rewards_granted = true}},
     .entry_for = hunter_route},
};

}  // namespace

void add(DefinitionTable& table) {
  add_rows<ROWS>(table);
}

}  // namespace wf::content::stories_white_rabbit
