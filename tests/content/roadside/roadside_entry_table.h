// The roadside events as their entries read: the head line and one line per
// option in slot order, in the wording the entry tests render the made events
// in. The first chapters' entries live with those tests; the later chapters'
// in a file of their own.
#pragma once

#include <string>
#include <vector>

namespace wf::fixtures {

struct RoadsideEntry {
  const char* id;
  const char* head;
  std::vector<std::string> options;
};

// The ash mountains' and the rift border's, in the regions' order.
const std::vector<RoadsideEntry>& late_roadside_entries();

}  // namespace wf::fixtures
