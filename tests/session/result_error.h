// The error code a recording or store operation reports in its result record.
#pragma once

#include "platform/err.h"
#include "platform/value.h"

namespace wf {

inline Err error_of(const Dict& result) {
  return static_cast<Err>(result.at("error").as_int());
}

}  // namespace wf
