/*
 * Records one run at a time: begin or a resume opens a file through the store, append adds a frame
 * per command, and update_metadata ends the recording once the view shows a final result. A null
 * file_ means that nothing is being recorded; metadata_ and last_checksum_ outlive it, so
 * summary_record and export_recording still describe the last recording. Checksums tie a save to
 * its replay: verify accepts a record when the checkpoint, the record and the last counted frame
 * agree. Both resumes go through verify before they copy the opening and the frames into a file
 * with a new id.
 */
#include "session/replay_writer.h"

#include "model/definitions/content_definition.h"
#include "platform/files.h"
#include "platform/record.h"
#include "run/journey_state.h"
#include "session/replay_codec.h"

namespace wf {

namespace {

// Calls are chained without tests in between and just the last value's type is checked, so a
// missing step has to come back as a null value.
const auto& part = entry_or_null;

int64_t integer(const Value& value, int64_t otherwise) {
  return value.is_int() ? value.as_int() : otherwise;
}

// A document without an integer "error" counts as invalid. A history inside a save therefore has
// to keep the "error" entry that ReplayStore::read put there.
Err error_of(const Value& document) {
  const Value& error = part(document, "error");
  return error.is_int() ? static_cast<Err>(error.as_int()) : Err::INVALID_DATA;
}

}  // namespace

// Completion is tested first, so a completed journey with a dead player is still a win. Missing
// parts count as unfinished; defeat needs an explicit false in "alive".
std::string ReplayWriter::result_of(const Value& view) {
  const Value& phase = part(part(view, "journey"), "phase");
  if (phase.is_int() && phase.as_int() == static_cast<int64_t>(JourneyState::Phase::COMPLETE))
    return "已通关";
  const Value& alive = part(part(part(view, "actors"), "player"), "alive");
  if (alive.is_bool() && !alive.as_bool()) return "已战败";
  return "未结束";
}

ReplayWriter::ReplayWriter(const ReplayStore& store, std::string identity)
    : store_(store), identity_(std::move(identity)) {}

void ReplayWriter::begin(const Value& checkpoint, const Value& view, const Dict& extra) {
  close();
  const std::string id = store_.new_id();
  // The first 19 characters of the id are its date and time, without the "-" and the count that
  // follow.
  metadata_ = Dict{
      {"id", id},   {"created", id.substr(0, 19)}, {"character", ""},      {"operations", 0}, {"steps", 0},
      {"level", 1}, {"result", "未结束"},          {"initial_talent", ""}, {"origin", "玩家"}};
  // Extra entries replace the defaults above. They must not bring another "id": the file is named
  // by the header's, while discard and export_recording go by the one in metadata_.
  for (const auto& [key, value] : extra) metadata_.set(key, value);
  last_checksum_.clear();
  Err error = Err::OK;
  file_ = store_.create(Dict{{"format", ReplayCodec::FORMAT},
                             {"id", id},
                             {"identity", identity_},
                             {"checkpoint", checkpoint},
                             {"metadata", metadata_}},
                        error);
  // metadata_ stays filled after a failure, so the summary is not empty, but its checksum is, and
  // append does nothing.
  if (!file_) {
    failed.emit("无法创建本局回播：" + std::string(err_player_text(error)));
    return;
  }
  // With no frame yet, the opening's checksum is the one that verify expects of a save with 0
  // operations.
  last_checksum_ = ReplayCodec::checksum(checkpoint);
  update_metadata(view);
}

void ReplayWriter::append(const Value& command, const Value& checkpoint, const Value& view) {
  if (!file_) return;
  std::string checksum = ReplayCodec::checksum(checkpoint);
  file_->store(Value(Dict{{"command", command}, {"checksum", checksum}}));
  // The count and last_checksum_ move on after the flush has succeeded, so the summary doesn't
  // count a frame that failed to reach the file. After a failure the recording ends with both at
  // the frame before.
  if (Err err = file_->flush(); err != Err::OK) {
    failed.emit("回播写入失败：" + std::string(err_player_text(err)));
    close();
    return;
  }
  last_checksum_ = std::move(checksum);
  metadata_.set("operations", integer(metadata_.at("operations"), 0) + 1);
  update_metadata(view);
}

void ReplayWriter::update_metadata(const Value& view) {
  // refresh_metadata can be called before the first begin, when there is nothing to update.
  if (metadata_.empty()) return;
  metadata_.set("steps", integer(part(view, "completed_steps"), 0));
  metadata_.set("level", integer(part(view, "level"), 1));
  const std::string result = result_of(view);
  metadata_.set("result", result);
  const Value& talent = metadata_.at("initial_talent");
  // Set once: the first talent found in "owned" is kept, and talents gained later don't replace
  // it.
  if (!talent.is_string() || talent.as_string().empty()) {
    const Value& owned = part(view, "owned");
    if (owned.is_array())
      for (const Value& entry : owned.as_array()) {
        const Value& kind = part(entry, "kind");
        if (kind.is_int() && kind.as_int() == static_cast<int64_t>(ContentDefinition::Kind::TALENT)) {
          const Value& name = part(entry, "name");
          if (name.is_string()) metadata_.set("initial_talent", name);
          break;
        }
      }
  }
  // While the run goes on, the metadata lives in memory alone and the store doesn't list the
  // recording.
  if (result == "未结束") return;
  // The frames must be durable before the metadata names the recording.
  Err err = file_ ? file_->sync() : Err::OK;
  // After a failed sync no metadata is written, so the recording stays unlisted. It is closed in
  // either case.
  if (err == Err::OK) err = store_.write_metadata(metadata_);
  if (err != Err::OK) failed.emit("回播目录写入失败：" + std::string(err_player_text(err)));
  close();
}

void ReplayWriter::close() {
  file_.reset();
}

// metadata_ stays, so the summary still describes the removed recording. A metadata file already
// written is not removed.
void ReplayWriter::discard() {
  close();
  const Value* id = metadata_.find("id");
  if (id == nullptr || !id->is_string()) return;
  const std::string file = store_.path(id->as_string());
  if (!file.empty() && file_exists(file)) remove_file(file);
}

Dict ReplayWriter::summary_record() const {
  if (metadata_.empty()) return {};
  return Dict{{"id", metadata_.at("id")},
              {"operations", metadata_.at("operations")},
              {"checksum", last_checksum_},
              {"identity", identity_},
              {"metadata", metadata_}};
}

Dict ReplayWriter::export_recording() const {
  Dict summary = summary_record();
  if (summary.empty()) return Dict{{"error", static_cast<int64_t>(Err::UNAVAILABLE)}};
  const Value& id = summary.at("id");
  Dict document = store_.read(id.is_string() ? id.as_string() : std::string());
  if (error_of(Value(document)) != Err::OK) return document;
  Array& frames = document.at("commands").as_array();
  const int64_t operations = integer(summary.at("operations"), 0);
  // With 5 operations, a file of 4 frames is corrupt, and one of 6 is cut to 5 so that its last
  // frame matches the summary's checksum.
  if (static_cast<int64_t>(frames.size()) < operations)
    return Dict{{"error", static_cast<int64_t>(Err::FILE_CORRUPT)}};
  frames.resize(static_cast<size_t>(operations));
  summary.set("history", std::move(document));
  return Dict{{"error", static_cast<int64_t>(Err::OK)}, {"recording", std::move(summary)}};
}

// Compares the record with this build and the checkpoint first, then with the document. For 3
// operations the checksum of frame index 2 must equal the record's; for 0 the header's checkpoint
// is hashed instead. Checksums of earlier frames are not compared.
Err ReplayWriter::verify(const Value& record, const Value& checkpoint, const Value& document) const {
  const Value& checksum = part(record, "checksum");
  const Value& identity = part(record, "identity");
  if (!identity.is_string() || identity.as_string() != identity_ || !checksum.is_string() ||
      checksum.as_string() != ReplayCodec::checksum(checkpoint))
    return Err::INVALID_DATA;
  if (Err err = error_of(document); err != Err::OK) return err;
  const Value& header = part(document, "header");
  const Value& header_identity = part(header, "identity");
  const Value& frames = part(document, "commands");
  const Value& operations = part(record, "operations");
  // This range check is what allows the index count - 1 below and the copy loop in continue_from.
  if (!header_identity.is_string() || header_identity.as_string() != identity_ || !frames.is_array() ||
      !operations.is_int() || operations.as_int() < 0 ||
      operations.as_int() > static_cast<int64_t>(frames.as_array().size()))
    return Err::INVALID_DATA;
  const int64_t count = operations.as_int();
  std::string expected;
  if (count > 0) {
    const Value& stored = part(frames.as_array()[static_cast<size_t>(count - 1)], "checksum");
    if (!stored.is_string()) return Err::INVALID_DATA;
    expected = stored.as_string();
  } else {
    expected = ReplayCodec::checksum(part(header, "checkpoint"));
  }
  return expected == checksum.as_string() ? Err::OK : Err::INVALID_DATA;
}

Err ReplayWriter::verify_saved(const Value& record, const Value& checkpoint) const {
  const Value& history = part(record, "history");
  if (!history.is_dict()) return Err::FILE_CORRUPT;
  return verify(record, checkpoint, history);
}

Err ReplayWriter::resume(const Value& record, const Value& checkpoint, const Value& view) {
  const Value& id = part(record, "id");
  const Value& operations = part(record, "operations");
  // A cut-off file past the frames the save counts still continues.
  const Dict document = store_.read(id.is_string() ? id.as_string() : std::string(), integer(operations, 0));
  return continue_from(record, checkpoint, Value(document), view);
}

// Works from the frames inside the save, so the original replay file need not exist.
Err ReplayWriter::resume_saved(const Value& record, const Value& checkpoint, const Value& view) {
  return continue_from(record, checkpoint, part(record, "history"), view);
}

Err ReplayWriter::continue_from(const Value& record, const Value& checkpoint, const Value& document,
                                const Value& view) {
  // Verified before close, so a refused record leaves the current recording untouched. The
  // unchecked as_int, as_string and as_array calls below rely on it too.
  if (Err err = verify(record, checkpoint, document); err != Err::OK) return err;
  close();
  const Value& saved = part(record, "metadata");
  metadata_ = saved.is_dict() ? saved.as_dict() : Dict{};
  // A new id leaves the original recording as it was, so one save can be continued several times,
  // each time into its own file.
  const std::string id = store_.new_id();
  const int64_t operations = part(record, "operations").as_int();
  metadata_.set("id", id);
  metadata_.set("operations", operations);
  metadata_.set("result", "未结束");
  // A "created" from the save is kept, so the list sorts a continuation by the start of its run.
  if (!metadata_.contains("created")) metadata_.set("created", id.substr(0, 19));
  last_checksum_ = part(record, "checksum").as_string();
  Err error = Err::OK;
  file_ = store_.create(Dict{{"format", ReplayCodec::FORMAT},
                             {"id", id},
                             {"identity", identity_},
                             {"checkpoint", part(part(document, "header"), "checkpoint")},
                             {"metadata", metadata_}},
                        error);
  if (!file_) return Err::FILE_CANT_WRITE;
  const Array& frames = part(document, "commands").as_array();
  // Frames past the save's count are left behind: they belong to play that the save doesn't
  // contain.
  for (int64_t i = 0; i < operations; ++i) file_->store(frames[static_cast<size_t>(i)]);
  if (Err err = file_->flush(); err != Err::OK) {
    // The continuation was never made: none of it stays.
    discard();
    return err;
  }
  // Without a view the saved steps and level stay; an empty one would reset them to 0 and 1.
  if (!view.is_null() && !(view.is_dict() && view.as_dict().empty())) update_metadata(view);
  return Err::OK;
}

}  // namespace wf
