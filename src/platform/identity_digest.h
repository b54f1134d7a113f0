// The fingerprint of everything a build's checksums depend on: SHA-256 over
// the version number in decimal, the toolchain text (the compiler and the
// libraries whose output reaches a checkpoint's bytes), then, for every file
// of src/ and content/ in the ascending order of their paths relative to the
// source root, the path and the file's bytes, with nothing between the parts.
// src/ holds the rules, the content kit and the platform layer (the generator
// and the value codec among it). The build runs it once to stamp
// BUILD_IDENTITY; nothing else is counted (assets, the interface, tests).
#pragma once

#include <cstdint>
#include <string>

#include "platform/err.h"

namespace wf {

// Files whose extension is h, cpp, json or md count.
Err identity_digest(const std::string& base, int64_t version_number, const std::string& toolchain,
                    std::string& out);

// major × 65536 + minor × 256 + patch
constexpr int64_t version_number(int64_t major, int64_t minor, int64_t patch) {
  return major * 65536 + minor * 256 + patch;
}

}  // namespace wf
