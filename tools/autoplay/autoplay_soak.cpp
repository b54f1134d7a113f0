/*
 * Plays many runs, disturbs them with saves, loads and restarts, and checks by checksum that each
 * lands on a state the run has been in. AutoplaySoak goes through seeds and characters and gives
 * each pair a SoakRun with its own folder; all of them add to one SoakTally, which soak_table()
 * prints. Within a run, path_ is the reference: it grows with each command, is cut back when a
 * load rewinds the run, and is compared with the recording's playback once the run has ended.
 */
#include "autoplay_soak.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <system_error>
#include <utility>

#include "engine/game_engine.h"
#include "platform/check.h"
#include "platform/rng.h"
#include "platform/value.h"
#include "rival/rival_simulator.h"

namespace wf {
namespace {

using Step = AutoplayDriver::Step;

// The shared NONE lets a missing key answer by reference. A found value lives inside record, so
// the reference is good only as long as record is.
const Value& entry_of(const Value& record, const char* key) {
  static const Value NONE;
  const Value* found = record.is_dict() ? record.as_dict().find(key) : nullptr;
  return found ? *found : NONE;
}

// The generator of a run's interludes: of its seed and its character's id
// (FNV-1a), so two characters at one seed pause at different commands.
int64_t interlude_seed(Id character, int64_t seed) {
  // The arithmetic is unsigned, so overflow wraps by definition. The cast to unsigned char keeps
  // bytes above 127 from being sign-extended into the hash.
  uint64_t hash = 14695981039346656037ull ^ static_cast<uint64_t>(seed);
  for (const char c : character.str()) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return static_cast<int64_t>(hash);
}

// One run of the soak: the driver, the states it passed through by checksum
// (the start, then one per command still in the recording), and the seed's
// own generator that picks the interludes.
class SoakRun {
 public:
  SoakRun(const ContentRegistry& registry, const std::string& folder, const SoakOptions& options,
          Id character, int64_t seed, SoakTally& tally)
      : options_(options),
        character_(character),
        seed_(seed),
        tally_(tally),
        driver_(registry, AutoplayFiles::under(folder),
                [this](const std::string& line) { ++tally_.passed_over[line]; }),
        rng_(interlude_seed(character, seed)) {}

  void play() {
    if (Err err = driver_.start(character_, seed_); err != Err::OK)
      return unfinished("the run does not start: " + std::string(err_text(err)));
    // Entry 0 is the start, so entry n is the state after n commands.
    path_.push_back(checksum());
    Step step = Step::PLAYED;
    while ((step = advance()) == Step::PLAYED) {
      // Slots take saves only at some points: a save picked elsewhere waits for the next.
      const bool save = save_waiting_ && slots().can_save();
      // A save that is due comes first and draws no number. Otherwise the chance is one in
      // interlude_one_in: with 20, a draw of 1 from 1 to 20. An interlude that answers false has
      // already noted why, so the run is only counted and its recording is not checked.
      if (save || rng_.random_int(1, options_.interlude_one_in) == 1)
        if (!(save ? save_and_load() : interlude())) return count();
    }
    if (step == Step::ENDED) check_recording();
    count();
  }

 private:
  std::string checksum() { return driver_.session().checksum(); }
  SaveSlots& slots() { return driver_.session().slots(); }
  std::string where() const {
    return character_.str() + " seed " + std::to_string(seed_) + " at command " +
           std::to_string(path_.size() - 1);
  }

  // One command; a stop for any reason but the ending is noted.
  Step advance() {
    // The ending command is recorded like any other and adds its state too; without it the
    // playback would have one checksum more than path_.
    const Step step = driver_.step(options_.max_commands);
    if (step == Step::PLAYED || step == Step::ENDED) {
      path_.push_back(checksum());
    } else if (step == Step::FAILED) {
      tally_.engine_failures.push_back(where() + ": " + driver_.stop_reason());
    } else {
      unfinished(driver_.stop_reason());
    }
    return step;
  }

  // One interlude the generator picks; false when the run cannot go on.
  bool interlude() {
    switch (rng_.random_int(0, 2)) {
      case 0:
        return save_and_load();
      case 1:
        return continue_autosave();
      default:
        return kill_and_restart();
    }
  }

