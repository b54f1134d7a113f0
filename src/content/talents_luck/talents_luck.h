// The luck family's talents, each group with its registration function.
#pragma once

namespace wf {
class DefinitionTable;
}  // namespace wf

namespace wf::content::talents_luck {

// The talents of standing terms, two of which turn negative luck into a benefit.
void add_standing(DefinitionTable& table);
// The search entry, the chain that reserves its own stronger form, and the
// talents of great successes of the fortune roll.
void add_fortune(DefinitionTable& table);
// T347, the product of a recipe that is not in yet: registered with it, its
// text under content/text/awaiting_recipe/ then joins the talents' texts.
void add_fortune_awaiting_recipe(DefinitionTable& table);

}  // namespace wf::content::talents_luck
