// The enemies, one file per group of encounters, each with one registration
// function; register_enemies calls them all. An enemy of these groups is data:
// its actions in intent order, its passives, its rewards and sounds; the few
// that choose their next action themselves carry that choice as a hook.
#pragma once

namespace wf {
class DefinitionTable;
}  // namespace wf

namespace wf::content {

// The ordinary enemies of the journey's battle events, region by region.
namespace enemies_journey {
void add(DefinitionTable& table);
}
// The enemies of the first three regions' own battle events, and the rival's
// place-holder in every duel.
namespace enemies_regions {
void add(DefinitionTable& table);
}
// The courtyard's floor enemies that share the journey's actions, from the
// clockwork puppet of the first floor up.
namespace enemies_courtyard {
void add(DefinitionTable& table);
}
// The courtyard's bell floors of common actions.
namespace enemies_bell_floors {
void add(DefinitionTable& table);
}

// The spade knight, who climbs five ranks through its deaths.
namespace enemies_spade {
void add(DefinitionTable& table);
}
// Death and its three avatars, the lantern, the hourglass and the shears.
namespace enemies_death {
void add(DefinitionTable& table);
}
// The elites of one-off battle events that each carry a mechanism of their
// own, and the glass scorpion.
namespace enemies_mechanisms {
void add(DefinitionTable& table);
}

// The bosses of the old kingroad and the thornwild.
namespace enemies_region_bosses {
void add(DefinitionTable& table);
}

// The bosses that fight through several lives.
namespace enemies_boss_lives {
void add(DefinitionTable& table);
}

// The later forms of two-form encounters. Not registered yet: the mist
// entity's encounter, the abyss lord, is not in the catalog.
namespace enemies_boss_forms {
void add(DefinitionTable& table);
}

void register_enemies(DefinitionTable& table);

}  // namespace wf::content