  // A slot saved, the run played on a little, the slot loaded: back where it was saved.
  bool save_and_load() {
    // When slots take no save now, the flag makes play() come back here at the first point that
    // allows one. Answering true lets the run go on meanwhile.
    save_waiting_ = !slots().can_save();
    if (save_waiting_) return true;
    const int slot = static_cast<int>(rng_.random_int(0, SaveSlots::SLOT_COUNT - 1));
    if (Err err = slots().save_slot(slot); err != Err::OK)
      return refused("the save to slot " + std::to_string(slot) + " failed: " + std::string(err_text(err)));
    ++tally_.saves;
    // The index of the current state: with 5 entries, the save belongs to entry 4.
    const size_t saved = path_.size() - 1;
    // Up to three commands are played past the save, so that the load usually has something to
    // undo. With 0 it must land on the very state just saved.
    for (int64_t more = rng_.random_int(0, 3); more > 0; --more) {
      const Step step = advance();
      // The ending stays inside this method: the load takes the run back before it, and the loop
      // in play() carries on from there.
      if (step == Step::ENDED) break;  // a player may load a save after the ending
      // advance() has already noted the reason.
      if (step != Step::PLAYED) return false;
    }
    if (Err err = slots().load_slot(slot); err != Err::OK)
      return refused("slot " + std::to_string(slot) + " does not load: " + std::string(err_text(err)));
    // The load has to come to rest before its checksum can be compared with a settled state.
    driver_.session().settle();
    ++tally_.loads;
    return lands_on(saved, "the loaded slot");
  }

  // Home (which writes the autosave) and "继续旅途" at once: the run as it stood.
  bool continue_autosave() {
    slots().autosave_now();
    // Having nothing to continue is no failure; the interlude is just passed over.
    if (!slots().can_continue()) return true;
    if (Err err = slots().continue_run(); err != Err::OK)
      return refused("the autosave does not continue: " + std::string(err_text(err)));
    driver_.session().settle();
    ++tally_.continues;
    return lands_on(path_.size() - 1, "the continued autosave");
  }

  // The program killed and started again: its autosave continues the run at
  // the last state it was written in.
  bool kill_and_restart() {
    // Asked before the restart, while the run can still go on without an autosave. Unlike
    // continue_autosave(), nothing is saved first, so the run may come back several commands
    // earlier.
    if (!slots().can_continue()) return true;
    driver_.restart();
    if (Err err = slots().continue_run(); err != Err::OK)
      return refused("after a restart the autosave does not continue: " + std::string(err_text(err)));
    driver_.session().settle();
    ++tally_.restarts;
    // Searching from the back finds the latest equal state, which drops the fewest commands. With
    // 6 entries and a match at index 3, rend() - at is 4, and less 1 gives 3 again.
    const auto at = std::find(path_.rbegin(), path_.rend(), checksum());
    if (at == path_.rend()) return mismatch("after a restart the autosave is no state of the run");
    return lands_on(static_cast<size_t>(path_.rend() - at) - 1, "the autosave after a restart");
  }

  // The run stands at the state after that command; the later ones are gone
  // from the recording, and the run plays them again.
  bool lands_on(size_t index, const std::string& what) {
    // Checked before the checksum, so that a failed engine is listed as a failure and not as a
    // mismatch.
    if (!driver_.session().failure().empty()) {
      tally_.engine_failures.push_back(where() + ": " + what + ": " + driver_.session().failure());
      return false;
    }
    if (checksum() != path_[index]) return mismatch(what + " is not the state it was saved in");
    // Cutting path_ keeps it level with the recording: landing on index 4 with 7 entries leaves 5,
    // the start and four commands. Otherwise check_recording() would expect states the recording
    // no longer holds.
    path_.resize(index + 1);
    return true;
  }

  // The recording is listed where the replays screen looks, holds the run's
  // states, plays back to them, and seeks land on them.
  void check_recording() {
    AutoplaySession& session = driver_.session();
    // The id is copied, because the Value it is found in is a temporary that ends with this
    // statement.
    const Value id = entry_of(Value(session.recorder().current_summary()), "id");
    if (!id.is_string()) return (void)mismatch("the run has no recording");
    const Array listed = session.store().entries();
    if (std::none_of(listed.begin(), listed.end(),
                     [&](const Value& entry) { return entry_of(entry, "id") == id; }))
      mismatch("the finished recording is not listed");
    // The start is left out, since play_back() gives one checksum per replayed command and none
    // for the state before the first.
    const std::vector<std::string> states(path_.begin() + 1, path_.end());
    std::string error;
    const std::vector<std::string> replayed = session.play_back(id.as_string(), error);
    ++tally_.playbacks;
    if (!error.empty()) return (void)mismatch("the playback stopped: " + error);
    if (replayed != states) return (void)mismatch("the playback settled to other states than the run");
    const int64_t last = static_cast<int64_t>(states.size());
    for (int64_t n = 0; n < options_.seeks; ++n) {
      // Position 0 is the start and last is the state after the final command, so positions index
      // path_ directly, not states.
      const int64_t position = rng_.random_int(0, last);
      session.seek(position);
      ++tally_.seeks;
      if (session.player().position() != position || checksum() != path_[static_cast<size_t>(position)]) {
        mismatch("the seek to " + std::to_string(position) + " of " + std::to_string(last) +
                 " lands on another state");
        // One bad seek is enough: the run adds a single line, not one for each seek left.
        break;
      }
    }
    session.player().close();
  }

