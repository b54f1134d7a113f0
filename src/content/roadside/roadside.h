// The roadside events of the expedition chapters, one file per chapter, each
// with one registration function; register_roadside calls them all.
#pragma once

#include "content/kit/vocabulary.h"

namespace wf {
class DefinitionTable;
}  // namespace wf

namespace wf::content {

// The curses that pages of more than one chapter lay on the player.
namespace roadside_statuses {
inline constexpr StatusId DAZED = "status.roadside.dazed";
inline constexpr StatusId CLOUDED_MEMORY = "status.roadside.clouded_memory";
}  // namespace roadside_statuses

// The old kingroad's: the road, the river and the bridge.
namespace roadside_chapter_01 {
void add(DefinitionTable& table);
}
// The thornwild's: the desert, the ice and the tower.
namespace roadside_chapter_02 {
void add(DefinitionTable& table);
}
// The ash mountains': the dragon-bone forest, the abyss, the nest and the waterfall.
namespace roadside_chapter_03 {
void add(DefinitionTable& table);
}
// The rift border's: the ash, the forge and the starry stairs.
namespace roadside_chapter_04 {
void add(DefinitionTable& table);
}

void register_roadside(DefinitionTable& table);

}  // namespace wf::content
