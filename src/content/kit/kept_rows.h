// Rows of a content file's own table (an array at namespace scope) added in
// place: the definitions share them instead of copying each. A table made at
// run time (variants of other rows) goes through add_rows(table, rows), which
// copies.
//
//   add_rows<ROWS>(table);
//   add_rows<ROWS>(table, Ladder::POTIONS);
#pragma once

#include <span>

#include "model/definitions/definition_table.h"

namespace wf::content {

template <const auto& ROWS, class... Extra>
void add_rows(DefinitionTable& table, Extra... extra) {
  const DefinitionTable::KeptRows<ROWS> kept(table);
  add_rows(table, std::span(ROWS), extra...);
}

}  // namespace wf::content
