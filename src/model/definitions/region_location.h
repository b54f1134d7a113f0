// One location of a region, as its page in the region's location manuscript
// describes it: title, text, image, arrival sounds and ambience.
#pragma once

#include <tsl/ordered_map.h>

#include <memory>
#include <string>

#include "platform/id.h"
#include "platform/value.h"

namespace wf {

class RegionLocation;
using RegionLocationRef = std::shared_ptr<RegionLocation>;
// Location id to location, in the order of the manuscript's pages.
using RegionLocationMap = tsl::ordered_map<Id, RegionLocationRef>;

class RegionLocation {
 public:
  // One location per page; choices and location directives are ignored. On a
  // malformed or unreadable file the result is empty and error holds the message.
  static RegionLocationMap read(const std::string& path, std::string& error);

  Id id;
  std::string title;
  std::string text;
  std::string illustration;
  Id footstep_sound;    // set by content, never read from the manuscript
  Array sound_entries;  // sound-cue records
  Id ambience_cue;
  double ambience_gain_db = 0.0;
};

}  // namespace wf
