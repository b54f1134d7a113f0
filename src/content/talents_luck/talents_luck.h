// The luck family's talents, each group with its registration function.
#pragma once

namespace wf {
class DefinitionTable;
}  // namespace wf

namespace wf::content::talents_luck {

// The talents of standing terms, two of which turn negative luck into a benefit.
void add_standing(DefinitionTable& table);

}  // namespace wf::content::talents_luck
