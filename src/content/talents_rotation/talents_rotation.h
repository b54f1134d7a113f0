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
// cut on tricks, and the cheaper spells of a varied wheel.
void add_rare(DefinitionTable& table);
// The highest ones, products of recipes that are not in yet: registered with
// them, their texts under content/text/awaiting_recipe/ then join the talents'.
void add_rare_awaiting_recipe(DefinitionTable& table);

}  // namespace wf::content::talents_rotation
