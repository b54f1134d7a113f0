// Whether an action's preview says what its landing then does. The preview's
// lines are read against the battle as it stands; the action then lands on the
// player's wheel and every number the execution recorded is gathered: each
// attack's base amount, each recovery or loss asked for, the costs paid, the
// odds of a chance and the parameters of each status it applied. The preview
// agrees when every figure it computed is among them (rounded as it rounds)
// and asking for it changed nothing of the run, its generator included.
//
//   ContentHarness h;
//   h.battle();
//   EXPECT_TRUE(preview_agrees(preview_then_land(h, Id("A03"))));
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/id.h"

namespace wf::fixtures {

class ContentHarness;

struct PreviewAndLanding {
  std::vector<std::string> lines;  // the preview's description
  std::vector<double> shown;       // the numbers it shows, formulas left out
  std::vector<double> done;        // the numbers the landing recorded
  bool run_unchanged = true;       // the preview left the run's checkpoint as it was: nothing rolled
};

// The harness must be in a battle, the player to spin. The player's chain is
// kept open, so what the landing applied still stands when it is read.
PreviewAndLanding preview_then_land(ContentHarness& harness, Id action);
// The same for an action that acts by its hooks (an auxiliary on the wheel):
// the preview, then whatever act does to set them off.
PreviewAndLanding preview_then(ContentHarness& harness, Id action, const std::function<void()>& act);

// The figures a line computed from the battle: each number shown with its
// formula after it ("120(400%智力)"), one followed by "%" as a share.
std::vector<double> shown_numbers(const std::string& line);

// unrecorded: figures the test knows no fact records (a threshold checked
// and not crossed), passed over.
::testing::AssertionResult preview_agrees(const PreviewAndLanding& seen,
                                          const std::vector<double>& unrecorded = {});

}  // namespace wf::fixtures
