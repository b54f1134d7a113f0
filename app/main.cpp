// Start-up of the game: load and validate the content catalog; any message stops
// the start. The window comes with the interface.
#include <cstdio>
#include <string>

#include "content/content_catalog.h"
#include "model/definitions/content_registry.h"
#include "model/definitions/definition_table.h"
#include "platform/build_identity.h"
#include "platform/resource_root.h"

int main() {
  std::printf("Wayfarer, build %.12s\n", wf::BUILD_IDENTITY);
  wf::DefinitionTable table;
  wf::register_content(table);
  wf::ContentRegistry registry;
  std::vector<std::string> messages = registry.load_manifest("content/catalog.json", table);
  if (!messages.empty()) {
    for (const std::string& message : messages) std::fprintf(stderr, "%s\n", message.c_str());
    return 1;
  }
  std::printf("Content catalog: %zu definitions loaded from %s\n", registry.size(),
              wf::default_resource_root().c_str());
  std::printf("The game window is not built yet: this build holds the rule core only.\n");
  return 0;
}
