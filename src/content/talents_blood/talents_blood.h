// The blood family's talents, each group with its registration function.
#pragma once

namespace wf {
class DefinitionTable;
}  // namespace wf

namespace wf::content::talents_blood {

// The common talents: the search entry, lifesteal and the HP missing, HP
// recovered at the ends of spins and enemy actions, the blood debt of
// magical hits, the pool of overflowing recoveries, and the growth of HP
// maximum and agility.
void add_common(DefinitionTable& table);
// The rare talents: extra attacks on normal attacks, growth from
// consumables, stage clears and lifesteal, HP paid for magic, and lifesteal
// and HP growth turned into weight, damage and attribute growth; the recipe
// products and their recipes.
void add_rare(DefinitionTable& table);

}  // namespace wf::content::talents_blood
