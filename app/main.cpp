// The game's entry: the window (where there is a display) and, on its frame
// loop, the start-up of the whole program. A stopped start-up ends the program
// with its messages, one per line, and a non-zero status.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "command_line.h"
#include "platform/build_identity.h"

#ifdef WF_HAS_UI
#include "game_window.h"
#include "main_scene.h"
#include "toolkit/canvas_window.h"
#include "toolkit/frame_loop.h"
#include "toolkit/scene_tree.h"
#else
#include "content/content_catalog.h"
#include "model/definitions/content_registry.h"
#include "model/definitions/definition_table.h"
#endif

#ifdef WF_HAS_UI
namespace {

bool start_game(wf::ui::SceneTree& tree, wf::ui::FrameLoop& loop) {
  // Under the canvas, so the interface wears the canvas's theme and fonts.
  wf::ui::Node& parent = loop.window() && loop.window()->canvas() ? *loop.window()->canvas() : tree.root();
  auto* scene = parent.make_child<wf::MainScene>(wf::StartupOptions{}, loop.is_mobile());
  scene->listen_to(loop);
  std::vector<std::string> messages = scene->start();
  for (const std::string& message : messages) std::fprintf(stderr, "%s\n", message.c_str());
  if (!messages.empty()) return false;
  std::printf("Started: content from %s, player data in %s\n", scene->options().resource_root.c_str(),
              scene->options().data_directory.c_str());
  return true;
}

}  // namespace
#endif

int main(int argc, char** argv) {
  const wf::CommandLine line = wf::parse_command_line(argc, argv);
  switch (line.action) {
    case wf::CommandLine::Action::HELP:
      std::fputs(wf::usage_text(argc > 0 ? argv[0] : "wayfarer").c_str(), stdout);
      return 0;
    case wf::CommandLine::Action::VERSION:
      std::fputs(wf::version_text().c_str(), stdout);
      return 0;
    case wf::CommandLine::Action::REFUSE:
      std::fprintf(stderr, "%s\n用 --help 查看可用的选项。\n", line.refusal.c_str());
      return 2;
    case wf::CommandLine::Action::RUN:
      break;
  }
  std::printf("Wayfarer, build %.12s\n", wf::BUILD_IDENTITY);
#ifdef WF_HAS_UI
  wf::WindowRun run = wf::run_game_window(start_game, line.max_frames, line.width, line.height);
  return run == wf::WindowRun::NO_DISPLAY || run == wf::WindowRun::CLOSED ? 0 : 1;
#else
  wf::DefinitionTable table;
  wf::register_content(table);
  wf::ContentRegistry registry;
  std::vector<std::string> messages = registry.load_manifest("content/catalog.json", table);
  for (const std::string& message : messages) std::fprintf(stderr, "%s\n", message.c_str());
  if (!messages.empty()) return 1;
  std::printf("This build has no interface: the rule core only.\n");
  return 0;
#endif
}
