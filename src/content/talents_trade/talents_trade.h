// The trade family's talents, each group with its registration function.
#pragma once

namespace wf {
class DefinitionTable;
}  // namespace wf

namespace wf::content::talents_trade {

// The search entry and the talents of interest, gold income, tribute and gold
// in battle, with the gold hoard's recipes.
void add_income(DefinitionTable& table);
// The talents of purchases, sales and merchants, and the discounts turned into other stats.
void add_merchants(DefinitionTable& table);
// Recipe products kept out of the catalog until their recipes are in.
void add_merchants_awaiting_recipe(DefinitionTable& table);

}  // namespace wf::content::talents_trade
