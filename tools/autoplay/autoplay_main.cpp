// The test player: a whole run of a character at a seed played headless by
// the automatic player, its recording left for the game's replays screen.
//
//   wf_autoplay --character ID --seed N [--data DIRECTORY]
//
// Status 0 when the run came to its ending, 1 when it stopped before (the
// engine failed, the automatic player had no answer, the catalog did not
// load), 2 for options it does not take or a character the catalog lacks.
#include <cstdio>
#include <string>
#include <vector>

#include "autoplay_options.h"
#include "autoplay_run.h"
#include "model/definitions/character_definition.h"
#include "model/definitions/content_registry.h"
#include "session/data_directory.h"

int main(int argc, char** argv) {
  wf::AutoplayCommandLine line = wf::parse_autoplay_command_line(argc, argv);
  const std::string program = argc > 0 ? argv[0] : "wf_autoplay";
  if (line.action == wf::OptionAction::HELP) {
    std::fputs(wf::autoplay_usage(program).c_str(), stdout);
    return 0;
  }
  if (line.action == wf::OptionAction::REFUSE) {
    std::fprintf(stderr, "%s\n%s", line.refusal.c_str(), wf::autoplay_usage(program).c_str());
    return 2;
  }
  wf::AutoplayRequest& request = line.request;
  if (request.data_directory.empty()) {
    wf::DataDirectory found = wf::user_data_directory();
    if (!found.notice.empty()) std::fprintf(stderr, "%s\n", found.notice.c_str());
    if (found.path.empty()) return 1;
    request.data_directory = found.path;
  }
  if (std::string problem = wf::data_directory_problem(request.data_directory); !problem.empty()) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    return 1;
  }

  wf::ContentRegistry registry;
  const std::vector<std::string> messages = wf::load_game_catalog(registry);
  for (const std::string& message : messages) std::fprintf(stderr, "%s\n", message.c_str());
  if (!messages.empty()) return 1;
  if (!registry.find_as<wf::CharacterDefinition>(request.character)) {
    std::fprintf(stderr, "no character %s in the catalog\n", request.character.str().c_str());
    return 2;
  }

  const wf::AutoplayReport report = wf::autoplay(registry, request);
  for (const std::string& text : wf::report_lines(request, report)) std::printf("%s\n", text.c_str());
  return report.ended ? 0 : 1;
}