  // This and refused() return false so that an interlude can note a problem and end the run in one
  // statement.
  bool mismatch(const std::string& what) {
    tally_.checksum_mismatches.push_back(where() + ": " + what);
    return false;
  }
  bool refused(const std::string& what) {
    tally_.refused_loads.push_back(where() + ": " + what);
    return false;
  }
  void unfinished(const std::string& why) { tally_.unfinished.push_back(where() + ": " + why); }

  void count() {
    ++tally_.runs;
    auto& endings = tally_.endings[character_];
    // The kind is the index into the counts; soak_table() prints index 0 as "stopped before".
    ++endings[static_cast<size_t>(driver_.ending().kind)];
    tally_.commands.push_back(driver_.commands());
    // The comparison is strict, so among equal times the first run keeps its name in the table.
    if (driver_.slowest_command_usec() > tally_.slowest_command_usec) {
      tally_.slowest_command_usec = driver_.slowest_command_usec();
      tally_.slowest_command =
          driver_.slowest_command() + " (" + character_.str() + " seed " + std::to_string(seed_) + ")";
    }
    if (driver_.longest_frame_usec() > tally_.longest_pump_usec) {
      tally_.longest_pump_usec = driver_.longest_frame_usec();
      tally_.longest_pump_run = character_.str() + " seed " + std::to_string(seed_);
    }
    for (Id boss : driver_.bosses_met()) ++tally_.bosses[boss];
    // What follows reads the engine's state, which needs a run.
    if (!driver_.session().session().has_run()) return;
    const GameEngine& engine = driver_.engine();
    for (const auto& [region, record] : engine.state.journey.regions) ++tally_.regions[Id(region.text())];
    // The current region may not have a record in the journey yet. It is added only when it is
    // missing there, so one run does not count it twice.
    if (!engine.state.journey.regions.contains(engine.state.journey.region_id.str()))
      ++tally_.regions[engine.state.journey.region_id];
    // The rival keeps its error to itself, so it is asked for here and listed with the engine
    // failures.
    if (const RivalSimulator* rival = engine.rival_simulator.get(); rival && rival->error() != Err::OK)
      tally_.engine_failures.push_back(where() +
                                       ": the rival stopped: " + std::string(err_text(rival->error())));
  }

