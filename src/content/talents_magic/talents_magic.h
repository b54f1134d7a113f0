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
// spells; the UR and UR+ ones are recipe products.
void add_rare(DefinitionTable& table);
// T15, T263 and T17, products of recipes that are not in yet: registered with
// them, their texts under content/text/awaiting_recipe/ then join the talents'.
void add_rare_awaiting_recipe(DefinitionTable& table);

}  // namespace wf::content::talents_magic
