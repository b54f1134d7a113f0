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
// the enemy's stats, longer defense statuses and the memory of advances; the
// recipe products and their recipes, T22's among them.
void add_rare(DefinitionTable& table);

}  // namespace wf::content::talents_guard