  const SoakOptions& options_;
  Id character_;
  int64_t seed_;
  SoakTally& tally_;
  // Has to stay below tally_, which the log callback given to the driver writes to.
  AutoplayDriver driver_;
  Rng rng_;
  std::vector<std::string> path_;
  bool save_waiting_ = false;
};

}  // namespace

// The registry is held by reference and must outlive this object; the options are its own.
AutoplaySoak::AutoplaySoak(const ContentRegistry& registry, SoakOptions options)
    : registry_(registry), options_(std::move(options)) {}

// Builds a session just to ask it for the characters, with progress kept in memory. Entries whose
// id is not a string are left out.
std::vector<Id> AutoplaySoak::roster() const {
  PlayerProgress progress;
  AutoplaySession session(registry_, AutoplayFiles::under(options_.directory + "/roster"), progress);
  std::vector<Id> out;
  for (const Value& character : session.session().characters())
    if (const Value& id = entry_of(character, "id"); id.is_string()) out.push_back(Id(id.as_string()));
  return out;
}

void AutoplaySoak::play(Id character, int64_t seed, SoakTally& tally) const {
  // The folder is named for the pair, such as "character.apprentice-7", so runs do not see each
  // other's autosaves.
  const std::string folder = options_.directory + "/" + character.str() + "-" + std::to_string(seed);
  try {
    SoakRun run(registry_, folder, options_, character, seed, tally);
    run.play();
  } catch (const CheckFailure& failure) {
    // Out of a frame of an interlude or of the playback: the run stops there.
    ++tally.runs;
    tally.engine_failures.push_back(character.str() + " seed " + std::to_string(seed) + ": " +
                                    failure.what());
  }
  // The run went out of scope with the try block, so its session is closed before the folder goes.
  // Errors in removing it are ignored.
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

SoakTally AutoplaySoak::run(const std::function<void(const SoakTally&)>& progress) const {
  SoakTally tally;
  const std::vector<Id> characters = options_.characters.empty() ? roster() : options_.characters;
  const auto began = std::chrono::steady_clock::now();
  // Seeds are the outer loop, so each progress call comes after every character has played the
  // same seeds. The end is exclusive: first seed 5 with 3 seeds plays 5, 6 and 7.
  for (int64_t seed = options_.first_seed; seed < options_.first_seed + options_.seeds; ++seed) {
    for (Id character : characters) play(character, seed, tally);
    tally.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    if (progress) progress(tally);
  }
  return tally;
}

std::vector<std::string> soak_table(const SoakTally& tally) {
  std::vector<std::string> lines;
  lines.push_back(fmt::format("runs {} in {:.1f} s: {:.2f} runs/s", tally.runs, tally.seconds,
                              tally.seconds > 0 ? static_cast<double>(tally.runs) / tally.seconds : 0.0));
  std::string header = fmt::format("{:<26}", "endings");
  // Starts at 1 because index 0, the runs without an ending, gets the last column under its own
  // title.
  for (int kind = 1; kind < RunEnding::KIND_COUNT; ++kind)
    header += fmt::format(" {:>18}", RunEnding::name(static_cast<RunEnding::Kind>(kind)));
  lines.push_back(header + fmt::format(" {:>18}", "stopped before"));
  for (const auto& [character, counts] : tally.endings) {
    std::string line = fmt::format("  {:<24}", character.str());
    for (int kind = 1; kind < RunEnding::KIND_COUNT; ++kind) line += fmt::format(" {:>18}", counts[kind]);
    lines.push_back(line + fmt::format(" {:>18}", counts[0]));
  }
  lines.push_back("regions reached (runs):");
  for (const auto& [region, runs] : tally.regions)
    lines.push_back(fmt::format("  {:<40} {}", region.str(), runs));
  lines.push_back("bosses met in a fight (runs):");
  for (const auto& [boss, runs] : tally.bosses) lines.push_back(fmt::format("  {:<40} {}", boss.str(), runs));
  // Sorted in a copy, as the tally is const. For an even number of runs the median is the upper of
  // the middle two: the third of four.
  std::vector<int64_t> commands = tally.commands;
  std::sort(commands.begin(), commands.end());
  if (!commands.empty())
    lines.push_back(fmt::format("commands per run: min {}, median {}, max {}", commands.front(),
                                commands[commands.size() / 2], commands.back()));
  lines.push_back(
      fmt::format("slowest command: {} us, {}", tally.slowest_command_usec, tally.slowest_command));
  lines.push_back(fmt::format("longest pump: {} us, {}", tally.longest_pump_usec, tally.longest_pump_run));
  lines.push_back(
      fmt::format("interludes: {} saves, {} loads, {} continues, {} restarts; {} playbacks, {} seeks",
                  tally.saves, tally.loads, tally.continues, tally.restarts, tally.playbacks, tally.seeks));
  // The title and count are printed for an empty list too, so a zero shows.
  auto listing = [&lines](const char* title, const std::vector<std::string>& items) {
    lines.push_back(fmt::format("{}: {}", title, items.size()));
    for (const std::string& item : items) lines.push_back("  " + item);
  };
  listing("engine failures", tally.engine_failures);
  // Counts the different lines; how often each was heard stands before it.
  lines.push_back(fmt::format("content passed over: {}", tally.passed_over.size()));
  for (const auto& [line, times] : tally.passed_over) lines.push_back(fmt::format("  {} x {}", times, line));
  listing("checksum mismatches", tally.checksum_mismatches);
  listing("refused loads", tally.refused_loads);
  // Runs that stop for one reason (a fight that cannot end) stand together, a few named.
  std::map<std::string, std::vector<std::string>> stops;
  for (const std::string& item : tally.unfinished) {
    // Splits what where() put together: "character.apprentice seed 7 at command 12: stuck" is
    // filed under "stuck" as "character.apprentice seed 7". npos is the largest value, so min()
    // takes whichever mark was found, and an item with neither stays whole.
    const size_t colon = item.find(": ");
    const size_t at = item.find(" at command ");
    stops[colon == std::string::npos ? item : item.substr(colon + 2)].push_back(
        item.substr(0, std::min(at, colon)));
  }
  lines.push_back(fmt::format("stopped before their ending: {}", tally.unfinished.size()));
  for (const auto& [why, runs] : stops) {
    std::string named;
    // At most three runs are named: with five, three names and ", ..." follow the count.
    for (size_t n = 0; n < runs.size() && n < 3; ++n) named += (n ? ", " : "") + runs[n];
    lines.push_back(fmt::format("  {} x {} ({}{})", runs.size(), why, named, runs.size() > 3 ? ", ..." : ""));
  }
  return lines;
}

}  // namespace wf
