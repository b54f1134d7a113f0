// The four merchants and the events that meet them: the three ordinary ones
// (equipment, potions, scrolls), which differ only in data, and the mysterious
// merchant, who sells four S items priced by the player's gold.
#pragma once

namespace wf {
class DefinitionTable;
}  // namespace wf

namespace wf::content {

void register_merchants(DefinitionTable& table);

}  // namespace wf::content
