// The playable characters, one file per group, each with one registration
// function; register_characters calls them all. A character is a row: its
// base stats, starting kit and innate terms, with the hooks of its
// mechanisms beside it.
#pragma once

namespace wf {
class DefinitionTable;
}  // namespace wf

namespace wf::content {

struct CharacterRow;

// The eight ordinary characters: traveler, apprentice, ranger, ghoul, living
// armor, clockmaker, gambler and fate usurper.
namespace characters_ordinary {
void add(DefinitionTable& table);
// The traveler's row, which its variants run.
const CharacterRow& traveler();
}

// The white rabbit: a beast of three memory goals that awakens as the red queen.
namespace characters_white_rabbit {
void add(DefinitionTable& table);
}

void register_characters(DefinitionTable& table);

}  // namespace wf::content
