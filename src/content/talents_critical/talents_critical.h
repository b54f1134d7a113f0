// The critical family's talents, each group with its registration function.
#pragma once

namespace wf {
class DefinitionTable;
}  // namespace wf

namespace wf::content::talents_critical {

// The common talents: the search entry, the small gains on each critical of
// an attack action, the sure criticals after a dodge or a drink, and the
// one-shot growth of agility and evasion.
void add_common(DefinitionTable& table);
// The rare talents: endless chains, criticals where none were allowed, a
// budget of sure criticals after an evasion, and multipliers that grow with
// the build; the UR and EX ones are recipe products, with their recipes.
void add_rare(DefinitionTable& table);

}  // namespace wf::content::talents_critical
