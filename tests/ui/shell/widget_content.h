// The fixture content the widget tests and the widget gallery show: an item,
// an enemy with two actions and a passive, and statuses with and without a
// picture or categories of their own.
#pragma once

#include "session/session_rig.h"

namespace wf::shell_testing {

void widget_content(fixtures::SessionRig& game);

}  // namespace wf::shell_testing
