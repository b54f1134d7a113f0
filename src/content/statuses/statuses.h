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
// Preparations that carry a bonus to a later execution of their owner.
namespace statuses_preparation {
void add(DefinitionTable& table);
}
// Buffs of player actions outside the other families.
namespace statuses_action_buffs {
void add(DefinitionTable& table);
}
// What equipment applies in reaction to battle facts.
namespace statuses_equipment {
void add(DefinitionTable& table);
}
// The story's miracles and the roadside encounters' statuses.
namespace statuses_story {
void add(DefinitionTable& table);
}
// The mirror self and the white rabbit's statuses.
namespace statuses_character {
void add(DefinitionTable& table);
}
// What battle consumables leave behind.
namespace statuses_consumable {
void add(DefinitionTable& table);
}
// The mechanisms of items and the stun.
namespace statuses_mechanism {
void add(DefinitionTable& table);
}
// Death's and its avatars'.
namespace statuses_death {
void add(DefinitionTable& table);
}
// The abyss lord's and its mist form's.
namespace statuses_silver {
void add(DefinitionTable& table);
}
// The spade knight's and the wasteland hunter's.
namespace statuses_spade_hunter {
void add(DefinitionTable& table);
}
// What the curse eater gains from swallowed statuses.
namespace statuses_ingestion {
void add(DefinitionTable& table);
}
// The elite enemies' own and those they put on the player.
namespace statuses_elite {
void add(DefinitionTable& table);
}

void register_statuses(DefinitionTable& table);

}  // namespace wf::content
