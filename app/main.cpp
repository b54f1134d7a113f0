// Start-up of the game: load and validate the content catalog; any message stops
// the start. Then the window, where there is a display.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "content/content_catalog.h"
#include "model/definitions/content_registry.h"
#include "model/definitions/definition_table.h"
#include "platform/build_identity.h"
#include "platform/resource_root.h"

#ifdef WF_HAS_UI
#include "game_window.h"
#endif

int main(int argc, char** argv) {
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
#ifdef WF_HAS_UI
  // --frames N: show N frames and stop, on any video driver (a smoke test);
  // --size WxH: the window's size instead of one from the display.
  uint64_t max_frames = 0;
  int width = 0, height = 0;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--frames") == 0) max_frames = std::strtoull(argv[i + 1], nullptr, 10);
    if (std::strcmp(argv[i], "--size") == 0 && std::sscanf(argv[i + 1], "%dx%d", &width, &height) != 2)
      width = height = 0;
  }
  wf::WindowRun run = wf::run_game_window(max_frames, width, height);
  return run == wf::WindowRun::NO_DISPLAY || run == wf::WindowRun::CLOSED ? 0 : 1;
#else
  (void)argc;
  (void)argv;
  std::printf("This build has no interface: the rule core only.\n");
  return 0;
#endif
}
