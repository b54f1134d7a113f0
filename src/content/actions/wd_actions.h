// The WD series of the player's actions, one file per block, each with one
// registration function.
#pragma once

namespace wf {
class DefinitionTable;
}  // namespace wf

namespace wf::content {

// The travel block: the journey's steps as strength, moving strikes, rest.
namespace wd_travel {
void add(DefinitionTable& table);
}
// The gold block: gold paid, held or spent as guard; the purchase discount.
namespace wd_gold {
void add(DefinitionTable& table);
}
// The travelling kit: what the equipment adds, the items worn, the free
// bag slots, and consumables used in battle.
namespace wd_equipment {
void add(DefinitionTable& table);
}
// Luck checks with branches, and what negative luck and the owner's checks feed.
namespace wd_luck {
void add(DefinitionTable& table);
}

void register_wd_actions(DefinitionTable& table);

}  // namespace wf::content
