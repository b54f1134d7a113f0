// The talents that belong to one character or mechanism, one file per group,
// each with one registration function; register_talents calls them all.
#pragma once

namespace wf {
class DefinitionTable;
}  // namespace wf

namespace wf::content {

// The white rabbit's notice, lost soul and heart crown, and the recipe that
// turns the notice into the crown.
namespace talents_white_rabbit {
void add(DefinitionTable& table);
}

void register_talents(DefinitionTable& table);

}  // namespace wf::content
