// The eight regions of the journey: the prologue, the four expeditions walked
// in order, and the three ending regions that hold only a closing story.
#pragma once

namespace wf {
class DefinitionTable;
}  // namespace wf

namespace wf::content {

// The prologue, the expeditions and the three endings.
namespace regions_chain {
void add(DefinitionTable& table);
}  // namespace regions_chain

void register_regions(DefinitionTable& table);

}  // namespace wf::content
