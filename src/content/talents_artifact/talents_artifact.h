// The artifact family's talents, each group with its registration function.
#pragma once

namespace wf {
class DefinitionTable;
}  // namespace wf

namespace wf::content {

// The talents that act on consumables and on the equipment worn.
void add_consumables(DefinitionTable& table);

}  // namespace wf::content
