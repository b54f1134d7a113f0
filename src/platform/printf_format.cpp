#include "platform/printf_format.h"

#include <fmt/printf.h>

#include <array>

namespace wf {

namespace {

using PrintfArg = fmt::basic_format_arg<fmt::printf_context>;

template <class T>
PrintfArg printf_arg(T value) {
  return fmt::basic_format_args<fmt::printf_context>(fmt::make_format_args<fmt::printf_context>(value))
      .get(0);
}

// The arguments arrive packed for fmt's format context; the printf engine wants
// its own. Built-in values carry over as they are; a type with its own formatter
// is written first as "{}" writes it, as fmt's printf would.
struct ToPrintfArg {
  fmt::format_args args;
  int index;
  std::string& written;

  PrintfArg operator()(fmt::format_args::format_arg::handle) const {
    written = fmt::vformat(fmt::format("{{{}}}", index), args);
    return printf_arg(fmt::string_view(written));
  }
  PrintfArg operator()(fmt::monostate) const { return {}; }
  template <class T>
  PrintfArg operator()(T value) const {
    return printf_arg(value);
  }
};

}  // namespace

std::string vprintf_format(fmt::string_view format, fmt::format_args args) {
  constexpr int MAX_ARGS = 15;  // what printf_format lets through
  std::array<PrintfArg, MAX_ARGS> converted;
  std::array<std::string, MAX_ARGS> written;
  int count = 0;
  for (auto arg = args.get(0); arg && count < MAX_ARGS; arg = args.get(++count))
    converted[count] = fmt::visit_format_arg(ToPrintfArg{args, count, written[count]}, arg);
  return fmt::vsprintf(format, fmt::basic_format_args<fmt::printf_context>(converted.data(), count));
}

}  // namespace wf
