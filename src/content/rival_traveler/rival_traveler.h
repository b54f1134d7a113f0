// The rival traveller: a race against a second traveller, the hero, who plays
// the same character beside the player. Its character, the rival's talent and
// the player's duel talent, and the six stories of the race; the second run,
// its catch-up and the duels themselves belong to the rival rules.
#pragma once

#include "content/kit/vocabulary.h"

namespace wf {
class DefinitionTable;
}  // namespace wf

namespace wf::content {

namespace rival_traveler {
// Duels the player has won, kept by the duel talent (the rival rules preset
// it when they grant the talent).
inline constexpr Name DEFEATS_KEY = "defeats";
// Hits toward the next level the rival loses in a duel.
inline constexpr Name HITS_KEY = "hits";
// Levels the rival's talent has taken from it, given back in a duel.
inline constexpr Name SUPPRESSED_KEY = "suppressed_levels";
}  // namespace rival_traveler

namespace rival_traveler_character {
void add(DefinitionTable& table);
}
namespace rival_traveler_talents {
void add(DefinitionTable& table);
}
namespace rival_traveler_stories {
void add(DefinitionTable& table);
}

void register_rival_traveler(DefinitionTable& table);

}  // namespace wf::content
