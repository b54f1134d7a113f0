// The shape of the rival record a host run carries, checked before a run
// record is read: a save file can be edited, and the rival's whole run comes
// nested in it. Only what the simulator reads is checked; whether the rival's
// checkpoint loads is for the simulator to find out when it resumes.
#pragma once

#include <cstddef>
#include <string>

#include "platform/value.h"

namespace wf {

class RivalRecord {
 public:
  // Commands of the rival's run, one or more per host step: at least eight
  // times the longest whole journey the soaks play.
  static constexpr size_t MAX_COMMANDS = 65536;
  static constexpr size_t MAX_FOUGHT_STORIES = 256;
  static constexpr size_t CHECKSUM_LENGTH = 64;

  // The text that refuses the record, empty when it may be read. Versions,
  // lengths and types are checked before anything is built from it.
  static std::string problem(const Value& record);
};

}  // namespace wf
