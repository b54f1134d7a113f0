#include "platform/err.h"

#include <array>

#include "platform/check.h"

namespace wf {

namespace {

constexpr std::array<std::string_view, ERR_COUNT> TEXTS = {
    "ok",
    "failed",
    "unavailable",
    "busy",
    "invalid parameter",
    "invalid data",
    "not found",
    "already exists",
    "in use",
    "not enough",
    "no room",
    "file not found",
    "no permission",
    "cannot open file",
    "cannot write file",
    "cannot read file",
    "file corrupt",
    "unrecognized file",
    "cannot create",
    "parse error",
    "timed out",
};

}  // namespace

std::string_view err_text(Err err) {
  auto index = static_cast<size_t>(err);
  return index < TEXTS.size() ? TEXTS[index] : std::string_view("unknown error");
}

void check_failed(std::string message, const char* file, int line) {
  throw CheckFailure(std::move(message), file, line);
}

}  // namespace wf
