// The rig's own look-up: a test that asks for a node it does not get stops
// there, with the path it asked for, rather than going on with nothing.
#include "screens_rig.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "toolkit/button.h"
#include "toolkit/label.h"

namespace wf {
namespace {

using screens_testing::ScreensRig;

std::string refusal(const std::function<void()>& look_up) {
  try {
    look_up();
  } catch (const std::runtime_error& error) {
    return error.what();
  }
  return "";
}

TEST(ScreensRigLookUp, AMissingNodeStopsTheTestThereNamingIt) {
  ScreensRig rig("screens_rig_at");
  rig.open();
  EXPECT_EQ(rig.at<ui::Button>("MenuArea/Start").name(), "Start");
  const struct {
    const char* what;
    std::function<void()> look_up;
    const char* names;
  } cases[] = {
      {"missing", [&] { rig.at("MenuArea/Nowhere"); }, "no MenuArea/Nowhere below StartScreen"},
      {"of another type", [&] { rig.at<ui::Label>("MenuArea/Start"); },
       "MenuArea/Start below StartScreen is not"},
      // No modal open: not the page in its place.
      {"without a root", [&] { rig.at("MenuArea/Start", rig.top_modal()); }, "MenuArea/Start"},
  };
  for (const auto& c : cases) EXPECT_THAT(refusal(c.look_up), ::testing::HasSubstr(c.names)) << c.what;
}

}  // namespace
}  // namespace wf
