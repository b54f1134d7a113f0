// Keeps a replay writer in step with the session, so every run is recorded
// from its start: a new recording when a run starts, one frame per other
// settled command, and on a restore either the continuation of the saved
// recording (prepared before the restore) or a new recording. Nothing is
// recorded in replay mode. Connect it to the session before the save slots:
// the autosave relies on the frame being appended first.
#pragma once

#include <memory>
#include <string>

#include "platform/err.h"
#include "platform/signal.h"
#include "platform/value.h"
#include "session/replay_store.h"
#include "session/replay_writer.h"

namespace wf {

class GameSession;

class ReplayRecorder {
 public:
  ReplayRecorder(GameSession& session, const ReplayStore& store, std::string identity);
  ~ReplayRecorder();
  ReplayRecorder(const ReplayRecorder&) = delete;
  ReplayRecorder& operator=(const ReplayRecorder&) = delete;

  Signal<const std::string&> failed;

  const std::string& build_identity() const { return identity_; }
  Dict current_summary() const { return writer_->summary_record(); }
  Dict export_recording() const { return writer_->export_recording(); }
  Err verify_checkpoint(const Value& checkpoint) const;
  Err prepare_restore(const Value& checkpoint, bool from_file = false);
  void cancel_restore();
  void close();
  // A restore that changed the run it was given (a repair) leaves frames that
  // the loaded record would not reproduce: the continuation is dropped and a
  // new recording begins from the state after the load.
  void restart_after_changed_load();

  ReplayWriter& writer() { return *writer_; }
  // The checksum of the checkpoint of the command_settled being delivered,
  // computed once: the recorder's frame has it, and listeners after the
  // recorder (the autosave) take it from here. Call only from such a listener.
  std::string settled_checksum(const Value& checkpoint) const;
  // A writer is prepared and waits for the restore's announcement.
  bool prepared() const { return prepared_ != nullptr; }

 private:
  std::unique_ptr<ReplayWriter> make_writer();
  void install(std::unique_ptr<ReplayWriter> writer);
  void on_settled(const Value& command, const Value& checkpoint);
  void on_run_restored(const Value& checkpoint);
  void begin(const Value& checkpoint, Dict metadata);

  GameSession& session_;
  const ReplayStore& store_;
  std::string identity_;
  std::unique_ptr<ReplayWriter> writer_;
  std::unique_ptr<ReplayWriter> prepared_;
  // The checkpoint of the settle being delivered, while its frame stands.
  const Value* settled_checkpoint_ = nullptr;
  uint64_t settled_connection_ = 0;
  uint64_t restored_connection_ = 0;
};

}  // namespace wf
