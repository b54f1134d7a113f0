// character.rival_traveler: the traveler racing a rival who plays it too; the
// rival's run and the player's each hold one of the race's talents.
#include "content/characters/characters.h"
#include "content/kit/character_rows.h"
#include "content/rival_traveler/rival_traveler.h"

namespace wf::content::rival_traveler_character {

namespace {

constexpr Name ID = "character.rival_traveler";

// The traveler's kit and journey under the race's lines, without its courtyard.
CharacterRow rival_traveler() {
  CharacterRow row = characters_ordinary::traveler();
  row.id = ID;
  row.order = 96;
  row.milestone = "campaign_completed";
  row.opening_event = "story.rival_traveler.prologue";
  row.courtyard = {};
  row.shows_kit = false;
  row.rival = {.character = ID,
               .talent = "talent.rival_forgetting",
               .duel_talent = "talent.rival_desecration",
               .finale_region = "region.rift_border",
               .finale_story = "story.rival_traveler.finale",
               .by_step = {{33, "story.rival_traveler.first_clash"}},
               .by_stage_step = {{3, 15, "story.rival_traveler.late_clash"}},
               .victories = {{"story.rival_traveler.first_clash", "story.rival_traveler.first_clash_victory"},
                             {"story.rival_traveler.late_clash", "story.rival_traveler.late_clash_victory"}}};
  return row;
}

}  // namespace

void add(DefinitionTable& table) {
  const CharacterRow rows[] = {rival_traveler()};
  add_rows(table, rows);
}

}  // namespace wf::content::rival_traveler_character
