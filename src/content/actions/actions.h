// The player's actions, one file per family, each with one registration
// function; register_actions calls them all.
#pragma once

namespace wf {
class DefinitionTable;
}  // namespace wf

namespace wf::content {

// The rest, the basic strike, the guard and the magic missile.
namespace actions_basic {
void add(DefinitionTable& table);
}
// The actions that talents bring with them.
namespace actions_talent {
void add(DefinitionTable& table);
}
// The white rabbit's own actions, from its first wheel to its awakening.
namespace actions_rabbit {
void add(DefinitionTable& table);
}
// The gambler's wheel, the soul's impact, the mana shield and the actions
// learned on the roadside.
namespace actions_character {
void add(DefinitionTable& table);
}


void register_actions(DefinitionTable& table);

}  // namespace wf::content
