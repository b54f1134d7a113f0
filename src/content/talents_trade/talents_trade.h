// The trade family's talents, each group with its registration function.
#pragma once

namespace wf {
class DefinitionTable;
}  // namespace wf

namespace wf::content::talents_trade {

// The search entry and the talents of interest, gold income, tribute and gold
// in battle, with the gold hoard's recipes.
void add_income(DefinitionTable& table);
// The talents of purchases, sales and merchants, and the discounts turned into
// other stats, with the recipes of T260 and T329.
void add_merchants(DefinitionTable& table);

}  // namespace wf::content::talents_trade
