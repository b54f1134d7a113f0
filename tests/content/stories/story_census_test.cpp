// The stories each file must hold, against the count of the journey's
// stories: one forgotten, or registered while it waits for content of
// another family, is found here. The waiting ones are listed by id.
#include <gtest/gtest.h>

#include "content/content_catalog.h"
#include "content/stories/stories.h"
#include "fixtures/fixture_texts.h"
#include "model/definitions/definition_table.h"
#include "model/definitions/story_event_definition.h"

namespace wf::content {
namespace {

struct StoryCensus {
  const char* family;
  void (*add)(DefinitionTable&);
  size_t stated;
  bool waiting;  // built and tested, not registered yet
};

TEST(StoryCensus, EachFileHoldsItsStoriesAndOnlyTheReadyOnesAreRegistered) {
  const StoryCensus families[] = {
      {"stages", stories_stages::add, 20, false},
      {"endings", stories_endings::add, 2, false},
      {"white rabbit", stories_white_rabbit::add, 2, false},
      {"white night", stories_white_night::add, 1, false},
  };
  DefinitionTable game;
  register_content(game);
  const std::vector<std::string> registered = game.names();
  size_t total = 0;
  for (const StoryCensus& family : families) {
    SCOPED_TRACE(family.family);
    DefinitionTable table;
    family.add(table);
    EXPECT_EQ(table.size(), family.stated);
    total += table.size();
    for (const std::string& name : table.names()) {
      const bool listed = std::find(registered.begin(), registered.end(), name) != registered.end();
      EXPECT_EQ(listed, !family.waiting) << name;
      if (family.waiting) continue;
      const auto story = table.make(name, &fixtures::shipped_texts());
      const auto* definition = dynamic_cast<const StoryEventDefinition*>(story.get());
      ASSERT_NE(definition, nullptr) << name;
      EXPECT_FALSE(definition->occupies_entry) << name;
      EXPECT_FALSE(definition->display_name.empty()) << name;
    }
  }
  EXPECT_EQ(total, 25u);
}

}  // namespace
}  // namespace wf::content
