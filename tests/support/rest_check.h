// A write by hand between a task that may leave the run at rest and a
// progress write no build reads shows whether the write found it at rest:
// the play says whether the hand write still stood after the write and gives
// the engine's error. Trusted, it stands exactly when the run rested, with no
// error; checked, it never stands, and the engine stops at the write exactly
// when the run rested.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/holdings_check.h"

namespace wf::testing_support {

template <class Play>  // bool(std::string& error)
void expect_rest_shown(Play play, bool rests) {
  std::string error;
  {
    UncheckedHoldings unchecked;
    EXPECT_EQ(play(error), rests);
    EXPECT_EQ(error, "");
  }
  EXPECT_FALSE(play(error));
  EXPECT_EQ(error.find("A progress write its kept reads held through found the run changed") == 0, rests)
      << error;
}

}  // namespace wf::testing_support
