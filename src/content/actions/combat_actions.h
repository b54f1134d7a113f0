// The combat series of the player's actions, one file per block, each with one
// registration function; register_combat_actions calls them all.
#pragma once

namespace wf {
class DefinitionTable;
}  // namespace wf

namespace wf::content {

// Five pairs on one theme each: normal attacks, mana, defence, life paid, criticals.
namespace combat_opening {
void add(DefinitionTable& table);
}
// Flat physical penetration as a resource, cooldown tempo and normal attacks.
namespace combat_martial {
void add(DefinitionTable& table);
}
// Mana as material: costs from the pool, drains, refunds.
namespace combat_magic {
void add(DefinitionTable& table);
}
// Block, armour and maximum HP turned into guards and blows.
namespace combat_guard {
void add(DefinitionTable& table);
}
// Hit points as a resource: paid, stolen, healed.
namespace combat_blood {
void add(DefinitionTable& table);
}
// Criticals and their absence, mostly from agility.
namespace combat_critical {
void add(DefinitionTable& table);
}

void register_combat_actions(DefinitionTable& table);

}  // namespace wf::content
