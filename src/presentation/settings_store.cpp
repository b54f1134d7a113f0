/*
 * Loads the preferences from an INI file into public fields and rewrites the file whenever a
 * setter changes one. Loading runs through salvage and take and, for a damaged file, through
 * setting it aside and writing back. The setters store the value and go through commit, which
 * writes, reports a failure and then announces the key. The parsed file stays in file_, and write
 * lays the four known keys over it, so load_file has to come before the first setter if other
 * entries are to survive.
 */
#include "presentation/settings_store.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/files.h"
#include "presentation/number_format.h"

namespace wf {
namespace {

// A hand-edited value of the wrong type counts as absent.
bool read_bool(const IniConfig& config, const char* section, const char* key, bool fallback) {
  Value value = config.get(section, key);
  return value.is_bool() ? value.as_bool() : fallback;
}

// The finite check matches set_volume: a NaN in the field would never compare equal there, and
// each call would count as a change.
double read_volume(const IniConfig& config) {
  Value value = config.get("audio", "volume");
  if (!value.is_number() || !std::isfinite(value.as_real())) return SettingsStore::DEFAULT_VOLUME;
  return value.as_real();
}

}  // namespace

std::string SettingsStore::default_path() {
  const char* data_home = std::getenv("XDG_DATA_HOME");
  std::string base;
  // A variable set to the empty string counts as unset; with HOME missing too, the path is
  // relative to the working directory.
  if (data_home && *data_home) {
    base = data_home;
  } else {
    const char* home = std::getenv("HOME");
    base = join_path(home && *home ? home : ".", ".local/share");
  }
  return join_path(join_path(base, "wayfarer"), "settings.cfg");
}

Err SettingsStore::load_file(const std::string& path) {
  path_ = path;
  load_notice_.clear();
  std::string text;
  Err err = read_text_file(path, text, IniConfig::MAX_FILE_SIZE);
  IniConfig config;
  std::vector<size_t> skipped;
  if (err == Err::OK) err = config.salvage(text, skipped);
  if (err == Err::FILE_NOT_FOUND) config.clear();
  // Runs after a failed load as well, so the fields hold salvaged values or defaults, not those of
  // an earlier load. No change is announced.
  take(config);
  file_ = std::move(config);
  if (err == Err::OK || err == Err::FILE_NOT_FOUND) return Err::OK;

  load_notice_ = skipped.empty()
                     ? "设置文件无法读取（" + std::string(err_player_text(err)) + "），已改用默认设置。"
                     : "设置文件有 " + std::to_string(skipped.size()) +
                           " 行无法读取，其余各行的设置已保留，缺少的改用默认值。";
  // Must come before write, which saves to this same path and would replace the original.
  const std::string aside = file_exists(path) ? set_damaged_file_aside(path) : std::string();
  if (!aside.empty()) {
    load_notice_ += "\n原文件另存为 " + aside + "。";
    if (Err written = write(); written != Err::OK)
      load_notice_ += "\n设置无法写回：" + std::string(err_player_text(written)) + "。";
  } else if (file_exists(path)) {
    // Left where it is, it would go with the next change.
    load_notice_ += "\n原文件无法另存，更改后将被覆盖。";
  }
  // The load error is returned even if the write back succeeded.
  return err;
}

void SettingsStore::take(const IniConfig& config) {
  volume = read_volume(config);
  muted = read_bool(config, "audio", "muted", false);
  compact_numbers = read_bool(config, "display", "compact_numbers", false);
  initial_hints = read_bool(config, "display", "initial_hints", true);
  NumberFormat::set_compact(compact_numbers);
}

void SettingsStore::set_volume(double value) {
  // A non-finite volume could never be read back, so it is not taken.
  if (value == volume || !std::isfinite(value)) return;
  volume = value;
  commit("volume");
}

void SettingsStore::set_muted(bool value) {
  if (value == muted) return;
  muted = value;
  commit("muted");
}

void SettingsStore::set_compact_numbers(bool value) {
  if (value == compact_numbers) return;
  compact_numbers = value;
  // Switched before commit, so listeners to changed already format the new way.
  NumberFormat::set_compact(value);
  commit("compact_numbers");
}

void SettingsStore::set_initial_hints(bool value) {
  if (value == initial_hints) return;
  initial_hints = value;
  commit("initial_hints");
}

Err SettingsStore::write() {
  file_.set("audio", "volume", volume);
  file_.set("audio", "muted", muted);
  file_.set("display", "compact_numbers", compact_numbers);
  file_.set("display", "initial_hints", initial_hints);
  return file_.save(path_);
}

void SettingsStore::commit(const std::string& key) {
  Err err = write();
  if (err != Err::OK) {
    std::string message = "无法保存设置：" + std::string(err_text(err));
    if (log) {
      log(message);
    } else {
      std::fprintf(stderr, "%s\n", message.c_str());
    }
    write_failed.emit(err);
  }
  // Sent after a failed write too, because the field already holds the new value.
  changed.emit(key);
}

}  // namespace wf
