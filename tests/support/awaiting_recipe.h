// Talents that wait for their recipe outside the catalog: a harness gets them
// with their texts from the folder they wait in.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "fixtures/fixture_texts.h"
#include "model/definitions/content_texts.h"
#include "model/definitions/definition_table.h"
#include "support/content_harness.h"

namespace wf::fixtures {

inline void add_awaiting_recipe(ContentHarness& h, void (*add)(DefinitionTable&)) {
  static const ContentTexts texts = [] {
    ContentTexts made = shipped_texts();
    ContentTexts::Messages problems;
    made.read("content/text/awaiting_recipe", problems);
    EXPECT_TRUE(problems.empty());
    return made;
  }();
  DefinitionTable table;
  add(table);
  for (const std::string& name : table.names()) h.fixture().content.add(table.make(name, &texts));
}

}  // namespace wf::fixtures
