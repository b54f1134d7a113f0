// The arrogant soul in tests: its character and talent made with their
// texts, as the catalog will make them once the character is wired.
#pragma once

#include <memory>
#include <string>

#include "content/arrogant_soul/arrogant_soul.h"
#include "content/stories/story_rig.h"
#include "fixtures/content_fixture.h"
#include "model/definitions/content_texts.h"
#include "model/definitions/definition_table.h"
#include "platform/check.h"

namespace wf::soul_test {

inline constexpr const char* SOUL = "character.arrogant_soul";
inline constexpr const char* TALENT = "talent.arrogant_soul";
inline constexpr const char* SOUL_STRIKE = "action.soul_impact";

inline const ContentTexts& soul_texts() {
  static const ContentTexts texts = [] {
    ContentTexts read;
    ContentTexts::Messages problems;
    read.read("content/text/arrogant_soul", problems);
    WF_CHECK(problems.empty(), "Soul texts: %s", problems.front());
    return read;
  }();
  return texts;
}

inline std::unique_ptr<ContentDefinition> made(const char* id) {
  DefinitionTable table;
  content::register_arrogant_soul_character(table);
  return table.make(id, &soul_texts());
}

// The talent, and the character unless the test brings a character of its
// own; each only while the game does not register it itself.
inline void add_soul(fixtures::ContentFixture& content, bool character = true) {
  if (!fixtures::registered(TALENT)) content.add(made(TALENT));
  if (character && !fixtures::registered(SOUL)) content.add(made(SOUL));
}

}  // namespace wf::soul_test
