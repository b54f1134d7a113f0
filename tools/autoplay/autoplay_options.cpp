/*
 * Turns the command lines of the two programs into structures that say whether to run, show the
 * usage or refuse, and holds their usage texts and the loading of the catalog. Both parsers hand
 * walk() their option names and a callback that checks and stores one value or answers a refusal.
 * The first refusal ends the walk, and finished() then settles the action. Callers must read the
 * action first, since a refused line may leave its request or options half filled.
 */
#include "autoplay_options.h"

#include <charconv>
#include <functional>
#include <initializer_list>
#include <string_view>
#include <system_error>

#include "content/content_catalog.h"
#include "model/definitions/content_registry.h"
#include "model/definitions/definition_table.h"

namespace wf {
namespace {

// The whole text must be the number, at least low: "12abc" and "" are refused.
bool read_number(std::string_view text, int64_t low, int64_t& out) {
  if (text.empty()) return false;
  int64_t read = 0;
  // from_chars takes a leading minus but no plus sign and no leading spaces, so "-5" reads and
  // "+5" does not. A number too large for 64 bits comes back as an error, not wrapped.
  auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), read);
  if (err != std::errc() || end != text.data() + text.size() || read < low) return false;
  out = read;
  return true;
}

// Walks the "--name value" pairs, each known name's to take(), which answers
// a refusal or empty. "-h"/"--help" anywhere asks for the usage.
std::string walk(int argc, const char* const* argv, std::initializer_list<std::string_view> names,
                 OptionAction& action,
                 const std::function<std::string(std::string_view, std::string_view)>& take) {
  // A pass of its own before any value is checked: "--seed x --help" shows the usage instead of
  // refusing x. A "-h" standing where a value belongs counts too.
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (option == "--help" || option == "-h") {
      action = OptionAction::HELP;
      return "";
    }
  }
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    bool known = false;
    for (std::string_view name : names) known = known || option == name;
    if (!known) return "unknown option: " + std::string(option);
    if (i + 1 >= argc) return std::string(option) + " needs a value";
    // The value is taken whatever it looks like: in "--character --seed 5" the character becomes
    // "--seed", and 5 is then refused as an unknown option.
    if (std::string refusal = take(option, argv[++i]); !refusal.empty()) return refusal;
  }
  return "";
}

std::string quoted(std::string_view value) {
  std::string out(1, '"');
  out.append(value);
  out.push_back('"');
  return out;
}

// Help wins over a refusal because walk() stops early for it, with required options still unset;
// the "is required" refusal that follows is dropped here.
template <class Line>
Line finished(Line line, std::string refusal) {
  if (line.action == OptionAction::HELP) return line;
  if (!refusal.empty()) {
    line.action = OptionAction::REFUSE;
    line.refusal = std::move(refusal);
  }
  return line;
}

}  // namespace

AutoplayCommandLine parse_autoplay_command_line(int argc, const char* const* argv) {
  AutoplayCommandLine line;
  AutoplayRequest& request = line.request;
  // Zero is both the default seed and a valid one, so the value cannot tell whether --seed was
  // given.
  bool seeded = false;
  std::string refusal = walk(argc, argv, {"--character", "--seed", "--data"}, line.action,
                             [&](std::string_view option, std::string_view value) -> std::string {
                               if (option == "--character") {
                                 if (value.empty()) return "--character needs a character id";
                                 request.character = Id(std::string(value));
                               } else if (option == "--seed") {
                                 if (!read_number(value, INT64_MIN, request.seed))
                                   return "--seed takes a whole number, not " + quoted(value);
                                 seeded = true;
                               } else {
                                 if (value.empty() || value.front() != '/')
                                   return "--data takes an absolute directory, not " + quoted(value);
                                 request.data_directory = std::string(value);
                               }
                               return "";
                             });
  if (refusal.empty() && request.character.empty()) refusal = "--character is required";
  if (refusal.empty() && !seeded) refusal = "--seed is required";
  return finished(std::move(line), std::move(refusal));
}

// No option is required here. The last check keeps first_seed + seeds, the exclusive end of the
// loop in AutoplaySoak::run(), within 64 bits: with 10 seeds, a first seed of INT64_MAX - 10
// passes and INT64_MAX - 9 is refused.
SoakCommandLine parse_soak_command_line(int argc, const char* const* argv) {
  SoakCommandLine line;
  SoakOptions& options = line.options;
  std::string refusal = walk(argc, argv, {"--seeds", "--first-seed", "--character"}, line.action,
                             [&](std::string_view option, std::string_view value) -> std::string {
                               if (option == "--seeds") {
                                 // The lower bound of 1 also keeps INT64_MAX - seeds, further
                                 // down, from overflowing.
                                 if (!read_number(value, 1, options.seeds))
                                   return "--seeds takes a count from 1, not " + quoted(value);
                               } else if (option == "--first-seed") {
                                 if (!read_number(value, INT64_MIN, options.first_seed))
                                   return "--first-seed takes a whole number, not " + quoted(value);
                               } else {
                                 if (value.empty()) return "--character needs a character id";
                                 // Appended, so a repeated option adds a character; the other
                                 // options keep their last value.
                                 options.characters.push_back(Id(std::string(value)));
                               }
                               return "";
                             });
  // The seeds counted up from the first must stay numbers.
  if (refusal.empty() && options.first_seed > INT64_MAX - options.seeds)
    refusal = "--first-seed and --seeds run past the largest seed";
  return finished(std::move(line), std::move(refusal));
}

std::string autoplay_usage(const std::string& program) {
  return "usage: " + program +
         " --character ID --seed N [--data DIRECTORY]\n"
         "\n"
         "Plays a whole run of the character at the seed with the automatic player,\n"
         "headless, to its ending, and leaves its recording where the game's replays\n"
         "screen finds it.\n"
         "\n"
         "  --character ID   the character, e.g. character.apprentice\n"
         "  --seed N         the run's seed, a whole number\n"
         "  --data DIR       the data directory (absolute); the game's own by default\n"
         "  -h, --help       show this and exit\n";
}

// The defaults are plain text here, so a change to those in SoakOptions has to be repeated.
std::string soak_usage(const std::string& program) {
  return "usage: " + program +
         " [--seeds N] [--first-seed N] [--character ID]...\n"
         "\n"
         "Plays every character of the roster (or those named) at N seeds each with the\n"
         "automatic player, saving, loading, continuing, restarting, replaying and\n"
         "seeking on the way, and prints the table of what happened.\n"
         "\n"
         "  --seeds N        seeds per character (1000 by default)\n"
         "  --first-seed N   the first seed (1 by default)\n"
         "  --character ID   only this character; may be given again\n"
         "  -h, --help       show this and exit\n";
}

// The definitions are registered in the table before the manifest is loaded with it.
std::vector<std::string> load_game_catalog(ContentRegistry& registry) {
  DefinitionTable table;
  register_content(table);
  return registry.load_manifest("content/catalog.json", table);
}

}  // namespace wf
