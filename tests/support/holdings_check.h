// The tests run with the holdings checked (see verified_holdings.cpp); this
// turns the check off for one scope, to see what a trusted shortcut alone answers.
#pragma once

#include "engine/game_state.h"

namespace wf::testing_support {

class UncheckedHoldings {
 public:
  UncheckedHoldings() { GameState::verify_holdings = false; }
  ~UncheckedHoldings() { GameState::verify_holdings = true; }
  UncheckedHoldings(const UncheckedHoldings&) = delete;
  UncheckedHoldings& operator=(const UncheckedHoldings&) = delete;
};

}  // namespace wf::testing_support
