// The echo family's talents, each group with its registration function.
#pragma once

namespace wf {
class DefinitionTable;
}  // namespace wf

namespace wf::content::talents_echo {

// The common talents: what idle spins recover, grow, count and apply.
void add_common(DefinitionTable& table);
// The rare talents that the draw offers: growth and recovery on idle spins,
// the sleeper that wakes, the dragon's wait, the gamble of cooldowns.
void add_rare(DefinitionTable& table);
// T170, T198, T199 and T52, the products of recipes that are not in yet:
// registered with them, their texts under content/text/awaiting_recipe/ then
// join the talents' texts.
void add_rare_awaiting_recipe(DefinitionTable& table);

}  // namespace wf::content::talents_echo
