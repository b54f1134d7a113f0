// Leaves the recording of one finished run of the shipped game in a data
// directory, so that a window test can open a replay from the replays screen:
// only recordings of runs that ended are listed there, and no run can be
// brought to its end in a few clicks. Seeds are tried in order until a run of
// the automatic player ends within the command limit.
//
//   wf_finished_replay DATA_DIRECTORY   (the recording goes to DATA_DIRECTORY/replays)
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "fixtures/shipped_catalog.h"
#include "model/definitions/content_registry.h"
#include "support/random_play.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: wf_finished_replay DATA_DIRECTORY\n");
    return 2;
  }
  namespace fs = std::filesystem;
  const fs::path data = argv[1];
  const wf::ContentRegistry& registry = wf::fixtures::shipped_catalog();
  const fs::path scratch = data / "finished-runs";
  wf::RandomPlay play(registry, scratch.string(),
                      {.max_commands = 3000, .bad_one_in = 1000000, .keep_files = true});
  const wf::Id character("character.traveler");
  for (int64_t seed = 1; seed <= 20; ++seed) {
    const wf::RandomPlayReport report = play.play(character, seed);
    const fs::path folder = scratch / (character.str() + "-" + std::to_string(seed));
    if (report.finished && report.problems.empty()) {
      std::error_code error;
      fs::create_directories(data / "replays", error);
      if (!error)
        fs::copy(folder / "replays", data / "replays",
                 fs::copy_options::overwrite_existing | fs::copy_options::recursive, error);
      // Checked before the scratch is cleared, which would reset the error.
      std::error_code ignored;
      fs::remove_all(scratch, ignored);
      if (error) {
        std::fprintf(stderr, "cannot copy the recording: %s\n", error.message().c_str());
        return 1;
      }
      std::printf("seed %lld ended after %lld commands\n", static_cast<long long>(seed),
                  static_cast<long long>(report.commands));
      return 0;
    }
    for (const std::string& problem : report.problems) std::fprintf(stderr, "%s\n", problem.c_str());
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  std::fprintf(stderr, "no run ended within the command limit\n");
  return 1;
}
