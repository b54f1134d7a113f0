// The martial family's talents: attack actions and normal attacks, ATK and
// its growth, penetration and cooldown play between attack actions.
#pragma once

namespace wf {
class DefinitionTable;
}  // namespace wf

namespace wf::content::talents_martial {

// The search entry and the common and rare martial talents, with the set
// that grants the two cutting actions.
void add_common(DefinitionTable& table);
// The rare talents: follow-up hits, attack actions that count as normal
// attacks, conversions into ATK and damage, and cooldown resets; the UR and
// EX ones are recipe products, with their recipes.
void add_rare(DefinitionTable& table);

}  // namespace wf::content::talents_martial
