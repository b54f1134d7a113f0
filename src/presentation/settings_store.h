// The player's four preferences and the settings file that keeps them. Every
// effective change rewrites the whole file (atomically) and is announced with
// the key's name; the compact-number flag drives NumberFormat at once.
#pragma once

#include <functional>
#include <string>

#include "platform/err.h"
#include "platform/signal.h"

namespace wf {

class SettingsStore {
 public:
  static constexpr double DEFAULT_VOLUME = 0.8;

  // settings.cfg in the per-user data directory.
  static std::string default_path();

  // A missing file counts as empty; an unreadable or malformed one returns its
  // error and keeps every current value.
  Err load_file(const std::string& path = default_path());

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
  void commit(const std::string& key);

  std::string path_ = default_path();
};

}  // namespace wf
