// The statuses of the game, one file per family, each with one registration
// function; register_statuses calls them all.
#pragma once

namespace wf {
class DefinitionTable;
}  // namespace wf

namespace wf::content {

// Shields, hit barriers and the critical guarantee.
namespace statuses_common {
void add(DefinitionTable& table);
}
// Blocks, armour, evasion and the reactions to being attacked.
namespace statuses_guard {
void add(DefinitionTable& table);
}
// Weakening, armour breaks and damage over time that actions leave.
namespace statuses_weakening {
void add(DefinitionTable& table);
}
// Poison, burning, corrosion and the death guard of enemy actions.
namespace statuses_enemy {
void add(DefinitionTable& table);
}
// The region bosses' statuses.
namespace statuses_boss {
void add(DefinitionTable& table);
}

// What the travel, knowledge, trade, artifact and luck talents give.
namespace statuses_talent_travel {
void add(DefinitionTable& table);
}
// What the martial and critical talents give.
namespace statuses_talent_martial {
void add(DefinitionTable& table);
}
// What the magic talents give.
namespace statuses_talent_magic {
void add(DefinitionTable& table);
}
// What the rotation and echo talents give.
namespace statuses_talent_echo {
void add(DefinitionTable& table);
}
// What the guard, blood and evasion talents give.
namespace statuses_talent_guard {
void add(DefinitionTable& table);
}

void register_statuses(DefinitionTable& table);

}  // namespace wf::content
