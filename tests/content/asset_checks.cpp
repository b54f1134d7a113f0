/*
 * Checks names against the files under the resource root and against the parsed audio catalog, and
 * reports what is wrong as a string. asset_fault first tests the path as text, then that the file
 * exists, then its leading bytes against its extension. For sounds, catalog_cues turns the
 * catalog's JSON into a map, cue_record_uses pulls (cue, role) pairs out of content records, and
 * cue_fault looks one pair up in that map. An empty string means no fault, so callers can gather
 * the others into a list.
 */
#include "asset_checks.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "platform/resource_root.h"

namespace wf {

namespace {

// A path that content or a manifest may name: relative, under assets/, with no
// step out of it.
bool stays_in_assets(const std::string& path) {
  if (!path.starts_with("assets/") || path.find_first_of("\\:") != std::string::npos) return false;
  size_t start = 0;
  // The bound is <= so that a trailing slash is caught: "assets/a/" has size 9, and the third pass
  // starts at 9 and finds an empty part. Without a trailing slash, start ends at size + 1 and the
  // loop stops.
  while (start <= path.size()) {
    size_t end = std::min(path.find('/', start), path.size());
    std::string_view part(path.data() + start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

std::string asset_file_head(const std::string& path, size_t size) {
  std::ifstream in(resource_path(path), std::ios::binary);
  std::string head(size, '\0');
  in.read(head.data(), std::streamsize(size));
  // A short file leaves gcount below size and a missing one leaves it at 0, so the padding zeros
  // are cut off.
  head.resize(size_t(in.gcount()));
  return head;
}

std::vector<std::string> resource_files_under(const std::string& folder) {
  std::vector<std::string> paths;
  std::filesystem::path root(resource_path(folder));
  for (const auto& item : std::filesystem::recursive_directory_iterator(root))
    if (item.is_regular_file())
      paths.push_back(folder + "/" + std::filesystem::relative(item.path(), root).generic_string());
  // Directory iteration has no specified order; sorting keeps the result the same from run to run.
  std::sort(paths.begin(), paths.end());
  return paths;
}

nlohmann::json read_asset_json(const std::string& path) {
  std::ifstream in(resource_path(path));
  if (!in) return nlohmann::json();
  return nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
}

std::string asset_fault(const std::string& path) {
  if (!stays_in_assets(path)) return "outside assets/";
  if (!std::filesystem::is_regular_file(resource_path(path))) return "missing";
  std::string head = asset_file_head(path, 64);
  bool fits = false;
  if (path.ends_with(".png")) {
    fits = head.starts_with("\x89PNG\r\n\x1a\n");
  } else if (path.ends_with(".webp")) {
    // Bytes 4 to 7 hold the RIFF length and are not compared. The size test comes first because
    // compare throws when its start lies past the end.
    fits = head.size() >= 12 && head.starts_with("RIFF") && head.compare(8, 4, "WEBP") == 0;
  } else if (path.ends_with(".ogg")) {
    fits = head.starts_with("OggS") && head.find("\x01vorbis") != std::string::npos;
  } else {
    return "not a .png, .webp or .ogg file";
  }
  return fits ? std::string() : "not in the format of its extension";
}

std::map<std::string, CatalogCue> catalog_cues(const nlohmann::json& catalog) {
  std::map<std::string, CatalogCue> cues;
  for (const nlohmann::json& cue : catalog.value("cues", nlohmann::json::array())) {
    CatalogCue& entry = cues[cue.value("id", "")];
    entry =
        CatalogCue{.loop = cue.value("loop", false), .roles = {}};  // a later cue of the same id replaces it
    for (const nlohmann::json& variant : cue.value("variants", nlohmann::json::array()))
      entry.roles.insert(variant.value("role", ""));
  }
  return cues;
}

std::string cue_fault(const std::map<std::string, CatalogCue>& cues, const std::string& id,
                      const std::string& role, bool loop) {
  auto found = cues.find(id);
  if (found == cues.end()) return "no sound " + id;
  if (found->second.loop != loop) return id + (loop ? " is not an ambience loop" : " is a loop");
  if (!role.empty() && !found->second.roles.contains(role)) return id + " has no variant of role " + role;
  return {};
}

std::vector<std::pair<std::string, std::string>> cue_record_uses(const Array& records) {
  std::vector<std::pair<std::string, std::string>> uses;
  for (const Value& record : records) {
    if (!record.is_dict()) continue;
    const Value* id = record.as_dict().find("cue");
    const Value* role = record.as_dict().find("role");
    // A missing or non-string role becomes empty, which cue_fault takes as any variant.
    if (id && id->is_string() && !id->as_string().empty())
      uses.emplace_back(id->as_string(), role && role->is_string() ? role->as_string() : std::string());
  }
  return uses;
}

}  // namespace wf
