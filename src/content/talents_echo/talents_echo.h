// The echo family's talents, each group with its registration function.
#pragma once

namespace wf {
class DefinitionTable;
}  // namespace wf

namespace wf::content::talents_echo {

// The common talents: what idle spins recover, grow, count and apply.
void add_common(DefinitionTable& table);

}  // namespace wf::content::talents_echo
