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

  // The error texts of a checkpoint record in record order, empty when it may
  // be loaded. A failed version test is the only text. Parts of another shape
  // are left to the run state's reader, which refuses them.
  static std::vector<std::string> validate(const Value& checkpoint, const ContentRegistry& registry);
};

}  // namespace wf
