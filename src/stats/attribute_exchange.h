// Two stats whose final values an active source swaps for the rest of a build.
#pragma once

#include "platform/id.h"

namespace wf {

struct AttributeExchange {
  AttributeExchange(Id first, Id second) : left(first), right(second) {}

  Id left;
  Id right;
};

}  // namespace wf
