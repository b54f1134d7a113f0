// The guard family's talents: armor and its growth, fixed and ratio blocks,
// the HP maximum and recovery, and the sharing of primary growth.
#pragma once

namespace wf {
class DefinitionTable;
}  // namespace wf

namespace wf::content::talents_guard {

// The search entry and the common and rare guard talents: blocks and armor
// growth, recovery each spin and after heavy damage, wounds that harden,
// blocked damage stored for the next attack, and the three that share each
// permanent gain of one primary attribute with the other two.
void add_common(DefinitionTable& table);
// The rare talents: recoveries by armor and missing HP, the comparison with
// the enemy's stats, longer defense statuses and the memory of advances.
void add_rare(DefinitionTable& table);
// T255, T389 and T23, the products of recipes that are not in yet:
// registered with them, their texts under content/text/awaiting_recipe/ then
// join the talents' texts.
void add_rare_awaiting_recipe(DefinitionTable& table);

}  // namespace wf::content::talents_guard
