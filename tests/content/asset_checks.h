// What a content test needs to know about the files under assets/: whether a
// named picture or sound file is there in its format, and what the audio
// catalog holds.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/value.h"

namespace wf {

inline constexpr const char* AUDIO_CATALOG = "assets/audio/catalog.json";

// The file under the resource root, parsed; null when it is missing or not JSON.
nlohmann::json read_asset_json(const std::string& path);

// The first bytes of a file under the resource root; fewer when it is shorter.
std::string asset_file_head(const std::string& path, size_t size);

// The regular files under a folder of the resource root, as resource paths
// ("folder/..."), sorted.
std::vector<std::string> resource_files_under(const std::string& folder);

// Empty when the file is there in the format its extension names; otherwise
// what is wrong with it.
std::string asset_fault(const std::string& path);

struct CatalogCue {
  bool loop = false;
  std::set<std::string> roles{};
};

// Cue id to what the catalog holds for it.
std::map<std::string, CatalogCue> catalog_cues(const nlohmann::json& catalog);

// Empty when the catalog holds the cue as the kind wanted (an ambience loop or
// a one-shot sound) and, when a role is named, with a variant of that role.
std::string cue_fault(const std::map<std::string, CatalogCue>& cues, const std::string& id,
                      const std::string& role, bool loop);

// (cue, role) of each sound-cue record, in order; records without a cue are skipped.
std::vector<std::pair<std::string, std::string>> cue_record_uses(const Array& records);

}  // namespace wf
