// The eight regions of the journey: the prologue, the four expeditions walked
// in order, and the three ending regions that hold only a closing story.
#pragma once

namespace wf {
class DefinitionTable;
}  // namespace wf

namespace wf::content {

void register_regions(DefinitionTable& table);

}  // namespace wf::content
