// One offered event of the run, as far as outcome scaling reads and writes it:
// its identity and the reward factor spent on it. The event flow owns the
// instance and adds the rest of it (node, progress, payments, source).
#pragma once

#include <string>

#include "platform/id.h"

namespace wf {

class EventInstance {
 public:
  Id definition_id;
  std::string uid;
  double reward_multiplier = 1.0;  // 1.0 until a prepared reward factor is spent on the event
};

}  // namespace wf
