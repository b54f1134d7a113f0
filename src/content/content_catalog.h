// The game's own definition classes, by catalog entry. Each content folder adds
// one explicit registration function and register_content calls it, so the
// classes survive static linking and the table says what the catalog may name.
#pragma once

namespace wf {

class DefinitionTable;

// Every definition class the shipped catalog (content/catalog.json) may list.
void register_content(DefinitionTable& table);

}  // namespace wf
