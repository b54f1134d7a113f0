// The luck family's talents, each group with its registration function.
#pragma once

namespace wf {
class DefinitionTable;
}  // namespace wf

namespace wf::content::talents_luck {

// The talents of standing terms, two of which turn negative luck into a benefit.
void add_standing(DefinitionTable& table);
// The search entry, the chain that reserves its own stronger form, and the
// talents of great successes of the fortune roll.
void add_fortune(DefinitionTable& table);
// The talents of terms rolled by the run's fortune, the two that bend every
// such roll, and the recipes of those two.
void add_fluctuations(DefinitionTable& table);

}  // namespace wf::content::talents_luck
