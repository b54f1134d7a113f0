// A command of effects that must settle cleanly, after which the run's
// checkpoint must load back to the same bytes.
#pragma once

#include <gtest/gtest.h>

#include "fixtures/engine_fixture.h"
#include "support/checkpoint_check.h"

namespace wf {

inline void expect_settled_command(fixtures::EngineFixture& f, const EffectList& effects) {
  ASSERT_EQ(f.command(effects), Err::OK);
  ASSERT_EQ(f.engine().error_message, "");
  EXPECT_FALSE(f.engine().is_busy());
  EXPECT_TRUE(checkpoint_round_trips(f.engine()));
}

}  // namespace wf
