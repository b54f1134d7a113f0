// How a player reads the run's resources wherever they are named ("HP", "MP",
// "金币"), so the activity log and the notices spell them alike.
#pragma once

#include <string_view>

namespace wf {

// The word for "hp", "mp" or "gold"; empty for any other id.
constexpr std::string_view resource_label(std::string_view resource) {
  if (resource == "hp") return "HP";
  if (resource == "mp") return "MP";
  if (resource == "gold") return "金币";
  return {};
}

}  // namespace wf
