/*
 * Plays one run through a driver, times it and words the outcome for printing. autoplay() makes a
 * temporary folder for the saves and a driver over it, play() takes the run to its end and copies
 * its figures into the report, and report_lines() turns the report into text. Failures travel in
 * the report's problem, so a caller looks at ended first.
 */
#include "autoplay_run.h"

#include <fmt/format.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "engine/game_engine.h"
#include "platform/value.h"

namespace wf {

namespace {

// A folder of the run's own for its saves, removed with it: the directory's
// "saves" may hold the player's own run to continue, which the test player's
// autosave would replace and then delete at its ending.
class ScratchSaves {
 public:
  ScratchSaves() {
    std::error_code error;
    std::string pattern = (std::filesystem::temp_directory_path(error) / "wf-autoplay-saves-XXXXXX").string();
    // mkdtemp overwrites the six X's in place, so it needs the writable buffer. On failure path_
    // stays empty, which autoplay() checks.
    if (!error && ::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~ScratchSaves() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  ScratchSaves(const ScratchSaves&) = delete;
  ScratchSaves& operator=(const ScratchSaves&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

void play(AutoplayDriver& driver, const AutoplayRequest& request, AutoplayReport& report) {
  if (Err err = driver.start(request.character, request.seed); err != Err::OK) {
    report.problem = std::string("the run does not start: ") + std::string(err_text(err));
  } else if (driver.play_out() == AutoplayDriver::Step::ENDED) {
    report.ended = true;
    report.ending = driver.ending();
  } else {
    report.problem = driver.stop_reason();
  }
  // Not tied to the ending: a run that stopped early still reports its steps, level and recording.
  if (driver.session().session().has_run()) {
    const GameEngine& engine = driver.engine();
    report.steps = engine.state.completed_steps;
    report.level = engine.state.level;
    const Dict summary = driver.session().recorder().current_summary();
    if (const Value* id = summary.find("id"); id && id->is_string()) report.recording_id = id->as_string();
  }
  report.commands = driver.commands();
  driver.session().recorder().close();
}

}  // namespace

AutoplayReport autoplay(const ContentRegistry& registry, const AutoplayRequest& request) {
  AutoplayReport report;
  const auto began = std::chrono::steady_clock::now();
  // Declared before the driver, so the folder is removed only after the driver that saves into it
  // is gone.
  const ScratchSaves saves;
  if (saves.path().empty()) {
    report.problem = "no folder for the run's saves can be made";
  } else {
    // The block destroys the driver before the time is taken, so its teardown counts in the
    // seconds.
    AutoplayDriver driver(registry, {AutoplayFiles::under(request.data_directory).replays, saves.path()});
    play(driver, request, report);
  }
  report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  return report;
}

// Gives two lines, and a third when there is a recording id. The "/replays" written there has to
// match AutoplayFiles::under().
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
