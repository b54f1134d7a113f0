// The enemies' actions, one file per family, each with one registration
// function; register_enemy_actions calls them all. A family whose rows are the
// base of another file's variants hands them out by id.
#pragma once

#include <string_view>

namespace wf {
class DefinitionTable;
}  // namespace wf

namespace wf::content {

struct ActionRow;

// Strikes many enemies share: plain blows, blows that leave a status, an
// aimed shot, an anchor that locks an action, strikes paid with mana or life.
namespace enemy_actions_attacks {
void add(DefinitionTable& table);
const ActionRow& row(std::string_view id);
}  // namespace enemy_actions_attacks
// Passives many enemies share (hides, growth at each turn's end, extra
// strikes, deadly blows, the mana shell) and the actions that do not attack.
namespace enemy_actions_passives {
void add(DefinitionTable& table);
const ActionRow& row(std::string_view id);
}  // namespace enemy_actions_passives
// The common actions of the early enemies and their first variants.
namespace enemy_actions_common {
void add(DefinitionTable& table);
const ActionRow& row(std::string_view id);
}  // namespace enemy_actions_common
// Passives that heal or grow their owner at the end of each of its actions.
namespace enemy_actions_growth {
void add(DefinitionTable& table);
}
// Shared actions under the names and icons of the enemies that use them.
namespace enemy_actions_variants {
void add(DefinitionTable& table);
}
// The actions of single journey enemies.
namespace enemy_actions_journey {
void add(DefinitionTable& table);
}

void register_enemy_actions(DefinitionTable& table);

}  // namespace wf::content
