// The guard family's talents: armor and blocks, maximum HP and recoveries,
// statuses gained when hurt, and primary growth shared between the attributes.
#pragma once

namespace wf {
class DefinitionTable;
}  // namespace wf

namespace wf::content::talents_guard {

// The rare talents: recoveries by armor and missing HP, the comparison with
// the enemy's stats, longer defense statuses and the memory of advances.
void add_rare(DefinitionTable& table);
// T255, T389 and T23, the products of recipes that are not in yet:
// registered with them, their texts under content/text/awaiting_recipe/ then
// join the talents' texts.
void add_rare_awaiting_recipe(DefinitionTable& table);

}  // namespace wf::content::talents_guard
