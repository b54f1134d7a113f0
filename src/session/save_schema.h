// The versions a checkpoint is written under and the test a checkpoint must
// pass before it is loaded: its versions, then every content reference its run
// record names, so a run naming content the catalog lacks is refused whole.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/value.h"

namespace wf {

class ContentRegistry;

class SaveSchema {
 public:
  static constexpr int64_t SCHEMA_VERSION = 41;
  static constexpr int64_t CONTENT_REVISION = 54;
  static constexpr int64_t OLDEST_CONTENT_REVISION = 47;

  // Whether a checkpoint (or a save's metadata) of these versions can be
  // loaded; a version stored as a real is not.
  static bool is_supported(const Value& schema, const Value& revision);
  // The error texts of a checkpoint record in record order, empty when it may
  // be loaded. A failed version test is the only text. A walked part that is
  // absent counts as empty; one of the wrong type is the only text, naming
  // its path.
  static std::vector<std::string> validate(const Value& checkpoint, const ContentRegistry& registry);
};

}  // namespace wf
