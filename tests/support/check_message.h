// Runs a callable and returns the message of the CheckFailure it throws, or
// "(no check failed)" when it returns normally.
#pragma once

#include <string>

#include "platform/check.h"

namespace wf {

template <class F>
std::string check_message(F&& call) {
  try {
    call();
  } catch (const CheckFailure& failure) {
    return failure.what();
  }
  return "(no check failed)";
}

}  // namespace wf
