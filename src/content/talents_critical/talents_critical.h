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
// the build.
void add_rare(DefinitionTable& table);
// T37, T40, T305 and T41, the products of recipes that are not in yet:
// registered with them, their texts under content/text/awaiting_recipe/ then
// join the talents' texts.
void add_rare_awaiting_recipe(DefinitionTable& table);

}  // namespace wf::content::talents_critical
