// Always-on checks for programming errors. Unlike assert they stay in release
// builds; a failed check throws CheckFailure so the engine can turn a content bug
// into a failed run with its English message instead of ending the process.
// WF_DEBUG_CHECK is the one check of debug builds only: for a fault that play
// can reach and whose caller already goes on with the nearest sound value, so
// development hears of it and a player's run does not end over it.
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

// WF_DEBUG_CHECK(condition, printf-style message, args...): WF_CHECK in debug
// builds; in release builds the condition is not even evaluated.
#ifdef NDEBUG
#define WF_DEBUG_CHECK(cond, ...) \
  do {                            \
    (void)sizeof(!(cond));        \
  } while (0)
#else
#define WF_DEBUG_CHECK(cond, ...) WF_CHECK(cond, __VA_ARGS__)
#endif
