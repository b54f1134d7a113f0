/*
 * Gathers the paths of the counted files below the identity roots, sorts them, and feeds one
 * SHA-256 with the version, the toolchain text and each path followed by its bytes. The walk
 * collects paths only; contents are read afterwards, one file at a time. An error from listing or
 * reading ends the work at once and leaves out untouched.
 */
#include "platform/identity_digest.h"

#include <algorithm>
#include <vector>

#include "platform/digest.h"
#include "platform/files.h"

namespace wf {

namespace {

const char* const IDENTITY_ROOTS[] = {"content", "src"};
// Far beyond any source or content file.
constexpr size_t MAX_SOURCE_BYTES = size_t{64} << 20;

// The text after the last dot decides, and case matters: a.test.cpp counts, a.H and Makefile do
// not.
bool counted(const std::string& name) {
  const size_t dot = name.find_last_of('.');
  if (dot == std::string::npos) return false;
  const std::string extension = name.substr(dot + 1);
  return extension == "h" || extension == "cpp" || extension == "json" || extension == "md";
}

// Appends the path (relative to base) of every counted file below base/relative.
Err collect_identity_files(const std::string& base, const std::string& relative,
                           std::vector<std::string>& paths) {
  std::vector<std::string> names;
  if (Err err = list_directory(join_path(base, relative), names); err != Err::OK) return err;
  for (const std::string& name : names) {
    const std::string path = relative + "/" + name;
    // Asked before the extension, so a directory named data.json is walked, not read as a file.
    if (directory_exists(join_path(base, path))) {
      if (Err err = collect_identity_files(base, path, paths); err != Err::OK) return err;
    } else if (counted(name)) {
      paths.push_back(path);
    }
  }
  return Err::OK;
}

}  // namespace

Err identity_digest(const std::string& base, int64_t version_number, const std::string& toolchain,
                    std::string& out) {
  std::vector<std::string> paths;
  for (const char* root : IDENTITY_ROOTS) {
    // A missing root adds nothing and is no error.
    if (!directory_exists(join_path(base, root))) continue;
    if (Err err = collect_identity_files(base, root, paths); err != Err::OK) return err;
  }
  // Whole paths are compared, so listing order cannot change the digest: src/a-b/x.h comes before
  // src/a/x.h, as '-' sorts below '/'.
  std::sort(paths.begin(), paths.end());
  Sha256 hash;
  hash.update(std::to_string(version_number));
  hash.update(toolchain);
  for (const std::string& path : paths) {
    Bytes content;
    if (Err err = read_file(join_path(base, path), content, MAX_SOURCE_BYTES); err != Err::OK) return err;
    hash.update(path);
    hash.update(std::span<const uint8_t>(content));
  }
  out = hash.finish_hex();
  return Err::OK;
}

}  // namespace wf
