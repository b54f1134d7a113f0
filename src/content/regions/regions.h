// The eight regions of the journey: the prologue, the four expeditions walked
// in order, and the three ending regions that hold only a closing story.
#pragma once

namespace wf {
class DefinitionTable;
}  // namespace wf

namespace wf::content {

// The prologue, the expeditions, the white night and the spade corridor.
namespace regions_chain {
void add(DefinitionTable& table);
// The arrogant soul's ending. Not registered yet: its story is not in the
// catalog.
void add_death_realm(DefinitionTable& table);
}  // namespace regions_chain

void register_regions(DefinitionTable& table);

}  // namespace wf::content
