// Project-wide error codes. Commands, file operations and record readers return
// one of these instead of throwing. Ordinals reach views and reports, so new codes
// go at the end and existing ones never move.
#pragma once

#include <cstdint>
#include <string_view>

namespace wf {

enum class Err : uint8_t {
  OK,
  FAILED,             // generic failure with no better name
  UNAVAILABLE,        // not possible in this state (run over, replay mode, failed engine)
  BUSY,               // the engine is still resolving a command
  INVALID_PARAMETER,  // the caller passed something meaningless
  INVALID_DATA,       // a record or file content is malformed
  NOT_FOUND,          // no such content, instance, slot or entry
  EXISTS,             // already there (owned, unlocked, registered)
  IN_USE,             // taken by something else (slot occupied, item equipped)
  NOT_ENOUGH,         // short of gold, mana, hit points or another balance
  NO_ROOM,            // no free slot or capacity for it
  FILE_NOT_FOUND,
  FILE_NO_PERMISSION,
  FILE_CANT_OPEN,
  FILE_CANT_WRITE,
  FILE_CANT_READ,
  FILE_CORRUPT,
  FILE_UNRECOGNIZED,
  CANT_CREATE,  // a directory could not be created
  PARSE_ERROR,
  TIMEOUT,
};

inline constexpr int ERR_COUNT = static_cast<int>(Err::TIMEOUT) + 1;

// Short English text for logs and reports.
std::string_view err_text(Err err);
// Short Chinese text for the player's messages that append one.
std::string_view err_player_text(Err err);

}  // namespace wf
