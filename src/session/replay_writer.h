// Writes the replay of one run while it is played: the opening checkpoint at
// begin, then one frame per settled command with the checksum of the state it
// left, each reaching the file at once. Also continues a recording a save names,
// into a new file that repeats the opening and the frames so far. Once the
// run's result is final its metadata is written and the recording ends.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/err.h"
#include "platform/signal.h"
#include "platform/stored_value_file.h"
#include "platform/value.h"
#include "session/replay_store.h"

namespace wf {

class ReplayWriter {
 public:
  ReplayWriter(const ReplayStore& store, std::string identity);

  // The result a recording's metadata holds for a run's view: "已通关",
  // "已战败" or "未结束".
  static std::string result_of(const Value& view);

  Signal<const std::string&> failed;

  const std::string& build_identity() const { return identity_; }

  void begin(const Value& checkpoint, const Value& view, const Dict& extra = {});
  void append(const Value& command, const Value& checkpoint, const Value& view);
  void close();
  // Closes and removes this recording's replay file.
  void discard();

  // {} before the first begin; else {"id", "operations", "checksum", "identity", "metadata"}.
  Dict summary_record() const;
  // The summary with "history": the replay read back and cut to "operations" frames.
  Dict export_recording() const;

  Err verify(const Value& record, const Value& checkpoint, const Value& document) const;
  Err verify_saved(const Value& record, const Value& checkpoint) const;
  Err resume(const Value& record, const Value& checkpoint, const Value& view = Value());
  Err resume_saved(const Value& record, const Value& checkpoint, const Value& view = Value());
  void refresh_metadata(const Value& view) { update_metadata(view); }

  // The file still takes frames and holds every one the summary counts.
  bool recording() const { return file_ != nullptr && file_->error() == Err::OK; }
  // Makes the frames so far durable, before a save names them.
  Err sync() { return file_ ? file_->sync() : Err::UNAVAILABLE; }
  const std::string& last_checksum() const { return last_checksum_; }

 private:
  Err continue_from(const Value& record, const Value& checkpoint, const Value& document, const Value& view);
  void update_metadata(const Value& view);

  const ReplayStore& store_;
  std::string identity_;
  std::unique_ptr<StoredValueFile> file_;
  Dict metadata_;
  std::string last_checksum_;
};

}  // namespace wf
