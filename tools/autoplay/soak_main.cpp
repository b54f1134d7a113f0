// The soak of whole runs by the automatic player, by hand:
//
//   wf_autoplay_soak [--seeds N] [--first-seed N] [--character ID]...
//
// Every character of the roster (or those named) at N seeds each (1000 by
// default), a line of progress after each seed on standard error and the
// table at the end. Status 0 when no run failed, lost its state or had a
// load refused; 1 when one did or nothing could start; 2 for options it does
// not take or a character the catalog lacks.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "autoplay_options.h"
#include "autoplay_soak.h"
#include "model/definitions/character_definition.h"
#include "model/definitions/content_registry.h"

int main(int argc, char** argv) {
  wf::SoakCommandLine line = wf::parse_soak_command_line(argc, argv);
  const std::string program = argc > 0 ? argv[0] : "wf_autoplay_soak";
  if (line.action == wf::OptionAction::HELP) {
    std::fputs(wf::soak_usage(program).c_str(), stdout);
    return 0;
  }
  if (line.action == wf::OptionAction::REFUSE) {
    std::fprintf(stderr, "%s\n%s", line.refusal.c_str(), wf::soak_usage(program).c_str());
    return 2;
  }
  wf::SoakOptions& options = line.options;

  wf::ContentRegistry registry;
  const std::vector<std::string> messages = wf::load_game_catalog(registry);
  for (const std::string& message : messages) std::fprintf(stderr, "%s\n", message.c_str());
  if (!messages.empty()) return 1;
  for (wf::Id character : options.characters)
    if (!registry.find_as<wf::CharacterDefinition>(character)) {
      std::fprintf(stderr, "no character %s in the catalog\n", character.str().c_str());
      return 2;
    }

  std::error_code error;
  std::string pattern = (std::filesystem::temp_directory_path(error) / "wf-autoplay-soak-XXXXXX").string();
  if (error || !::mkdtemp(pattern.data())) {
    std::fprintf(stderr, "no scratch directory can be made\n");
    return 1;
  }
  options.directory = pattern;
  const wf::AutoplaySoak soak(registry, options);
  const wf::SoakTally tally = soak.run([](const wf::SoakTally& so_far) {
    std::fprintf(stderr, "%lld runs, %.0f s, %zu failures, %zu mismatches, %zu refused loads\n",
                 static_cast<long long>(so_far.runs), so_far.seconds, so_far.engine_failures.size(),
                 so_far.checksum_mismatches.size(), so_far.refused_loads.size());
  });
  std::filesystem::remove_all(options.directory, error);
  for (const std::string& text : wf::soak_table(tally)) std::printf("%s\n", text.c_str());
  return tally.clean() ? 0 : 1;
}
