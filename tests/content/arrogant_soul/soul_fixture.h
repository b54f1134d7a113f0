// The arrogant soul in tests: its character and talent made with their
// texts, as the catalog makes them.
#pragma once

#include <memory>
#include <string>

#include "content/arrogant_soul/arrogant_soul.h"
#include "fixtures/fixture_texts.h"
#include "model/definitions/definition_table.h"

namespace wf::soul_test {

inline constexpr const char* SOUL = "character.arrogant_soul";
inline constexpr const char* TALENT = "talent.arrogant_soul";
inline constexpr const char* SOUL_STRIKE = "action.soul_impact";

inline std::unique_ptr<ContentDefinition> made(const char* id) {
  DefinitionTable table;
  content::register_arrogant_soul_character(table);
  return table.make(id, &fixtures::shipped_texts());
}

}  // namespace wf::soul_test
