// The opening event of the ordinary characters: the prologue's pages, its two
// steps, the first fight, the courtyard's bell and the opening talent draw.
#pragma once

namespace wf {
class DefinitionTable;
}  // namespace wf

namespace wf::content {

void register_prologue(DefinitionTable& table);

}  // namespace wf::content
