/*
 * Turns session signals into calls on the current ReplayWriter. on_settled begins a recording or
 * appends a frame, and on_run_restored chooses between continuing a saved recording and beginning
 * a new one. Continuing takes two steps: prepare_restore readies a second writer before the
 * session restores, and the restore signal then puts it in place of the first. Until that signal,
 * cancel_restore can drop it and leave the current writer as it was.
 */
#include "session/replay_recorder.h"

#include "platform/check.h"
#include "platform/record.h"
#include "session/game_session.h"
#include "session/replay_codec.h"

namespace wf {

namespace {

const auto& part = entry_or_null;

// A recording saved while it was unusable (no file, a write error) is not
// continued: its run gets a new recording, as a save of another build does.
bool continuable(const Value& recording) {
  const Value& flag = part(recording, "continuable");
  // A recording without the flag counts as continuable; only an explicit false refuses it.
  return !(flag.is_bool() && !flag.as_bool());
}

}  // namespace

ReplayRecorder::ReplayRecorder(GameSession& session, const ReplayStore& store, std::string identity)
    : session_(session), store_(store), identity_(std::move(identity)) {
  // Comes before the connections so that writer_ is set when the first signal arrives; the other
  // methods use it without a test.
  install(make_writer());
  settled_connection_ = session_.command_settled.connect(
      [this](const Value& command, const Value& checkpoint) { on_settled(command, checkpoint); });
  restored_connection_ =
      session_.run_restored.connect([this](const Value& checkpoint) { on_run_restored(checkpoint); });
}

ReplayRecorder::~ReplayRecorder() {
  session_.command_settled.disconnect(settled_connection_);
  session_.run_restored.disconnect(restored_connection_);
}

std::unique_ptr<ReplayWriter> ReplayRecorder::make_writer() {
  return std::make_unique<ReplayWriter>(store_, identity_);
}

// Closes the old writer before replacing it. A prepared writer's failures are forwarded only from
// here on, since this is where its signal is connected.
void ReplayRecorder::install(std::unique_ptr<ReplayWriter> writer) {
  if (writer_) writer_->close();
  writer_ = std::move(writer);
  writer_->failed.connect([this](const std::string& message) { failed.emit(message); });
}

Err ReplayRecorder::verify_checkpoint(const Value& checkpoint) const {
  return writer_->verify_saved(part(checkpoint, "recording"), checkpoint);
}

std::string ReplayRecorder::settled_checksum(const Value& checkpoint) const {
  // Within one delivery the checkpoint is the same object, unchanged.
  if (&checkpoint == settled_checkpoint_ && writer_->recording()) return writer_->last_checksum();
  return ReplayCodec::checksum(checkpoint);
}

void ReplayRecorder::on_settled(const Value& command, const Value& checkpoint) {
  settled_checkpoint_ = nullptr;
  if (session_.replay_mode) return;
  if (part(command, "op").is_string() && part(command, "op").as_string() == "start") {
    const Value& seed = part(command, "seed");
    // The start command is no frame: its outcome is the opening checkpoint.
    begin(checkpoint, Dict{{"seed", seed.is_int() ? seed.as_int() : 0}});
  } else {
    writer_->append(command, checkpoint, session_.snapshot());
  }
  // Set only while the writer is recording. Otherwise last_checksum might not belong to this
  // checkpoint, and settled_checksum computes it afresh.
  if (writer_->recording()) settled_checkpoint_ = &checkpoint;
}

void ReplayRecorder::begin(const Value& checkpoint, Dict metadata) {
  const Value& character = part(part(checkpoint, "run"), "character_id");
  if (character.is_string() && !character.as_string().empty())
    metadata.set("character", session_.content_name(Id(character.as_string())));
  writer_->begin(checkpoint, session_.snapshot(), metadata);
}

Err ReplayRecorder::prepare_restore(const Value& checkpoint, bool from_file) {
  const Value& recording = part(checkpoint, "recording");
  const Value& identity = part(recording, "identity");
  // OK here means that nothing was prepared. on_run_restored makes the same test and begins a new
  // recording, so the two conditions must stay alike; if they differed, its check for a prepared
  // writer could fail.
  if (!identity.is_string() || identity.as_string() != identity_ || !continuable(recording)) return Err::OK;
  cancel_restore();
  prepared_ = make_writer();
  const Err err =
      from_file ? prepared_->resume(recording, checkpoint) : prepared_->resume_saved(recording, checkpoint);
  // A writer that failed to resume is discarded, so prepared() is true only after a successful
  // resume.
  if (err != Err::OK) cancel_restore();
  return err;
}

void ReplayRecorder::cancel_restore() {
  if (!prepared_) return;
  prepared_->discard();
  prepared_.reset();
}

void ReplayRecorder::close() {
  cancel_restore();
  writer_->close();
}

void ReplayRecorder::restart_after_changed_load() {
  // Read before the discard, so that the initial talent of the dropped recording carries over into
  // the new one.
  const Value summary(writer_->summary_record());
  const Value& talent = part(part(summary, "metadata"), "initial_talent");
  const Value kept = talent.is_string() ? talent : Value("");
  writer_->discard();
  begin(session_.checkpoint(), Dict{{"initial_talent", kept}});
}

void ReplayRecorder::on_run_restored(const Value& checkpoint) {
  settled_checkpoint_ = nullptr;
  if (session_.replay_mode) return;
  const Value& recording = part(checkpoint, "recording");
  if (!recording.is_dict()) {
    begin(checkpoint, Dict{{"origin", "开发检查点"}});
    return;
  }
  const Value& identity = part(recording, "identity");
  if (!identity.is_string() || identity.as_string() != identity_ || !continuable(recording)) {
    // A writer prepared for some other restore must not outlive this one.
    cancel_restore();
    const Value& talent = part(part(recording, "metadata"), "initial_talent");
    begin(session_.checkpoint(), Dict{{"initial_talent", talent.is_string() ? talent : Value("")}});
    return;
  }
  WF_CHECK(prepared_ != nullptr, "Saved runs must be prepared before installation");
  settled_checkpoint_ = nullptr;
  install(std::move(prepared_));
  // The metadata is refreshed after the install, from the session as it stands once the run is
  // restored.
  writer_->refresh_metadata(session_.snapshot());
}

}  // namespace wf
