// Every test runs with the holdings checked: a cache that trusts an unchanged
// holdings number also walks the holdings and fails the engine on a
// difference, so a writer that forgets to renew the number shows.
#include <gtest/gtest.h>

#include "engine/game_state.h"

namespace wf {
namespace {

class VerifiedHoldings : public ::testing::Environment {
 public:
  void SetUp() override { GameState::verify_holdings = true; }
};

const ::testing::Environment* const VERIFIED_HOLDINGS =
    ::testing::AddGlobalTestEnvironment(new VerifiedHoldings);

}  // namespace
}  // namespace wf
