// The parts of the engine view that other subsystems compute, each a
// replaceable hook. The view uses the stated default while a hook is unset, so
// the view is whole in every engine state; the subsystem that builds a part
// has the view call it directly and deletes the hook.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/err.h"
#include "platform/id.h"
#include "platform/value.h"

namespace wf {

class GameEngine;

// Every part has landed; the struct stays for the parts still to come.
struct ViewSeams {};

}  // namespace wf
