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
  // The copied engine that the projections of one preview batch share, over
  // a run that does not change meanwhile. A projection puts a fresh copy of
  // the run's state into it and rebuilds, unless the last one changed nothing
  // on it but its actor's balances: then it only sets that actor's balances
  // again and rebuilds, which the kept build inputs make cheap. An engine
  // that failed is dropped.
  struct Workspace {
    std::unique_ptr<GameEngine> engine;
    // The actor whose hit points and mana alone set the copy apart from the
    // run; none while the copy must be made afresh.
    Id balances_only;
  };

  // Fills the results of the preview frame (its context's shared results), on
  // the workspace's engine when one is given.
  static void resources(GameEngine& engine, Id action, const std::shared_ptr<ActionExecution>& execution,
                        Workspace* workspace = nullptr);
};

}  // namespace wf
