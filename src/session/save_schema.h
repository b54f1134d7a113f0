// The versions a checkpoint is written under and the test a checkpoint must
// pass before it is loaded: its versions, then every content reference its run
// record names, so a run naming content the catalog lacks is refused whole.
#pragma once

#include <cstddef>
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

  // What a run can hold: a file holding more was made by hand and is
  // damaged. Its lists are counted before any state is built from it, so no
  // loader's work grows with a forged length. Each bound is at least eight
  // times the most that the random-play soaks of every character reach (the
  // sturdy ones' whole journeys of up to 8,000 commands included; that most
  // is beside each), and above the late run the benchmarks model (600
  // instances, recordings of 10,000 frames).
  static constexpr size_t MAX_INSTANCES = 4096;  // content instances: 50
  static constexpr size_t MAX_ITEMS = 1024;      // items carried: 8
  static constexpr size_t MAX_EVENTS = 256;      // event instances: 5
  static constexpr size_t MAX_MERCHANTS = 64;    // merchants: 1
  // Frames of a recording, one per command: the log of the run.
  static constexpr size_t MAX_FRAMES = 65536;  // 8,000

  // Whether a checkpoint (or a save's metadata) of these versions can be
  // loaded; a version stored as a real is not.
  static bool is_supported(const Value& schema, const Value& revision);
  // The error texts of a checkpoint record in record order, empty when it may
  // be loaded. A failed version test, or a rival record that cannot be read,
  // is the only text. A walked part that is absent counts as empty; one of
  // the wrong type is the only text, naming its path.
  static std::vector<std::string> validate(const Value& checkpoint, const ContentRegistry& registry);
  // Whether no list of the checkpoint's run, nor the frames of the recording
  // a save adds to it, is longer than its bound.
  static bool within_bounds(const Value& checkpoint);
};

}  // namespace wf
