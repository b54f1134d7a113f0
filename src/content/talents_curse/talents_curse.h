// The curse family: penalty talents that draw further curses whenever their
// penalty strikes, and the talent their combination turns them into.
#pragma once

namespace wf {
class DefinitionTable;
}  // namespace wf

namespace wf::content::talents_curse {

// T264 to T270: each weakens its owner in one respect and searches for
// another curse when it strikes; they leave their owner only by combination,
// all seven into T271, with its recipe.
void add(DefinitionTable& table);

}  // namespace wf::content::talents_curse
