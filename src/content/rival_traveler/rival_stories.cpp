// The six stories of the race: the prologue, whose opening draw shows the
// rival; a clash story before each of the two duels on the way and a victory
// story after each one won (the rival rules open them and queue the duels);
// and the finale, whose duel ends the race.
#include <string>

#include "content/kit/story_rows.h"
#include "content/rival_traveler/rival_traveler.h"
#include "model/definitions/content_texts.h"
#include "model/definitions/event_node.h"
#include "model/records/game_fact.h"

namespace wf::content::rival_traveler_stories {

namespace {

using C = StoryCompletion;

#define WF_RIVAL_MANUSCRIPT(page) "content/game/stories/characters/rival_traveler/" page ".md"

constexpr StoryChoice DONE = {.id = "continue", .label = "继续"};

constexpr Name ROAD = "road";
constexpr Name TAKE_LIGHT = "take_light";
// The notices of the opening draw are shared phrases of the texts.
constexpr Name MIRROR_GAINED = "text.rival_traveler.mirror_gained";
constexpr Name MIRROR_HINT = "text.rival_traveler.mirror_hint";

const StoryRow PROLOGUE = {
    // story.rival_traveler.prologue: the opening draw on the road completes it.
    .id = "story.rival_traveler.prologue",
    .manuscript = WF_RIVAL_MANUSCRIPT("prologue"),
    .completion = C::REGION};

const StoryRow ROWS[] = {
    // story.rival_traveler.first_clash
    {.id = "story.rival_traveler.first_clash", .manuscript = WF_RIVAL_MANUSCRIPT("first_clash")},
    // story.rival_traveler.first_clash_victory
    {.id = "story.rival_traveler.first_clash_victory",
     .manuscript = WF_RIVAL_MANUSCRIPT("first_clash_victory")},
    // story.rival_traveler.late_clash
    {.id = "story.rival_traveler.late_clash", .manuscript = WF_RIVAL_MANUSCRIPT("late_clash")},
    // story.rival_traveler.late_clash_victory
    {.id = "story.rival_traveler.late_clash_victory",
     .manuscript = WF_RIVAL_MANUSCRIPT("late_clash_victory")},
    // story.rival_traveler.finale: the final duel subdues a loser, whose page
    // ends the run as a defeat; the victory pages complete it.
    {.id = "story.rival_traveler.finale",
     .manuscript = WF_RIVAL_MANUSCRIPT("finale"),
     .pages = {{.page = "final_win_2", .choices = {DONE}, .completion = C::RUN},
               {.page = "final_lose_1", .choices = {DONE}, .completion = C::DEFEAT}},
     .fights = {{.page = "final_2",
                 .enemy = "enemy.rival_traveler",
                 .next = "final_win_1",
                 .defeat = "final_lose_1",
                 .allow_escape = false,
                 .allow_forced_player_escape = false,
                 .rival_duel = true,
                 .rival_finale = true,
                 .icon = "boss"}}},
};

#undef WF_RIVAL_MANUSCRIPT

const Id TEXT("text"), PARAGRAPH("paragraph");

EffectRef notice(Dict data) {
  return RuleEffect::publish(std::make_shared<GameFact>(GameFact::NOTICE, std::move(data)));
}

// The prologue: taking the light on the road reveals the rival, told by two notices.
class RivalPrologue : public RowStory {
 public:
  RivalPrologue(const StoryRow& row, const ContentTexts* texts) : RowStory(row, texts) {
    gained_ = paragraphs(texts, MIRROR_GAINED.id(), 1);
    hint_ = paragraphs(texts, MIRROR_HINT.id(), 2);
    const EventNode* road = find_node(ROAD.id());
    bool offered = false;
    for (size_t at = 0; road != nullptr && at < road->choices.size(); ++at)
      offered = offered || (road->choices[at]->id == TAKE_LIGHT.id() && road->choices[at]->opening_draw);
    if (!offered) note("the road of " + id.str() + " offers no opening draw take_light");
  }

  EffectList opening_draw_started(Id node, Id choice, const WorldContext&) const override {
    if (node != ROAD.id() || choice != TAKE_LIGHT.id()) return {};
    return {notice(Dict{{TEXT, gained_}}), notice(Dict{{PARAGRAPH, true}, {TEXT, hint_}})};
  }

 private:
  std::string gained_;
  std::string hint_;
};

}  // namespace

void add(DefinitionTable& table) {
  table.add<RivalPrologue>(std::string(PROLOGUE.id.text), PROLOGUE);
  add_rows<ROWS>(table);
}

}  // namespace wf::content::rival_traveler_stories
