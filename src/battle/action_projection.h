// Plays the resource and status steps of a previewed action on a copy of the
// run, so that later steps and the description read what earlier ones would
// have done. The copy is dropped afterwards with every fact it published.
#pragma once

#include <memory>

#include "platform/id.h"

namespace wf {

class ActionExecution;
class GameEngine;

class ActionProjection {
 public:
  // Fills the results of the preview frame (its context's shared results).
  static void resources(GameEngine& engine, Id action, const std::shared_ptr<ActionExecution>& execution);
};

}  // namespace wf
