// The rotation series of the player's actions, one file per block, each with
// one registration function; register_rotation_actions calls them all.
#pragma once

namespace wf {
class DefinitionTable;
}  // namespace wf

namespace wf::content {

// Five pairs on one theme each: evasion, free capacity and cleared
// cooldowns, idle landings, the primary attributes, life paid for blows.
namespace rotation_opening {
void add(DefinitionTable& table);
}

// Evasion raised and rewarded, and strikes no evade roll meets.
namespace rotation_evasion {
void add(DefinitionTable& table);
}

// Categories that drive each other's cooldowns and costs.
namespace rotation_cooldown {
void add(DefinitionTable& table);
}

// Idle spins: rewards for a landing that executed nothing.
namespace rotation_idle {
void add(DefinitionTable& table);
}
// The sage block: sword and spell together.
namespace rotation_sage {
void add(DefinitionTable& table);
}
// Wounds: HP paid, lost and healed.
namespace rotation_wounds {
void add(DefinitionTable& table);
}

void register_rotation_actions(DefinitionTable& table);

}  // namespace wf::content
