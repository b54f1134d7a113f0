/*
 * Fills one definition table by passing it by reference through a fixed list of registration
 * functions. Control runs straight down the list, with no branch and no result to check, and what
 * the calls share is the table itself. A folder's definitions join the table here only when its
 * header is included and its function is called.
 */
#include "content/content_catalog.h"

#include "content/actions/actions.h"
#include "content/actions/combat_actions.h"
#include "content/actions/wd_actions.h"
#include "content/actions/rotation_actions.h"
#include "content/actions/spell_actions.h"
#include "content/arrogant_soul/arrogant_soul.h"
#include "content/battles/battles.h"
#include "content/characters/characters.h"
#include "content/enemies/enemies.h"
#include "content/enemy_actions/enemy_actions.h"
#include "content/items/items.h"
#include "content/merchants/merchants.h"
#include "content/regions/regions.h"
#include "content/rival_traveler/rival_traveler.h"
#include "content/roadside/roadside.h"
#include "content/statuses/statuses.h"
#include "content/courtyard/courtyard.h"
#include "content/journey_events/journey_events.h"
#include "content/prologue/prologue.h"
#include "content/stories/stories.h"
#include "content/talents/talents.h"
#include "model/definitions/definition_table.h"

namespace wf {

// One call per content folder, in the order the folders land.
void register_content(DefinitionTable& table) {
  content::register_statuses(table);
  content::register_enemy_actions(table);
  content::register_enemies(table);
  content::register_combat_actions(table);
  content::register_actions(table);
  content::register_items(table);
  // The actions folder lands in five calls, two before the items and three after them, so a new
  // action group needs its own line here.
  content::register_wd_actions(table);
  content::register_rotation_actions(table);
  content::register_spell_actions(table);
  content::register_battles(table);
  content::register_merchants(table);
  content::register_courtyard(table);
  content::register_prologue(table);
  content::register_journey_events(table);
  content::register_stories(table);
  content::register_roadside(table);
  content::register_arrogant_soul(table);
  content::register_regions(table);
  content::register_characters(table);
  // This folder registers in two steps: its other content lands before the regions, its character
  // after the general characters.
  content::register_arrogant_soul_character(table);
  content::register_rival_traveler(table);
  content::register_talents(table);
}

}  // namespace wf
