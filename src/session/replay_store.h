// The replay directory: one "<id>.replay" per recording (a header, then one
// frame per command), and "<id>.json" with the metadata once the run's result
// is final; only recordings with metadata are listed. Ids reach paths from
// saves and from the directory itself, so only ids of the writer's own form
// name a file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/err.h"
#include "platform/stored_value_file.h"
#include "platform/value.h"

namespace wf {

class ReplayStore {
 public:
  // No replay value (header or frame), nor a whole replay, is larger than
  // this: the longest recording a run may hold takes some 7 MB.
  static constexpr uint64_t MAX_VALUE_SIZE = uint64_t{16} << 20;
  static constexpr uint64_t MAX_FILE_SIZE = uint64_t{16} << 20;
  // Nor do its decoded values take more memory than this, whatever the file
  // holds, so a read stays below 64 MB.
  static constexpr uint64_t MAX_DECODED_SIZE = uint64_t{40} << 20;
  static constexpr size_t MAX_METADATA_SIZE = size_t{1} << 20;

  explicit ReplayStore(std::string directory, WallClock& clock = WallClock::system());

  const std::string& directory() const { return directory_; }
  WallClock& clock() const { return clock_; }

  // A new recording id: "YYYY-MM-DDTHH-MM-SS-<microseconds since start>",
  // the count raised past any id the directory already holds.
  std::string new_id() const;
  static bool valid_id(const std::string& id);

  // Creates the directory and "<id>.replay" (replacing one of that name) with
  // the header stored; none with error set when it can't be made, and then
  // no part of the file is left.
  std::unique_ptr<StoredValueFile> create(const Dict& header, Err& error) const;
  // Empty for an id not of the writer's form.
  std::string path(const std::string& id) const;
  // "<id>.json", replaced whole through a .tmp.
  Err write_metadata(const Dict& metadata) const;
  // The metadata of finished runs, newest "created" first. The keys of a file
  // that is not listed are not kept.
  Array entries() const;
  // {"error": OK, "header", "commands"} or {"error", "message"}; at most limit
  // frames when limit is not negative. The keys of a failed read are not kept;
  // more frames than a run may hold are a damaged file.
  Dict read(const std::string& id, int64_t limit = -1) const;
  // Removes the ".tmp" files of metadata replacements that never finished.
  void remove_stale_files() const;

 private:
  Dict read_frames(const std::string& id, int64_t limit) const;

  std::string directory_;
  WallClock& clock_;
};

}  // namespace wf
