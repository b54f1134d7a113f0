// The courtyard beside the journey: a tower of floor battles, each cleared
// floor making the three primary attributes stronger for good.
#pragma once

namespace wf {
class DefinitionTable;
}  // namespace wf

namespace wf::content {

void register_courtyard(DefinitionTable& table);

}  // namespace wf::content
