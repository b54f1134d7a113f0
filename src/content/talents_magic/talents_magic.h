// The magic family's talents, each group with its registration function.
#pragma once

namespace wf {
class DefinitionTable;
}  // namespace wf

namespace wf::content::talents_magic {

// The search entry and the talents of mana spent and recovered, of magic
// actions' cost and damage, and of MP maximum growth.
void add_common(DefinitionTable& table);
// The rare talents: growth from mana spent and regained, charged statuses,
// the damage and cost of magic actions, repeated spells and the two granted
// spells; the UR and UR+ ones are recipe products, with their recipes.
void add_rare(DefinitionTable& table);

}  // namespace wf::content::talents_magic
