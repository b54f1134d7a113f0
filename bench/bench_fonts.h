// The interface's fonts for the benchmarks, opened afresh for each one, so
// that no benchmark or repetition inherits another's cached metrics; without
// them the benchmark stops with the message naming the package.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "toolkit/font_library.h"

namespace wf::ui::bench {

inline std::unique_ptr<FontLibrary> open_fonts() {
  std::string error;
  auto opened = FontLibrary::open(FontLibrary::FAMILY, &error);
  if (!opened) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::exit(1);
  }
  return opened;
}

}  // namespace wf::ui::bench
