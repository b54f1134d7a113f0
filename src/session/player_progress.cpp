/*
 * Keeps the milestones in memory as an ordered list of names and flags and mirrors it to an ini
 * file. `load_file` has to bind the path first, because `flush` writes nothing without one.
 * `unlock` changes the list, sets `dirty_` and saves through `flush`, which clears the flag only
 * after a successful write, so any later `unlock` or `flush` tries again.
 */
#include "session/player_progress.h"

#include <span>

#include "platform/ini_config.h"

namespace wf {
namespace {

Err read_milestones(const std::string& path, std::vector<std::pair<std::string, bool>>& out) {
  IniConfig config;
  if (Err err = config.load(path); err != Err::OK) return err;
  out.clear();
  for (const std::string& key : config.keys(PlayerProgress::SECTION)) {
    Value value = config.get(PlayerProgress::SECTION, key);
    // A value that is no boolean counts as not reached, but its key stays in the list and is
    // written back as false.
    out.emplace_back(key, value.is_bool() && value.as_bool());
  }
  return Err::OK;
}

}  // namespace

Err PlayerProgress::load_file(const std::string& path) {
  path_ = path;
  set_aside_.clear();
  from_backup_ = false;
  milestones_.clear();
  dirty_ = false;
  if (!file_exists(path)) return Err::OK;
  Err err = read_milestones(path, milestones_);
  if (err == Err::OK) return Err::OK;
  milestones_.clear();
  const std::string backup = path + ".bak";
  if (file_exists(backup) && read_milestones(backup, milestones_) == Err::OK) {
    // The backup's milestones stand in memory; the next write replaces the
    // damaged file with them, so nothing the backup held is lost.
    dirty_ = !milestones_.empty();
    from_backup_ = true;
    // The original error is returned even though the backup loaded, so the caller can still report
    // it.
    return err;
  }
  milestones_.clear();
  set_aside_ = set_damaged_file_aside(path);
  return err;
}

std::string PlayerProgress::load_report(Err err) const {
  std::string text = "Cannot load player progress: " + std::string(err_text(err));
  if (!set_aside_.empty()) text += " (kept as " + set_aside_ + ")";
  return text;
}

std::string PlayerProgress::load_notice(Err err) const {
  std::string text = "旅途进度（角色解锁等）无法读取：" + std::string(err_player_text(err)) + "。";
  if (from_backup_) return text + "\n已改用上一次的备份，之后达成的进度照常记录。";
  text += "\n已解锁的进度从头记录";
  if (!set_aside_.empty()) text += "；原文件另存为 " + set_aside_;
  return text + "。";
}

bool PlayerProgress::has_milestone(Id key) const {
  // An empty key stands for no requirement and counts as reached, so `unlock` skips it and never
  // stores it.
  if (key.empty()) return true;
  for (const auto& [name, reached] : milestones_)
    if (name == key.str()) return reached;
  return false;
}

Err PlayerProgress::unlock(const std::vector<Id>& keys) {
  for (Id key : keys) {
    if (has_milestone(key)) continue;
    dirty_ = true;
    bool found = false;
    for (auto& [name, reached] : milestones_) {
      if (name != key.str()) continue;
      // A key already listed as false is flipped in place, which keeps the file order and avoids a
      // second entry.
      reached = true;
      found = true;
    }
    if (!found) milestones_.emplace_back(key.str(), true);
  }
  return flush();
}

Err PlayerProgress::flush() {
  if (!dirty_ || path_.empty()) return Err::OK;
  Err err = write();
  if (err == Err::OK) dirty_ = false;
  return err;
}

Err PlayerProgress::write() {
  IniConfig config;
  for (const auto& [name, reached] : milestones_) config.set(SECTION, name, reached);
  std::string text = config.to_text();
  return replace_file(path_, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), fault_);
}

}  // namespace wf
