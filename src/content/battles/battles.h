// The battle events of the four expedition regions: one enemy at one
// location each, fought from the journey's entries.
#pragma once

namespace wf {
class DefinitionTable;
}  // namespace wf

namespace wf::content {

void register_battles(DefinitionTable& table);

}  // namespace wf::content
