// The parts of the engine view that other subsystems compute, each a
// replaceable hook. The view uses the stated default while a hook is unset, so
// the view is whole in every engine state; the subsystem that builds a part
// has the view call it directly and deletes the hook.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/err.h"
#include "platform/id.h"
#include "platform/value.h"

namespace wf {

class GameEngine;

struct ViewSeams {
  // What is left, by the code that fills it (with its subsystem's number).
  // Unset, answering their defaults:
  //   escape                                       battle flow (4)
  //   body_offer                                   battle: possession (4)
  //   use_availability                             run flow: item use (6)
  //   merchant, sale_price, sell_availability      run flow: merchants (6)
  //   courtyard                                    run flow: courtyard (6)
  //   can_advance, can_challenge_boss              run flow: journey (6)
  //   rival_weights, rival_revealed                rival (18)

  // RivalRules::weights. Default: empty.
  std::function<std::vector<double>(GameEngine&)> rival_weights;
  // RivalSimulator::is_revealed. Default: false.
  std::function<bool(GameEngine&)> rival_revealed;
  // EscapeRules::describe and the views of the courtyard, merchant and
  // possession controllers. Default: empty.
  std::function<Dict(GameEngine&)> escape;
  std::function<Dict(GameEngine&)> courtyard;
  std::function<Dict(GameEngine&)> merchant;
  std::function<Dict(GameEngine&)> body_offer;
  // JourneyController::can_advance and can_challenge_boss. Default: false.
  std::function<bool(GameEngine&)> can_advance;
  std::function<bool(GameEngine&)> can_challenge_boss;
  // MerchantController::sale_price and sell_availability. Default: none and UNAVAILABLE.
  std::function<std::optional<int64_t>(GameEngine&, const std::string& uid)> sale_price;
  std::function<Err(GameEngine&, const std::string& uid)> sell_availability;
  // ItemUseController::availability. Default: UNAVAILABLE.
  std::function<Err(GameEngine&, const std::string& uid)> use_availability;
};

}  // namespace wf
