// The artifact family's talents, each group with its registration function.
#pragma once

namespace wf {
class DefinitionTable;
}  // namespace wf

namespace wf::content {

// The talents that act on consumables and on the equipment worn.
void add_consumables(DefinitionTable& table);
// T261, the product of a recipe that is not in yet: registered with it, its
// text under content/text/awaiting_recipe/ then joins the talents' texts.
void add_awaiting_recipe(DefinitionTable& table);

}  // namespace wf::content
