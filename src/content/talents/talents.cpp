/*
 * Fills the definition table with the talents of every group by calling each group's registration
 * functions in a fixed sequence. Only the white rabbit's group is declared in this folder's own
 * header; the others come from their own headers, and many are split into parts such as common and
 * rare.
 */
#include "content/talents/talents.h"

#include "content/talents_artifact/talents_artifact.h"
#include "content/talents_blood/talents_blood.h"
#include "content/talents_critical/talents_critical.h"
#include "content/talents_evasion/talents_evasion.h"
#include "content/talents_curse/talents_curse.h"
#include "content/talents_echo/talents_echo.h"
#include "content/talents_growth/talents_growth.h"
#include "content/talents_guard/talents_guard.h"
#include "content/talents_evasion/talents_evasion.h"
#include "content/talents_knowledge/talents_knowledge.h"
#include "content/talents_luck/talents_luck.h"
#include "content/talents_martial/talents_martial.h"
#include "content/talents_magic/talents_magic.h"
#include "content/talents_rotation/talents_rotation.h"
#include "content/talents_trade/talents_trade.h"
#include "content/talents_travel/talents_travel.h"

namespace wf::content {

// Definitions reach the table in the order written. Parts of one group are not always adjacent:
// guard, blood and evasion add their common talents first and their rare ones after. Sorting or
// merging the calls would therefore change the registration order.
void register_talents(DefinitionTable& table) {
  // This call also adds the heart crown's recipe, not just talents.
  talents_white_rabbit::add(table);
  talents_travel::add(table);
  talents_travel::add_events(table);
  talents_knowledge::add_picks(table);
  talents_knowledge::add_levels(table);
  talents_knowledge::add_draws(table);
  talents_travel::add_step_talents(table);
  talents_artifact::add_consumables(table);
  talents_artifact::add_finds(table);
  talents_luck::add_standing(table);
  talents_luck::add_fortune(table);
  talents_luck::add_fluctuations(table);
  talents_trade::add_income(table);
  talents_trade::add_merchants(table);
  talents_martial::add_rare(table);
  talents_critical::add_common(table);
  talents_martial::add_common(table);
  talents_critical::add_rare(table);
  talents_magic::add_common(table);
  talents_magic::add_rare(table);
  talents_echo::add_common(table);
  talents_growth::add(table);
  talents_rotation::add_common(table);
  talents_echo::add_rare(table);
  talents_rotation::add_rare(table);
  talents_guard::add_common(table);
  talents_blood::add_common(table);
  talents_evasion::add_common(table);
  talents_guard::add_rare(table);
  talents_blood::add_rare(table);
  talents_evasion::add_rare(table);
  talents_curse::add(table);
}

}  // namespace wf::content
