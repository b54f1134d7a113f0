/*
 * Writes, lists and loads save files, and keeps the autosave in step with the session by listening
 * to its command_settled signal. A write pairs the metadata that overview() draws from the
 * session's snapshot with a checkpoint into which the recording has been set. A load passes the
 * header test, the bounds and the recording checks before the recorder is prepared and the session
 * restored, and a failed restore cancels that preparation. Manual saves, loads and continues
 * report through finish(), autosave writes and deletions through note_autosave(). autosaved_steps_
 * links continuing with autosaving: it decides whether a settled command counts as a further step.
 */
#include "session/save_slots.h"

#include <exception>
#include <new>
#include <utility>
#include <vector>

#include "battle/battle_state.h"
#include "engine/game_engine.h"
#include "platform/check.h"
#include "platform/clock.h"
#include "platform/record.h"
#include "run/journey_state.h"
#include "session/checkpoint_file.h"
#include "session/game_session.h"
#include "session/player_progress.h"
#include "session/replay_codec.h"
#include "session/replay_recorder.h"
#include "session/save_schema.h"

namespace wf {

namespace {

// Calls are nested to walk several levels of file or snapshot data, and the type is tested on the
// value that comes out at the end.
const auto& part = entry_or_null;
constexpr const char* ARROGANT_SOUL = "character.arrogant_soul";

Err error_of(const Dict& result) {
  return static_cast<Err>(result.at("error").as_int());
}

// Anything but an integer reads as 0, so a missing "completed_steps" counts as no steps and a real
// is not rounded.
int64_t integer(const Value& value) {
  return value.is_int() ? value.as_int() : 0;
}

// The result is a reference, so the fallback is static and the argument must outlive the use of
// the result. The number keeps its kind: an hp of 12.5 stays 12.5, where integer() would give 0.
const Value& number_or_zero(const Value& value) {
  static const Value zero(0);
  return value.is_number() ? value : zero;
}

// What overview() writes: the list takes only these of a header, so it keeps
// no key that a file brought.
constexpr const char* METADATA_KEYS[] = {"character", "character_id", "level",  "location", "steps",
                                         "saved_at",  "status",       "gold",   "hp",       "mp",
                                         "hp_max",    "mp_max",       "schema", "revision", "identity"};

// Walks the fixed key list and not the header, so the result has a known order and size whatever
// the header holds.
Dict listed_metadata(const Value& metadata) {
  Dict listed;
  for (const char* key : METADATA_KEYS) {
    const Value& value = part(metadata, key);
    // Arrays and dictionaries are dropped like absent keys, so an entry carries plain values only.
    if (!value.is_null() && !value.is_array() && !value.is_dict()) listed.append(key, value);
  }
  return listed;
}

// "exists" stays true, which sets a damaged file apart from an empty slot, and the empty metadata
// makes saved_run_name() return an empty line.
Dict unreadable_entry(Err err) {
  return Dict{{"exists", true},
              {"error", static_cast<int64_t>(err)},
              {"message", save_error_message(err)},
              {"metadata", Dict{}}};
}

}  // namespace

// The text is empty for OK because finish() picks its own words for success.
std::string save_error_message(Err error) {
  switch (error) {
    case Err::OK:
      return "";
    case Err::FILE_NOT_FOUND:
      return "存档不存在";
    case Err::FILE_UNRECOGNIZED:
      return "存档版本不受支持";
    case Err::FILE_CORRUPT:
    case Err::INVALID_DATA:
      return "存档数据损坏，无法读取";
    case Err::FILE_CANT_WRITE:
    case Err::CANT_CREATE:
      return "无法写入存档，请检查剩余空间与目录权限";
    default:
      return "存档操作失败：" + std::string(err_player_text(error));
  }
}

// Session, recorder and a given clock are held by reference and must outlive this object. The
// migration comes last because it already reads the save files through directory_ and the
// session's content names.
SaveSlots::SaveSlots(GameSession& session, std::string directory, ReplayRecorder& recorder,
                     PlayerProgress* progress, WallClock* clock)
    : session_(session),
      directory_(std::move(directory)),
      recorder_(recorder),
      clock_(clock ? *clock : WallClock::system()) {
  // The handler captures this, so the connection is kept for the destructor to cut; otherwise a
  // later command would call into a destroyed object.
  connection_ = session_.command_settled.connect(
      [this](const Value& command, const Value& checkpoint) { on_command_settled(command, checkpoint); });
  if (progress) migrate_rival_milestone(*progress);
}

SaveSlots::~SaveSlots() {
  session_.command_settled.disconnect(connection_);
}

std::string SaveSlots::slot_path(int slot) const {
  WF_CHECK(slot >= 0 && slot < SLOT_COUNT, "Save slot %d out of range", slot);
  return join_path(directory_, "slot-" + std::to_string(slot) + ".save");
}

std::string SaveSlots::resume_path() const {
  return join_path(directory_, "resume.save");
}

// Judges a file by its header alone, so an entry with OK can still fail in load_run(), which reads
// the checkpoint. Only exhausted memory is caught here; another exception reaches the caller, and
// load_save() turns it into a damaged file.
Dict SaveSlots::entry(const std::string& path) const {
  if (!file_exists(path))
    return Dict{{"exists", false},
                {"error", static_cast<int64_t>(Err::FILE_NOT_FOUND)},
                {"message", "空存档"},
                {"metadata", Dict{}}};
  // The header's own keys go with it; a file that exhausts memory is damaged.
  ProvisionalIds ids;
  try {
    Dict header = CheckpointFile::header(path);
    const Err err = error_of(header);
    if (err != Err::OK) return unreadable_entry(err);
    const Value& metadata = header.at("header")["metadata"];
    // A file of an unsupported version still gets its metadata listed, so the player can see which
    // run it holds even though it cannot be loaded.
    const bool supported = SaveSchema::is_supported(part(metadata, "schema"), part(metadata, "revision"));
    return Dict{{"exists", true},
                {"error", static_cast<int64_t>(supported ? Err::OK : Err::FILE_UNRECOGNIZED)},
                {"message", supported ? "" : "游戏版本不同，无法读取"},
                {"metadata", listed_metadata(metadata)}};
  } catch (const std::bad_alloc&) {
    return unreadable_entry(Err::FILE_CORRUPT);
  }
}

// File and backup are judged separately: a slot whose save is gone but whose ".bak" is readable
// lists FILE_NOT_FOUND as "current" and OK as "backup".
Array SaveSlots::entries() const {
  Array list;
  for (int slot = 0; slot < SLOT_COUNT; ++slot)
    list.push_back(Dict{
        {"slot", slot}, {"current", entry(slot_path(slot))}, {"backup", entry(slot_path(slot) + ".bak")}});
  return list;
}

// This rules manual saves only. autosave_now() asks for has_run() in place of save_allowed(), so
// an autosave can be written where a manual save is refused.
bool SaveSlots::can_save() const {
  return !session_.replay_mode && !session_.is_busy() && session_.save_allowed();
}

bool SaveSlots::can_continue() const {
  return error_of(continue_entry()) == Err::OK;
}

// When neither file is usable the autosave's entry is returned, so the error and message describe
// it and not the backup.
Dict SaveSlots::continue_entry() const {
  Dict current = entry(resume_path());
  if (error_of(current) == Err::OK) return current;
  Dict backup = entry(resume_path() + ".bak");
  return error_of(backup) == Err::OK ? backup : current;
}

// Expects the session's snapshot, not a checkpoint. Missing or mistyped parts become 0 or empty
// text, so a metadata record can be built from a partial view.
Dict SaveSlots::overview(const Value& view) const {
  const Value& character_id = part(view, "character_id");
  const std::string name = character_id.is_string() && !character_id.as_string().empty()
                               ? session_.content_name(Id(character_id.as_string()))
                               : std::string();
  const Value& journey = part(view, "journey");
  // The open event is the page the journey shows ("current"), and its title
  // the place the loaded run names.
  const Value& open_event = part(part(view, "events"), "current");
  const Value& event_title = part(open_event, "title");
  // An open event with a non-empty title names the place; otherwise the journey's location title
  // does. If that is no string, the location is written as empty text.
  const Value& location = event_title.is_string() && !event_title.as_string().empty()
                              ? event_title
                              : part(journey, "location_title");
  const Value& player = part(part(view, "actors"), "player");
  const Value& stats = part(view, "stats");
  const Value& alive = part(player, "alive");
  const int64_t battle = integer(part(part(view, "battle"), "phase"));
  // The order of the tests decides where several hold: a player who died in battle is shown as
  // defeated, not as fighting, and an open event counts only outside battle. Only an "alive" that
  // is false means defeat; an absent one does not.
  std::string status = "旅途中";
  if (alive.is_bool() && !alive.as_bool())
    status = "已战败";
  else if (integer(part(journey, "phase")) == static_cast<int64_t>(JourneyState::Phase::COMPLETE))
    status = "已通关";
  else if (battle == static_cast<int64_t>(BattleState::Phase::READY) ||
           battle == static_cast<int64_t>(BattleState::Phase::RESOLVING))
    status = "战斗中";
  else if (open_event.is_dict() && !open_event.as_dict().empty())
    status = "事件中";
  // A key added here must also join METADATA_KEYS, or entry() drops it on reading. "schema" and
  // "revision" are the values entry() later hands to is_supported().
  return Dict{{"character", name},
              {"character_id", character_id.is_string() ? character_id : Value("")},
              {"level", integer(part(view, "level"))},
              {"location", location.is_string() ? location : Value("")},
              {"steps", integer(part(view, "completed_steps"))},
              {"saved_at", date_time_text(clock_.local_now())},
              {"status", status},
              {"gold", number_or_zero(part(view, "gold"))},
              {"hp", number_or_zero(part(player, "hp"))},
              {"mp", number_or_zero(part(player, "mp"))},
              {"hp_max", number_or_zero(part(stats, "hp_max"))},
              {"mp_max", number_or_zero(part(stats, "mp_max"))},
              {"schema", SaveSchema::SCHEMA_VERSION},
              {"revision", SaveSchema::CONTENT_REVISION},
              {"identity", recorder_.build_identity()}};
}

// Gives one of three things: the summary as it stands, the full export when history is wanted, or
// the summary marked not continuable when the recording does not match the checkpoint or cannot be
// exported.
Value SaveSlots::recording_for(const Value& checkpoint, bool with_history, bool settled) {
  Dict summary = recorder_.current_summary();
  const Value* checksum = summary.find("checksum");
  // The recording counts only while the writer is recording and its checksum equals that of this
  // very checkpoint. A checkpoint being delivered by command_settled is checked through
  // settled_checksum(); any other has its checksum computed by the codec.
  const bool stands = recorder_.writer().recording() && checksum != nullptr && checksum->is_string() &&
                      checksum->as_string() == (settled ? recorder_.settled_checksum(checkpoint)
                                                        : ReplayCodec::checksum(checkpoint));
  if (stands) {
    if (!with_history) return Value(std::move(summary));
    Dict exported = recorder_.export_recording();
    if (error_of(exported) == Err::OK) return exported.at("recording");
  }
  // The recorder has told the player why; the run is still saved, and its
  // load begins a new recording.
  if (summary.empty()) summary.set("identity", recorder_.build_identity());
  summary.set("continuable", false);
  return Value(std::move(summary));
}

// The path is built first, so a slot number out of range fails its check before anything else is
// looked at.
Err SaveSlots::save_slot(int slot) {
  const std::string path = slot_path(slot);
  if (!can_save())
    return finish("save", Err::UNAVAILABLE, session_.is_busy() ? "请等待操作结算完成" : "当前无法存档");
  Value checkpoint = session_.checkpoint();
  // An empty checkpoint is refused before the write, so the slot's present file stays untouched.
  if (!checkpoint.is_dict() || checkpoint.as_dict().empty())
    return finish("save", Err::BUSY, "当前操作尚未完成，无法存档");
  // Must come before "recording" is set in the checkpoint: the checksum is compared over the
  // checkpoint without it, and would not match afterwards.
  Value recording = recording_for(checkpoint, true);
  checkpoint.as_dict().set("recording", std::move(recording));
  return finish("save", CheckpointFile::write(path, overview(session_.snapshot()), checkpoint, fault));
}

SaveSlots::Loaded SaveSlots::load_save(const std::string& path, bool resume_from_file) {
  // The file's keys stay only when its run loads. Whatever fails while it is
  // read, allocation included, means a damaged file and leaves the run as it was.
  ProvisionalIds ids;
  try {
    Loaded loaded = load_run(path, resume_from_file);
    if (loaded.error == Err::OK) ids.keep();
    return loaded;
  } catch (const std::exception&) {
    // The exception may have come after prepare_restore(), so the recorder must be released from a
    // restore that will not happen. The empty message lets finish() or continue_run() choose the
    // text.
    recorder_.cancel_restore();
    return {Err::FILE_CORRUPT, ""};
  }
}

// The session is touched only by restore(), after the file checks and the recorder's preparation,
// so an earlier return leaves the current run alone. An empty message in the result means the
// caller words the error.
SaveSlots::Loaded SaveSlots::load_run(const std::string& path, bool resume_from_file) {
  const Dict found = entry(path);
  if (Err err = error_of(found); err != Err::OK) return {err, found.at("message").as_string()};
  Dict read = CheckpointFile::read(path);
  if (Err err = error_of(read); err != Err::OK) return {err, ""};
  // No play makes lists this long: the file was made by hand.
  if (!SaveSchema::within_bounds(read.at("checkpoint"))) return {Err::FILE_CORRUPT, ""};
  Value checkpoint = std::move(read.at("checkpoint"));
  const Value& recording = part(checkpoint, "recording");
  // A recording without an identity cannot be matched to a build, so the save counts as damaged,
  // even if its run could be read.
  if (!recording.is_dict() || !part(recording, "identity").is_string()) return {Err::FILE_CORRUPT, ""};
  const Value& continuable = part(recording, "continuable");
  const bool marked = continuable.is_bool() && !continuable.as_bool();
  // The recording is verified only if this same build wrote it and it is not marked. An absent
  // "continuable" means usable; only false marks it.
  const bool this_build = part(recording, "identity").as_string() == recorder_.build_identity() && !marked;
  // The autosave is exempt because it embeds just a summary, whereas a slot file carries the
  // exported recording.
  if (!resume_from_file && this_build)
    if (Err err = recorder_.verify_checkpoint(checkpoint); err != Err::OK)
      return {err, "存档中的本局日志损坏或与当前游戏版本不同"};
  bool new_recording = false;
  // Prepared before the session is restored, so a slot load that cannot get its recording returns
  // here with the current run still in place.
  if (Err err = recorder_.prepare_restore(checkpoint, resume_from_file); err != Err::OK) {
    if (!resume_from_file) return {err, "无法创建续局日志，请检查剩余空间与目录权限"};
    // A deleted or damaged replay file must not lose a sound autosave: the run
    // loads and gets a new recording.
    checkpoint["recording"].as_dict().set("continuable", false);
    new_recording = true;
  }
  if (Err err = session_.restore(checkpoint); err != Err::OK) {
    recorder_.cancel_restore();
    return {err, ""};
  }
  // Asked only after a successful restore. When the engine reports that loading changed the run,
  // the recording is begun afresh, and the flag makes continue_run() autosave at once.
  if (session_.engine() != nullptr && session_.engine()->load_changed_run()) {
    recorder_.restart_after_changed_load();
    new_recording = true;
  }
  return {Err::OK, "", new_recording};
}

Err SaveSlots::load_slot(int slot, bool backup) {
  const std::string path = slot_path(slot) + (backup ? ".bak" : "");
  if (session_.replay_mode || session_.is_busy()) return finish("load", Err::BUSY, "请先结束当前操作");
  const Loaded loaded = load_save(path, false);
  // Written at once so that Continue leads to the run just loaded and not to the one played before
  // it.
  if (loaded.error == Err::OK) autosave_now();
  return finish("load", loaded.error, loaded.message);
}

Err SaveSlots::continue_run() {
  continue_notice_.clear();
  if (session_.replay_mode || session_.is_busy()) return finish("continue", Err::BUSY, "请先结束当前操作");
  std::string notice;
  Loaded loaded = load_save(resume_path(), true);
  // Kept apart because loaded is overwritten by the backup's result, while the loop below needs
  // the error of each file.
  const Err current_error = loaded.error;
  Err backup_error = Err::FILE_NOT_FOUND;
  if (loaded.error != Err::OK) {
    // The entry is taken before the load because the notice names the backup's run from its
    // metadata.
    const Dict backup = entry(resume_path() + ".bak");
    if (error_of(backup) == Err::OK) {
      loaded = load_save(resume_path() + ".bak", true);
      backup_error = loaded.error;
      // The backup may be an older step, or another run entirely: the player must know which.
      if (loaded.error == Err::OK)
        notice = "临时存档已损坏，已改为读取它的备份：" + saved_run_name(backup) + "。";
    }
    if (loaded.error == Err::OK && file_exists(resume_path())) note_autosave(remove_file(resume_path()));
  }
  if (loaded.error != Err::OK) {
    // Only damage goes aside: a save of another version is still that version's.
    const std::pair<std::string, Err> tried[] = {{resume_path(), current_error},
                                                 {resume_path() + ".bak", backup_error}};
    for (const auto& [path, error] : tried)
      if ((error == Err::FILE_CORRUPT || error == Err::INVALID_DATA) && file_exists(path))
        set_damaged_file_aside(path);
    // A message from the last file tried, such as the one for another game version, is kept; the
    // general text only fills an empty one.
    if (loaded.message.empty()) loaded.message = "临时存档与它的备份都已损坏，无法继续旅途。";
    return finish("continue", loaded.error, loaded.message);
  }
  // Takes the count from the restored run: after continuing at step 12, a command that settles
  // still at 12 writes nothing and one that reaches 13 does.
  autosaved_steps_ = integer(part(part(session_.checkpoint(), "run"), "completed_steps"));
  if (loaded.new_recording) {
    // The new recording starts here; an autosave names it at once.
    autosaved_steps_ = -1;
    autosave_now();
    if (!notice.empty()) notice += "\n";
    notice += "已读取（本局回播无法接续，已从此处开始新的回播）";
  }
  continue_notice_ = notice;
  return finish("continue", Err::OK, notice);
}

// Ignores the step count, unlike on_command_settled(), since a loaded run may stand at fewer steps
// than the last autosave.
void SaveSlots::autosave_now() {
  if (!session_.has_run() || session_.is_busy() || session_.replay_mode) return;
  write_autosave(session_.checkpoint());
}

void SaveSlots::on_command_settled(const Value& command, const Value& checkpoint) {
  // Commands settled during a replay must not overwrite or delete the autosave of the player's own
  // run.
  if (session_.replay_mode) return;
  const Value& run = part(checkpoint, "run");
  if (is_run_over(run)) {
    note_autosave(delete_autosave());
    return;
  }
  const Value& op = part(command, "op");
  // A new run begins below the old count: after an autosave at step 40, step 0 would not pass as
  // further, so "start" writes regardless.
  if ((op.is_string() && op.as_string() == "start") ||
      integer(part(run, "completed_steps")) > autosaved_steps_)
    write_autosave(checkpoint, true);
}

void SaveSlots::write_autosave(const Value& checkpoint, bool settled) {
  if (!checkpoint.is_dict() || checkpoint.as_dict().empty()) return;
  const Value& run = part(checkpoint, "run");
  // Tested again because autosave_now() arrives here without the test in on_command_settled(), for
  // instance after loading a slot whose run is over.
  if (is_run_over(run)) {
    note_autosave(delete_autosave());
    return;
  }
  autosaved_steps_ = integer(part(run, "completed_steps"));
  Value recording = recording_for(checkpoint, false, settled);
  const Value& marked = part(recording, "continuable");
  // recording_for() sets "continuable" only to false, so a boolean here means the recording is
  // already unusable and has nothing to sync. A failed sync marks it as well, and the autosave is
  // still written.
  if (!marked.is_bool()) {
    // The frames this autosave names must be on disk before it does.
    if (Err err = recorder_.writer().sync(); err != Err::OK) {
      recording.as_dict().set("continuable", false);
    }
  }
  // Copied because the checkpoint belongs to the caller, which may be the signal delivering it;
  // the recording goes into the copy alone.
  Value saved = checkpoint;
  saved.as_dict().set("recording", std::move(recording));
  note_autosave(CheckpointFile::write(resume_path(), overview(session_.snapshot()), saved, fault));
}

// A run is over when its journey is complete or its player is dead. The first actor with the id
// "player" decides, so dead enemies do not matter, and a run without such an actor, or without a
// boolean "alive", goes on.
bool SaveSlots::is_run_over(const Value& run) {
  if (integer(part(part(run, "journey"), "phase")) == static_cast<int64_t>(JourneyState::Phase::COMPLETE))
    return true;
  const Value& actors = part(run, "actors");
  if (!actors.is_array()) return false;
  for (const Value& actor : actors.as_array()) {
    const Value& id = part(actor, "id");
    if (id.is_string() && id.as_string() == "player") {
      const Value& alive = part(actor, "alive");
      return alive.is_bool() && !alive.as_bool();
    }
  }
  return false;
}

Err SaveSlots::delete_autosave() {
  // The autosave itself goes last and the first failure stops the loop. A failure thus never
  // leaves a backup behind without its autosave, which Continue would then offer in its place.
  for (const std::string& path : {resume_path() + ".tmp", resume_path() + ".bak", resume_path()})
    if (file_exists(path))
      if (Err err = remove_file(path); err != Err::OK) return err;
  return Err::OK;
}

void SaveSlots::note_autosave(Err error) {
  const Err before = autosave_error_;
  autosave_error_ = error;
  // Tells the player once per run of equal errors: a failure, the same failure, a success and the
  // failure again emit two messages, since the success resets the stored error.
  if (error != Err::OK && error != before)
    autosave_failed.emit("无法更新临时存档：" + std::string(err_player_text(error)));
}

// Details given by the caller win over the standard texts. The error is handed back so that
// callers can report and return in one statement.
Err SaveSlots::finish(const char* operation, Err error, const std::string& details) {
  std::string text = details;
  if (text.empty())
    text = error == Err::OK ? (std::string(operation) == "save" ? "已保存" : "已读取")
                            : save_error_message(error);
  completed.emit(Id(operation), error, text);
  return error;
}

// Only the character is required. The other parts are each added under their own type test, since
// the metadata comes from a file and may lack them.
std::string saved_run_name(const Value& entry) {
  const Value& metadata = part(entry, "metadata");
  const Value& character = part(metadata, "character");
  if (!character.is_string()) return "";
  std::string name = character.as_string();
  if (part(metadata, "level").is_int()) name += " Lv." + std::to_string(part(metadata, "level").as_int());
  const Value& location = part(metadata, "location");
  if (location.is_string() && !location.as_string().empty()) name += "，" + location.as_string();
  if (part(metadata, "steps").is_int())
    name += "，已走" + std::to_string(part(metadata, "steps").as_int()) + "步";
  const Value& saved_at = part(metadata, "saved_at");
  if (saved_at.is_string() && !saved_at.as_string().empty()) name += "，保存于 " + saved_at.as_string();
  return name;
}

void SaveSlots::migrate_rival_milestone(PlayerProgress& progress) {
  if (progress.has_milestone(Id(PlayerProgress::RIVAL_COMPLETED))) return;
  const std::string name = session_.content_name(Id(ARROGANT_SOUL));
  if (name.empty()) {
    // The constructor runs this before a caller can set log, and calling an empty std::function
    // throws, hence the test.
    if (log) log("Rival milestone migration skipped: the catalog has no character.arrogant_soul");
    return;
  }
  // At most 14 files are looked at: the autosave and six slots, each with its backup.
  std::vector<std::string> candidates = {resume_path(), resume_path() + ".bak"};
  for (int slot = 0; slot < SLOT_COUNT; ++slot) {
    candidates.push_back(slot_path(slot));
    candidates.push_back(slot_path(slot) + ".bak");
  }
  for (const std::string& path : candidates) {
    const Dict found = entry(path);
    if (error_of(found) != Err::OK) continue;
    const Value& metadata = found.at("metadata");
    const Value* id = metadata.as_dict().find("character_id");
    // A "character_id" in the header decides alone, even when it is of the wrong type. Only a
    // header without that key is matched by the character's display name.
    const bool named = id != nullptr ? (id->is_string() && id->as_string() == ARROGANT_SOUL)
                                     : (part(metadata, "character").is_string() &&
                                        part(metadata, "character").as_string() == name);
    // The header is a cheap filter; the checkpoint's own run must name the character too before
    // the milestone is unlocked, and only a match pays for reading the whole file.
    if (!named || !names_character(path, ARROGANT_SOUL)) continue;
    if (Err err = progress.unlock({Id(PlayerProgress::RIVAL_COMPLETED)}); err != Err::OK && log)
      log("无法保存狂妄的灵魂的解锁进度：" + std::string(err_player_text(err)));
    return;
  }
}

bool SaveSlots::names_character(const std::string& path, std::string_view character_id) {
  // Only read, never loaded: none of the file's keys stay, and a file that
  // exhausts memory names nothing.
  ProvisionalIds ids;
  try {
    const Dict read = CheckpointFile::read(path);
    if (error_of(read) != Err::OK) return false;
    const Value& character = part(part(read.at("checkpoint"), "run"), "character_id");
    return character.is_string() && character.as_string() == character_id;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

void SaveSlots::remove_stale_files() const {
  std::vector<std::string> paths = {resume_path()};
  for (int slot = 0; slot < SLOT_COUNT; ++slot) paths.push_back(slot_path(slot));
  // Passes the path of the save itself, not that of its ".tmp" file.
  for (const std::string& path : paths) remove_stale_tmp(path);
}

}  // namespace wf
