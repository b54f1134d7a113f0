// The milestones the player has reached across runs, in "player_progress.cfg"
// (section "milestones", one key per milestone). Writes replace the file
// atomically; a damaged file is never overwritten (its backup is loaded, or it
// is moved aside first), and a failed write stays pending until one succeeds.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/err.h"
#include "platform/files.h"
#include "platform/id.h"

namespace wf {

class PlayerProgress {
 public:
  static constexpr const char* CAMPAIGN_COMPLETED = "campaign_completed";
  static constexpr const char* RIVAL_COMPLETED = "rival_completed";
  static constexpr const char* SECTION = "milestones";

  // Binds the path. A missing file is OK with nothing reached. A file that
  // cannot be read or parsed returns its error after recovering: from path.bak
  // when that parses, else the file is moved to a ".damaged" name of its own so
  // that the next write cannot replace the only copy.
  Err load_file(const std::string& path);
  // The start-up report of a load that failed: "Cannot load player progress: "
  // with the error's text, and where a damaged file was moved.
  std::string load_report(Err err) const;
  // The same for the player, in Chinese: what was lost, what stands instead.
  std::string load_notice(Err err) const;
  bool has_milestone(Id key) const;
  // Marks the new keys reached; writes when one was new or an earlier write
  // failed, and returns the write's result.
  Err unlock(const std::vector<Id>& keys);
  // Retries a failed write; OK when nothing is pending.
  Err flush();
  bool write_pending() const { return dirty_; }
  const std::string& path() const { return path_; }
  // Where a damaged file was moved by the last load, or empty.
  const std::string& set_aside_path() const { return set_aside_; }

  // For tests: makes steps of the next writes fail.
  void set_fault(ReplaceFault fault) { fault_ = std::move(fault); }

 private:
  Err write();

  std::vector<std::pair<std::string, bool>> milestones_;  // file order
  std::string path_;
  std::string set_aside_;
  bool from_backup_ = false;
  bool dirty_ = false;
  ReplaceFault fault_;
};

}  // namespace wf
