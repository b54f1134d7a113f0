#include "content/content_catalog.h"

#include <gtest/gtest.h>

#include "model/definitions/content_registry.h"
#include "model/definitions/definition_table.h"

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
}

}  // namespace
}  // namespace wf
