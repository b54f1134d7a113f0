// Always-on checks for programming errors. Unlike assert they stay in release
// builds; a failed check throws CheckFailure so the engine can turn a content bug
// into a failed run with its English message instead of ending the process.
#pragma once

#include <stdexcept>
#include <string>

#include "platform/id.h"
#include "platform/printf_format.h"

namespace wf {

class CheckFailure : public std::logic_error {
 public:
  CheckFailure(std::string message, const char* file, int line)
      : std::logic_error(std::move(message)), file_(file), line_(line) {}
  const char* file() const { return file_; }
  int line() const { return line_; }
  // The content definition whose hook raised the check, once a caller of
  // hooks has named it; the innermost caller names it.
  Id definition_id() const { return definition_id_; }
  void name_definition(Id id) {
    if (definition_id_.empty()) definition_id_ = id;
  }

 private:
  const char* file_;
  int line_;
  Id definition_id_;
};

[[noreturn]] void check_failed(std::string message, const char* file, int line);

}  // namespace wf

// WF_CHECK(condition, printf-style message, args...)
#define WF_CHECK(cond, ...)                                                     \
  do {                                                                          \
    if (!(cond)) [[unlikely]]                                                   \
      ::wf::check_failed(::wf::printf_format(__VA_ARGS__), __FILE__, __LINE__); \
  } while (0)
