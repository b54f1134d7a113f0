// The trade family's talents, each group with its registration function.
#pragma once

namespace wf {
class DefinitionTable;
}  // namespace wf

namespace wf::content::talents_trade {

// The search entry and the talents of interest, gold income, tribute and gold
// in battle, with the gold hoard's recipes.
void add_income(DefinitionTable& table);

}  // namespace wf::content::talents_trade
