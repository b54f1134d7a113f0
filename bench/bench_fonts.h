// The interface's fonts for the benchmarks, opened once; without them the
// benchmark stops with the message naming the package.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "toolkit/font_library.h"

namespace wf::ui::bench {

inline FontLibrary& fonts() {
  static std::unique_ptr<FontLibrary> library = [] {
    std::string error;
    auto opened = FontLibrary::open(FontLibrary::FAMILY, &error);
    if (!opened) {
      std::fprintf(stderr, "%s\n", error.c_str());
      std::exit(1);
    }
    return opened;
  }();
  return *library;
}

}  // namespace wf::ui::bench
