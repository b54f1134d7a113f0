// The player's saved runs: six manual slots and the autosave "resume.save",
// each a save file whose checkpoint carries the run's recording, so a loaded
// run goes on recording where it stopped. The autosave is rewritten after
// every settled command that completed a further step and deleted once the
// run is over. A recording that became unusable never stops saving: the save
// is written with its recording marked as not continuable, and loading it
// begins a new recording.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/err.h"
#include "platform/files.h"
#include "platform/signal.h"
#include "platform/value.h"

namespace wf {

class GameSession;
class PlayerProgress;
class ReplayRecorder;
class WallClock;

class SaveSlots {
 public:
  static constexpr int SLOT_COUNT = 6;

  SaveSlots(GameSession& session, std::string directory, ReplayRecorder& recorder,
            PlayerProgress* progress = nullptr, WallClock* clock = nullptr);
  ~SaveSlots();
  SaveSlots(const SaveSlots&) = delete;
  SaveSlots& operator=(const SaveSlots&) = delete;

  Signal<Id, Err, const std::string&> completed;
  Signal<const std::string&> autosave_failed;
  // Log lines for the developer (not the player).
  std::function<void(const std::string&)> log;
  // Tests make a step of the file replacement fail.
  ReplaceFault fault;

  Array entries() const;
  bool can_save() const;
  Err save_slot(int slot);
  Err load_slot(int slot, bool backup = false);
  bool can_continue() const;
  // The autosave file continue_run() would load (the backup when the current
  // one cannot be read), as entry() lists it.
  Dict continue_entry() const;
  // Loads the autosave, else its backup, saying which run a backup brought
  // back. When neither loads, both are set aside, so Continue is no longer
  // offered for a run that cannot be had.
  Err continue_run();
  // What the last successful continue_run() must tell the player beyond
  // "loaded" (a backup in place of the autosave, a new recording), or empty.
  const std::string& continue_notice() const { return continue_notice_; }
  void autosave_now();
  Dict overview(const Value& view) const;
  // Unlocks "rival_completed" for a player who holds a save of the arrogant
  // soul; the constructor runs it when given the progress.
  void migrate_rival_milestone(PlayerProgress& progress);
  // Removes the ".tmp" files of save replacements that never finished.
  void remove_stale_files() const;

  Dict entry(const std::string& path) const;
  std::string slot_path(int slot) const;
  std::string resume_path() const;
  static bool is_run_over(const Value& run);

 private:
  struct Loaded {
    Err error = Err::OK;
    std::string message;
    bool new_recording = false;  // the saved recording could not be continued
  };
  Loaded load_save(const std::string& path, bool resume_from_file);
  Loaded load_run(const std::string& path, bool resume_from_file);
  // Whether the save's run is of the character.
  static bool names_character(const std::string& path, std::string_view character_id);
  void on_command_settled(const Value& command, const Value& checkpoint);
  // settled: called while command_settled delivers this checkpoint.
  void write_autosave(const Value& checkpoint, bool settled = false);
  // The recording the save embeds: the exported one (slots) or the summary
  // (autosave), or the summary marked not continuable when it is unusable.
  Value recording_for(const Value& checkpoint, bool with_history, bool settled = false);
  Err delete_autosave();
  void note_autosave(Err error);
  Err finish(const char* operation, Err error, const std::string& details = "");

  GameSession& session_;
  std::string directory_;
  ReplayRecorder& recorder_;
  WallClock& clock_;
  int64_t autosaved_steps_ = -1;
  Err autosave_error_ = Err::OK;
  std::string continue_notice_;
  uint64_t connection_ = 0;
};

std::string save_error_message(Err error);
// The run a save holds, in a line the player recognises it by ("旅人 Lv.3，
// 雾林，已走12步，保存于 …"), from an entry of SaveSlots; empty without metadata.
std::string saved_run_name(const Value& entry);

}  // namespace wf
