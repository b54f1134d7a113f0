// The rotation family's talents, each group with its registration function.
#pragma once

namespace wf {
class DefinitionTable;
}  // namespace wf

namespace wf::content::talents_rotation {

// The common talents: the search entry, attack weight on the wheel, MP and
// cooldowns from spins, block from free capacity, the dodge that weighs the
// next chain and the two one-shot gains.
void add_common(DefinitionTable& table);
// The rare rotation talents: the loadout's make-up, spin counters, cooldowns
// cut on tricks, and the cheaper spells of a varied wheel; the UR and UR+
// ones are recipe products, with their recipes.
void add_rare(DefinitionTable& table);

}  // namespace wf::content::talents_rotation
