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

}  // namespace wf::content::talents_rotation
