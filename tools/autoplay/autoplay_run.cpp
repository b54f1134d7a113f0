#include "autoplay_run.h"

#include <fmt/format.h>

#include <charconv>
#include <chrono>
#include <string_view>
#include <system_error>
#include <utility>

#include "engine/game_engine.h"
#include "platform/value.h"

namespace wf {
namespace {

// The whole text must be the number: "12abc" and "" are refused.
bool read_seed(std::string_view text, int64_t& out) {
  if (text.empty()) return false;
  auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), out);
  return err == std::errc() && end == text.data() + text.size();
}

AutoplayCommandLine refuse(std::string message) {
  AutoplayCommandLine line;
  line.action = AutoplayCommandLine::Action::REFUSE;
  line.refusal = std::move(message);
  return line;
}

}  // namespace

AutoplayCommandLine parse_autoplay_command_line(int argc, const char* const* argv) {
  AutoplayCommandLine line;
  bool seeded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (option == "--help" || option == "-h") {
      line.action = AutoplayCommandLine::Action::HELP;
      return line;
    }
    if (option != "--character" && option != "--seed" && option != "--data")
      return refuse("unknown option: " + std::string(option));
    if (i + 1 >= argc) return refuse(std::string(option) + " needs a value");
    const std::string_view value = argv[++i];
    if (option == "--character") {
      if (value.empty()) return refuse("--character needs a character id");
      line.request.character = Id(std::string(value));
    } else if (option == "--seed") {
      if (!read_seed(value, line.request.seed))
        return refuse("--seed takes a whole number, not \"" + std::string(value) + "\"");
      seeded = true;
    } else {
      if (value.empty() || value.front() != '/')
        return refuse("--data takes an absolute directory, not \"" + std::string(value) + "\"");
      line.request.data_directory = std::string(value);
    }
  }
  if (line.request.character.empty()) return refuse("--character is required");
  if (!seeded) return refuse("--seed is required");
  return line;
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

AutoplayReport autoplay(const ContentRegistry& registry, const AutoplayRequest& request) {
  AutoplayReport report;
  const auto began = std::chrono::steady_clock::now();
  AutoplayDriver driver(registry, request.data_directory);
  if (Err err = driver.start(request.character, request.seed); err != Err::OK) {
    report.problem = std::string("the run does not start: ") + std::string(err_text(err));
  } else if (driver.play_out() == AutoplayDriver::Step::ENDED) {
    report.ended = true;
    report.ending = driver.ending();
  } else {
    report.problem = driver.stop_reason();
  }
  if (driver.session().session().has_run()) {
    const GameEngine& engine = driver.engine();
    report.steps = engine.state.completed_steps;
    report.level = engine.state.level;
    const Dict summary = driver.session().recorder().current_summary();
    if (const Value* id = summary.find("id"); id && id->is_string()) report.recording_id = id->as_string();
  }
  report.commands = driver.commands();
  driver.session().recorder().close();
  report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  return report;
}

std::vector<std::string> report_lines(const AutoplayRequest& request, const AutoplayReport& report) {
  std::vector<std::string> lines;
  lines.push_back(request.character.str() + " seed " + std::to_string(request.seed) + ": " +
                  (report.ended ? report.ending.text() : "stopped before its ending: " + report.problem));
  lines.push_back(fmt::format("steps {}, level {}, commands {}, {:.2f} s", report.steps, report.level,
                              report.commands, report.seconds));
  if (!report.recording_id.empty())
    lines.push_back("recording " + report.recording_id + " in " + request.data_directory + "/replays");
  return lines;
}

}  // namespace wf
