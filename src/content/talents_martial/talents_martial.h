// The martial family's talents, each group with its registration function.
#pragma once

namespace wf {
class DefinitionTable;
}  // namespace wf

namespace wf::content::talents_martial {

// The rare talents: follow-up hits, attack actions that count as normal
// attacks, conversions into ATK and damage, and cooldown resets.
void add_rare(DefinitionTable& table);
// T38, T253, T254 and T11, the products of recipes that are not in yet:
// registered with them, their texts under content/text/awaiting_recipe/ then
// join the talents' texts.
void add_rare_awaiting_recipe(DefinitionTable& table);

}  // namespace wf::content::talents_martial
