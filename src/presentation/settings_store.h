// The player's four preferences and the settings file that keeps them. Every
// effective change rewrites the whole file (atomically) and is announced with
// the key's name; the compact-number flag drives NumberFormat at once.
#pragma once

#include <functional>
#include <string>

#include "platform/err.h"
#include "platform/ini_config.h"
#include "platform/signal.h"

namespace wf {

class SettingsStore {
 public:
  static constexpr double DEFAULT_VOLUME = 0.8;

  // settings.cfg in the per-user data directory.
  static std::string default_path();

  // A missing file counts as empty. A damaged one returns its error after
  // recovering: every line that parses is taken (the rest fall back to the
  // defaults), the file is set aside under a name of its own so no later write
  // replaces the hand-edited original, and what was recovered is written back.
  // `load_notice()` then tells the player.
  Err load_file(const std::string& path = default_path());
  // For the player, in the window: what the last load recovered and where the
  // damaged file went; empty after a sound load.
  const std::string& load_notice() const { return load_notice_; }

  void set_volume(double value);
  void set_muted(bool value);
  void set_compact_numbers(bool value);
  void set_initial_hints(bool value);

  double volume = DEFAULT_VOLUME;
  bool muted = false;
  bool compact_numbers = false;
  bool initial_hints = true;

  Signal<const std::string&> changed;
  // After a failed write, before `changed`: the player is told, not only the log.
  Signal<Err> write_failed;
  // Where a failed write is reported ("无法保存设置：" and the error's text);
  // standard error unless replaced.
  std::function<void(const std::string&)> log;

  const std::string& path() const { return path_; }

 private:
  void take(const IniConfig& config);
  Err write();
  void commit(const std::string& key);

  std::string path_ = default_path();
  std::string load_notice_;
  // What the file held: keys of later versions or the player's own stay on rewrite.
  IniConfig file_;
};

}  // namespace wf
