// The echo family's talents, each group with its registration function.
#pragma once

namespace wf {
class DefinitionTable;
}  // namespace wf

namespace wf::content::talents_echo {

// The common talents: what idle spins recover, grow, count and apply.
void add_common(DefinitionTable& table);
// The rare talents: growth and recovery on idle spins,
// the sleeper that wakes, the dragon's wait, the gamble of cooldowns; the
// recipe products and their recipes, T54's among them.
void add_rare(DefinitionTable& table);

}  // namespace wf::content::talents_echo
