#include "content/content_catalog.h"

#include <gtest/gtest.h>

#include "model/definitions/content_registry.h"
#include "model/definitions/definition_table.h"
#include "platform/files.h"
#include "platform/resource_root.h"

namespace wf {
namespace {

// Every landing of content must keep the shipped catalog loading cleanly under
// the production rules.
TEST(ContentCatalog, ShippedCatalogLoadsCleanly) {
  DefinitionTable table;
  register_content(table);
  ContentRegistry registry;
  std::vector<std::string> messages = registry.load_manifest("content/catalog.json", table);
  EXPECT_EQ(messages, std::vector<std::string>{});
  EXPECT_EQ(registry.size(), table.size());  // each registered class is listed once
  // An icon named by content is a file of the game.
  for (Id id : registry.ids()) {
    const std::string& icon = registry.find(id)->icon_path;
    if (!icon.empty()) {
      EXPECT_TRUE(file_exists(resource_path(icon))) << id.str() << ": " << icon;
    }
  }
}

}  // namespace
}  // namespace wf
