// A story event as a row: its manuscript, what completing it ends, and the
// pages it rewires after loading (copied pages, replaced choices, fights and
// self-completing final pages), with small hooks beside the row for the few
// stories that pick their first page or give effects on their pages.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "content/kit/kept_rows.h"
#include "content/kit/list.h"
#include "content/kit/text_bound.h"
#include "content/kit/vocabulary.h"
#include "model/definitions/definition_table.h"
#include "model/definitions/shared_row.h"
#include "model/definitions/story_event_definition.h"

namespace wf::content {

struct StoryRow;
class RowStory;

namespace story_hooks {
// The first page, once per run, when the first page of the row is not always right.
using Entry = Id (*)(const StoryRow& row, const WorldContext& context);
using ChoiceMade = EffectList (*)(const StoryRow& row, Id node, Id choice, const WorldContext& context);
using NodeEntered = EffectList (*)(const StoryRow& row, Id node, const WorldContext& context);
// Pages a table of the story's own builds, after every other rewiring.
using Build = void (*)(RowStory& story);
}  // namespace story_hooks

using StoryCompletion = EventCompletion;

// A choice made by continue_choice: slot 4 and the forward icon unless set.
struct StoryChoice {
  Name id{};
  std::string_view label{};
  Name next{};  // empty: the choice completes the story
  int64_t slot = 4;
  Name icon = "forward";
  bool opening_draw = false;  // opens the opening talent draw; the story completes after it
};

// A page whose choices are replaced, and what completing on it ends.
struct StoryPage {
  Name page{};
  List<StoryChoice, 2> choices{};
  StoryCompletion completion = StoryCompletion::NONE;
};

// A page made from another's text, title, picture and sounds, and nothing else.
struct StoryCopy {
  Name page{};
  Name from{};
};

// A fight made by fight_choice on a page, with the encounter rules it changes.
struct StoryFight {
  Name page{};
  EnemyId enemy{};
  Name next{};    // empty: winning completes the story on the page
  Name defeat{};  // set: losing subdues and leads there
  bool stage_boss = false;
  bool allow_escape = true;
  bool allow_forced_player_escape = true;
  bool rewards_granted = false;  // granted even though the story does not show them
  Name escape{};                 // the player departed
  Name enemy_escape{};           // the enemy departed
  bool requires_victory = true;
  List<StoryChoice, 1> besides{};  // offered beside the fight (needs requires_victory false)
  StoryCompletion completion = StoryCompletion::NONE;
  // For a soul's fights: the kill's body must be taken, spins the wheel is
  // sure to land on at the start, the soul's evasion (below 0: not set), and
  // the page's picture behind the battle.
  bool requires_body = false;
  int64_t opening_spins = 0;
  double unbodied_evasion = -1.0;
  bool battle_picture = false;
  // A duel against the rival's build; the finale's duel also ends the race.
  bool rival_duel = false;
  bool rival_finale = false;
  Name icon{};  // empty: the fight's own icon
};

// A page without text that completes the story by itself.
struct StoryFinal {
  Name page{};
  StoryCompletion completion = StoryCompletion::NONE;
};

struct StoryRow {
  Name id{};
  std::string_view manuscript{};
  StoryCompletion completion = StoryCompletion::NONE;
  bool show_battle_rewards = false;
  Name follow_up{};
  Name entry{};  // empty: the manuscript's first page
  List<StoryCopy, 3> copies{};
  List<StoryPage, 6> pages{};
  List<StoryFight, 2> fights{};
  List<StoryFinal, 1> finals{};
  List<Ref, 6> references{};
  story_hooks::Entry entry_for = nullptr;
  story_hooks::ChoiceMade choice_made = nullptr;
  story_hooks::NodeEntered node_entered = nullptr;
  story_hooks::Build build = nullptr;
};

class RowStory : public TextBound<StoryEventDefinition> {
 public:
  RowStory(const StoryRow& row, const ContentTexts* texts);
  RowStory(SharedRow<StoryRow> row, const ContentTexts* texts);

  const StoryRow& row() const { return row_; }

  // A new page with the text, title and illustration of page from and a copy of
  // its sounds; no choices, location, ambience or enemy.
  EventNodeRef copy_page(Id from);
  static EventChoiceRef made_choice(const StoryChoice& choice);

  Id entry_node_for(const WorldContext& context) const override;
  EffectList choice_made(Id node, Id choice, const WorldContext& context) const override;
  EffectList node_entered(Id node, const WorldContext& context) const override;

 private:
  void rewire();

  SharedRow<StoryRow> held_;
  const StoryRow& row_;
};

void add_rows(DefinitionTable& table, std::span<const StoryRow> rows);

}  // namespace wf::content
