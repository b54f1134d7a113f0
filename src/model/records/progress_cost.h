// A cost paid out of a progress counter of a content instance rather than out of
// a balance. Always names an instance and a key, and always takes a finite
// amount of at least 0: the constructor refuses anything else.
#pragma once

#include <string>

#include "platform/id.h"

namespace wf {

class ProgressCost {
 public:
  ProgressCost(std::string source, Id progress_key, double value);

  std::string source_uid;
  Id key;
  double amount = 0.0;
};

}  // namespace wf
