// The soak of whole runs by the automatic player, by hand:
//
//   wf_autoplay_soak [--seeds N] [--first-seed N] [--character ID]...
//
// Every character of the roster (or those named) at N seeds each (1000 by
// default), the table printed at the end and a line of progress after each
// seed. Status 0 when no run failed, lost its state or had a load refused.
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "autoplay_soak.h"
#include "content/content_catalog.h"
#include "model/definitions/content_registry.h"
#include "model/definitions/definition_table.h"

namespace {

bool read_count(std::string_view text, int64_t& out, int64_t low) {
  if (text.empty()) return false;
  auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), out);
  return err == std::errc() && end == text.data() + text.size() && out >= low;
}

int refuse(const std::string& message) {
  std::fprintf(stderr, "%s\nusage: wf_autoplay_soak [--seeds N] [--first-seed N] [--character ID]...\n",
               message.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  wf::SoakOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (option == "--help" || option == "-h") {
      std::printf("usage: wf_autoplay_soak [--seeds N] [--first-seed N] [--character ID]...\n");
      return 0;
    }
    if (option != "--seeds" && option != "--first-seed" && option != "--character")
      return refuse("unknown option: " + std::string(option));
    if (i + 1 >= argc) return refuse(std::string(option) + " needs a value");
    const std::string_view value = argv[++i];
    if (option == "--seeds") {
      if (!read_count(value, options.seeds, 1))
        return refuse("--seeds takes a count from 1, not \"" + std::string(value) + "\"");
    } else if (option == "--first-seed") {
      if (!read_count(value, options.first_seed, 0))
        return refuse("--first-seed takes a whole number from 0, not \"" + std::string(value) + "\"");
    } else {
      if (value.empty()) return refuse("--character needs a character id");
      options.characters.push_back(wf::Id(std::string(value)));
    }
  }

  wf::ContentRegistry registry;
  {
    wf::DefinitionTable table;
    wf::register_content(table);
    const std::vector<std::string> messages = registry.load_manifest("content/catalog.json", table);
    for (const std::string& message : messages) std::fprintf(stderr, "%s\n", message.c_str());
    if (!messages.empty()) return 1;
  }
  std::error_code error;
  std::string pattern = (std::filesystem::temp_directory_path(error) / "wf-autoplay-soak-XXXXXX").string();
  if (error || !mkdtemp(pattern.data())) {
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
  for (const std::string& line : wf::soak_table(tally)) std::printf("%s\n", line.c_str());
  return tally.clean() ? 0 : 1;
}
