#include "presentation/settings_store.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/files.h"
#include "platform/ini_config.h"
#include "presentation/number_format.h"

namespace wf {
namespace {

// A hand-edited value of the wrong type counts as absent.
bool read_bool(const IniConfig& config, const char* section, const char* key, bool fallback) {
  Value value = config.get(section, key);
  return value.is_bool() ? value.as_bool() : fallback;
}

double read_volume(const IniConfig& config) {
  Value value = config.get("audio", "volume");
  if (!value.is_number() || !std::isfinite(value.as_real())) return SettingsStore::DEFAULT_VOLUME;
  return value.as_real();
}

}  // namespace

std::string SettingsStore::default_path() {
  const char* data_home = std::getenv("XDG_DATA_HOME");
  std::string base;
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
  IniConfig config;
  Err err = config.load(path);
  if (err == Err::FILE_NOT_FOUND) {
    config.clear();
  } else if (err != Err::OK) {
    return err;
  }
  volume = read_volume(config);
  muted = read_bool(config, "audio", "muted", false);
  compact_numbers = read_bool(config, "display", "compact_numbers", false);
  initial_hints = read_bool(config, "display", "initial_hints", true);
  NumberFormat::set_compact(compact_numbers);
  return Err::OK;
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
  NumberFormat::set_compact(value);
  commit("compact_numbers");
}

void SettingsStore::set_initial_hints(bool value) {
  if (value == initial_hints) return;
  initial_hints = value;
  commit("initial_hints");
}

void SettingsStore::commit(const std::string& key) {
  IniConfig config;
  config.set("audio", "volume", volume);
  config.set("audio", "muted", muted);
  config.set("display", "compact_numbers", compact_numbers);
  config.set("display", "initial_hints", initial_hints);
  Err err = config.save(path_);
  if (err != Err::OK) {
    std::string message = "无法保存设置：" + std::string(err_text(err));
    if (log) {
      log(message);
    } else {
      std::fprintf(stderr, "%s\n", message.c_str());
    }
    write_failed.emit(err);
  }
  changed.emit(key);
}

}  // namespace wf
