// printf-style formatting with the engine compiled once. fmt's own sprintf is
// all header templates, so every file that called it carried a copy of the
// printf engine; here a call site only packs its arguments.
#pragma once

#include <fmt/core.h>

#include <string>

namespace wf {

std::string vprintf_format(fmt::string_view format, fmt::format_args args);

template <class... A>
std::string printf_format(fmt::string_view format, const A&... args) {
  static_assert(sizeof...(A) <= 15, "more arguments than fmt packs");
  return vprintf_format(format, fmt::make_format_args(args...));
}

}  // namespace wf
