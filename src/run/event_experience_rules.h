// Event experience: a base that grows with the steps walked in the region, and
// the reward of reaching an outcome, the base times the outcome's factor.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "platform/printf_format.h"

namespace wf {

struct EventExperienceRules {
  static constexpr double SUCCESS = 1.2;
  static constexpr double NEUTRAL = 1.0;
  static constexpr double FAILURE = 0.5;
  // The share of the region's default steps at which the progress factor reaches 1, and its floor.
  static constexpr double PROGRESS_SPAN = 0.8;
  static constexpr double MINIMUM_PROGRESS = 0.2;

  // Early steps still give a fifth of the amount.
  static double base(double amount, int64_t completed_steps, int64_t default_steps) {
    return amount * std::max(static_cast<double>(completed_steps) /
                                 (static_cast<double>(default_steps) * PROGRESS_SPAN),
                             MINIMUM_PROGRESS);
  }
  // To the nearest whole number, halves away from zero.
  static double reward(double base, double factor) { return std::round(base * factor); }
  // The line an outcome page's text ends with, after a blank line, when its
  // experience is above 0.
  static std::string page_line(double experience) {
    return wf::printf_format("获得%d经验。", static_cast<int64_t>(experience));
  }
};

}  // namespace wf
