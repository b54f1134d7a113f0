// The story events of the regions and the endings, one file per group, each
// with one registration function; register_stories calls those whose
// references are all in the catalog.
#pragma once

namespace wf {
class DefinitionTable;
}  // namespace wf

namespace wf::content {

struct StoryRow;

// The opening, milestone and boss stories of the four expedition regions.
namespace stories_stages {
void add(DefinitionTable& table);
}

// The silver chalice with its three routes, and the spade corridor.
namespace stories_endings {
// The chalice's row, which a character's variant of it starts from.
const StoryRow& silver_chalice();
void add(DefinitionTable& table);
}

// The white rabbit's prologue and the hunter in the mist.
namespace stories_white_rabbit {
void add(DefinitionTable& table);
}

// The white night: six gifts, three traders and the witch.
namespace stories_white_night {
void add(DefinitionTable& table);
}

void register_stories(DefinitionTable& table);

}  // namespace wf::content
