// The enemies' actions, one file per family, each with one registration
// function; register_enemy_actions calls them all. A family whose rows are the
// base of another file's variants hands them out by id.
#pragma once

#include <string_view>

#include "content/kit/vocabulary.h"
#include "model/records/rule_effect.h"

namespace wf {
class DefinitionTable;
class GameFact;
class RuleContext;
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
// The react hook of the burns that grow at each of the owner's turn ends:
// a share of the living opponent's HP maximum, a at first and b more each
// time (progress "triggers"), as additional true damage under the key.
EffectList growing_burn(const ActionRow& row, const GameFact& fact, const RuleContext& context, Name key);
}  // namespace enemy_actions_passives
// The common actions of the early enemies and their first variants.
namespace enemy_actions_common {
void add(DefinitionTable& table);
const ActionRow& row(std::string_view id);
}  // namespace enemy_actions_common
// Passives that heal or grow their owner at the end of each of its actions.
namespace enemy_actions_growth {
void add(DefinitionTable& table);
const ActionRow& row(std::string_view id);
}  // namespace enemy_actions_growth
// Shared actions under the names and icons of the enemies that use them.
namespace enemy_actions_variants {
void add(DefinitionTable& table);
}
// The actions of single journey enemies.
namespace enemy_actions_journey {
void add(DefinitionTable& table);
}
// The actions of single elites and bosses of the road and the courtyard.
namespace enemy_actions_elite {
void add(DefinitionTable& table);
}
// The dragons' and the wyvern's actions.
namespace enemy_actions_dragons {
void add(DefinitionTable& table);
}
// The wasteland hunter's shots, noose and hunt.
namespace enemy_actions_hunter {
void add(DefinitionTable& table);
}

// The spade knight's blows, guard and rank passives.
namespace enemy_actions_spade {
void add(DefinitionTable& table);
}
// Death's actions and passives, and its shears avatar's; the enemies read
// the numbers their hookless passives state.
namespace enemy_actions_death {
void add(DefinitionTable& table);
const ActionRow& row(std::string_view id);
}  // namespace enemy_actions_death
// The hourglass's and the lantern's actions and passives.
namespace enemy_actions_avatars {
void add(DefinitionTable& table);
const ActionRow& row(std::string_view id);
}  // namespace enemy_actions_avatars
// The actions of the elites that carry a mechanism of their own, and the
// glass scorpion's molt and sting.
namespace enemy_actions_mechanisms {
void add(DefinitionTable& table);
}

// The wolf chieftain's sun engine and the bridge centurion's charge and sunder.
namespace enemy_actions_region_bosses {
void add(DefinitionTable& table);
}

// The white-night witch's strikes and the passives her lives unlock.
namespace enemy_actions_witch {
void add(DefinitionTable& table);
}

// The abyss lord's silver actions and those of its mist form.
namespace enemy_actions_silver {
void add(DefinitionTable& table);
}

void register_enemy_actions(DefinitionTable& table);

}  // namespace wf::content
