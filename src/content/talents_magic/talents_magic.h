// The magic family's talents, each group with its registration function.
#pragma once

namespace wf {
class DefinitionTable;
}  // namespace wf

namespace wf::content::talents_magic {

// The search entry and the talents of mana spent and recovered, of magic
// actions' cost and damage, and of MP maximum growth.
void add_common(DefinitionTable& table);

}  // namespace wf::content::talents_magic
