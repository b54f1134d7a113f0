// The artifact family's talents, each group with its registration function.
#pragma once

namespace wf {
class DefinitionTable;
}  // namespace wf

namespace wf::content::talents_artifact {

// The talents that act on the use and consumption of consumables, and on equipment worn, with T261's recipes.
void add_consumables(DefinitionTable& table);
// The search entries, the item finds, the inventory and the equipment scaling talents.
void add_finds(DefinitionTable& table);

}  // namespace wf::content::talents_artifact
