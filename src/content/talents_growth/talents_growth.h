// The growth talents with their registration function.
#pragma once

namespace wf {
class DefinitionTable;
}  // namespace wf

namespace wf::content::talents_growth {

// The one-shot talents whose gain stays for the run once taken, and the one
// that gives a draw chance instead.
void add(DefinitionTable& table);

}  // namespace wf::content::talents_growth
