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
  // The copied engine that the projections of one preview batch share. Each
  // projection puts a fresh copy of the run's state, generator and combat
  // rules into it and rebuilds, so only the making of the engine is saved; an
  // engine that failed is dropped.
  using Workspace = std::unique_ptr<GameEngine>;

  // Fills the results of the preview frame (its context's shared results), on
  // the workspace's engine when one is given.
  static void resources(GameEngine& engine, Id action, const std::shared_ptr<ActionExecution>& execution,
                        Workspace* workspace = nullptr);
};

}  // namespace wf
