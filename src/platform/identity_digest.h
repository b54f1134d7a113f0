// The fingerprint of a build's rules and content: SHA-256 over the version
// number in decimal, then, for every rule source and content file in the
// ascending order of their paths relative to the source root, the path and
// the file's bytes, with nothing between the parts. The build runs it once to
// stamp BUILD_IDENTITY; nothing else is counted (assets, the platform layer).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/err.h"

namespace wf {

// Appends the path (relative to base) of every file below base/relative,
// recursively, whose extension is h, cpp, json or md, skipping the
// directories whose relative path is excluded.
Err collect_identity_files(const std::string& base, const std::string& relative,
                           const std::vector<std::string>& excluded, std::vector<std::string>& paths);

// The identity of the files below base/roots, excluded ones left out.
Err identity_digest(const std::string& base, const std::vector<std::string>& roots,
                    const std::vector<std::string>& excluded, int64_t version_number, std::string& out);

// major × 65536 + minor × 256 + patch
constexpr int64_t version_number(int64_t major, int64_t minor, int64_t patch) {
  return major * 65536 + minor * 256 + patch;
}

}  // namespace wf
